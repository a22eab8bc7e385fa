// The game state: chapter start, options, the per-frame update, the frame
// copy and the pacing, on a manual clock and a recording host.
#include "CCUserDefault.h"
#include "CQmInterface.h"
#include "QmClock.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmHostServices.h"
#include "QmMainThreadQueue.h"
#include "QmSfxPlayer.h"
#include "QmTrace.h"
#include "ScreenMetrics.h"
#include "TempDir.h"
#include "audio/AudioPlayer.h"
#include "audio/Qm_AudioMgr.h"
#include "fmod_standin.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/QmDataAudio.h"
#include "qmdata/ResourceWriter.h"
#include "qmdata/TextFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using cocos2d::CCUserDefault;

// Time moves only when a test assigns now. A sleep is recorded and does not advance the clock, so
// a test that paces several frames in a row sees each of them at the same moment.
class ManualClock : public QmClock {
public:
    double nowSeconds() override { return now; }
    void sleepMilliseconds(int64_t milliseconds) override { sleeps.push_back(milliseconds); }

    double now = 100.0;
    std::vector<int64_t> sleeps;
};

// Calls from the game state are kept as lists, counters or last values for the tests to check.
// Nothing feeds back: a resize leaves winSize alone, and a full-screen request leaves fullScreen
// alone, so a test sets those inputs itself.
class RecordingHost : public QmNullHostServices {
public:
    WinSize getWinSize() override { return winSize; }
    void setSourceSize(int32_t width, int32_t height) override { sourceSizes.push_back({width, height}); }
    void setLinearFiltering(bool on) override { filtering.push_back(on); }
    bool isFullScreen() override { return fullScreen; }
    void setFullScreenRequested(bool requested) override { fullScreenRequested = requested; }
    void resize(int32_t width, int32_t height) override { resizes.push_back({width, height}); }
    void requestPause() override { ++pauseRequests; }
    void scheduleSessionEnd() override { ++sessionEnds; }
    void setBlankFrames(int32_t frames) override { blankFrames = frames; }

    WinSize winSize{1024.0f, 768.0f};
    bool fullScreen = true;
    bool fullScreenRequested = false;
    std::vector<FrameSize> sourceSizes;
    std::vector<bool> filtering;
    std::vector<FrameSize> resizes;
    int pauseRequests = 0;
    int sessionEnds = 0;
    // No call is expected to pass -1, so this value means that no blank frames were asked for.
    int blankFrames = -1;
};

// The instance is fetched anew on each call because clearSettings() purges it; a reference kept
// across that call would dangle.
CCUserDefault& settings()
{
    return *CCUserDefault::sharedUserDefault();
}

// Every test starts from an empty settings file.
void clearSettings()
{
    // The path is read while the instance exists, and the file is removed only after the purge.
    // The next settings() call then builds an instance that finds no stored keys, and reads return
    // the defaults passed by the caller.
    settings();
    std::string path = CCUserDefault::getXMLFilePath();
    CCUserDefault::purgeSharedUserDefault();
    std::filesystem::remove(path);
}

// The game state is a singleton shared by all the tests, so SetUp and TearDown have to bring it,
// the main-thread queue, the screen metrics and the registered hooks back to a known state. SetUp
// leaves it paused with no remembered slot; startRunning() is the usual way from there to a
// running VM.
class GameStateTest : public ::testing::Test {
protected:
    GameStateTest() : chdir_(dir.path()), state(QmGameState::instance()) {}

    void SetUp() override
    {
        ASSERT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
        qmdata::writeTextFile(dir.path(), "EN", {"hello"});
        clearSettings();
        QmMainThreadQueue::instance().clear();
        setHostServices(&host);
        setGameClock(&clock);
        setTraceSink([this](const std::string& line) { trace.push_back(line); });
        state.init("quilme", 44100);
        state.beginRunning();
        state.pause();
        state.rememberedSlot = -1;
    }

    void TearDown() override
    {
        // The game is ended first, while the host, the clock and the trace sink are still
        // registered. They are unregistered last because they point into this fixture, which is
        // destroyed right after TearDown.
        state.resetGame();
        QmMainThreadQueue::instance().clear();
        // The window size is global and applyOptions() changes it, so it would otherwise carry
        // over into the next test.
        screenMetrics().windowWidth = ScreenMetrics::kDesignWidth;
        screenMetrics().windowHeight = ScreenMetrics::kDesignHeight;
        setTraceSink(nullptr);
        setGameClock(nullptr);
        setHostServices(nullptr);
    }

