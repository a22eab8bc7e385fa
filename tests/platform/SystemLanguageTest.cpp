/*
 * Checks both steps from the environment to an engine language: which locale variable counts, and
 * which language its value stands for.
 */
#include "SystemLanguage.h"

#include "ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

using qmtest::ScopedEnv;

TEST(SystemLanguageTest, LocaleNamesMapToEngineLanguages)
{
    // The language code decides; territory, encoding and modifier do not matter. Other names, the
    // empty string and null give English. "french" shows that starting with a known code is not
    // enough.
    const struct {
        const char* locale;
        ccLanguageType language;
    } cases[] = {
        {"fr_FR.UTF-8", kLanguageFrench},
        {"fr", kLanguageFrench},
        {"de_DE@euro", kLanguageGerman},
        {"de_AT.UTF-8", kLanguageGerman},
        {"it_IT", kLanguageItalian},
        {"es_MX.UTF-8", kLanguageSpanish},
        {"ru_RU.KOI8-R", kLanguageRussian},
        {"zh_CN.GB18030", kLanguageChinese},
        {"en_GB.UTF-8", kLanguageEnglish},
        {"pt_BR.UTF-8", kLanguageEnglish},
        {"C", kLanguageEnglish},
        {"POSIX", kLanguageEnglish},
        {"C.UTF-8", kLanguageEnglish},
        {"", kLanguageEnglish},
        {"french", kLanguageEnglish},
        {"f", kLanguageEnglish},
        {nullptr, kLanguageEnglish},
    };
    for (const auto& c : cases) {
        // Null is printed as a word because streaming a null character pointer is undefined.
        EXPECT_EQ(languageOfLocale(c.locale), c.language) << (c.locale != nullptr ? c.locale : "(null)");
    }
}

TEST(SystemLanguageTest, MessagesLocaleFollowsPosixPrecedence)
{
    // LC_ALL goes before LC_MESSAGES, and that before LANG. An empty value counts as unset, as the
    // third row shows, but "C" is a real choice: in the fifth row it gives English although LANG
    // names French.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        ccLanguageType language;
    } cases[] = {
        {"it_IT.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", kLanguageItalian},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", kLanguageGerman},
        {"", "", "fr_FR.UTF-8", kLanguageFrench},
        {nullptr, nullptr, "es_ES.UTF-8", kLanguageSpanish},
        {"C", nullptr, "fr_FR.UTF-8", kLanguageEnglish},
        {nullptr, nullptr, nullptr, kLanguageEnglish},
    };
    for (const auto& c : cases) {
        // All three variables are given for each row, so the machine's own locale does not decide
        // the result.
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv messages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(systemLanguage(), c.language)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

} // namespace
