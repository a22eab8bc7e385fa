/*
 * Fills a key-to-text table from XML strings files and decides which language's file to read. A
 * load hands the file's text to a parser whose events come back to onBegin, onValue and onClose;
 * these share a stack of open elements that ties each text to its key. The language functions
 * combine the system language, the stored setting and the Steam client's language, then load the
 * matching file and update the setting. Texts survive from one load to the next, while the stack
 * and the key list belong to a single load.
 */
#include "StringsLoader.h"

#include "CCUserDefault.h"
#include "QmLog.h"
#include "SettingsKeys.h"
#include "SystemLanguage.h"
#include "XMLParser.h"
#include "steam_api.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

using cocos2d::CCUserDefault;

} // namespace

StringsLoader* StringsLoader::instance()
{
    static StringsLoader strings;
    return &strings;
}

StringsLoader::StringsLoader() = default;
StringsLoader::~StringsLoader() = default;

std::string StringsLoader::get(const std::string& key) const
{
    // A lookup with find leaves the table unchanged for a missing key, where operator[] would
    // insert an empty text.
    const auto found = texts_.find(key);
    if (found == texts_.end()) {
        std::fputs("Key not in map.\n", stdout);
        return kMissingText;
    }
    return found->second;
}

bool StringsLoader::load(const std::string& fileName)
{
    // Only the state of one load is reset. The stack is cleared too, since a parse that stopped
    // early can leave elements open; texts_ is kept on purpose.
    keyCount_ = 0;
    textCount_ = 0;
    keys_.clear();
    openElements_.clear();

    const std::optional<std::string> text = readXMLFile(fileName);
    if (!text) {
        qmLog("Can't find %s\n", fileName.c_str());
        return false;
    }
    qmLog("%s", fileName.c_str());

    XMLParser parser;
    parser.setBeginHandler(bindXMLHandler(this, &StringsLoader::onBegin));
    parser.setTextHandler(bindXMLHandler(this, &StringsLoader::onValue));
    // CDATA sections are not menu texts: their handler stays empty.
    parser.setCloseHandler(bindXMLHandler(this, &StringsLoader::onClose));
    parser.setErrorHandler(bindXMLHandler(this, &StringsLoader::onError));
    // A failed parse is not rolled back: texts that onValue has stored by then remain in the
    // table.
    const bool result = parser.parse(*text);

    qmLog("result parse : %d", result ? 1 : 0);
    return result;
}

void StringsLoader::onBegin(XMLParserBeginEvent event)
{
    currentElement_ = event.name;
    OpenElement element;
    if (event.name == "string") {
        const auto name = event.attributes.find("name");
        if (name == event.attributes.end()) {
            qmLog("!!! WARNING missing attribute 'name' for item %ld\n", static_cast<long>(texts_.size()));
        } else {
            if (name->second.empty()) {
                qmLog("!!! WARNING empty name for item %ld\n", static_cast<long>(texts_.size()));
            }
            element.keyed = true;
            // Taken before the push, so it is the new key's own position: 0 for the first key, 1
            // for the second. A repeated name gets a second entry in keys_ but shares one text in
            // texts_.
            element.keyIndex = keys_.size();
            keys_.push_back(name->second);
            ++keyCount_;
        }
    }
    // Every element is pushed, keyed or not, because onClose pops one entry for each close without
    // looking at the name.
    openElements_.push_back(element);
}

// A text belongs to the "string" element it sits directly in; texts anywhere
// else are not menu texts. An element whose text comes in several pieces (a
// comment between them) gets them joined.
void StringsLoader::onValue(XMLParserValueEvent event)
{
    if (openElements_.empty() || !openElements_.back().keyed) {
        return;
    }
    OpenElement& element = openElements_.back();
    std::string& text = texts_[keys_[element.keyIndex]];
    // hasText belongs to the element, not the key. The first piece therefore replaces a text left
    // by an earlier file or a duplicate name, and later pieces are appended: "Play", a comment,
    // then "er" gives "Player".
    if (element.hasText) {
        text += event.text;
    } else {
        text = event.text;
        element.hasText = true;
        ++textCount_;
    }
}

void StringsLoader::onClose(XMLParserCloseEvent)
{
    if (!openElements_.empty()) {
        openElements_.pop_back();
    }
}

void StringsLoader::onError(XMLParserErrorEvent)
{
    qmLog("XML Parser Error\n");
}

void StringsLoader::storeLanguageSetting(int language) const
{
    if (CCUserDefault* settings = CCUserDefault::sharedUserDefault()) {
        settings->setIntegerForKey(SettingsKey::kLanguage, language);
    }
}

void StringsLoader::loadLanguage(int language)
{
    load(stringsFileForLanguage(language));
    // The range test relies on the numbers from French to Spanish being consecutive.
    if (language >= kLanguageFrench && language <= kLanguageSpanish) {
        storeLanguageSetting(language);
    }
    language_ = language;
}

void StringsLoader::loadPreferredLanguage()
{
    int language = systemLanguage();
    CCUserDefault* settings = CCUserDefault::sharedUserDefault();
    // The default of -1 tells an absent setting from a stored 0: the first leaves the system
    // language in force, the second overrides it.
    const int stored = settings != nullptr ? settings->getIntegerForKey(SettingsKey::kLanguage, -1) : -1;
    if (stored >= 0) {
        language = stored;
    }
    if (ISteamApps* apps = SteamApps()) {
        // With the client present its language wins even over the stored setting, and a name
        // languageOfSteamName does not list selects English.
        language = languageOfSteamName(apps->GetCurrentGameLanguage());
    }

    load(stringsFileForLanguage(language));
    // A language without a file shows the English texts and is stored as English, yet language_
    // keeps its own number, so the setting and language() can differ.
    const bool hasFile = language == kLanguageEnglish || (language >= kLanguageFrench && language <= kLanguageSpanish);
    storeLanguageSetting(hasFile ? language : kLanguageEnglish);
    language_ = language;
}

const char* stringsFileForLanguage(int language)
{
    switch (language) {
    case kLanguageFrench:
        return "ressources/strings/qm_strings_fr.xml";
    case kLanguageItalian:
        return "ressources/strings/qm_strings_it.xml";
    case kLanguageGerman:
        return "ressources/strings/qm_strings_de.xml";
    case kLanguageSpanish:
        return "ressources/strings/qm_strings_es.xml";
    default:
        return "ressources/strings/qm_strings_en.xml";
    }
}

int languageOfSteamName(const char* name)
{
    if (name == nullptr) {
        return kLanguageEnglish;
    }
    // The comparison is exact and case-sensitive: "French" would yield English.
    if (std::strcmp(name, "french") == 0) {
        return kLanguageFrench;
    }
    if (std::strcmp(name, "german") == 0) {
        return kLanguageGerman;
    }
    if (std::strcmp(name, "italian") == 0) {
        return kLanguageItalian;
    }
    if (std::strcmp(name, "spanish") == 0) {
        return kLanguageSpanish;
    }
    return kLanguageEnglish;
}

void loadStartupLanguage(StringsLoader& strings)
{
    CCUserDefault* settings = CCUserDefault::sharedUserDefault();
    // Here 0 is the default, so an absent setting and a stored 0 both lead to
    // loadPreferredLanguage, which does tell them apart.
    const int stored = settings != nullptr ? settings->getIntegerForKey(SettingsKey::kLanguage, 0) : 0;
    if (stored != 0 && SteamApps() == nullptr) {
        strings.loadLanguage(stored);
    } else {
        strings.loadPreferredLanguage();
    }
}
