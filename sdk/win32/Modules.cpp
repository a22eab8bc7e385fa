/*
 * Answers module lookups with fixed handles for the program, user32 and kernel32, and reports each
 * procedure lookup as not found.
 */
#include "Win32Internal.h"

#include <cctype>
#include <string>

namespace {

// These handles serve as distinct identities; no module image is read through them here.
const HMODULE programModule = reinterpret_cast<HMODULE>(uintptr_t(0x00400000));
const HMODULE user32Module = reinterpret_cast<HMODULE>(uintptr_t(0x7E000000));
const HMODULE kernel32Module = reinterpret_cast<HMODULE>(uintptr_t(0x7C000000));

// Names match without regard to case and with or without the extension, so "USER32.DLL" and
// "user32" give the same handle.
HMODULE systemModule(std::string name)
{
    for (char& c : name) {
        // The cast matters because tolower is undefined for negative char values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (name == "user32.dll" || name == "user32") {
        return user32Module;
    }
    if (name == "kernel32.dll" || name == "kernel32") {
        return kernel32Module;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

} // namespace

HMODULE GetModuleHandleA(LPCSTR name)
{
    return name == nullptr ? programModule : systemModule(name);
}

HMODULE GetModuleHandleW(LPCWSTR name)
{
    if (name == nullptr) {
        return programModule;
    }
    std::optional<std::string> narrow = win32::toUtf8(name);
    return systemModule(narrow.value_or(""));
}

FARPROC GetProcAddress(HMODULE, LPCSTR)
{
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}
