/*
 * Converts between wide strings and UTF-8, with strict checking in both directions. Each wide
 * character is treated as a whole code point, so surrogates are refused rather than paired. A
 * conversion either succeeds completely or yields nothing; no replacement characters are put in.
 * WideCharToMultiByte wraps toUtf8 in the Win32 rules for arguments, buffer sizes and last-error
 * values.
 */
#include "Win32Internal.h"

#include <cwchar>

namespace {

constexpr uint32_t kLastCodePoint = 0x10FFFF;

bool isSurrogate(uint32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Gives the shortest encoding, which appendUtf8 uses to choose a form and fromUtf8 uses to detect
// longer ones. The value must already be in the Unicode range.
size_t utf8Length(uint32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

void appendUtf8(std::string& out, uint32_t c)
{
    switch (utf8Length(c)) {
    case 1:
        out += static_cast<char>(c);
        break;
    case 2:
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
        break;
    // For U+20AC the top 4 bits give E2, the middle 6 give 82 and the last 6 give AC.
    case 3:
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
        break;
    default:
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
        break;
    }
}

int failWith(DWORD error)
{
    SetLastError(error);
    return 0;
}

} // namespace

bool win32::isScalarValue(WCHAR c)
{
    auto value = static_cast<uint32_t>(c);
    return value <= kLastCodePoint && !isSurrogate(value);
}

std::optional<std::string> win32::toUtf8(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (WCHAR c : wide) {
        if (!isScalarValue(c)) {
            return std::nullopt;
        }
        appendUtf8(out, static_cast<uint32_t>(c));
    }
    return out;
}

std::optional<std::wstring> win32::fromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The leading one bits of the first byte state the length. A stray continuation byte such
        // as 0x80 fits no pattern and gets 0, which is refused below.
        size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
        if (length == 0 || i + length > text.size()) {
            return std::nullopt;
        }
        // The mask drops the length bits of the lead byte: for length 3, 0x7F >> 3 is 0x0F, so E2
        // contributes 2. Each continuation byte then adds 6 bits.
        uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = c << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (utf8Length(c) != length || isSurrogate(c) || c > kLastCodePoint) {
            return std::nullopt;
        }
        out += static_cast<WCHAR>(c);
        i += length;
    }
    return out;
}

std::optional<std::string> win32::nativePath(LPCWSTR path)
{
    std::optional<std::string> native = toUtf8(path);
    if (native) {
        // Replacing single bytes cannot damage other characters, since all bytes of a multi-byte
        // UTF-8 sequence are 0x80 or above.
        for (char& c : *native) {
            if (c == '\\') {
                c = '/';
            }
        }
    }
    return native;
}

// Both accepted code pages produce UTF-8. A return of 0 means failure, with the reason in the last
// error.
int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideLength, LPSTR multi, int multiLength,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    bool knownCodePage = codePage == CP_ACP || codePage == CP_UTF8;
    bool utf8TakesNoDefault = codePage != CP_UTF8 || (defaultChar == nullptr && usedDefaultChar == nullptr);
    if (!knownCodePage || !utf8TakesNoDefault || wide == nullptr || wideLength == 0 || wideLength < -1 ||
        multiLength < 0 || (multiLength > 0 && multi == nullptr)) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    // A length of -1 counts the terminator, so "ab" needs 3 bytes and the output is terminated.
    // With an explicit length, a terminator is written only if the input range contains one.
    size_t length = wideLength == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideLength);
    std::optional<std::string> bytes = win32::toUtf8(std::wstring_view(wide, length));
    if (!bytes) {
        return failWith(ERROR_NO_UNICODE_TRANSLATION);
    }
    if (usedDefaultChar) {
        *usedDefaultChar = FALSE;
    }
    if (bytes->size() > static_cast<size_t>(INT32_MAX)) {
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    int needed = static_cast<int>(bytes->size());
    // A size of 0 asks for the space needed, and nothing is written.
    if (multiLength == 0) {
        return needed;
    }
    // A buffer that is too small is left untouched rather than partly filled.
    if (needed > multiLength) {
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    bytes->copy(multi, bytes->size());
    return needed;
}
