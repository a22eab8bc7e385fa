// The demo data set played as a game through qm-headless: its chapters start
// at their checkpoints and follow one another, the spark of part 16003 kills
// a player who stays in its way, and the last chapter ends the game.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A trace line of the game's progress with the displayed frame it came in.
// ("game over" follows the line of the frame in which the game ended.)
struct Event {
    int frame;
    std::string line;
    bool operator==(const Event& other) const { return frame == other.frame && line == other.line; }
};

std::ostream& operator<<(std::ostream& out, const Event& event)
{
    return out << event.frame << ": " << event.line;
}

constexpr int kPlayerX = 0x25;
constexpr int kPlayerY = 0x26;
constexpr int kCheckpoint = 0x00;
constexpr int kDeath = 0xE3;

class DemoGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        data = new qmtest::TempDir();
        const std::string command = std::string(QM_DEMO_DATA_PATH) + " " + data->path().string();
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete data;
        data = nullptr;
    }

    // A run with the trace, in a home of this test's own (the death count and
    // the chapters reached are kept in the progression file there).
    void run(const std::string& arguments)
    {
        fs::create_directories(dir / "home");
        std::string command = "HOME=" + (dir / "home").string() + " " + QM_HEADLESS_PATH + " --root " +
                              data->path().string() + " --trace " + arguments + " >" + (dir / "out.txt").string() +
                              " 2>" + (dir / "err.txt").string();
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(dir / "err.txt");
        trace = readAll(dir / "out.txt");
    }

    std::string keys(const std::string& lines)
    {
        std::ofstream(dir / "keys.txt") << lines;
        return " --keys " + (dir / "keys.txt").string();
    }

    std::string dump() const { return " --dump " + (dir / "out").string(); }

    // The trace lines that start with one of the words, each with the frame
    // that was running when it came.
    std::vector<Event> events(std::initializer_list<const char*> words) const
    {
        std::vector<Event> found;
        std::istringstream text(trace);
        int frame = 1;
        for (std::string line; std::getline(text, line);) {
            if (line.rfind("frame ", 0) == 0) {
                frame = std::stoi(line.substr(6)) + 1;
                continue;
            }
            for (const char* word : words) {
                if (line.rfind(word, 0) == 0) {
                    found.push_back({frame, line});
                }
            }
        }
        return found;
    }

    int countLines(const std::string& start) const
    {
        int count = 0;
        std::istringstream text(trace);
        for (std::string line; std::getline(text, line);) {
            count += line.rfind(start, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    std::vector<std::string> vars(int frame) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "vars_%05d.txt", frame);
        std::vector<std::string> lines;
        std::istringstream text(readAll(dir / "out" / name));
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    static inline qmtest::TempDir* data = nullptr;
    qmtest::TempDir dir;
    std::string trace;
};

// Each chapter of a part starts the player at its own place: the bytecode
// reads var 0x00, and the chapter's first frame draws the diamond there.
TEST_F(DemoGame, ChaptersStartThePlayerAtTheirCheckpoints)
{
    struct Start {
        int chapter;
        const char* checkpoint;
        const char* x;
    };
    const Start kStarts[] = {{1, "0", "160"}, {2, "10", "40"},  {3, "12", "120"}, {4, "14", "200"},
                             {5, "20", "40"}, {6, "24", "120"}, {7, "26", "200"}};
    for (const Start& start : kStarts) {
        SCOPED_TRACE(start.chapter);
        run("--chapter " + std::to_string(start.chapter) + " --frames 2" + dump());
        std::vector<std::string> v = vars(2);
        ASSERT_EQ(v.size(), 256u);
        EXPECT_EQ(v[kCheckpoint], start.checkpoint);
        EXPECT_EQ(v[kPlayerX], start.x);
        EXPECT_EQ(v[kPlayerY], "100");
        EXPECT_NE(trace.find("shape part 12 " + std::string(start.x) + " 100 64\n"), std::string::npos) << trace;
        EXPECT_NE(trace.find("\nchapter " + std::to_string(start.chapter) + "\n"), std::string::npos);
    }
}

// Without keys the game goes from chapter to chapter by time: parts 16001 and
// 16002 hand over after their frames, the checkpoints follow by the parts'
// clocks.
TEST_F(DemoGame, ChaptersFollowOneAnotherWithoutKeys)
{
    run("--chapter 1 --frames 80");
    const std::vector<Event> expected = {
        {1, "chapter 0"},   {1, "chapter 1"},  {1, "part 16001"}, {1, "chapter 1"},
        {22, "part 16002"}, {22, "chapter 2"}, {31, "chapter 3"}, {38, "chapter 4"},
        {43, "part 16003"}, {43, "chapter 5"}, {75, "chapter 6"},
    };
    EXPECT_EQ(events({"chapter ", "part "}), expected);
}

// Walking right reaches a checkpoint before the part's clock does, and
// walking clear of the spark's row lets the player through part 16003 to the
// ending, without a death.
TEST_F(DemoGame, WalkingRightReachesTheCheckpointsAndTheEnd)
{
    run("--chapter 5 --frames 300" + keys("1 right,down\n"));
    const std::vector<Event> expected = {
        {1, "chapter 0"},  {1, "chapter 1"},  {1, "part 16003"},  {1, "chapter 5"},
        {22, "chapter 6"}, {42, "chapter 7"}, {66, "part 16007"}, {66, "chapter 35"},
    };
    EXPECT_EQ(events({"chapter ", "part ", "death "}), expected);
    EXPECT_EQ(trace.substr(trace.size() - 20), "frame 152\ngame over\n");
}

// Standing still in part 16003, the player is met by the spark: a death with
// the down tip, the player blinks, then starts again at the checkpoint it had
// reached, and the game goes on to the next death.
TEST_F(DemoGame, TheSparkKillsAPlayerWhoStandsStillAndTheGameGoesOn)
{
    constexpr int kFrames = 160;
    run("--chapter 1 --frames " + std::to_string(kFrames) + dump());
    const std::vector<Event> expected = {
        {93, "tip down"}, {93, "death 1"}, {149, "chapter 7"}, {154, "tip down"}, {154, "death 2"}};
    EXPECT_EQ(events({"tip ", "death ", "chapter 7", "game over"}), expected);
    EXPECT_EQ(countLines("frame "), kFrames);

    EXPECT_EQ(vars(92)[kDeath], "0");
    EXPECT_EQ(vars(93)[kDeath], "1");
    EXPECT_EQ(vars(93)[kPlayerX], "40");
    EXPECT_EQ(vars(117)[kDeath], "1");
    // Back at checkpoint 24, which the clock had reached before the death.
    EXPECT_EQ(vars(118)[kDeath], "0");
    EXPECT_EQ(vars(118)[kCheckpoint], "24");
    EXPECT_EQ(vars(118)[kPlayerX], "120");
    EXPECT_EQ(vars(118)[kPlayerY], "100");
}

// The last chapter is the ending: the game ends when the player has walked
// off and the ending's music has played out, and the run stops there.
TEST_F(DemoGame, TheLastChapterEndsTheGame)
{
    run("--chapter 35 --frames 300" + dump());
    const std::vector<Event> expected = {
        {1, "chapter 35"}, {1, "music started Intro_Brightwell loop 0"}, {42, "achievement 1"}};
    EXPECT_EQ(events({"chapter 35", "music started", "achievement "}), expected);
    EXPECT_EQ(countLines("frame "), 87);
    EXPECT_EQ(trace.substr(trace.size() - 19), "frame 87\ngame over\n");
    EXPECT_EQ(vars(87)[0x01], "0");
    EXPECT_FALSE(fs::exists(dir / "out/vars_00088.txt"));
}

} // namespace
