#pragma once

// The Win32 base types, error codes, text conversion and directory creation,
// as the program calls them, on POSIX; the window, message, display, GL and
// timing calls are declared in the headers included at the end.
//
// Wide strings: WCHAR is wchar_t, which is 32 bits on Linux, so a wide string
// holds one code point per WCHAR (UTF-32) and wide literals (L"...") and the
// <cwchar> functions work on it as they do on Windows. The ANSI code page is
// UTF-8, so every Unicode path converts to a narrow path without loss.
//
// Paths returned by these calls use '/' as the separator; paths passed to them
// may use '\\' or '/'.

#include <cstdint>

using BOOL = int;
using BYTE = unsigned char;
using WORD = uint16_t;
using DWORD = uint32_t;
using SHORT = int16_t;
using INT = int;
using UINT = unsigned int;
using LONG = int32_t;
using LONGLONG = int64_t;
using HRESULT = int32_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using LPVOID = void*;
using CHAR = char;
using WCHAR = wchar_t;
using LPSTR = CHAR*;
using LPCSTR = const CHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBOOL = BOOL*;
using HANDLE = void*;

// Handles: distinct pointer types that name an object of this library; they
// are never dereferenced.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HDC__;
using HDC = HDC__*;
struct HGLRC__;
using HGLRC = HGLRC__*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;

union LARGE_INTEGER {
    LONGLONG QuadPart;
};

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

inline WORD LOWORD(UINT_PTR value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
inline WORD HIWORD(UINT_PTR value)
{
    return static_cast<WORD>(value >> 16 & 0xFFFF);
}
inline LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(
        static_cast<DWORD>(static_cast<WORD>(low) | static_cast<DWORD>(static_cast<WORD>(high)) << 16));
}

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr DWORD MAX_PATH = 260;

// Result codes.
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
inline bool FAILED(HRESULT result)
{
    return result < 0;
}

// Error codes of GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;

// The calling thread's last error code.
DWORD GetLastError();
void SetLastError(DWORD error);

// Code pages; CP_ACP is UTF-8 here.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Converts wideLength WCHARs of wide (-1: up to and with its terminator) to the
// code page. With multiLength 0 it returns the bytes needed and writes nothing;
// otherwise it writes the bytes and returns their count, or 0 with
// ERROR_INSUFFICIENT_BUFFER when they do not fit. A value that is no Unicode
// scalar value (a surrogate, or above U+10FFFF) is never replaced: the call
// fails with ERROR_NO_UNICODE_TRANSLATION. The conversion never uses the
// default character; usedDefaultChar, when given, is set to FALSE.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multi, int multiLength,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

// Creates one directory (its parent must exist). Fails with
// ERROR_ALREADY_EXISTS when the path exists, ERROR_PATH_NOT_FOUND when the
// parent is missing. The security attributes are ignored.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES securityAttributes);

#include "shellapi.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"
