#pragma once

#include <map>
#include <string>
#include <vector>

#include "XMLParser.h"

// The menu texts of one of five languages, by key, read from the strings files
// "ressources/strings/qm_strings_XX.xml". A file is a root element holding
// elements "string", each with an attribute "name" (the key) and its text.
//
// A load adds and replaces texts and never removes any, so keys missing from
// a later file keep the text of an earlier one.
class StringsLoader {
public:
    // The process-wide table, built empty on first use.
    static StringsLoader* instance();

    StringsLoader();
    ~StringsLoader();
    StringsLoader(const StringsLoader&) = delete;
    StringsLoader& operator=(const StringsLoader&) = delete;

    // The text of the key; a key no load supplied writes "Key not in map.\n"
    // to the standard output and yields kMissingText.
    std::string get(const std::string& key) const;

    // Reads one strings file into the table; false when it cannot be opened
    // (the table is unchanged) or does not parse.
    bool load(const std::string& fileName);

    // Loads the file of the language; French to Spanish are also stored in the
    // setting "language". Any other value loads English and stores nothing.
    void loadLanguage(int language);

    // Chooses the language (the system's, then the stored setting, then the
    // Steam game language, each overriding the one before), loads its file and
    // stores it in the setting "language" (0 for a language without a file).
    void loadPreferredLanguage();

    // The language chosen last, by the engine's language numbers.
    int language() const { return language_; }

    // XML event handlers of a load.
    void onBegin(XMLParserBeginEvent event);
    void onValue(XMLParserValueEvent event);
    void onClose(XMLParserCloseEvent event);
    void onError(XMLParserErrorEvent event);

    static constexpr const char* kMissingText = "Error loading ";

private:
    // An element open during a load; a "string" element with a name carries
    // the index of its key in keys_.
    struct OpenElement {
        bool keyed = false;
        std::size_t keyIndex = 0;
        bool hasText = false;
    };

    void storeLanguageSetting(int language) const;

    int keyCount_ = 0;              // keys taken by the current load
    int textCount_ = 0;             // texts stored by the current load
    std::vector<std::string> keys_; // keys of the current load, in document order
    std::string currentElement_;    // name of the last element begun
    std::map<std::string, std::string> texts_;
    int language_ = 0;
    std::vector<OpenElement> openElements_; // innermost last
};

// The strings file of a language number: English for any number without a file.
const char* stringsFileForLanguage(int language);

// The engine's language number of a Steam game language name: "french",
// "german", "italian", "spanish"; English for any other name.
int languageOfSteamName(const char* name);

// The start-up's choice: a stored non-zero "language" is loaded directly while
// the Steam client is absent; otherwise the preferred language is chosen.
void loadStartupLanguage(StringsLoader& strings);
