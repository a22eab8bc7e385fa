#pragma once

// Time, sleeping and modules.

#include "windows.h"

// The performance counter counts nanoseconds of the monotonic clock: the
// frequency is 1,000,000,000 and the counter never goes back. Both succeed
// for a non-null argument.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

// Milliseconds of the monotonic clock, wrapping at 2^32.
DWORD GetTickCount();

// Suspends the thread for the given milliseconds; 0 gives the rest of the time
// slice to other threads that are ready to run.
void Sleep(DWORD milliseconds);

// Event objects. Any thread may set, reset, wait for (through
// MsgWaitForMultipleObjects) and close them; names are not supported (a name
// gives null with ERROR_INVALID_PARAMETER). An auto-reset event is cleared by
// the wait that it ends. Setting an event wakes a thread that waits in
// MsgWaitForMultipleObjects.
constexpr DWORD ERROR_INVALID_HANDLE = 6;
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Closes an event; FALSE with ERROR_INVALID_HANDLE for anything else.
BOOL CloseHandle(HANDLE object);

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

using FARPROC = void (*)();

// The program's own module for a null name; "user32.dll" and "kernel32.dll"
// (any case) name the system modules, which are always loaded; any other name
// gives null with ERROR_MOD_NOT_FOUND.
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);

// No module exports anything that can be looked up at run time here (touch
// input, for one, does not exist): always null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
