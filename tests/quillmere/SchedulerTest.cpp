/*
 * Drives the engine through small bytecode programs written to disk as part files, then inspects
 * its state between calls to runThreads. A test builds a program, hands it to writePart, calls
 * start, which leaves the part merely requested, and lets the first runThreads load it. One VM
 * frame may take several calls: runThreads returns true as soon as a thread shows a frame and
 * false once the last thread has had its turn. Thread, pause and part requests made during a VM
 * frame are held back until the next one begins, so many checks look at the same field before and
 * after that boundary.
 */
#include "EngineFixture.h"

#include "QmVideo.h"

#include <gtest/gtest.h>

namespace {

using qmdata::BytecodeBuilder;

class Scheduler : public qmtest::EngineTest {};

// Two parts are written with different marks, so loading the wrong one would show. The mark 0x05
// comes back as polygon byte 0x05 and palette byte 0x55, while part 16001 would have given 0x09.
TEST_F(Scheduler, FirstFrameLoadsTheStartPartAtItsCheckpoint)
{
    BytecodeBuilder b;
    b.copy(1, QmEngine::kVarCheckpoint);
    b.yield();
    writePart(16002, b.finish(), 0x05);
    writePart(16001, {0x11}, 0x09);
    start(16002, 10);
    // Both variables are set after start but before the first runThreads, so finding 0 later
    // proves that the part switch inside that call clears them, not the reset before it.
    engine->vars[QmEngine::kVarResetAtPartSwitch] = 7;
    engine->vars[QmEngine::kVarResetAtPartSwitchOrDeath] = 7;

    EXPECT_FALSE(engine->runThreads());
    EXPECT_EQ(engine->currentPart, 16002);
    EXPECT_EQ(engine->requestedPart, 0);
    EXPECT_EQ(engine->vars[1], 10);
    EXPECT_EQ(engine->vars[QmEngine::kVarPartSwitchMark], 0x4444);
    EXPECT_EQ(engine->vars[QmEngine::kVarResetAtPartSwitch], 0);
    EXPECT_EQ(engine->vars[QmEngine::kVarResetAtPartSwitchOrDeath], 0);
    EXPECT_EQ(engine->video->paletteBank[0], 0x00);
    EXPECT_EQ(engine->video->paletteBank[1], 0x55);  // FILE026.DAT
    EXPECT_EQ(engine->video->partPolygons[0], 0x05); // FILE028.DAT
    // The copy and the yield take four bytes together, so the saved position is just past the
    // yield, where the thread goes on in its next turn.
    EXPECT_EQ(engine->pc[0], 4);
    EXPECT_EQ(engine->pc[1], QmEngine::kNoThread);
    EXPECT_EQ(interface->checkpoints, (std::vector<std::pair<int, int>>{{16002, 10}}));
    EXPECT_EQ(trace, std::vector<std::string>{"part 16002"});
}

// The second runThreads performs the switch that the bytecode asked for in the first. The pauses,
// fade and alternation are dirtied in between, so whatever is clear afterwards was cleared by the
// switch.
TEST_F(Scheduler, APartSwitchClearsPausesFadeAndAlternationAndAMissingFileKeepsThePreviousData)
{
    // Part 16001 requests 16002, whose bytecode alone exists.
    BytecodeBuilder first;
    first.loadResource(16002);
    first.yield();
    writePart(16001, first.finish(), 0x01);
    BytecodeBuilder second;
    second.set(0x41, 99);
    auto stay = second.here();
    second.yield();
    second.jump(stay);
    // Writing the bytecode resource directly, instead of through writePart, leaves part 16002
    // without palette and polygon files.
    qmdata::writeResource(dir.path(), QmEngine::partResources(16002).bytecode, second.finish());
    start(16001);
    engine->runThreads();
    engine->paused.fill(1);
    // The requested pauses matter as much as the current ones: if the switch left them set, the
    // copy at the start of the frame would pause thread 0, and variable 0x41 would not reach 99.
    engine->requestedPaused.fill(1);
    engine->video->fadeMode = QmVideo::kFadeIn;
    engine->video->alternation = 2;

    engine->runThreads();
    EXPECT_EQ(engine->currentPart, 16002);
    EXPECT_EQ(engine->vars[0x41], 99);
    EXPECT_EQ(engine->paused, decltype(engine->paused){});
    EXPECT_EQ(engine->requestedPaused, decltype(engine->requestedPaused){});
    EXPECT_EQ(engine->video->fadeMode, QmVideo::kFadeNone);
    EXPECT_EQ(engine->video->alternation, 0);
    // No palette bank or polygon file: the part runs with 16001's.
    EXPECT_EQ(engine->video->paletteBank[1], 0x11);
    EXPECT_EQ(engine->video->partPolygons[0], 0x01);

    // The switch itself clears the pauses (a VM frame then copies the
    // requested ones over the current ones).
    engine->paused.fill(1);
    engine->requestedPaused.fill(1);
    // Setting the request by hand and calling switchPart skips the rest of the VM frame, so the
    // pause arrays are seen just as the switch leaves them.
    engine->requestedPart = 16001;
    engine->switchPart();
    EXPECT_EQ(engine->currentPart, 16001);
    EXPECT_EQ(engine->paused, decltype(engine->paused){});
    EXPECT_EQ(engine->requestedPaused, decltype(engine->requestedPaused){});
}

// The counter alone can't show a reload, because a part switch keeps ordinary variables. The proof
// lies in the overwritten mark staying 1 instead of returning to 0x4444, the pause request for
// thread 5 surviving, and the trace holding one load.
TEST_F(Scheduler, ARequestForTheCurrentPartDoesNotReloadIt)
{
    BytecodeBuilder b;
    auto loop = b.here();
    b.addImmediate(0x40, 1);
    b.loadResource(16001);
    b.yield();
    b.jump(loop);
    writePart(16001, b.finish());
    start(16001);
    engine->runThreads();
    engine->vars[QmEngine::kVarPartSwitchMark] = 1;
    engine->requestedPaused[5] = 1;
    engine->runThreads();
    EXPECT_EQ(engine->vars[0x40], 2);
    EXPECT_EQ(engine->vars[QmEngine::kVarPartSwitchMark], 1);
    EXPECT_EQ(engine->paused[5], 1);
    EXPECT_EQ(trace, std::vector<std::string>{"part 16001"});
}

// Each round fills the state with values that reset must wipe. The second round resets to 16003
// while that part is already current, so it also shows that being current does not stop a part
// from being started afresh.
TEST_F(Scheduler, ResetClearsVariablesThreadsAndPausesAgainAndAgain)
{
    BytecodeBuilder b;
    b.yield();
    writePart(16001, b.finish());
    writePart(16003, b.finish());
    start(16001, 7);
    engine->runThreads();
    for (int round = 0; round < 2; ++round) {
        engine->vars.fill(5);
        engine->paused.fill(1);
        engine->requestedPaused.fill(1);
        engine->requestedPc.fill(9);
        engine->pauseSlices = 4;
        engine->resumeThread = 3;
        // The checkpoint given is 0, which lets the whole variable array be compared with zeros. A
        // nonzero one ends up in the checkpoint variable, as the first test shows with 10.
        engine->reset(16003, 0);
        SCOPED_TRACE(round);
        EXPECT_EQ(engine->vars, decltype(engine->vars){});
        EXPECT_EQ(engine->paused, decltype(engine->paused){});
        EXPECT_EQ(engine->requestedPaused, decltype(engine->requestedPaused){});
        EXPECT_EQ(engine->pc, decltype(engine->pc){});
        EXPECT_EQ(engine->requestedPc, decltype(engine->requestedPc){});
        EXPECT_EQ(engine->pauseSlices, 0);
        EXPECT_EQ(engine->resumeThread, 0);
        // Reset only records the wanted part: nothing is current until the next runThreads loads
        // it.
        EXPECT_EQ(engine->currentPart, 0);
        EXPECT_EQ(engine->requestedPart, 16003);
        engine->runThreads();
        EXPECT_EQ(engine->currentPart, 16003);
    }
}

// No thread shows a frame here, so each runThreads is one complete VM frame and must give one
// report, even though part and checkpoint have not changed.
TEST_F(Scheduler, CheckpointIsReportedEveryVmFrameAndZeroLeavesVariable0)
{
    BytecodeBuilder b;
    auto loop = b.here();
    b.yield();
    b.jump(loop);
    writePart(16001, b.finish());
    start(16001, 0);
    engine->runThreads();
    engine->runThreads();
    EXPECT_EQ(engine->vars[QmEngine::kVarCheckpoint], 0);
    EXPECT_EQ(interface->checkpoints, (std::vector<std::pair<int, int>>{{16001, 0}, {16001, 0}}));
}

// There is no runThreads call, so the polygons shared between parts must already be in memory when
// start returns, earlier than the part's own data.
TEST_F(Scheduler, SharedPolygonsAreReadAtReset)
{
    qmdata::writeSharedPolygons(dir.path(), {0xC1, 2, 3, 4});
    writePart(16001, {0x11});
    start(16001);
    EXPECT_EQ(engine->video->sharedPolygons[0], 0xC1);
    EXPECT_EQ(engine->video->sharedPolygons[3], 4);
}

// Thread 0 starts threads 1 and 2 and shows a frame every turn; thread 1
// shows a frame too, thread 2 does not. Each counts its turns in var 0x20+t.
class FrameOrder : public Scheduler {
protected:
    void SetUp() override
    {
        // Labels made with label() may be used before bind() gives them an address, which lets
        // thread 0 name code that comes later. The two start requests stand before loop0, so they
        // are made once and not on every turn.
        BytecodeBuilder b;
        auto thread1 = b.label();
        auto thread2 = b.label();
        b.requestThread(1, thread1);
        b.requestThread(2, thread2);
        auto loop0 = b.here();
        b.addImmediate(0x20, 1);
        b.updateDisplay(0xFF);
        b.yield();
        b.jump(loop0);
        b.bind(thread1);
        b.addImmediate(0x21, 1);
        b.updateDisplay(0xFF);
        b.yield();
        b.jump(thread1);
        b.bind(thread2);
        b.addImmediate(0x22, 1);
        b.yield();
        b.jump(thread2);
        writePart(16001, b.finish());
        start(16001);
    }