    // A part that shows a frame every VM frame with the given pause slices.
    void writeShowingPart(int part, int16_t slices = 5)
    {
        // The yield ends the part's turn in each VM frame; without it the jump would keep looping
        // inside a single frame. Showing page 0xFF is what puts the line "display 255" into the
        // trace, which the save test uses to tell when the VM ran.
        qmdata::BytecodeBuilder b;
        auto loop = b.here();
        b.set(QmEngine::kVarPauseSlices, slices);
        b.updateDisplay(0xFF);
        b.yield();
        b.jump(loop);
        qmdata::writePart(dir.path(), part, qmdata::PaletteBank{}, b.finish(), qmdata::Bytes(16, 0));
    }

    // Starts a game in a part that shows frames and leaves the pause.
    void startRunning(int part = 16002, int difficulty = 1)
    {
        // The part file has to exist before the start that names it. The start happens in the
        // paused state left by SetUp, and resume() comes last so that the following update() runs
        // the VM.
        writeShowingPart(part);
        state.startAt(part, 0, difficulty);
        state.resume();
    }

    // Needs a started game, since it goes through the global currentInterface. The lookup is
    // repeated on each call because a new start may put another interface there.
    QmEngine& vm() { return *currentInterface->engine; }

    // Gives the index of the first equal line, or trace.size() when there is none. Tests therefore
    // write "traced" as less than trace.size() and "not traced" as equal to it.
    size_t traceIndex(const std::string& line) const
    {
        for (size_t i = 0; i < trace.size(); ++i) {
            if (trace[i] == line) {
                return i;
            }
        }
        return trace.size();
    }

    // The order of these two members matters: chdir_ is built from dir.path(), and members are
    // destroyed in reverse, so the working directory is restored before the temporary directory
    // goes away.
    qmtest::TempDir dir;
    qmtest::ScopedChdir chdir_;
    QmGameState& state;
    ManualClock clock;
    RecordingHost host;
    std::vector<std::string> trace;
};

TEST_F(GameStateTest, PacingSleepsToTheDeadlineInPauseSlicesScaledByPartAndDifficulty)
{
    // Each row starts from a deadline of 100.0. A slice is worth 20 ms, so 5 slices make a period
    // of 0.1 s, multiplied by 1 for easy, 0.85 for normal and 0.8 for hard. The sleep is the time
    // from now to the new deadline, cut to whole milliseconds: 100.1 - 100.0 is slightly below 0.1
    // in floating point, which gives 99 and not 100.
    struct Case {
        const char* name;
        int part;
        int16_t difficulty; // var 0xBF
        int32_t slices;
        double now;    // the deadline is 100.0
        int64_t sleep; // milliseconds, -1 for none
        double nextDeadline;
    };
    // The factor is the float 1.07 widened to double. Writing 1.07 here would shift the expected
    // deadline by about 5e-9, far more than EXPECT_DOUBLE_EQ tolerates.
    const double intro = 0.1 * 1.0700000524520874;
    const Case cases[] = {
        {"easy", 16002, 0, 5, 100.0, 99, 100.1},
        {"normal", 16002, 1, 5, 100.0, 84, 100.085},
        {"hard", 16002, 2, 5, 100.0, 79, 100.08},
        {"other values are normal", 16002, 5, 5, 100.0, 84, 100.085},
        {"the intro part ignores the difficulty", 16001, 2, 5, 100.0, 107, 100.0 + intro},
        {"the end part is not scaled", 16007, 2, 5, 100.0, 99, 100.1},
        {"no slices", 16002, 0, 0, 100.0, -1, 100.0},
        {"negative slices", 16002, 0, -3, 100.0, -1, 100.0},
        {"behind: no sleep, the deadline keeps its pace", 16002, 0, 5, 100.5, -1, 100.1},
        {"partly behind", 16002, 0, 5, 100.05, 49, 100.1},
        {"a clock far behind the deadline sleeps one period", 16002, 0, 5, 90.0, 100, 100.1},
    };
    startRunning();
    // With no slices this call adds no period, so it only uses up the special first call before
    // the table starts.
    state.pauseSlices = 0;
    state.paceFrame(); // the first call only takes the deadline
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The part number and the difficulty are poked straight into the VM; no other part is
        // loaded. Deadline, clock and recorded sleeps are reset as well, so the rows do not depend
        // on one another.
        vm().currentPart = static_cast<uint16_t>(c.part);
        vm().vars[QmEngine::kVarDifficulty] = c.difficulty;
        state.pauseSlices = c.slices;
        state.frameDeadline = 100.0;
        clock.now = c.now;
        clock.sleeps.clear();
        state.paceFrame();
        EXPECT_EQ(clock.sleeps, c.sleep < 0 ? std::vector<int64_t>{} : std::vector<int64_t>{c.sleep});
        EXPECT_DOUBLE_EQ(state.frameDeadline, c.nextDeadline);
    }

    // Behind by 2.5 periods: two frames without sleeping, then the rest.
    vm().currentPart = 16007;
    state.pauseSlices = 5;
    state.frameDeadline = 100.0;
    clock.now = 100.25;
    clock.sleeps.clear();
    // The clock stays at 100.25 throughout. The deadline moves to 100.1 and 100.2, both already
    // past, so neither frame sleeps; the third moves it to 100.3 and sleeps the remaining 50 ms,
    // cut to 49. Lost time is caught up and not forgotten.
    for (int frame = 0; frame < 3; ++frame) {
        state.paceFrame();
    }
    EXPECT_EQ(clock.sleeps, std::vector<int64_t>{49});
    EXPECT_DOUBLE_EQ(state.frameDeadline, 100.3);
}

