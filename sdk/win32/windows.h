#pragma once

// The Win32 base types, error codes, text conversion and directory creation,
// as the program calls them, on POSIX.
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
using UINT = unsigned int;
using LONG = int32_t;
using HRESULT = int32_t;
using CHAR = char;
using WCHAR = wchar_t;
using LPSTR = CHAR*;
using LPCSTR = const CHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBOOL = BOOL*;
using HANDLE = void*;

struct HWND__;
using HWND = HWND__*;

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
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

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
