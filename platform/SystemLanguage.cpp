/*
 * Turns the first locale variable that is set and not empty into an engine language number. The
 * name is cut down to its language code, which is looked up in a small table, and whatever finds
 * no match comes out as English.
 */
#include "SystemLanguage.h"

#include <cstdlib>
#include <string_view>

namespace {

struct LanguageCode {
    std::string_view code;
    ccLanguageType language;
};

constexpr LanguageCode kLanguageCodes[] = {
    {"en", kLanguageEnglish}, {"zh", kLanguageChinese}, {"fr", kLanguageFrench},  {"it", kLanguageItalian},
    {"de", kLanguageGerman},  {"es", kLanguageSpanish}, {"ru", kLanguageRussian},
};

// A locale name is language[_territory][.codeset][@modifier].
std::string_view languageCode(std::string_view localeName)
{
    const std::size_t end = localeName.find_first_of("_.@");
    // Without a separator, end is npos and substr keeps the whole name: "de" stays "de", while
    // "fr_FR.UTF-8" is cut at index 2 to "fr".
    return localeName.substr(0, end);
}

} // namespace

ccLanguageType languageOfLocale(const char* localeName)
{
    if (localeName == nullptr) {
        return kLanguageEnglish;
    }
    const std::string_view code = languageCode(localeName);
    for (const LanguageCode& entry : kLanguageCodes) {
        if (code == entry.code) {
            return entry.language;
        }
    }
    return kLanguageEnglish;
}

ccLanguageType systemLanguage()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return languageOfLocale(value);
        }
    }
    return kLanguageEnglish;
}