TEST_F(GameStateTest, DifficultyOfTheStartAndOfTheSettingsSetsVariableBF)
{
    // Pairs of requested difficulty and resulting variable. Values outside 0-2 become 1, as 5 and
    // -1 show.
    const std::pair<int, int16_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 1}, {-1, 1}};
    for (auto [difficulty, expected] : cases) {
        SCOPED_TRACE(difficulty);
        startRunning(16002, difficulty);
        EXPECT_EQ(vm().vars[QmEngine::kVarDifficulty], expected);

        // 9 is a value that neither path produces, so the check below passes only if
        // applyOptions() really writes the variable.
        vm().vars[QmEngine::kVarDifficulty] = 9;
        settings().setIntegerForKey("difficulty", difficulty);
        state.applyOptions();
        EXPECT_EQ(vm().vars[QmEngine::kVarDifficulty], expected);
    }
}

TEST_F(GameStateTest, ChapterStartUsesTheChaptersEntryAndAsksForFourBlankFrames)
{
    writeShowingPart(16004);
    // The argument counts from 0 while the chapter table has its prologue entry at 0, so 14
    // selects table entry 15. No settings are stored here, which is why the remastered music
    // variable comes out as 1, its default.
    state.startGame(14, 1); // chapter 15: part 16004 at 37
    ASSERT_NE(currentInterface, nullptr);
    EXPECT_EQ(state.startPart, 16004);
    EXPECT_EQ(state.startCheckpoint, 37);
    EXPECT_EQ(vm().vars[QmEngine::kVarCheckpoint], 37);
    EXPECT_EQ(vm().vars[QmEngine::kVarMusicRemastered], 1);
    EXPECT_TRUE(state.gameStarted);
    EXPECT_EQ(host.blankFrames, 4);
}

TEST_F(GameStateTest, AChapterStartPutsTheOverlayOpacityAndTheVolumeBackToOne)
{
    startRunning();
    state.overlayOpacity = 0.35f;
    state.volume = 0.2f;
    state.startAt(16002, 0, 1);
    EXPECT_EQ(state.overlayOpacity, 1.0f);
    EXPECT_EQ(state.volume, 1.0f);
}

