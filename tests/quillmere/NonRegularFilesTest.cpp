// A FIFO (or a folder) in place of the game core's own files in the Documents
// folder or of a data file: each reader leaves it alone and never waits.
#include "QmGameState.h"
#include "QmHostServices.h"
#include "QmLog.h"
#include "QmResources.h"
#include "QmSaveState.h"

#include "FifoWatch.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "fmod_standin.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/ResourceWriter.h"
#include "qmdata/TextFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The fixture writes this part's files and then starts the same part, so both uses must share one
// number.
constexpr int kPart = 16001;

// Updates the display, yields and jumps back to the label taken before the update. The yield ends
// each round; without it the loop would never hand control back.
qmdata::Bytes showingPart()
{
    qmdata::BytecodeBuilder code;
    qmdata::BytecodeBuilder::Label loop = code.here();
    code.updateDisplay(0xFF);
    code.yield();
    code.jump(loop);
    return code.finish();
}

// A running game in a data folder and a home of their own.
class NonRegularGameFiles : public ::testing::Test {
protected:
    // The working directory and HOME are switched in the member initialisers, before the game
    // state is fetched and before the body asks for the game folder.
    NonRegularGameFiles() : cd(data.path()), homeVariable("HOME", home.path().c_str()), state(QmGameState::instance())
    {
        qmdata::writePart(data.path(), kPart, qmdata::PaletteBank{}, showingPart(), qmdata::Bytes(64, 0));
        qmdata::writeTextFile(data.path(), "EN", {"hello"});
        EXPECT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
        setHostServices(&host);
        // The sink holds a pointer to this fixture, so the destructor has to remove it before the
        // log is destroyed.
        setLogSink([this](const std::string& line) { log.push_back(line); });
        state.init("quilme", 44100);
        state.beginRunning();
        state.pause();
        state.startAt(kPart, 0, 1);
        state.resume();
        folder = QmGameState::gameFolder();
        fs::create_directories(folder);
    }
    // The game state is one instance that outlives the fixture, so whatever a test or the
    // constructor changed in it is undone here.
    ~NonRegularGameFiles() override
    {
        state.resetGame();
        // remove_all copes with a file, a FIFO, a folder or nothing at that path; a failed
        // assertion can leave the entry behind.
        fs::remove_all(fs::path(folder) / "progression.dat");
        // A fresh progression again, for the tests that follow.
        state.resetProgression();
        state.gameStarted = false;
        state.saveRequest.store(SaveRequest{});
        setLogSink(nullptr);
        setHostServices(nullptr);
    }

    // Members are built in this order and destroyed in reverse, so both folders outlast the
    // objects that point the process at them.
    qmtest::TempDir data;
    qmtest::TempDir home;
    qmtest::ScopedChdir cd;
    qmtest::ScopedEnv homeVariable;
    QmGameState& state;
    QmNullHostServices host;
    std::string folder;
    std::vector<std::string> log;
};

TEST_F(NonRegularGameFiles, AreLeftAloneWithOneLogLineAndNeverWaitedOn)
{
    struct Case {
        const char* name;
        std::function<void(QmGameState&)> read;
    };
    const Case cases[] = {
        {"progression.dat",
         [](QmGameState& state) {
             // Marker values: a load that reset or filled the progression would change them. The
             // load and the save below share one run, so together they may log one line only.
             state.chapterBits = {0x6, 0};
             state.lastChapter = 2;
             state.loadProgression();
             EXPECT_EQ(state.chapterBits, (std::array<uint32_t, 2>{0x6, 0}));
             EXPECT_EQ(state.lastChapter, 2);
             // Nothing is written over it either.
             state.saveProgression();
         }},
        {"SAVE_03.DAT", [](QmGameState& state) { EXPECT_FALSE(state.loadStateFromSlot(qmsave::slotFileName(3))); }},
    };
    for (bool fifo : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fifo ? " as a FIFO" : " as a folder"));
            const fs::path path = fs::path(folder) / c.name;
            // The game's start wrote the progression.
            fs::remove(path);
            if (fifo) {
                ASSERT_TRUE(qmtest::FifoWatch::make(path));
            } else {
                fs::create_directory(path);
            }
            // Drops the lines logged so far, so that the count below covers this read alone.
            log.clear();
            // Opening a FIFO to read normally blocks until a writer appears, so a reader that
            // simply opened the path would hang here.
            EXPECT_FALSE(qmtest::FifoWatch::heldUp([&] { c.read(state); }));
            EXPECT_EQ(log.size(), 1u);
            EXPECT_EQ(fifo ? fs::is_fifo(path) : fs::is_directory(path), true);
            fs::remove(path);
            state.resetProgression();
        }
    }
}

// The data folder's files: a FIFO in a data file's place counts as missing.
TEST(NonRegularDataFiles, CountAsMissingAndAreNeverWaitedOn)
{
    qmtest::TempDir dir;
    qmtest::ScopedChdir cd(dir.path());
    for (const char* folder : {"game/DAT", "game/BGZ"}) {
        fs::create_directories(folder);
    }
    ASSERT_TRUE(qmtest::FifoWatch::make("game/DAT/FILE017.DAT"));
    ASSERT_TRUE(qmtest::FifoWatch::make("game/BGZ/back.bgz"));
    // The nines show up a reader that zeroes or partly fills the buffer before it reports failure.
    std::array<uint8_t, 4> bytes{9, 9, 9, 9};
    EXPECT_FALSE(qmtest::FifoWatch::heldUp([&] {
        EXPECT_FALSE(QmResources(QmGameState::instance().gamePath).loadRawFile("FILE017.DAT", bytes));
        EXPECT_TRUE(QmResources(QmGameState::instance().gamePath).loadGzipFile("back.bgz").empty());
        EXPECT_FALSE(loadGzipFileAt("game/BGZ/back.bgz"));
    }));
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{9, 9, 9, 9}));
}

} // namespace
