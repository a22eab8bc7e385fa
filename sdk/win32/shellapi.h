#pragma once

// The shell's task bar and document opening.

#include "windows.h"

struct APPBARDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uCallbackMessage;
    UINT uEdge;
    RECT rc;
    LPARAM lParam;
};
using PAPPBARDATA = APPBARDATA*;

constexpr DWORD ABM_GETTASKBARPOS = 5;

// There is no task bar: every message returns 0 and leaves the data as it is.
UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA data);

// Opening documents through the shell is not offered: returns SE_ERR_NOASSOC
// (a value not above 32 means failure).
constexpr int SE_ERR_NOASSOC = 31;
HINSTANCE ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);
