/*
 * Stubs that do no shell work and return fixed results.
 */
#include "windows.h"

UINT_PTR SHAppBarMessage(DWORD, PAPPBARDATA)
{
    return 0;
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT)
{
    return reinterpret_cast<HINSTANCE>(uintptr_t(SE_ERR_NOASSOC));
}
