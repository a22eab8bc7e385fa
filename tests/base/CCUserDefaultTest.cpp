/*
 * Drives the shared settings store through its public calls and checks both the values it hands
 * back and the text of the XML file it leaves on disk. The fixture points HOME and XDG_CONFIG_HOME
 * at a temporary home before a test first asks for the store, so the store works on a file under
 * that home. The store is one shared object: purging it writes its document and ends a run, and
 * the next access loads the file again. A test that changes the file beneath the store therefore
 * purges first, directly or through the fixture's helpers. The collected log lines tell a silent
 * success from a reported trouble, so many tests check their number.
 */
#include "CCUserDefault.h"
#include "QmLog.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using cocos2d::CCUserDefault;

const std::string kDeclaration = "<?xml version=\"1.0\"?>\n";

// getenv gives null for an unset variable, and a std::string must not be built from null, so that
// case becomes an empty string.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A file that cannot be opened reads as an empty string, so a test for existence needs a check of
// its own.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeFile(const fs::path& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // store can read the whole text right after.
    std::ofstream(path, std::ios::binary) << text;
}

std::string settingsText(const std::string& children)
{
    return kDeclaration + "<userDefaultRoot>" + children + "</userDefaultRoot>\n";
}

// The settings file after its XML declaration, which may name the encoding.
std::string elementsOf(const fs::path& path)
{
    // Cuts after the first line break. Without one, find gives npos, npos + 1 wraps to 0, and the
    // whole text comes back for the comparison to show.
    std::string text = readFile(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"", 0), 0u) << text;
    return text.substr(text.find('\n') + 1);
}

// The expected text for a root with children. A root without any is written in the short form
// <userDefaultRoot/>, so the tests spell that one out.
std::string elements(const std::string& children)
{
    return "<userDefaultRoot>" + children + "</userDefaultRoot>\n";
}

// Every test starts without a store, with a home of its own, and sees the
// lines the store logs.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Purging writes the document, so a leftover store is dropped before the environment and
        // the log sink change.
        CCUserDefault::purgeSharedUserDefault();
        savedHome_ = environment("HOME");
        savedConfig_ = environment("XDG_CONFIG_HOME");
        home_ = dir_ / "home";
        // The .config folder must exist because writeFile creates no folders, and one test puts a
        // user-dirs.dirs file there.
        fs::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        // The sink holds the address of this fixture, so TearDown has to take it away before the
        // fixture is destroyed.
        setLogSink([this](const std::string& line) { log_.push_back(line); });
    }

    void TearDown() override
    {
        // The purge may still write and log, so it comes while the temporary home is set and log_
        // can take the line.
        CCUserDefault::purgeSharedUserDefault();
        setLogSink({});
        setenv("HOME", savedHome_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    }

    // Asks for the store on each call, so after a purge it gives the new store. A reference taken
    // before a purge is not to be used after it.
    CCUserDefault& store() { return *CCUserDefault::sharedUserDefault(); }

    // Drops the store (writing its document) and reads the file anew.
    CCUserDefault& reopen()
    {
        CCUserDefault::purgeSharedUserDefault();
        return store();
    }

    fs::path folder() const { return home_ / "Documents" / "Quillmere"; }
    fs::path file() const { return folder() / "QuillmereUserDef.xml"; }

    // Starts a store on a settings file with this text.
    CCUserDefault& storeOn(const std::string& text)
    {
        // The purge must come before the text is written: it writes the old store's document to
        // the same path and would replace the text.
        CCUserDefault::purgeSharedUserDefault();
        fs::create_directories(folder());
        writeFile(file(), text);
        return store();
    }

    qmtest::TempDir dir_;
    fs::path home_;
    std::vector<std::string> log_;
    std::string savedHome_;
    std::string savedConfig_;
};