// Ending a game leaves no sound and no game behind: the music player is
// destroyed with its track, the interface with its VM.
TEST_F(GameStateTest, EndingAGameDestroysTheMusicPlayerAndTheInterface)
{
    // The track is a constant positive 0.1, so if it kept playing it would lift the maximum of the
    // rendered mix above zero at the end of this test.
    qmdata::writeMusic(dir.path(), "Intro_Brightwell", qmdata::oggFile(1, 44100, std::vector<float>(44100, 0.1f)));
    startRunning();
    state.musicRemastering = true;
    state.requestMusic(7);
    ASSERT_NE(musicPlayer, nullptr);
    ASSERT_TRUE(musicPlayer->isPlaying());
    Qm_AudioMgr* manager = Qm_AudioMgr::instance();
    // Counted while the music plays, then compared after the reset: exactly one player must go, so
    // players that belong to others are left alone.
    const int playersWithMusic = manager->playerCount();

    state.resetGame();
    EXPECT_EQ(musicPlayer, nullptr);
    EXPECT_EQ(manager->playerCount(), playersWithMusic - 1);
    EXPECT_EQ(state.musicId, -1);
    EXPECT_EQ(currentInterface, nullptr);
    EXPECT_EQ(state.gameInterface, nullptr);
    EXPECT_FALSE(state.gameStarted);
    // Room for 4410 frames of two interleaved channels. The manager is still used here after the
    // game has ended; only the music player was destroyed.
    std::vector<float> mix(2 * 4410);
    ASSERT_EQ(FMOD_Standin_Render(manager->system(), mix.data(), 4410), FMOD_OK);
    EXPECT_EQ(*std::max_element(mix.begin(), mix.end()), 0.0f) << "a sound goes on after the game ended";
}

TEST_F(GameStateTest, ReturnFromTheSettingsScreenKeepsTheRunningGame)
{
    startRunning(16002, 2);
    state.update();
    CQmInterface* running = currentInterface;
    // A copy of all variables, because the same VM is expected to survive. A restart with the
    // arguments below would at least change the difficulty from 2 to 0.
    std::array<int16_t, QmEngine::kVariableCount> vars = vm().vars;
    host.blankFrames = -1;

    // This stored flag makes startGame() ignore its chapter and difficulty and keep the current
    // interface. The host is asked once to pause, and no blank frames are requested, so
    // blankFrames stays at the -1 set above.
    settings().setBoolForKey("comeFromVideoOptions", true);
    state.startGame(0, 0);
    EXPECT_EQ(currentInterface, running);
    EXPECT_EQ(vm().vars, vars);
    EXPECT_TRUE(state.gameStarted);
    EXPECT_EQ(host.pauseRequests, 1);
    EXPECT_EQ(host.blankFrames, -1);
}

TEST_F(GameStateTest, PendingSaveRunsBeforeTheVmAndARequestMadeMeanwhileIsKept)
{
    startRunning();
    state.postSaveRequest(kSaveWrite, 3);
    // Replaces the fixture's sink but still fills trace. The callback runs in the middle of the
    // save, which allows a second request to be posted at exactly the moment when the first has
    // been taken but not finished.
    setTraceSink([this](const std::string& line) {
        trace.push_back(line);
        if (line == "save slot 3") {
            EXPECT_TRUE(state.paused);
            state.postSaveRequest(kSaveLoad, 5); // the main thread, during the save
        }
    });
    state.update();
    size_t save = traceIndex("save slot 3");
    ASSERT_LT(save, trace.size());
    EXPECT_LT(save, traceIndex("display 255"));
    EXPECT_FALSE(state.paused);
    // If the update cleared the request after saving, the load posted during the save would be
    // lost. Taking the request before the work starts keeps slot 5 pending.
    EXPECT_EQ(state.saveRequest.load(), (SaveRequest{5, kSaveLoad}));

    // The next update takes the load; the slot file cannot be read, so the
    // request is dropped.
    state.update();
    EXPECT_LT(traceIndex("load SAVE_05.DAT"), trace.size());
    EXPECT_EQ(state.saveRequest.load(), SaveRequest{});
}

TEST_F(GameStateTest, RequestWithoutSlotStaysPending)
{
    startRunning();
    for (SaveRequestKind kind : {kSaveWrite, kSaveLoad}) {
        SCOPED_TRACE(kind);
        // A slot of -1 means that none has been chosen yet. Two updates must leave the request as
        // it is, neither carrying it out nor dropping it.
        state.postSaveRequest(kind, -1);
        state.update();
        state.update();
        EXPECT_EQ(state.saveRequest.load(), (SaveRequest{-1, kind}));
    }
    EXPECT_EQ(traceIndex("save slot -1"), trace.size());
    for (const std::string& line : trace) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test:
        // no line may begin with "load ".
        EXPECT_NE(line.rfind("load ", 0), 0u) << line;
    }
}

