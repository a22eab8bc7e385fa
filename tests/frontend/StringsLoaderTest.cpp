/*
 * Tests how StringsLoader fills its table of texts from XML files and how the start-up picks a
 * language. StringsLoaderTest works inside a temporary folder, so the relative names that
 * writeStrings() returns can be passed straight to load(). LanguageChoiceTest builds on it with
 * one strings file for each of five languages, a fake Steam client and the stored settings, so
 * that the text found under one key tells which file was read. LogCapture and captured standard
 * output check the messages of failing loads and lookups.
 */
#include "StringsLoader.h"

#include "QmLog.h"
#include "ScopedEnv.h"
#include "SettingsFixture.h"
#include "TempDir.h"
#include "steam_api.h"
#include "steam_fake.h"

#include <qmdata/QmDataFiles.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qmtest::ScopedChdir;
using qmtest::TempDir;

// Collects the log lines of its lifetime.
class LogCapture {
public:
    LogCapture()
    {
        // The sink holds a pointer to this object, so the destructor must remove it. It installs
        // an empty sink, not the one before, so two captures cannot be nested.
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { setLogSink({}); }
    bool contains(const std::string& line) const
    {
        for (const std::string& l : lines) {
            // Whole lines are compared, so the expected text must match the logged line exactly.
            if (l == line) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> lines;
};

class StringsLoaderTest : public ::testing::Test {
protected:
    StringsLoaderTest() : chdir_(folder_.path()) {}

    // Writes a strings file in the working folder and returns its name.
    std::string writeStrings(const std::string& name, const std::string& body)
    {
        qmdata::writeFile(folder_ / name, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body);
        return name;
    }

    // The order of these members matters: the folder must exist before chdir_ enters it, and
    // chdir_ is destroyed before the folder is.
    TempDir folder_;
    ScopedChdir chdir_;
    StringsLoader strings_;
};

TEST_F(StringsLoaderTest, WellFormedFileGivesEveryTextItsKey)
{
    const std::string file = writeStrings("s.xml", "<resources>\n"
                                                   "  <string name=\"play\">Play</string>\n"
                                                   "  <!-- a comment -->\n"
                                                   "  <string name=\"quit\">Quit &amp; leave</string>\n"
                                                   "</resources>\n");
    ASSERT_TRUE(strings_.load(file));
    EXPECT_EQ(strings_.get("play"), "Play");
    // The entity is decoded, so the table holds a plain ampersand.
    EXPECT_EQ(strings_.get("quit"), "Quit & leave");
}

TEST_F(StringsLoaderTest, LaterLoadReplacesTextsAndKeepsTheOthers)
{
    ASSERT_TRUE(strings_.load(
        writeStrings("en.xml", "<r><string name=\"play\">Play</string><string name=\"only_en\">English</string></r>")));
    ASSERT_TRUE(strings_.load(writeStrings("fr.xml", "<r><string name=\"play\">Jouer</string></r>")));
    EXPECT_EQ(strings_.get("play"), "Jouer");
    EXPECT_EQ(strings_.get("only_en"), "English");
}

// Each case breaks the pairing of texts by their order: every text must still
// go to the key of its own element, and nothing else may be touched.
TEST_F(StringsLoaderTest, TextsPairWithTheirOwnElement)
{
    const struct {
        const char* what;
        const char* body;
    } cases[] = {
        {"an empty element", "<r><string name=\"a\"/><string name=\"b\">B</string></r>"},
        {"a text in CDATA", "<r><string name=\"a\"><![CDATA[cdata]]></string><string name=\"b\">B</string></r>"},
        {"an element without a name", "<r><string>orphan</string><string name=\"b\">B</string></r>"},
        {"text outside the entries", "<r>stray<string name=\"b\">B</string><note>aside</note>tail</r>"},
        {"text in a nested element", "<r><string name=\"b\"><i>inner</i>B</string></r>"},
    };
    for (const auto& c : cases) {
        // A fresh loader for each case, so a key from an earlier one cannot hide a missing text.
        StringsLoader strings;
        ASSERT_TRUE(strings.load(writeStrings("s.xml", c.body))) << c.what;
        // In the nested case the inner element's text is dropped, not joined in front as "innerB".
        EXPECT_EQ(strings.get("b"), "B") << c.what;
        // A text in CDATA is not taken, so its key is as absent as that of the empty element.
        EXPECT_EQ(strings.get("a"), StringsLoader::kMissingText) << c.what;
        // A text whose element has no name must be dropped, not filed under an empty key.
        EXPECT_EQ(strings.get(""), StringsLoader::kMissingText) << c.what;
    }
}

// A second file with fewer keys than texts once gave its surplus text to a key
// left over from the first file.
TEST_F(StringsLoaderTest, SurplusTextDoesNotTakeAKeyOfAnEarlierLoad)
{
    ASSERT_TRUE(
        strings_.load(writeStrings("1.xml", "<r><string name=\"a\">A</string><string name=\"b\">B</string></r>")));
    ASSERT_TRUE(strings_.load(writeStrings("2.xml", "<r><string name=\"c\">C</string><note>surplus</note></r>")));
    EXPECT_EQ(strings_.get("a"), "A");
    EXPECT_EQ(strings_.get("b"), "B");
    EXPECT_EQ(strings_.get("c"), "C");
}

TEST_F(StringsLoaderTest, MissingNameIsReportedWithTheEntryCount)
{
    LogCapture log;
    ASSERT_TRUE(strings_.load(
        writeStrings("s.xml", "<r><string name=\"a\">A</string><string>x</string><string name=\"\">E</string></r>")));
    // The number counts the entries that took a key before this one. The first entry makes it 1,
    // and the nameless one does not raise it, so the empty name is reported with 1 as well.
    EXPECT_TRUE(log.contains("!!! WARNING missing attribute 'name' for item 1"));
    EXPECT_TRUE(log.contains("!!! WARNING empty name for item 1"));
    EXPECT_EQ(strings_.get(""), "E") << "an empty name still takes a key";
}

TEST_F(StringsLoaderTest, TextPiecesOfOneElementAreJoined)
{
    ASSERT_TRUE(strings_.load(writeStrings("s.xml", "<r><string name=\"a\">one <!-- c --> two</string></r>")));
    // The XML comment splits the text into "one " and " two". Both keep their spaces, so the
    // joined text has two of them.
    EXPECT_EQ(strings_.get("a"), "one  two");
}

TEST_F(StringsLoaderTest, MoreEntriesThanTheUsualFileAllLoad)
{
    std::string body = "<r>";
    for (int i = 0; i < 400; ++i) {
        body += "<string name=\"k" + std::to_string(i) + "\">t" + std::to_string(i) + "</string>";
    }
    body += "</r>";
    ASSERT_TRUE(strings_.load(writeStrings("s.xml", body)));
    EXPECT_EQ(strings_.get("k0"), "t0");
    EXPECT_EQ(strings_.get("k150"), "t150");
    EXPECT_EQ(strings_.get("k399"), "t399");
}

TEST_F(StringsLoaderTest, MissingFileIsLoggedAndLeavesTheTable)
{
    ASSERT_TRUE(strings_.load(writeStrings("s.xml", "<r><string name=\"a\">A</string></r>")));
    // Capturing starts after the good load, so the lines found can only come from the failing one.
    LogCapture log;
    EXPECT_FALSE(strings_.load("ressources/strings/none.xml"));
    EXPECT_TRUE(log.contains("Can't find ressources/strings/none.xml"));
    EXPECT_EQ(strings_.get("a"), "A");
}

TEST_F(StringsLoaderTest, ParseErrorIsLoggedAndLeavesTheTable)
{
    ASSERT_TRUE(strings_.load(writeStrings("s.xml", "<r><string name=\"a\">A</string></r>")));
    LogCapture log;
    // The first entry is complete and the error comes later, at the unclosed second one. The "B"
    // already read must still not reach the table, so a load takes effect as a whole or not at
    // all.
    EXPECT_FALSE(strings_.load(writeStrings("bad.xml", "<r><string name=\"a\">B</string><string name=\"c\">C</r>")));
    EXPECT_TRUE(log.contains("XML Parser Error"));
    EXPECT_TRUE(log.contains("result parse : 0"));
    EXPECT_EQ(strings_.get("a"), "A");
    EXPECT_EQ(strings_.get("c"), StringsLoader::kMissingText);
}

TEST_F(StringsLoaderTest, MissingKeyWritesTheNoticeEveryTime)
{
    // The failed load leaves the new table empty, so any key is missing.
    strings_.load("ressources/strings/none.xml");
    // The second round shows that a failed lookup neither adds the key nor silences the notice.
    for (int i = 0; i < 2; ++i) {
        ::testing::internal::CaptureStdout();
        const std::string text = strings_.get("play");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Key not in map.\n");
        EXPECT_EQ(text, "Error loading ");
    }
}

// ---- The language choice ----

// The five strings files, each with one text naming its language.
class LanguageChoiceTest : public StringsLoaderTest {
protected:
    void SetUp() override
    {
        for (const char* code : {"en", "fr", "it", "de", "es"}) {
            writeStrings(std::string("ressources/strings/qm_strings_") + code + ".xml",
                         std::string("<r><string name=\"which\">") + code + "</string></r>");
        }
    }

    void TearDown() override
    {
        // Also covers a test that an assertion ended while the client was still running.
        SteamAPI_Shutdown();
        steamfake::installClient(nullptr);
    }

    void startSteam(const char* gameLanguage)
    {
        // The language is set before the client starts. The fake is a member, so it stays alive
        // until TearDown has uninstalled it.
        steam_.gameLanguage = gameLanguage;
        steamfake::installClient(&steam_);
        ASSERT_TRUE(SteamAPI_Init());
    }

    steamfake::FakeSteamClient steam_;
    qmtest::SettingsFixture settings_;
};

constexpr int kAbsent = qmtest::SettingsFixture::kAbsent;

// The start-up's choice over the stored setting, the Steam game language and
// the system locale; "file" names the strings file that was read.
TEST_F(LanguageChoiceTest, StartUpChoice)
{
    // The stored number and the loader's own language can differ. For ru_RU the English file is
    // read and 0 is stored, while the loader reports 6. A stored 9 without Steam also reads the
    // English file, but stays 9 in both places.
    const struct {
        int setting;
        const char* steam; // null: no Steam client
        const char* locale;
        const char* file;
        int storedAfter;
        int language;
    } cases[] = {
        // Nothing stored, no Steam: the system language.
        {kAbsent, nullptr, "fr_FR.UTF-8", "fr", 2, 2},
        {kAbsent, nullptr, "de_CH.UTF-8", "de", 4, 4},
        {kAbsent, nullptr, "C", "en", 0, 0},
        {kAbsent, nullptr, "ru_RU.UTF-8", "en", 0, 6},
        {kAbsent, nullptr, "zh_CN.UTF-8", "en", 0, 1},
        // A stored language without Steam is loaded directly.
        {4, nullptr, "fr_FR.UTF-8", "de", 4, 4},
        {5, nullptr, "it_IT.UTF-8", "es", 5, 5},
        {1, nullptr, "fr_FR.UTF-8", "en", 1, 1},
        {9, nullptr, "fr_FR.UTF-8", "en", 9, 9},
        // A stored 0 goes through the preferred choice, where it beats the system.
        {0, nullptr, "it_IT.UTF-8", "en", 0, 0},
        // Steam's game language beats the setting and the system.
        {kAbsent, "german", "fr_FR.UTF-8", "de", 4, 4},
        {3, "german", "fr_FR.UTF-8", "de", 4, 4},
        {0, "spanish", "it_IT.UTF-8", "es", 5, 5},
        {2, "italian", "C", "it", 3, 3},
        {3, "english", "fr_FR.UTF-8", "en", 0, 0},
        {2, "russian", "fr_FR.UTF-8", "en", 0, 0},
        {kAbsent, "", "fr_FR.UTF-8", "en", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string label = std::string("setting ") + std::to_string(c.setting) + ", steam " +
                                  (c.steam ? c.steam : "absent") + ", locale " + c.locale;
        settings_.reset();
        settings_.setLanguage(c.setting);
        if (c.steam != nullptr) {
            startSteam(c.steam);
        }
        // LC_ALL takes precedence over LANG and the other locale variables, so the machine's own
        // settings do not affect the case.
        qmtest::ScopedEnv locale("LC_ALL", c.locale);

        StringsLoader strings;
        loadStartupLanguage(strings);
        EXPECT_EQ(strings.get("which"), c.file) << label;
        EXPECT_EQ(settings_.language(), c.storedAfter) << label;
        EXPECT_EQ(strings.language(), c.language) << label;

        // Each case starts its own client with its own game language, and a case without Steam
        // must not find one still running.
        SteamAPI_Shutdown();
        steamfake::installClient(nullptr);
    }
}

TEST_F(LanguageChoiceTest, LoadLanguageStoresOnlyLanguagesWithTheirOwnFile)
{
    // The setting starts at 7, which no case loads, so a 7 afterwards means that nothing was
    // stored. Languages 2 to 5 have their own file and are stored; 0, 1, 6 and -3 read the English
    // one and leave the 7.
    const struct {
        int language;
        const char* file;
        int storedAfter;
    } cases[] = {
        {2, "fr", 2}, {3, "it", 3}, {4, "de", 4}, {5, "es", 5}, {0, "en", 7}, {1, "en", 7}, {6, "en", 7}, {-3, "en", 7},
    };
    for (const auto& c : cases) {
        settings_.reset();
        settings_.setLanguage(7);
        StringsLoader strings;
        strings.loadLanguage(c.language);
        EXPECT_EQ(strings.get("which"), c.file) << c.language;
        EXPECT_EQ(settings_.language(), c.storedAfter) << c.language;
        // The loader reports the number it was asked for even when it fell back to English, -3
        // included.
        EXPECT_EQ(strings.language(), c.language);
    }
}

TEST_F(LanguageChoiceTest, PlainLoadKeepsTheLanguage)
{
    settings_.reset();
    StringsLoader strings;
    strings.loadLanguage(3);
    // load() replaces the Italian text but knows nothing of languages, so the number stays 3.
    ASSERT_TRUE(strings.load("ressources/strings/qm_strings_en.xml"));
    EXPECT_EQ(strings.get("which"), "en");
    EXPECT_EQ(strings.language(), 3);
}

TEST(StringsLoaderInstanceTest, OneTableForTheProcess)
{
    // The pointers are compared, so equal contents in two separate tables would not pass.
    EXPECT_EQ(StringsLoader::instance(), StringsLoader::instance());
}

} // namespace
