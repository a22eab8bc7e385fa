#pragma once

// The user's interface language, as the engine numbers languages. The
// application shell's CCApplication::getCurrentLanguage reports it.

enum ccLanguageType {
    kLanguageEnglish = 0,
    kLanguageChinese = 1,
    kLanguageFrench = 2,
    kLanguageItalian = 3,
    kLanguageGerman = 4,
    kLanguageSpanish = 5,
    kLanguageRussian = 6,
};

// The language of a POSIX locale name ("fr_FR.UTF-8", "de", "es_ES@euro", ...)
// by its language code; an unknown or missing code, "C" and "POSIX" are English.
ccLanguageType languageOfLocale(const char* localeName);

// The language of the messages locale: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, as POSIX orders them.
ccLanguageType systemLanguage();
