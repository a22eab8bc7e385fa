/*
 * Checks how unlocked achievements and high scores move between in-memory images, small files in
 * the working directory and a fake store client. The achievement tests usually write a file, let
 * buildAchievementRecords turn its bits into records, unlock something and read the file back. The
 * store tests also connect the fake client and start the bridge, which synchronises both sides
 * once an update has delivered the statistics callback. The images, the records, the log sink and
 * the bridge pointer are global and outlive a test, so the fixture resets part of them and the
 * tests set the rest before relying on it.
 */
#include "AchievementRecords.h"
#include "ProgressFiles.h"
#include "SteamAchievements.h"

#include "QmLog.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "FifoWatch.h"
#include "TempDir.h"
#include "steam_fake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a comparison with expected bytes fails
// instead of stopping the test.
std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& name, const std::string& bytes)
{
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // code under test sees the complete bytes at once.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// The "achievements" file with the given indices set.
std::string achievementsFile(std::initializer_list<int> unlocked)
{
    // The sixteen bytes cover the four 32-bit words of achievementBits, lowest bit first. Index 10
    // lands in byte 10 / 8 = 1 as 1 << 2, so {2, 10} gives the bytes 04 04 and fourteen zeros. An
    // index must stay below 128.
    std::string bytes(16, '\0');
    for (int index : unlocked) {
        bytes[index / 8] = static_cast<char>(bytes[index / 8] | (1 << (index % 8)));
    }
    return bytes;
}

// Keeps the order of achievementRecords(), so comparing with an ascending list also checks that
// the records are in index order.
std::vector<int> unlockedIndices()
{
    std::vector<int> indices;
    for (const AchievementRecord* record : achievementRecords()) {
        if (!record->locked) {
            indices.push_back(record->index);
        }
    }
    return indices;
}

class AchievementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the file and the image are reset here. The records keep what an earlier test left,
        // which is why a test builds them again before using them.
        fs::remove("achievements");
        achievementBits.fill(0);
    }
    void TearDown() override
    {
        // Tests without a store never build a bridge. Where there is one, the scheduler has to
        // drop it before the reference is released, or a later tick could call update on a freed
        // object.
        if (bridge != nullptr) {
            cocos2d::CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(bridge);
            bridge->release();
        }
        steamAchievements = nullptr;
        SteamAPI_Shutdown();
        // The client is a member of this fixture and the fake was given its address, so it is
        // taken out before the fixture is destroyed.
        steamfake::installClient(nullptr);
    }

    // Connects the fake store client with the thirteen achievements, a few of
    // them unlocked there, and builds the bridge.
    void connectStore(std::initializer_list<int> unlockedOnStore)
    {
        // The client's list follows the order of steamAchievementTable, so the numbers in
        // unlockedOnStore are positions in that table.
        for (const SteamAchievementEntry& entry : steamAchievementTable) {
            client.achievements.push_back({entry.apiName, false, std::string("Title ") + entry.apiName, "Text"});
        }
        for (int index : unlockedOnStore) {
            client.achievements[index].achieved = true;
        }
        // The client is installed and initialised before the bridge is started, because
        // startSteamAchievements returns null without a store client.
        steamfake::installClient(&client);
        ASSERT_TRUE(SteamAPI_Init());
        bridge = startSteamAchievements();
        ASSERT_NE(bridge, nullptr);
    }

    steamfake::FakeSteamClient client;
    // Null until connectStore has run; TearDown uses it to tell whether there is a bridge to
    // release.
    CSteamAchievements* bridge = nullptr;
};

TEST_F(AchievementsTest, RecordsStartFromTheFile)
{
    writeFile("achievements", achievementsFile({0, 5, 12}));
    buildAchievementRecords();
    ASSERT_EQ(achievementRecords().size(), 13u);
    EXPECT_EQ(unlockedIndices(), (std::vector<int>{0, 5, 12}));
    EXPECT_STREQ(achievementRecords()[7]->key, "qm_ach07");
    EXPECT_EQ(achievementRecords()[7]->points, 50);

    // A second build starts afresh: with the file gone, the three records unlocked by the first
    // build must be locked again.
    fs::remove("achievements");
    buildAchievementRecords();
    EXPECT_TRUE(unlockedIndices().empty());
}