    // Returns the three turn counters as one value, so that a single comparison shows which
    // threads have run so far and which have not.
    std::array<int16_t, 3> turns() const { return {engine->vars[0x20], engine->vars[0x21], engine->vars[0x22]}; }
};

// After a display, resumeThread holds the next thread to run, and the following call goes on from
// there without beginning a new VM frame. It is back at 0 once a call has passed the last thread.
TEST_F(FrameOrder, RequestsApplyAtTheNextVmFrameAndTheSchedulerResumesAfterADisplay)
{
    EXPECT_TRUE(engine->runThreads()); // VM frame 1: thread 0 shows a frame
    EXPECT_EQ(engine->resumeThread, 1);
    EXPECT_EQ(turns(), (std::array<int16_t, 3>{1, 0, 0}));
    EXPECT_NE(engine->requestedPc[1], QmEngine::kNoThread);
    EXPECT_EQ(engine->pc[1], QmEngine::kNoThread); // started only at the next VM frame

    EXPECT_FALSE(engine->runThreads()); // rest of VM frame 1: nothing else runs
    EXPECT_EQ(engine->resumeThread, 0);

    EXPECT_TRUE(engine->runThreads()); // VM frame 2: thread 0
    EXPECT_EQ(turns(), (std::array<int16_t, 3>{2, 0, 0}));
    EXPECT_TRUE(engine->runThreads()); // thread 1 resumes the same VM frame
    EXPECT_EQ(engine->resumeThread, 2);
    EXPECT_EQ(turns(), (std::array<int16_t, 3>{2, 1, 0}));
    EXPECT_FALSE(engine->runThreads()); // thread 2, no display
    EXPECT_EQ(turns(), (std::array<int16_t, 3>{2, 1, 1}));
    // Five calls made up two VM frames, and the checkpoint was reported once for each frame, not
    // once for each call.
    EXPECT_EQ(interface->checkpoints.size(), 2u);
}

// Threads that run in one VM frame must see the same input even when the frame is spread over
// several calls. The key is therefore released between two calls of VM frame 2, and the variable
// has to stay 1 until VM frame 3.
TEST_F(FrameOrder, InputIsReadOnlyAtTheStartOfAVmFrame)
{
    // VM frame 1 takes two calls, one up to thread 0's display and one for the rest, so the key is
    // pressed exactly between two VM frames.
    engine->runThreads();
    engine->runThreads();
    engineKeys[kKeyRight].held = 1;
    EXPECT_TRUE(engine->runThreads()); // VM frame 2 reads the key
    EXPECT_EQ(engine->vars[QmEngine::kVarInputHorizontal], 1);
    engineKeys[kKeyRight].held = 0;
    EXPECT_TRUE(engine->runThreads()); // same VM frame: unchanged
    EXPECT_EQ(engine->vars[QmEngine::kVarInputHorizontal], 1);
    // This call lets thread 2 finish VM frame 2; without it the next call would not start a new
    // frame and the input would not be read again.
    engine->runThreads();
    engine->runThreads(); // VM frame 3
    EXPECT_EQ(engine->vars[QmEngine::kVarInputHorizontal], 0);
}

// Threads 1 and 2 run the same code and add to the same variable, so 0x30 counts the turns of
// both: 0, 2, 2, 3 after frames 1 to 4.
TEST_F(Scheduler, EndAndPauseRequestsTakeEffectAtTheNextVmFrame)
{
    BytecodeBuilder b;
    auto worker = b.label();
    b.requestThread(1, worker);
    b.requestThread(2, worker);
    b.yield();
    // Frame 2: end thread 1, pause thread 2.
    b.threadRange(1, 1, BytecodeBuilder::kThreadEnd);
    b.threadRange(2, 2, BytecodeBuilder::kThreadPause);
    b.yield();
    // Frame 3: resume thread 2.
    b.threadRange(2, 2, BytecodeBuilder::kThreadResume);
    auto idle = b.here();
    b.yield();
    b.jump(idle);
    b.bind(worker);
    b.addImmediate(0x30, 1);
    b.yield();
    b.jump(worker);
    writePart(16001, b.finish());
    start(16001);

    engine->runThreads(); // frame 1: requests only
    EXPECT_EQ(engine->vars[0x30], 0);
    // Thread 0 has the first turn, so its end and pause requests are already recorded when threads
    // 1 and 2 run. Both still count, which shows that a request does not touch the frame it is
    // made in.
    engine->runThreads(); // frame 2: threads 1 and 2 run, then the requests are made
    EXPECT_EQ(engine->vars[0x30], 2);
    EXPECT_EQ(engine->pc[1], engine->pc[2]);
    engine->runThreads(); // frame 3: thread 1 ended, thread 2 paused
    EXPECT_EQ(engine->pc[1], QmEngine::kNoThread);
    EXPECT_EQ(engine->paused[2], 1);
    EXPECT_EQ(engine->vars[0x30], 2);
    engine->runThreads(); // frame 4: a pause stays until a request changes it; here thread 2 resumes
    EXPECT_EQ(engine->paused[2], 0);
    EXPECT_EQ(engine->vars[0x30], 3);
    // A requested position of kNoThread means that no start is pending, so the ended thread is not
    // brought back by a later frame.
    EXPECT_EQ(engine->requestedPc[1], QmEngine::kNoThread);
}

// The request comes from thread 1 so that thread 2 still has its turn afterwards: its count of 1
// shows that the old code stays in place until the frame is over.
TEST_F(Scheduler, PartSwitchHappensAtTheNextVmFrame)
{
    // Part 16001: thread 0 starts thread 1, which requests part 16002; thread 2
    // still runs the old code in the same VM frame.
    BytecodeBuilder first;
    auto requester = first.label();
    auto counter = first.label();
    first.requestThread(1, requester);
    first.requestThread(2, counter);
    auto idle = first.here();
    first.yield();
    first.jump(idle);
    first.bind(requester);
    first.loadResource(16002);
    first.yield();
    first.jump(requester);
    first.bind(counter);
    first.addImmediate(0x40, 1);
    first.yield();
    first.jump(counter);
    writePart(16001, first.finish(), 0x01);
    BytecodeBuilder second;
    second.set(0x41, 99);
    auto stay = second.here();
    second.yield();
    second.jump(stay);
    writePart(16002, second.finish(), 0x02);
    start(16001);

    engine->runThreads();
    engine->runThreads(); // frame 2: thread 1 requests the part, thread 2 counts
    EXPECT_EQ(engine->requestedPart, 16002);
    EXPECT_EQ(engine->currentPart, 16001);
    EXPECT_EQ(engine->vars[0x40], 1);
    // A play request still waiting at the switch must turn into a stop, or a sound of the old part
    // would begin in the new one.
    QmGameState::instance().soundRequests[3].command = kSoundPlay;
    engine->runThreads(); // frame 3: the new part
    EXPECT_EQ(engine->currentPart, 16002);
    EXPECT_EQ(engine->vars[0x41], 99);
    EXPECT_EQ(engine->vars[0x40], 1);
    // The new part starts with thread 0 alone. Threads 1 and 2 held positions in the old bytecode,
    // which mean nothing in the new one, and the counter staying at 1 confirms that neither ran
    // again.
    EXPECT_EQ(engine->pc[1], QmEngine::kNoThread);
    EXPECT_EQ(engine->pc[2], QmEngine::kNoThread);
    EXPECT_EQ(engine->video->partPolygons[0], 0x02);
    EXPECT_EQ(QmGameState::instance().soundRequests[3].command, kSoundStop);
    EXPECT_EQ(QmGameState::instance().musicId, -1);
    EXPECT_EQ(trace, (std::vector<std::string>{"part 16001", "part 16002"}));
}

// The table ends at 16009, so 16010 must leave requestedPart at 0 and let the thread carry on with
// its next instruction.
TEST_F(Scheduler, PartOutsideTheTableIsIgnored)
{
    BytecodeBuilder b;
    b.loadResource(16010);
    auto loop = b.here();
    b.addImmediate(0x40, 1);
    b.yield();
    b.jump(loop);
    writePart(16001, b.finish());
    start(16001);
    engine->runThreads();
    engine->runThreads();
    EXPECT_EQ(engine->currentPart, 16001);
    EXPECT_EQ(engine->requestedPart, 0);
    EXPECT_EQ(engine->vars[0x40], 2);
    // The second turn jumps back to the loop and stops after the same yield, so the position is 8
    // again.
    EXPECT_EQ(engine->pc[0], 8);
}

TEST_F(Scheduler, ALoopWithoutYieldEndsItsOwnThreadOnly)
{
    // Thread 1 loops without a yield; threads 0 and 2 count their turns, and
    // thread 2 runs after the looping thread in the same VM frame.
    BytecodeBuilder b;
    auto spin = b.label();
    auto counter = b.label();
    b.requestThread(1, spin);
    b.requestThread(2, counter);
    auto loop = b.here();
    b.addImmediate(0x40, 1);
    b.yield();
    b.jump(loop);
    b.bind(spin);
    b.jump(spin);
    b.bind(counter);
    b.addImmediate(0x41, 1);
    b.yield();
    b.jump(counter);
    writePart(16001, b.finish());
    start(16001);
    // Limits the work a thread may do in one turn. The looping thread is ended when it exceeds
    // this, and the scheduler moves on to the next thread.
    engine->threadWorkLimit = 10000;
    for (int i = 0; i < 4; ++i) {
        engine->runThreads();
    }
    EXPECT_EQ(engine->pc[1], QmEngine::kNoThread);
    // Thread 0 counts in all four frames, while thread 2 is started by a request and first runs in
    // frame 2, hence 4 against 3.
    EXPECT_EQ(engine->vars[0x40], 4);
    EXPECT_EQ(engine->vars[0x41], 3);
}

// Checks entries at both ends of the table, 16000 and 16009, and the numbers just outside it,
// which give zeros instead of an out-of-range read.
TEST_F(Scheduler, PartResourcesTable)
{
    EXPECT_EQ(QmEngine::partResources(16000).paletteBank, 20);
    EXPECT_EQ(QmEngine::partResources(16007).polygons, 43);
    EXPECT_EQ(QmEngine::partResources(16009).bytecode, 126);
    EXPECT_EQ(QmEngine::partResources(15999).bytecode, 0);
    EXPECT_EQ(QmEngine::partResources(16010).paletteBank, 0);
}

// Collecting the flagged ids and comparing the whole list catches an extra flag as well as a
// missing one.
TEST_F(Scheduler, LoopingSoundFlags)
{
    start(16001);
    std::vector<int> looped;
    for (int id = 0; id < QmEngine::kSoundIdCount; ++id) {
        if (engine->loopingSoundFlags[id]) {
            looped.push_back(id);
        }
    }
    EXPECT_EQ(looped, (std::vector<int>{1, 3, 8, 16, 89, 97, 102, 104, 106, 132, 139}));
}

// The keys held down and the six variables they must produce. The mask has one bit per direction:
// 1 right, 2 left, 4 down, 8 up or jump; maskAction is the same mask plus 0x80 while the action
// key is held.
struct InputCase {
    std::vector<EngineKey> held;
    int16_t action, vertical, horizontal, mask, maskAction, jumpOrDown;
};

class Input : public qmtest::EngineTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(Input, KeysBecomeInputVariables)
{
    start(16001);
    // Fills the variables with a value that no case expects, so an expected 0 must have been
    // written by updateInput and not left over.
    engine->vars.fill(123);
    for (EngineKey key : GetParam().held) {
        engineKeys[key].held = 1;
    }
    engine->updateInput();
    const InputCase& c = GetParam();
    EXPECT_EQ(engine->vars[QmEngine::kVarInputAction], c.action);
    EXPECT_EQ(engine->vars[QmEngine::kVarInputVertical], c.vertical);
    EXPECT_EQ(engine->vars[QmEngine::kVarInputHorizontal], c.horizontal);
    EXPECT_EQ(engine->vars[QmEngine::kVarInputMask], c.mask);
    EXPECT_EQ(engine->vars[QmEngine::kVarInputMaskAction], c.maskAction);
    EXPECT_EQ(engine->vars[QmEngine::kVarInputJumpOrDown], c.jumpOrDown);
}

// Opposite keys are settled differently in the two directions. Left with right gives right alone,
// in the mask as well (1), while down with up gives vertical -1 but keeps both mask bits, 4 + 8 =
// 12. In the last case left gives 2, and the action key makes it 0x80 + 2 = 0x82 in maskAction
// only.
INSTANTIATE_TEST_SUITE_P(Scheduler, Input,
                         ::testing::Values(InputCase{{}, 0, 0, 0, 0, 0, 0},
                                           InputCase{{kKeyLeft, kKeyRight}, 0, 0, 1, 1, 1, 0},
                                           InputCase{{kKeyLeft}, 0, 0, -1, 2, 2, 0},
                                           InputCase{{kKeyJump}, 0, -1, 0, 8, 8, -1},
                                           InputCase{{kKeyDown, kKeyUp}, 0, -1, 0, 12, 12, -1},
                                           InputCase{{kKeyDown}, 0, 1, 0, 4, 4, 1},
                                           InputCase{{kKeyAction, kKeyLeft}, 1, 0, -1, 2, 0x82, 0}));

} // namespace
