#pragma once

// Text and path conversions and error mapping shared by the calls of this
// library; not part of the Win32 surface.

#include "windows.h"

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// A Unicode scalar value: not a surrogate, at most U+10FFFF.
bool isScalarValue(WCHAR c);

// UTF-32 to UTF-8 and back, exactly; nothing for a value or a byte sequence
// that is not valid Unicode.
std::optional<std::string> toUtf8(std::wstring_view wide);
std::optional<std::wstring> fromUtf8(std::string_view text);

// A Win32 path as a path of this system: '\\' separators become '/'. Nothing
// when the path does not convert to UTF-8.
std::optional<std::string> nativePath(LPCWSTR path);

// The GetLastError code that matches an errno value.
DWORD errorFromErrno(int error);

} // namespace win32