TEST_F(AchievementsTest, UnlockingWithoutTheStoreWritesTheFileOnce)
{
    buildAchievementRecords();
    unlockAchievement(achievementRecords()[3]);
    EXPECT_EQ(readFile("achievements"), achievementsFile({3}));
    EXPECT_TRUE(achievementRecords()[3]->newlyUnlocked);

    // A repeat changes nothing, not even the file.
    writeFile("achievements", achievementsFile({3, 9}));
    // Bit 9 was put into the file without the records knowing of it. A rewrite from the records
    // alone would drop it and so give itself away.
    unlockAchievement(achievementRecords()[3]);
    EXPECT_EQ(readFile("achievements"), achievementsFile({3, 9}));

    clearNewlyUnlocked();
    EXPECT_FALSE(achievementRecords()[3]->newlyUnlocked);
}

TEST_F(AchievementsTest, TheTwelfthUnlockBringsTheLastOne)
{
    buildAchievementRecords();
    // Indices 0 to 10 make eleven unlocks, one short, so record 12 is still locked after the loop.
    // Index 11 is the twelfth, and the same call must unlock record 12, mark it as new and write
    // all thirteen bits.
    for (int index = 0; index < 11; ++index) {
        unlockAchievement(achievementRecords()[index]);
    }
    EXPECT_TRUE(achievementRecords()[12]->locked);
    unlockAchievement(achievementRecords()[11]);
    EXPECT_FALSE(achievementRecords()[12]->locked);
    EXPECT_TRUE(achievementRecords()[12]->newlyUnlocked);
    EXPECT_EQ(readFile("achievements"), achievementsFile({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(AchievementsTest, AShortOrDamagedFileNeverLosesUnlockedAchievements)
{
    writeFile("achievements", achievementsFile({2, 10}));
    buildAchievementRecords();
    // The file is cut to its first byte after the records were built: the
    // unlocked record 10's byte is gone from it, but not from the records.
    writeFile("achievements", achievementsFile({2}).substr(0, 1));
    // With the image cleared and the file cut down to bit 2, bit 10 in the result can only have
    // come from the records.
    achievementBits.fill(0);
    unlockAchievement(achievementRecords()[4]);
    EXPECT_EQ(readFile("achievements"), achievementsFile({2, 4, 10}));

    // A short file leaves the image's later bytes as they were.
    achievementBits = {0, 0, 0xAABBCCDD, 0};
    // The length is given because the second byte is zero and would end a plain C string. Two
    // bytes reach only into word 0; word 2 lies at bytes 8 to 11 and must keep its value.
    writeFile("achievements", std::string("\x01\x00", 2));
    loadAchievementBits();
    EXPECT_EQ(achievementBits[0], 1u);
    EXPECT_EQ(achievementBits[2], 0xAABBCCDDu);
}

TEST_F(AchievementsTest, AnInterruptedOrRefusedWriteKeepsTheStoredBits)
{
    // A writer killed midway leaves only its temporary file; the file itself
    // still holds the old bits, and the leftover is never read.
    writeFile("achievements", achievementsFile({2}));
    // The byte FF would unlock indices 0 to 7 if it were read, so finding only index 2 proves that
    // the leftover was ignored.
    writeFile("achievements.tmp.AbC123", std::string("\xFF", 1));
    buildAchievementRecords();
    EXPECT_EQ(unlockedIndices(), (std::vector<int>{2}));
    unlockAchievement(achievementRecords()[4]);
    EXPECT_EQ(readFile("achievements"), achievementsFile({2, 4}));

    // A file that may not be written stays as it is, with one log line.
    fs::permissions("achievements", fs::perms::owner_read);
    std::vector<std::string> lines;
    setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    unlockAchievement(achievementRecords()[7]);
    // The sink refers to the local vector, so it is removed before that vector goes out of scope.
    setLogSink(nullptr);
    // Write permission comes back so that later tests can write this file again.
    fs::permissions("achievements", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile("achievements"), achievementsFile({2, 4}));
    EXPECT_EQ(lines, (std::vector<std::string>{"cannot open file achievements"}));
}

TEST_F(AchievementsTest, StatisticsArrivalSynchronisesBothWays)
{
    writeFile("achievements", achievementsFile({1}));
    buildAchievementRecords();
    connectStore({6});
    EXPECT_EQ(client.statsRequests, 1);

    // Before the statistics arrive, an unlock goes to the file only.
    unlockAchievement(achievementRecords()[8]);
    EXPECT_TRUE(client.achievementsSet.empty());

    // The request was sent when the bridge started; this update delivers the answer, and the
    // synchronising has happened by the time it returns.
    bridge->update(0.0f);
    ASSERT_TRUE(bridge->statsReceived());
    // Local 1 and 8 reach the store; the store's 6 is unlocked here, written,
    // and set on the store again.
    EXPECT_EQ(client.achievementsSet,
              (std::vector<std::string>{"QM_ACH_THE_END", "QM_ACH_ESCAPE_WATER", "QM_ACH_LAST_BATTLE"}));
    EXPECT_EQ(unlockedIndices(), (std::vector<int>{1, 6, 8}));
    EXPECT_EQ(readFile("achievements"), achievementsFile({1, 6, 8}));
    // The displayed name is taken from the client, where connectStore built it from "Title " and
    // the entry's API name.
    EXPECT_STREQ(steamAchievementTable[3].name, "Title QM_ACH_SECRET_UFO");

    // Once the statistics are there, an unlock is set and stored at once.
    const int stores = client.storeRequests;
    unlockAchievement(achievementRecords()[0]);
    EXPECT_EQ(client.achievementsSet.back(), "QM_ACH_EXPLORER");
    // Compared with the count taken just before, so stores made by the synchronisation above do
    // not matter.
    EXPECT_EQ(client.storeRequests, stores + 1);
}

TEST_F(AchievementsTest, TheDirectorsTickRunsTheStoreCallbacks)
{
    EXPECT_EQ(startSteamAchievements(), nullptr) << "no bridge without the store client";
    buildAchievementRecords();
    connectStore({6});
    EXPECT_EQ(startSteamAchievements(), bridge) << "one bridge";
    EXPECT_FALSE(bridge->statsReceived());
    // The test does not call update itself: the director's loop has to reach the bridge through
    // the scheduler, even with a delta of zero.
    cocos2d::CCDirector::sharedDirector()->mainLoopWithDelta(0.0f);
    EXPECT_TRUE(bridge->statsReceived());
    EXPECT_FALSE(achievementRecords()[6]->locked);
}

TEST_F(AchievementsTest, StatisticsOfAnotherGameOrAFailedRequestAreIgnored)
{
    buildAchievementRecords();
    // Set before connectStore, since starting the bridge already sends the request. The two
    // callbacks queued below are then the only answers; one has the wrong game and the other the
    // wrong result, and either fault alone must be enough to reject it.
    client.answerStatsRequests = false;
    connectStore({6});
    client.queueCallback(UserStatsReceived{client.appId + 1, k_EResultOK, client.userId});
    client.queueCallback(UserStatsReceived{client.appId, k_EResultFail, client.userId});
    bridge->update(0.0f);
    EXPECT_FALSE(bridge->statsReceived());
    EXPECT_TRUE(unlockedIndices().empty());
}

TEST_F(AchievementsTest, TheBridgeSurvivesTheClientShuttingDown)
{
    buildAchievementRecords();
    connectStore({});
    bridge->update(0.0f);
    SteamAPI_Shutdown();
    // The statistics had arrived before the shutdown, so this unlock would normally go to the
    // store as well. Now it must do without the client and still write the file.
    unlockAchievement(achievementRecords()[5]);
    bridge->update(0.0f);
    EXPECT_EQ(readFile("achievements"), achievementsFile({5}));
}

TEST(Utf8Cut, CutsAtCharacterBoundaries)
{
    struct Case {
        const char* source;
        std::size_t maxBytes;
        const char* expected;
    };
    // The limit counts bytes without the terminator. For "a" and a three-byte character a limit of
    // 3 ends one byte short of the full 4, so the whole character is dropped and only "a" stays.
    const Case cases[] = {
        {"abcdef", 3, "abc"},
        {"ab\xC3\xA9", 3, "ab"},         // a two-byte character split after its first byte
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"}, // fits exactly
        {"a\xE2\x82\xAC", 3, "a"},       // a three-byte character split inside
        {"\xF0\x9F\x98\x80x", 4, "\xF0\x9F\x98\x80"},
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        copyUtf8Cut(out, c.source, c.maxBytes);
        EXPECT_STREQ(out, c.expected) << c.source << " cut to " << c.maxBytes;
    }
}

TEST(ProgressFiles, HighScoresAndTouchedFiles)
{
    fs::remove("highscores");
    // Eight 32-bit values make the 32 bytes checked below. The negative last one shows that the
    // sign and the end of the array survive the round trip.
    highScores = {1, 2, 3, 4, 5, 6, 7, -8};
    ASSERT_TRUE(saveHighScores());
    EXPECT_EQ(fs::file_size("highscores"), 32u);
    highScores.fill(0);
    loadHighScores();
    EXPECT_EQ(highScores[7], -8);
    fs::remove("highscores");
    loadHighScores(); // a missing file leaves the image as it was
    EXPECT_EQ(highScores[2], 3);

    writeFile("missionunlock", "kept");
    // Touching must not truncate: the existing file keeps its bytes, while the missing one is
    // created empty.
    touchSaveFile("missionunlock");
    touchSaveFile("newfile");
    EXPECT_EQ(readFile("missionunlock"), "kept");
    EXPECT_TRUE(fs::exists("newfile"));
    EXPECT_EQ(fs::file_size("newfile"), 0u);
}

// A FIFO or a folder in place of a progress file: never opened blocking,
// left as it is, and one log line beside the touch's own.
TEST(ProgressFiles, AFifoOrAFolderInTheirPlaceIsLeftAloneWithOneLogLine)
{
    struct Case {
        const char* name;
        std::function<void()> use;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"achievements",
         [] {
             // The two loaders differ when their file cannot be opened: this one zeroes the image,
             // while the high scores below keep their old values.
             achievementBits = {1, 2, 3, 4};
             loadAchievementBits();
             EXPECT_EQ(achievementBits, (std::array<uint32_t, 4>{})) << "as a missing file";
         },
         {"cannot open file achievements"}},
        {"highscores",
         [] {
             highScores = {1, 2, 3, 4, 5, 6, 7, 8};
             loadHighScores();
             EXPECT_EQ(highScores[7], 8);
         },
         {"can not open file highscores"}},
        {"missionunlock",
         [] { touchSaveFile("missionunlock"); },
         {"saveFile, path = missionunlock", "can not create file missionunlock"}},
    };
    qmtest::TempDir dir;
    // Takes the bare file names of the cases into the temporary folder. It is declared after dir
    // and therefore destroyed before it.
    qmtest::ScopedChdir cd(dir.path());
    for (bool fifo : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fifo ? " as a FIFO" : " as a folder"));
            if (fifo) {
                ASSERT_TRUE(qmtest::FifoWatch::make(c.name));
            } else {
                fs::create_directory(c.name);
            }
            std::vector<std::string> lines;
            setLogSink([&lines](const std::string& line) { lines.push_back(line); });
            // A plain open of a FIFO for reading waits until a writer comes, so a false here shows
            // that the call returned by itself.
            EXPECT_FALSE(qmtest::FifoWatch::heldUp(c.use));
            setLogSink(nullptr);
            EXPECT_EQ(lines, c.lines);
            EXPECT_TRUE(fifo ? fs::is_fifo(c.name) : fs::is_directory(c.name));
            // The second round needs the same names free to create folders.
            fs::remove(c.name);
        }
    }
}

} // namespace