TEST_F(SettingsStore, FirstRunCreatesTheFolderAndAFileWithAnEmptyRoot)
{
    CCUserDefault& settings = store();
    EXPECT_EQ(CCUserDefault::getXMLFilePath(), file().string());
    // Nothing was flushed yet, so the file was made by the first access to the store.
    EXPECT_EQ(elementsOf(file()), "<userDefaultRoot/>\n");
    // The defaults differ from false, 0 and the empty string, so a reader that ignored its default
    // would be noticed.
    EXPECT_TRUE(settings.getBoolForKey("fullScreen", true));
    EXPECT_EQ(settings.getIntegerForKey("volume", 3), 3);
    EXPECT_EQ(settings.getStringForKey("name", "none"), "none");

    settings.setBoolForKey("fullScreen", true);
    settings.flush();
    EXPECT_EQ(elementsOf(file()), elements("<fullScreen>true</fullScreen>"));
    EXPECT_TRUE(log_.empty());
    // One entry in the folder means that no temporary or set-aside file stays beside the settings
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST_F(SettingsStore, StoredTextsReadByTheThreeReaders)
{
    // One stored element and what each of the three readers makes of it.
    struct Case {
        std::string element;
        bool asBool;
        int asInteger;
        std::string asString;
    };
    // Only the exact text "true" reads as true; "TRUE", "1" and "yes" are false. An integer skips
    // leading blanks, takes an optional sign and stops at the first character that is no digit, so
    // " 42abc" gives 42 and "- 3" gives 0. Numbers out of range stop at the nearest end:
    // 2147483648 reads as INT_MAX. Strings keep their blanks, with entities resolved and comments
    // left out.
    const Case cases[] = {
        {"<k>true</k>", true, 0, "true"},
        {"<k>TRUE</k>", false, 0, "TRUE"},
        {"<k>false</k>", false, 0, "false"},
        {"<k>1</k>", false, 1, "1"},
        {"<k>yes</k>", false, 0, "yes"},
        {"<k> 42abc</k>", false, 42, " 42abc"},
        {"<k>\t\n 12</k>", false, 12, "\t\n 12"},
        {"<k>-7</k>", false, -7, "-7"},
        {"<k>+5</k>", false, 5, "+5"},
        {"<k>abc</k>", false, 0, "abc"},
        {"<k>- 3</k>", false, 0, "- 3"},
        {"<k></k>", false, 0, ""},
        {"<k/>", false, 0, ""},
        {"<k>2147483647</k>", false, INT_MAX, "2147483647"},
        {"<k>2147483648</k>", false, INT_MAX, "2147483648"},
        {"<k>-2147483648</k>", false, INT_MIN, "-2147483648"},
        {"<k>-2147483649</k>", false, INT_MIN, "-2147483649"},
        {"<k>123456789012345678901234567890</k>", false, INT_MAX, "123456789012345678901234567890"},
        {"<k>-123456789012345678901234567890</k>", false, INT_MIN, "-123456789012345678901234567890"},
        {"<k>a &amp; &lt;b&gt;</k>", false, 0, "a & <b>"},
        {"<k>t<!-- note -->rue</k>", true, 0, "true"},
    };
    for (const Case& c : cases) {
        CCUserDefault& settings = storeOn(settingsText(c.element));
        // The key is present in every row, so the defaults must not come through. An empty <k/>
        // reads as false, 0 and "", not as true, 99 and "default".
        EXPECT_EQ(settings.getBoolForKey("k", true), c.asBool) << c.element;
        EXPECT_EQ(settings.getIntegerForKey("k", 99), c.asInteger) << c.element;
        EXPECT_EQ(settings.getStringForKey("k", "default"), c.asString) << c.element;
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(SettingsStore, MissingAndNullKeysReadAsTheirDefaultAndNullKeysWriteNothing)
{
    CCUserDefault& settings = storeOn(settingsText("<text>true</text><other>5</other>"));
    EXPECT_TRUE(settings.getBoolForKey("missing", true));
    EXPECT_EQ(settings.getIntegerForKey(nullptr, 17), 17);
    EXPECT_EQ(settings.getStringForKey(nullptr, "d"), "d");
    // The three setters must ignore a null key; the flush below then writes the same two elements
    // that were loaded.
    settings.setIntegerForKey(nullptr, 4);
    settings.setStringForKey(nullptr, "x");
    settings.setBoolForKey(nullptr, true);
    settings.flush();
    EXPECT_EQ(elementsOf(file()), elements("<text>true</text><other>5</other>"));
}

TEST_F(SettingsStore, ReplacingAKeyKeepsItsPlaceAndANewKeyIsAppended)
{
    CCUserDefault& settings = storeOn(settingsText("<a>1</a><b>2</b><c>3</c>"));
    // The keys are set in the order b, d, a, yet the file keeps a, b, c and puts d last. The place
    // of an element does not depend on when it was set, and "a" may change from a number to a
    // bool.
    settings.setIntegerForKey("b", -20);
    settings.setStringForKey("d", "new");
    settings.setBoolForKey("a", false);
    settings.flush();
    EXPECT_EQ(elementsOf(file()), elements("<a>false</a><b>-20</b><c>3</c><d>new</d>"));
}

TEST_F(SettingsStore, TheFirstOfDuplicateKeysIsReadAndWritten)
{
    // With two elements of the same name, reading and writing must agree on the first. The second
    // keeps its 2 in the file.
    CCUserDefault& settings = storeOn(settingsText("<k>1</k><k>2</k>"));
    EXPECT_EQ(settings.getIntegerForKey("k", 0), 1);
    settings.setIntegerForKey("k", 5);
    settings.flush();
    EXPECT_EQ(elementsOf(file()), elements("<k>5</k><k>2</k>"));
}

TEST_F(SettingsStore, ValuesComeBackUnchangedAcrossWritesAndReads)
{
    // Texts that change if escaping is left out or done twice: markup characters, something that
    // already looks like an entity, the end mark of a CDATA section, UTF-8 bytes beyond ASCII,
    // outer blanks and nothing at all.
    const std::string values[] = {
        "a&b", "<tag attr=\"1\">", "&amp; stays &amp;", "]]>", "caf\xc3\xa9 \xe6\x96\x87", "  blanks  ", ""};
    for (const std::string& value : values) {
        // A pointer, since reopen gives another store and a reference could not be moved on to it.
        CCUserDefault* settings = &store();
        settings->setStringForKey("fresh", value);
        // Set twice, so that the value goes over an existing element instead of into a new one.
        settings->setStringForKey("replaced", "before");
        settings->setStringForKey("replaced", value);
        EXPECT_EQ(settings->getStringForKey("fresh", "?"), value);
        EXPECT_EQ(settings->getStringForKey("replaced", "?"), value);
        settings->flush();
        settings = &reopen();
        EXPECT_EQ(settings->getStringForKey("fresh", "?"), value);
        EXPECT_EQ(settings->getStringForKey("replaced", "?"), value);
        // Replaces an element that came from the file, this time without a flush: the purge inside
        // reopen has to write it.
        settings->setStringForKey("replaced", value);
        settings = &reopen();
        EXPECT_EQ(settings->getStringForKey("replaced", "?"), value);
    }
    for (int value : {0, -1, INT_MAX, INT_MIN}) {
        store().setIntegerForKey("number", value);
        // The default 7 is none of the written values, so a lost number cannot pass for a stored
        // one.
        EXPECT_EQ(reopen().getIntegerForKey("number", 7), value);
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(SettingsStore, PurgeWritesTheDocument)
{
    // No flush here, so the value can reach the file through the purge alone.
    store().setIntegerForKey("volume", 2);
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_EQ(elementsOf(file()), elements("<volume>2</volume>"));
}

TEST_F(SettingsStore, AFileDeletedWhileRunningIsRecreatedAndFilledAtTheNextFlush)
{
    store().setIntegerForKey("volume", 4);
    store().flush();
    fs::remove(file());
    // Asking for the store again brings back the missing file, but with an empty root. The 4 is
    // still in memory, since the store was not purged, and reaches the new file with the next
    // flush.
    CCUserDefault& settings = store();
    EXPECT_EQ(elementsOf(file()), "<userDefaultRoot/>\n");
    EXPECT_EQ(settings.getIntegerForKey("volume", 0), 4);
    settings.flush();
    EXPECT_EQ(elementsOf(file()), elements("<volume>4</volume>"));
}

TEST_F(SettingsStore, AnUnparsableFileIsSetAsideAndAFreshOneWorks)
{
    // None of these texts has a root element: plain garbage, an empty file, a declaration alone,
    // and a declaration with a comment.
    const std::string texts[] = {"not XML at all\x01\x02", "", kDeclaration,
                                 "<?xml version=\"1.0\"?>\n<!-- only -->\n"};
    for (const std::string& text : texts) {
        // Dropping the store before its folder goes keeps the purge in storeOn from writing the
        // last round's document. Removing the folder also frees the name ".bad", and the log is
        // cleared last so that each round counts its own line.
        CCUserDefault::purgeSharedUserDefault();
        fs::remove_all(folder());
        log_.clear();
        CCUserDefault& settings = storeOn(text);
        EXPECT_EQ(log_.size(), 1u) << text;
        // The old bytes are kept exactly under the new name, and a file with an empty root already
        // stands in their place before any flush.
        EXPECT_EQ(readFile(file().string() + ".bad"), text);
        EXPECT_EQ(elementsOf(file()), "<userDefaultRoot/>\n");
        settings.setStringForKey("language", "4");
        settings.flush();
        EXPECT_EQ(reopen().getStringForKey("language", ""), "4") << text;
    }
}

TEST_F(SettingsStore, AnEarlierSetAsideFileIsNeverReplaced)
{
    // Each call purges the store before it and then overwrites the file with another unreadable
    // text, so three copies are due. They take the names ".bad", ".bad.2" and ".bad.3" in that
    // order.
    storeOn("first bad");
    storeOn("second bad");
    storeOn("third bad");
    EXPECT_EQ(readFile(file().string() + ".bad"), "first bad");
    EXPECT_EQ(readFile(file().string() + ".bad.2"), "second bad");
    EXPECT_EQ(readFile(file().string() + ".bad.3"), "third bad");
}

TEST_F(SettingsStore, ADamagedFileKeepsWhatCanBeRecovered)
{
    // The text breaks off inside <c>, after a root and two whole elements. That is enough to go on
    // with, so the file is reported by one line but not set aside at loading.
    CCUserDefault& settings = storeOn(kDeclaration + "<userDefaultRoot><a>1</a><b>2</b><c>3");
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_FALSE(fs::exists(file().string() + ".bad"));
    EXPECT_EQ(settings.getIntegerForKey("a", 0), 1);
    EXPECT_EQ(settings.getIntegerForKey("b", 0), 2);
    settings.flush();
    EXPECT_EQ(reopen().getIntegerForKey("a", 0), 1);
}

TEST_F(SettingsStore, ATruncatedFileIsKeptBesideTheFileBeforeTheFirstWrite)
{
    // Cut in the middle of a value, so that the file holds something a rewrite could lose.
    const std::string truncated = kDeclaration + "<userDefaultRoot><a>1</a><b>2</b><longName>some te";
    CCUserDefault& settings = storeOn(truncated);
    EXPECT_EQ(settings.getIntegerForKey("b", 0), 2);
    EXPECT_EQ(readFile(file()), truncated) << "nothing is written before the first write";
    EXPECT_FALSE(fs::exists(file().string() + ".bad"));

    // The first write is the moment the original would be lost, so the flush must leave its bytes
    // under ".bad" before the new document takes the place.
    settings.setIntegerForKey("c", 3);
    settings.flush();
    EXPECT_EQ(readFile(file().string() + ".bad"), truncated);
    EXPECT_EQ(reopen().getIntegerForKey("c", 0), 3);
    EXPECT_EQ(store().getIntegerForKey("a", 0), 1);
    // The copy is made once: the rewritten file is sound.
    store().flush();
    // Opening the rewritten file must neither log nor mark it as damaged again, or this flush
    // would make a second copy.
    reopen().flush();
    EXPECT_FALSE(fs::exists(file().string() + ".bad.2"));
    EXPECT_EQ(log_.size(), 1u);

    // An earlier copy is never replaced.
    storeOn(truncated + "x").flush();
    // The name ".bad" is taken by the first copy, so the longer text went to ".bad.2".
    EXPECT_EQ(readFile(file().string() + ".bad"), truncated);
    EXPECT_EQ(readFile(file().string() + ".bad.2"), truncated + "x");
}

TEST_F(SettingsStore, AReadOnlyFileIsLeftAloneWithOneLogLineAndKeepsItsMode)
{
    store().setIntegerForKey("volume", 1);
    store().flush();
    const std::string saved = readFile(file());

    // Made read-only by its owner: kept as it is, even where the process could
    // replace it.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read);
    store().setIntegerForKey("volume", 2);
    store().flush();
    store().flush();
    EXPECT_EQ(readFile(file()), saved);
    // Two flushes were refused, but the trouble is reported once.
    EXPECT_EQ(log_.size(), 1u);

    // Writable again, for the owner and the group: written, and the mode stays.
    const fs::perms writable =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write;
    fs::permissions(file(), writable);
    // The 2 was kept in memory through the refused flushes, so it is written now without being set
    // again.
    store().flush();
    EXPECT_EQ(elementsOf(file()), elements("<volume>2</volume>"));
    // Group write is a bit that a usual umask takes from new files, so it shows whether a write
    // carries the old mode over.
    EXPECT_EQ(fs::status(file()).permissions(), writable);
}

TEST_F(SettingsStore, AFifoAtTheSettingsPathIsNeverOpenedBlockingNorReplaced)
{
    fs::create_directories(folder());
    // Opening a FIFO for reading normally waits until a writer comes. None does here, so a plain
    // open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0);
    CCUserDefault& settings = store();
    EXPECT_EQ(settings.getIntegerForKey("volume", 3), 3);
    settings.setIntegerForKey("volume", 2);
    settings.flush();
    EXPECT_EQ(settings.getIntegerForKey("volume", 3), 2) << "kept for this run";
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_TRUE(fs::is_fifo(file()));
    // Loading, flushing and purging all met the FIFO, yet they share one line.
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(SettingsStore, AWriteIntoAReadOnlyFolderLeavesTheOldFileIntact)
{
    store().setIntegerForKey("volume", 1);
    store().flush();
    const std::string saved = readFile(file());
    fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);
    // Permission bits do not hold back a privileged user such as root, for whom the write would
    // succeed. The folder gets its rights back before the skip, so that it can be removed
    // afterwards.
    if (::access(folder().c_str(), W_OK) == 0) {
        fs::permissions(folder(), fs::perms::owner_all);
        GTEST_SKIP() << "permissions do not bind this user";
    }
    store().setIntegerForKey("volume", 2);
    store().flush();
    // Restored before the checks, so that a failing one still leaves a folder that can be written
    // and cleaned away.
    fs::permissions(folder(), fs::perms::owner_all);
    EXPECT_EQ(readFile(file()), saved);
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(SettingsStore, AFileThatCannotBeCreatedStillKeepsTheValuesOfTheRun)
{
    // One way to block the settings path, with the path that has to survive the test.
    struct Case {
        const char* name;
        std::function<void()> blockThePath;
        fs::path left; // what stands in the way, and stays as it is
    };
    const Case cases[] = {
        {"\"Quillmere\" is a file",
         [this] {
             fs::create_directories(home_ / "Documents");
             writeFile(folder(), "in the way");
         },
         folder()},
        {"the settings file's name is a folder", [this] { fs::create_directories(file() / "inside"); }, file()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The purge comes before the removal and the log is cleared after both, so that what is
        // counted below belongs to this case.
        CCUserDefault::purgeSharedUserDefault();
        fs::remove_all(home_ / "Documents");
        c.blockThePath();
        log_.clear();
        // The first access finds nothing and gives the default 3. The second and third must give
        // the 1 set before them, though no file could hold it: the store keeps its values between
        // calls.
        for (int access = 0; access < 3; ++access) {
            CCUserDefault* settings = CCUserDefault::sharedUserDefault();
            ASSERT_NE(settings, nullptr);
            EXPECT_EQ(settings->getIntegerForKey("volume", 3), access == 0 ? 3 : 1);
            settings->setIntegerForKey("volume", 1);
            settings->setStringForKey("language", "4");
            settings->flush();
            EXPECT_EQ(settings->getIntegerForKey("volume", 3), 1);
            EXPECT_EQ(settings->getStringForKey("language", ""), "4");
        }
        CCUserDefault::purgeSharedUserDefault();
        // Three flushes and the purge all failed to write, but one line covers the run.
        ASSERT_EQ(log_.size(), 1u);
        // No settings file stood here before, so the line must not speak of one.
        EXPECT_EQ(log_[0].find("previous file"), std::string::npos) << log_[0];
        if (fs::is_regular_file(c.left)) {
            EXPECT_EQ(readFile(c.left), "in the way");
        } else {
            EXPECT_TRUE(fs::is_directory(c.left / "inside"));
        }
        EXPECT_TRUE(fs::exists(c.left));
    }

    // Without a Documents folder at all.
    CCUserDefault::purgeSharedUserDefault();
    fs::remove_all(home_ / "Documents");
    // Now Documents itself is a file, so the program's folder has no place to be made and the
    // store has no path at all.
    writeFile(home_ / "Documents", "in the way");
    log_.clear();
    CCUserDefault* settings = CCUserDefault::sharedUserDefault();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->getBoolForKey("fullScreen", true));
    settings->setBoolForKey("fullScreen", false);
    settings->flush();
    EXPECT_FALSE(settings->getBoolForKey("fullScreen", true));
    EXPECT_EQ(CCUserDefault::getXMLFilePath(), "");
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_EQ(readFile(home_ / "Documents"), "in the way");
    // Adding ".tmp" to an empty path would give a name in the working folder, so the store must
    // not try to write when it has no path.
    EXPECT_FALSE(fs::exists(".tmp")) << "nothing is written beside the working folder";
}

TEST_F(SettingsStore, AKeyThatIsNoXMLNameIsNotStored)
{
    CCUserDefault& settings = store();
    // An XML name can hold no blank and cannot begin with a digit. Each refused key gives one
    // line, and the root stays empty.
    settings.setStringForKey("two words", "x");
    settings.setStringForKey("1st", "x");
    settings.flush();
    EXPECT_EQ(log_.size(), 2u);
    EXPECT_EQ(elementsOf(file()), "<userDefaultRoot/>\n");
}

TEST_F(SettingsStore, ADocumentsFolderOutsideAsciiWorks)
{
    const std::string name = "Dok\xc3\xbcmanlar \xe6\x96\x87\xe6\x9b\xb8";
    // Written before the first access, so that the store finds the folder's name when it looks for
    // its file. $HOME stays unexpanded in the text and stands for the temporary home.
    writeFile(home_ / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/" + name + "\"\n");
    store().setBoolForKey("fullScreen", false);
    store().flush();
    EXPECT_EQ(elementsOf(home_ / name / "Quillmere" / "QuillmereUserDef.xml"),
              elements("<fullScreen>false</fullScreen>"));
    EXPECT_FALSE(reopen().getBoolForKey("fullScreen", true));
}

} // namespace