TEST_F(GameStateTest, AfterADeathTheRememberedSlotIsLoadedWhenTheDeathIsOver)
{
    startRunning();
    state.rememberedSlot = 3;
    state.saveRequest.store(SaveRequest{-1, kSaveLoaded});
    // The loaded state's chapter is the part's, so reaching it keeps the slot.
    state.loadedStateChapter = 2;
    // A death in progress: the watcher keeps it while var 0xE3 stays 1.
    vm().vars[0xE3] = 1;
    state.watcher.setField(QmProgressWatcher::kPreviousE3, 1);
    state.watcher.setField(QmProgressWatcher::kDeathState, 2);

    // Within 2 s of a new tip the input is blocked and the load kept.
    state.deathNoticeTime = clock.now - 1.0;
    engineKeys[kKeyAction].held = 1;
    state.update();
    EXPECT_EQ(engineKeys[kKeyAction].held, 0);
    EXPECT_EQ(state.saveRequest.load(), (SaveRequest{-1, kSaveLoaded}));

    // Later, the loaded state is asked for again; it waits for the death's end.
    state.deathNoticeTime = clock.now - 2.0;
    engineKeys[kKeyAction].held = 1;
    state.update();
    EXPECT_EQ(engineKeys[kKeyAction].held, 1);
    EXPECT_EQ(state.saveRequest.load(), (SaveRequest{-1, kSaveLoad}));
    state.update();
    EXPECT_EQ(traceIndex("load SAVE_03.DAT"), trace.size());

    // Both the VM variable and the watcher's own state have to leave the death before the load can
    // run. The request still carries slot -1, so the file number 3 comes from rememberedSlot.
    vm().vars[0xE3] = 0;
    state.watcher.setField(QmProgressWatcher::kDeathState, 0);
    state.update();
    EXPECT_LT(traceIndex("load SAVE_03.DAT"), trace.size());
}

// The touch step keeps var 0x01 of the last two updates in the watcher's
// block; while the pad runs left or right (touch modes 16 and 32), three
// updates with the same var 0x01 clear the input.
TEST_F(GameStateTest, TouchStepKeepsThePlayersLastPositionsAndStopsAPlayerRunningInPlace)
{
    // In the first row the third 5 clears the key; the change to 6 starts the count afresh, so the
    // next clearing comes at the third 6. In the row "running on" no three neighbouring positions
    // are equal.
    struct Case {
        const char* name;
        uint32_t touchMode;
        std::vector<int16_t> positions;
        std::vector<int> held; // the right key after each update
    };
    const Case cases[] = {
        {"running left in place", 16, {5, 5, 5, 6, 6, 6}, {1, 1, 0, 1, 1, 0}},
        {"running right in place", 32, {5, 5, 5}, {1, 1, 0}},
        {"running on", 32, {5, 6, 5, 6, 6}, {1, 1, 1, 1, 1}},
        {"keys", 1, {5, 5, 5, 5}, {1, 1, 1, 1}},
        {"walking", 8, {5, 5, 5}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRunning();
        for (size_t i = 0; i < c.positions.size(); ++i) {
            // Mode, position and key are set again before each update, so a key cleared by one
            // update does not influence the next. The watcher's two fields start at 0 in a new
            // game, hence the expected 0 before the first position.
            state.touchMode = c.touchMode;
            vm().vars[0x01] = c.positions[i];
            engineKeys[kKeyRight].held = 1;
            state.update();
            EXPECT_EQ(engineKeys[kKeyRight].held, c.held[i]) << "update " << i;
            EXPECT_EQ(state.watcher.field(QmProgressWatcher::kLastVar01), c.positions[i]);
            EXPECT_EQ(state.watcher.field(QmProgressWatcher::kLastVar01Before), i > 0 ? c.positions[i - 1] : 0);
        }
        // Ending the game here gives the next row a fresh watcher block; otherwise old positions
        // could count towards its three equal ones.
        state.resetGame();
    }
}

TEST_F(GameStateTest, OptionsApplyTheStoredWindowSizeAndFullScreen)
{
    // The window starts at 1024x768 in every row. A different size leads to a resize and a new
    // source size; a different full-screen state alone leads to a resize and a request, but no new
    // source size.
    struct Case {
        const char* name;
        int width; // 0: not stored
        int height;
        bool fullScreenNow;
        FrameSize metrics;
        bool sizeChanged; // the renderer gets the frame size again
        bool resized;
        bool fullScreenRequested;
    };
    const Case cases[] = {
        {"unset sizes are 800x600", 0, 0, true, {800, 600}, true, true, false},
        {"stored size", 1280, 720, true, {1280, 720}, true, true, false},
        {"only the height differs", 1024, 600, true, {1024, 600}, true, true, false},
        {"the window's size: nothing to do", 1024, 768, true, {1024, 768}, false, false, false},
        {"full screen differs", 1024, 768, false, {1024, 768}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSettings();
        if (c.width) {
            settings().setIntegerForKey("resolutionWidth", c.width);
            settings().setIntegerForKey("resolutionHeight", c.height);
        }
        // Assigning a new value clears the recordings while the object keeps its address, so the
        // pointer registered in SetUp stays valid.
        host = RecordingHost{};
        host.fullScreen = c.fullScreenNow;
        screenMetrics().windowWidth = 1024;
        screenMetrics().windowHeight = 768;
        state.applyOptions();
        EXPECT_EQ(screenMetrics().windowWidth, c.metrics.width);
        EXPECT_EQ(screenMetrics().windowHeight, c.metrics.height);
        EXPECT_EQ(host.resizes, c.resized ? std::vector<FrameSize>{c.metrics} : std::vector<FrameSize>{});
        EXPECT_EQ(host.fullScreenRequested, c.fullScreenRequested);
        EXPECT_EQ(host.sourceSizes.size(), c.sizeChanged ? 1u : 0u);
    }
}

TEST_F(GameStateTest, ToggleSwitchesTheFrameAtOnceAndTheSettingAndRendererOnTheMainThread)
{
    startRunning();
    bool classic = state.originalGraphics;
    FrameSize before = state.frameSize();
    state.toggleHighResolution();
    FrameSize after = state.frameSize();
    EXPECT_EQ(state.originalGraphics, !classic);
    EXPECT_EQ(after, classic ? (FrameSize{1280, 800}) : (FrameSize{320, 200}));
    EXPECT_FALSE(before == after);
    EXPECT_TRUE(host.sourceSizes.empty());
    EXPECT_TRUE(host.filtering.empty());
    // The default passed is the opposite of what the toggle will store, so getting it back shows
    // that the key has not been written.
    EXPECT_EQ(settings().getBoolForKey("highResolution", !classic), !classic); // not written yet

    // One queued task carries the setting, the filtering and the source size together. Linear
    // filtering is on for the high-resolution frame and off for the classic one.
    EXPECT_EQ(QmMainThreadQueue::instance().runPending(), 1);
    EXPECT_EQ(settings().getBoolForKey("highResolution", classic), classic);
    EXPECT_EQ(host.filtering, std::vector<bool>{classic});
    EXPECT_EQ(host.sourceSizes, std::vector<FrameSize>{after});

    // The stored setting differs from the mode again: the options toggle back.
    settings().setBoolForKey("highResolution", !classic);
    state.applyOptions();
    EXPECT_EQ(state.originalGraphics, classic);
    EXPECT_EQ(state.frameSize(), before);
}

TEST_F(GameStateTest, FrameCopyPacksTheRowsOfTheShownFrameAtTheRowWidth)
{
    startRunning();
    if (!state.originalGraphics) {
        state.toggleHighResolution();
    }
    CQmInterface& game = *currentInterface;
    for (size_t i = 0; i < game.classicFrame.size(); ++i) {
        // Row numbers run from 0 to 199, so they fit a byte and never equal the 0xEE filler that
        // marks untouched buffer bytes.
        game.classicFrame[i] = static_cast<uint8_t>(i / 4 / 320); // the row number
    }
    constexpr int kRowWidth = 400;
    std::vector<uint8_t> buffer(static_cast<size_t>(kRowWidth) * 800 * 4, 0xEE);
    // The row width is given in pixels. Source rows are 320 pixels apart and target rows 400, so
    // row 199 goes from byte 254720 of the frame to byte 318400 of the buffer. Pixels 320-399 of a
    // row and the rows from 200 on must stay untouched.
    state.copyFrame(buffer.data(), kRowWidth);
    for (int row : {0, 1, 199}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(buffer[static_cast<size_t>(row) * kRowWidth * 4], row);
        EXPECT_EQ(buffer[(static_cast<size_t>(row) * kRowWidth + 319) * 4 + 3], row);
        EXPECT_EQ(buffer[(static_cast<size_t>(row) * kRowWidth + 320) * 4], 0xEE);
    }
    EXPECT_EQ(buffer[static_cast<size_t>(200) * kRowWidth * 4], 0xEE);
}

TEST_F(GameStateTest, HighResolutionFramesAreConvertedAtMostThirtyTimesASecond)
{
    startRunning();
    state.update();
    double converted = state.frameClock;
    EXPECT_EQ(converted, clock.now);
    state.presentFrame();
    EXPECT_EQ(state.frameClock, converted);
    // 25 ms after the last conversion is less than 1/30 s, so nothing is converted. The next step
    // brings it to 35 ms, and frameClock moves to the current time.
    clock.now += 1.0 / 40;
    state.presentFrame();
    EXPECT_EQ(state.frameClock, converted);
    clock.now += 1.0 / 100;
    state.presentFrame();
    EXPECT_EQ(state.frameClock, clock.now);
}

TEST_F(GameStateTest, EndOfTheGameWaitsForTheMusic)
{
    startRunning(16007);
    state.update();
    ASSERT_EQ(vm().currentPart, 16007);
    // Puts the watcher directly into the end sequence, so the part does not have to play through
    // to it.
    state.watcher.setField(QmProgressWatcher::kEndSequenceState, 2);
    settings().setBoolForKey("comeFromVideoOptions", true);

    Qm_AudioMgr* manager = Qm_AudioMgr::instance();
    qmdata::Bytes track = qmdata::wavFile(1, 16, 44100, std::vector<int16_t>(44100, 1000));
    musicPlayer = manager->createPlayer();
    musicPlayer->loadFromMemory(track.data(), static_cast<int>(track.size()));
    musicPlayer->play();
    state.update();
    EXPECT_EQ(host.sessionEnds, 0);

    musicPlayer->stop();
    state.update();
    state.update();
    // Nothing remembers that the end was already scheduled: each update without music schedules it
    // again, so two updates give two calls.
    EXPECT_EQ(host.sessionEnds, 2);
    QmMainThreadQueue::instance().runPending();
    EXPECT_FALSE(settings().getBoolForKey("comeFromVideoOptions", true));
}

// The frame's sound requests reach the sample player after the VM ran, and
// each is taken once; the chapter start reads the remastering setting.
TEST_F(GameStateTest, UpdatePlaysTheSoundRequestsOfTheFrame)
{
    const qmdata::Bytes sample = qmdata::wavFile(1, 16, 22050, std::vector<int16_t>(22050, 1000));
    // The sample is written for both sets, so the test does not depend on which of them the player
    // reads.
    for (qmdata::SampleSet set : {qmdata::SampleSet::Remastered, qmdata::SampleSet::Classic}) {
        qmdata::writeSample(dir.path(), "file089", set, sample);
    }
    qmdata::BytecodeBuilder b;
    // Placed before the loop label, so the request is made once, in the first VM frame, and not
    // repeated by later updates.
    b.playSound(89, 3, 40, 1); // a sound of the common table
    auto loop = b.here();
    b.set(QmEngine::kVarPauseSlices, 5);
    b.updateDisplay(0xFF);
    b.yield();
    b.jump(loop);
    qmdata::writePart(dir.path(), 16002, qmdata::PaletteBank{}, b.finish(), qmdata::Bytes(16, 0));
    settings().setBoolForKey("musicRemastering", false);
    state.startAt(16002, 0, 1);
    state.resume();
    EXPECT_FALSE(state.musicRemastering);
    EXPECT_EQ(vm().vars[QmEngine::kVarMusicRemastered], 0);

    QmSfxPlayer& player = *state.samplePlayer;
    // The start alone binds nothing; the binding checked after update() therefore comes from the
    // VM's request.
    ASSERT_EQ(player.binding(1), QmSfxPlayer::kUnbound);
    state.update();
    ASSERT_NE(player.binding(1), QmSfxPlayer::kUnbound);
    const SfxSlot& slot = player.slot(player.binding(1));
    EXPECT_EQ(slot.sampleName, "file089");
    EXPECT_EQ(slot.resourceId, 89);
    EXPECT_EQ(state.soundRequests[1].command, kSoundNone);

    // A request can also be written into the slot by hand. The part makes none in this frame, so
    // the stop command is what the update finds; it unbinds the channel and the slot returns to
    // kSoundNone.
    state.soundRequests[1].command = kSoundStop;
    state.update();
    EXPECT_EQ(player.binding(1), QmSfxPlayer::kUnbound);
    EXPECT_EQ(state.soundRequests[1].command, kSoundNone);
}

} // namespace
