/*
 * Runs small bytecode programs through the engine and checks what they leave behind: the returned
 * offset, the trace lines, the variables and the request fields. Programs are either raw bytes,
 * which pin down the encoding, or come from BytecodeBuilder. The Decode suite feeds a table of
 * cases through one test body that compares offset, trace and variables. The Interpreter tests
 * cover what does not fit that table, such as thread requests, sound requests, the call stack and
 * the work budget. Both fixtures call start(16001) before any code is executed, because execute()
 * and the checks work on that engine.
 */
#include "EngineFixture.h"

#include "QmVideo.h"
#include "qmdata/ShapeWriter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using qmdata::Bytes;
using qmdata::BytecodeBuilder;
using Coordinate = BytecodeBuilder::Coordinate;
using Zoom = BytecodeBuilder::Zoom;
using Operand = BytecodeBuilder::Operand;
using Compare = BytecodeBuilder::Compare;

using VarValues = std::vector<std::pair<uint8_t, int16_t>>;

// One decoding case: code run from offset 0 with some variables set, the
// trace lines it gives, the variables after it and the offset it returns.
struct DecodeCase {
    const char* name;
    Bytes code;
    // Written after start(), so these values replace whatever the engine put in those variables.
    VarValues before;
    std::vector<std::string> trace;
    // Lists just the variables the code should change; one left out is expected to keep the value
    // it had before the run.
    VarValues after;
    uint16_t returned;
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. A failure then prints the case name.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

// The parameter is a plain function pointer, so a lambda passed here must not capture anything.
Bytes build(void (*emit)(BytecodeBuilder&))
{
    BytecodeBuilder b;
    emit(b);
    return b.finish();
}

// The returned offset is the one after the final yield, so it also proves how many operand bytes
// were consumed. In the first case 0x84 0x10 gives (0x04 << 8 | 0x10) * 2 = 2080, and y 210 is 11
// above 199, so x becomes 50 + 11 = 61 and y stays at 199. In the wrapping case 0x8001 * 2 =
// 0x10002, which is cut to 16 bits and gives 2. A shape without a zoom operand is traced with zoom
// 64.
const DecodeCase kDecodeCases[] = {
    {"ShortShapeFoldsYAbove199IntoX", {0x84, 0x10, 50, 210, 0x06}, {}, {"shape part 2080 61 199 64"}, {}, 5},
    {"ShortShapeKeepsY199", {0x80, 0x01, 0, 199, 0x06}, {}, {"shape part 2 0 199 64"}, {}, 5},
    {"SharedShapeHasNoZoomByte", {0x5B, 0x01, 0x00, 0x20, 100, 0x06}, {{0x20, -5}},
     {"shape shared 512 -5 100 64"}, {}, 6},
    {"ShapeImm16XImm8Plus256YImm8Zoom", {0x4E, 0x00, 0x10, 0xFF, 0xF6, 5, 128, 0x06}, {},
     {"shape part 32 -10 261 128"}, {}, 8},
    {"ShapePositionWrapsAndZoomVariableIsUnsigned", {0x69, 0x80, 0x01, 10, 20, 0x30, 0x06}, {{0x30, -1}},
     {"shape part 2 10 20 65535"}, {}, 7},
    {"ShapeWithVariableYAndNoZoom",
     build([](BytecodeBuilder& b) {
         // The x byte holds 1 and means 1 + 256 = 257. Opcode, two offset bytes, x, y and the
         // yield make 6 bytes, so no zoom byte was read.
         b.drawShape(100, Coordinate::immediate8Plus256(1), Coordinate::variable(7));
         b.yield();
     }),
     {{7, -300}}, {"shape part 100 257 -300 64"}, {}, 6},
    {"SetAndAddWrapAt16Bits",
     build([](BytecodeBuilder& b) {
         // 0x7FFF + 1 wraps to -32768, and -32768 added to itself is -65536, whose low 16 bits are
         // 0.
         b.set(0x10, 0x7FFF);
         b.addImmediate(0x10, 1);
         b.set(0x11, -32768);
         b.add(0x11, 0x11);
         b.yield();
     }),
     {}, {}, {{0x10, -32768}, {0x11, 0}}, 16},
    {"CopyAndSubtractWrap",
     build([](BytecodeBuilder& b) {
         // -32768 - 1 does not fit in 16 bits and wraps to 32767.
         b.copy(0x12, 0x13);
         b.subtract(0x12, 0x14);
         b.yield();
     }),
     {{0x13, -32768}, {0x14, 1}}, {}, {{0x12, 32767}}, 7},
    {"AndOr",
     build([](BytecodeBuilder& b) {
         b.andImmediate(1, 0x0FF0);
         b.orImmediate(2, 0x8001);
         b.yield();
     }),
     {{1, 0x1234}, {2, 0x0100}}, {}, {{1, 0x0230}, {2, static_cast<int16_t>(0x8101)}}, 9},
    {"ShiftsUseTheLowByteAndGiveZeroFrom16On",
     build([](BytecodeBuilder& b) {
         // A count of 0x0101 shifts by its low byte, 1, so 3 becomes 6. The right shift fills with
         // zeros even for a negative value: -1 >> 4 gives 0x0FFF, where an arithmetic shift would
         // leave -1.
         b.shiftLeft(1, 4);
         b.shiftLeft(2, 0x0101);
         b.shiftLeft(3, 16);
         b.shiftRight(4, 4);
         b.shiftRight(5, 0x10);
         b.shiftLeft(6, 15);
         b.yield();
     }),
     {{1, 0x1234}, {2, 3}, {3, 1}, {4, -1}, {5, -1}, {6, -1}}, {},
     {{1, 0x2340}, {2, 6}, {3, 0}, {4, 0x0FFF}, {5, 0}, {6, static_cast<int16_t>(0x8000)}}, 25},
    {"DecrementJumpLoops",
     [] {
         // The jump decrements first and then tests, so a start value of 3 runs the body three
         // times: variable 2 reaches 30 and variable 1 stops at 0.
         BytecodeBuilder b;
         auto loop = b.here();
         b.addImmediate(2, 10);
         b.decrementJumpNotZero(1, loop);
         b.yield();
         return b.finish();
     }(),
     {{1, 3}}, {}, {{1, 0}, {2, 30}}, 9},
    {"ConditionalGreaterImm16IsSigned",
     [] {
         // -1 > 0 is false when signed, so the set runs. Compared as unsigned, 65535 > 0 would
         // jump and leave variable 2 alone.
         BytecodeBuilder b;
         auto taken = b.label();
         b.jumpIf(Compare::Greater, 1, Operand::immediate16(0), taken);
         b.set(2, 1);
         b.bind(taken);
         b.yield();
         return b.finish();
     }(),
     {{1, -1}}, {}, {{2, 1}}, 12},
    {"ConditionalNeverJumpsButConsumesOperands", {0x0A, 0x06, 1, 0, 0x00, 0x20, 0x06}, {}, {}, {}, 7},
    {"ConditionalSevenNeverJumps", {0x0A, 0x47, 1, 0, 0, 0x00, 0x20, 0x06}, {}, {}, {}, 8},
    {"ConditionalVariableEqual",
     [] {
         // 7 equals 7, so the jump skips the set. Variable 3 is listed as 0 to state that
         // outright.
         BytecodeBuilder b;
         auto taken = b.label();
         b.jumpIf(Compare::Equal, 1, Operand::variable(2), taken);
         b.set(3, 1);
         b.bind(taken);
         b.yield();
         return b.finish();
     }(),
     {{1, 7}, {2, 7}}, {}, {{3, 0}}, 11},
    {"ConditionalImm8IsUnsigned",
     [] {
         BytecodeBuilder b;
         auto taken = b.label();
         b.jumpIf(Compare::GreaterOrEqual, 1, Operand::immediate8(200), taken);
         b.set(3, 1);
         b.bind(taken);
         b.yield();
         return b.finish();
     }(),
     {{1, 200}}, {}, {{3, 0}}, 11},
    {"ConditionalLessOrEqualNotTaken",
     [] {
         // -4 <= -5 is false, so execution falls through to the set.
         BytecodeBuilder b;
         auto taken = b.label();
         b.jumpIf(Compare::LessOrEqual, 1, Operand::immediate16(-5), taken);
         b.set(3, 1);
         b.bind(taken);
         b.yield();
         return b.finish();
     }(),
     {{1, -4}}, {}, {{3, 1}}, 12},
    {"UnusedOpcodeIsOneByteNoOp", {0x1B, 0x3F, 0x00, 0x01, 0x00, 0x05, 0x06}, {}, {}, {{1, 5}}, 7},
    {"CallAndReturn",
     [] {
         // The subroutine sits behind the yield at offset 8 and is reached by the call alone. It
         // sets 10, the return resumes at offset 3 to add 1, and the yield at offset 7 returns 8.
         BytecodeBuilder b;
         auto sub = b.label();
         b.call(sub);
         b.addImmediate(1, 1);
         b.yield();
         b.bind(sub);
         b.set(1, 10);
         b.ret();
         return b.finish();
     }(),
     {}, {}, {{1, 11}}, 8},
    {"DisplayUpdateDoesNotEndTheTurn",
     build([](BytecodeBuilder& b) {
         // The set after updateDisplay must still run in the same turn; the yield is what ends it.
         b.fillPage(2, 7);
         b.copyPage(0x81, 2);
         b.updateDisplay(0xFF);
         b.set(1, 1);
         b.yield();
     }),
     {}, {"fill 2 7", "copy 129 2", "display 255"}, {{1, 1}}, 13},
    {"TextAndMusic",
     build([](BytecodeBuilder& b) {
         b.drawString(403, 10, 20, 5);
         b.playMusic(12);
         b.yield();
     }),
     {}, {"text 403 10 20 5", "music 12"}, {}, 13},
    {"LoadResourceBackgrounds",
     build([](BytecodeBuilder& b) {
         // Of these eight ids just 3500, 67, 145 and 4000 give a background line. 2999 and 4001
         // sit right outside the accepted neighbours 3000-side and 4000, and the operands are
         // still consumed: 8 * 3 + 1 = 25 bytes.
         b.loadResource(71);
         b.loadResource(3500);
         b.loadResource(67);
         b.loadResource(145);
         b.loadResource(2999);
         b.loadResource(4000);
         b.loadResource(4001);
         b.loadResource(0xFFFF);
         b.yield();
     }),
     {}, {"background 3500", "background 67", "background 145", "background 4000"}, {}, 25},
    {"SoundVolumeFrequencyAndLoopFlag",
     build([](BytecodeBuilder& b) {
         // The arguments are resource, frequency index, volume and channel. Volume is divided by
         // 63 and capped there, so 100 and 63 both give 1.000, while 1 gives 1 / 63 = 0.016.
         b.playSound(5, 200, 100, 2);
         b.playSound(1, 10, 63, 0);
         b.playSound(199, 0, 1, 3);
         b.yield();
     }),
     {},
     {"sound 5 volume 1.000 frequency 29828 loop 0 channel 2", "sound 1 volume 1.000 frequency 8893 loop 1 channel 0",
      "sound 199 volume 0.016 frequency 0 loop 0 channel 3"},
     {}, 19},
    {"SoundOutsideTheLimitsDoesNothing",
     build([](BytecodeBuilder& b) {
         // Resource 199 plays in the case above, so 200 is the first one refused; channels 4 and
         // 255 are refused too. The two calls with volume 0 show that the limits also hold for
         // stop requests.
         b.playSound(250, 1, 0, 0);
         b.playSound(200, 1, 30, 0);
         b.playSound(0x8000, 1, 30, 0);
         b.playSound(5, 1, 30, 4);
         b.playSound(5, 1, 0, 255);
         b.yield();
     }),
     {}, {}, {}, 31},
};

class Decode : public qmtest::EngineTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Decode, RunsAsSpecified)
{
    const DecodeCase& c = GetParam();
    start(16001);
    for (auto [variable, value] : c.before) {
        engine->vars[variable] = value;
    }
    // Copied after the starting values are in place and before the code runs, so a stray write to
    // a variable the case does not list fails the comparison.
    std::array<int16_t, QmEngine::kVariableCount> expected = engine->vars;
    for (auto [variable, value] : c.after) {
        expected[variable] = value;
    }
    EXPECT_EQ(execute(c.code), c.returned);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(engine->vars, expected);
}

// The case name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Interpreter, Decode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Interpreter : public qmtest::EngineTest {
protected:
    void SetUp() override { start(16001); }
};

// Every comparison of the conditional jump with every form of its right-hand
// side: the type byte's bit 7 names a variable (also with bit 6 set), bit 6
// alone an imm16, neither an imm8. Left-hand values below, equal to and above
// the right-hand one.
TEST_F(Interpreter, ConditionalJumpComparesSignedWithEachOperandForm)
{
    // Jumps for a left-hand side less than, equal to, greater than the right.
    constexpr bool kJumps[8][3] = {
        {false, true, false}, {true, false, true},  {false, false, true},  {false, true, true},
        {true, false, false}, {true, true, false},  {false, false, false}, {false, false, false},
    };
    // bits is merged into the type byte, operand holds the encoded bytes, and right is the value
    // those bytes must decode to.
    struct Form {
        uint8_t bits;
        Bytes operand;
        int16_t right;
    };
    const Form forms[] = {
        {0x80, {0x02}, -2},       // variable 2, set to -2
        {0xC0, {0x02}, -2},       // bit 7 wins over bit 6
        {0x40, {0xFF, 0xFE}, -2}, // imm16 -2
        {0x00, {200}, 200},       // imm8, unsigned
    };
    for (const Form& form : forms) {
        for (int type = 0; type < 8; ++type) {
            for (int order = 0; order < 3; ++order) {
                // -3 is below and 250 above both right-hand values, -2 and 200, so order matches
                // the columns of kJumps. Were the imm8 200 read as signed, it would be -56 and the
                // equal column would fail.
                const int16_t left = order == 0 ? -3 : order == 1 ? form.right : 250;
                // 0x0A t, b = 1, operand, target; not taken: var 3 := 1; taken: var 3 := 2.
                Bytes code = {0x0A, static_cast<uint8_t>(form.bits | type), 0x01};
                code.insert(code.end(), form.operand.begin(), form.operand.end());
                // The code so far is followed by 2 target bytes, a 4-byte set and a 1-byte yield.
                // With a one-byte operand that is 4 + 2 + 5 = 11, small enough for the high target
                // byte to stay 0.
                const uint8_t taken = static_cast<uint8_t>(code.size() + 2 + 5);
                code.insert(code.end(), {0x00, taken, 0x00, 0x03, 0x00, 0x01, 0x06, 0x00, 0x03, 0x00, 0x02, 0x06});
                engine->vars[1] = left;
                engine->vars[2] = -2;
                // Neither outcome writes 0, so a result left from the previous round cannot pass
                // for a new one.
                engine->vars[3] = 0;
                execute(code);
                SCOPED_TRACE(::testing::Message() << "bits 0x" << std::hex << int(form.bits) << " type " << type
                                                  << " left " << std::dec << left);
                // Types 6 and 7 have no true entry in kJumps, so they must fall through for each
                // operand form.
                EXPECT_EQ(engine->vars[3], kJumps[type][order] ? 2 : 1);
            }
        }
    }
}

// The shared shape comes first, so the second check proves a switch back to the part segment and
// not just the starting state.
TEST_F(Interpreter, ShapeSelectsTheSegmentBeforeDrawing)
{
    execute({0x5B, 0x01, 0x00, 0x20, 100, 0x06});
    EXPECT_EQ(engine->video->currentSegment, &engine->video->sharedPolygons);
    execute({0x84, 0x10, 50, 10, 0x06});
    EXPECT_EQ(engine->video->currentSegment, &engine->video->partPolygons);
}

TEST_F(Interpreter, YieldReturnsTheNextOffsetAndEndReturnsNoThread)
{
    EXPECT_EQ(execute({0x1B, 0x06, 0x11}), 2);
    // Continues in the code that execute() left loaded: offset 2 holds 0x11, which ends the thread
    // where the yield before it returned the next offset.
    EXPECT_EQ(engine->executeThread(2), QmEngine::kNoThread);
}

// The low operand byte 0x34 lands at offset 0 and the yield at offset 1, hence the returned 2.
TEST_F(Interpreter, OperandsWrapAroundTheEndOfTheOffsetRange)
{
    // set var 0x10 := 0x1234 with its operand split across offset 0xFFFF.
    EXPECT_EQ(execute({0x00, 0x10, 0x12, 0x34, 0x06}, 0xFFFD), 2);
    EXPECT_EQ(engine->vars[0x10], 0x1234);
}

TEST_F(Interpreter, DisplayUpdateSetsFrameReadyAndPauseSlicesFromVariableFF)
{
    // A negative pause is stored as 0, while 5 below is taken over unchanged.
    engine->vars[QmEngine::kVarPauseSlices] = -3;
    execute({0x10, 0xFE, 0x06});
    EXPECT_EQ(engine->frameReady, 1);
    EXPECT_EQ(engine->pauseSlices, 0);
    engine->vars[QmEngine::kVarPauseSlices] = 5;
    execute({0x10, 0xFE, 0x06});
    EXPECT_EQ(engine->pauseSlices, 5);
}

TEST_F(Interpreter, PaletteRequestTakesTheFirstByte)
{
    execute({0x0B, 9, 44, 0x06});
    EXPECT_EQ(engine->video->requestedPalette, 9);
}

TEST_F(Interpreter, SoundStopAndPlayWriteTheChannelRequest)
{
    // Built before the code runs, because the check below expects the name file089 for resource
    // 89.
    QmGameState::instance().buildCommonSfxTable();
    BytecodeBuilder b;
    b.playSound(89, 3, 40, 1); // a looping sound of the common table
    // Volume 0 turns the instruction into a stop request for its channel. It is the last sound
    // instruction, so its trace line is the last one.
    b.playSound(9, 3, 0, 2);
    b.yield();
    execute(b.finish());
    const auto& requests = QmGameState::instance().soundRequests;
    EXPECT_EQ(requests[1].command, kSoundPlay);
    EXPECT_EQ(requests[1].resourceId, 89);
    EXPECT_EQ(*requests[1].name, "file089");
    EXPECT_FLOAT_EQ(requests[1].volume, 40.0f / 63.0f);
    EXPECT_EQ(requests[1].frequency, 3728.0f);
    EXPECT_EQ(requests[1].loop, 1);
    EXPECT_EQ(requests[2].command, kSoundStop);
    EXPECT_EQ(requests[2].channel, 2);
    EXPECT_EQ(trace.back(), "sound stop channel 2");
}

// The part is only recorded in requestedPart; the code goes on to its yield.
TEST_F(Interpreter, LoadResourceFrom16000RequestsAPart)
{
    BytecodeBuilder b;
    b.loadResource(16003);
    b.yield();
    execute(b.finish());
    EXPECT_EQ(engine->requestedPart, 16003);
}

TEST_F(Interpreter, ThreadRequestsOutsideTheThreadsDoNothing)
{
    // Snapshots taken before the run, compared as whole arrays afterwards, so a write to any
    // thread's entry shows up.
    std::array<uint16_t, QmEngine::kThreadCount> requestedPc = engine->requestedPc;
    std::array<uint8_t, QmEngine::kThreadCount> requestedPaused = engine->requestedPaused;
    BytecodeBuilder b;
    auto target = b.here();
    b.requestThread(64, target);
    b.requestThread(255, target);
    // In turn: a reversed range, a first thread past 63, and a valid range with an action value
    // that has no effect.
    b.threadRange(5, 3, BytecodeBuilder::kThreadPause);
    b.threadRange(64, 0x7F, BytecodeBuilder::kThreadPause);
    b.threadRange(0, 63, 3);
    b.yield();
    execute(b.finish());
    EXPECT_EQ(engine->requestedPc, requestedPc);
    EXPECT_EQ(engine->requestedPaused, requestedPaused);
}

TEST_F(Interpreter, ThreadRequestsWriteTheRequestFields)
{
    BytecodeBuilder b;
    // Two one-byte no-ops move the target to offset 2, so the stored offset differs from the 0 of
    // an untouched entry.
    b.bytes({0x1B, 0x1B});
    auto target = b.here();
    b.requestThread(63, target);
    b.threadRange(0, 0x7F, BytecodeBuilder::kThreadPause); // last is masked to 63
    // Requests apply in program order, so this and the resume below overwrite the pause just given
    // to the whole range. That is why thread 2 ends with 0xFF and thread 4 with 0. Ranges include
    // their last thread: 11 gets kEndThread and 12 does not.
    b.threadRange(2, 3, -1);
    b.threadRange(10, 11, BytecodeBuilder::kThreadEnd);
    b.threadRange(4, 4, BytecodeBuilder::kThreadResume);
    b.yield();
    execute(b.finish());
    EXPECT_EQ(engine->requestedPc[63], 2);
    EXPECT_EQ(engine->requestedPc[10], QmEngine::kEndThread);
    EXPECT_EQ(engine->requestedPc[11], QmEngine::kEndThread);
    EXPECT_EQ(engine->requestedPc[12], 0);
    EXPECT_EQ(engine->requestedPaused[0], 1);
    EXPECT_EQ(engine->requestedPaused[63], 1);
    EXPECT_EQ(engine->requestedPaused[2], 0xFF);
    EXPECT_EQ(engine->requestedPaused[4], 0);
}

// The yield after the return must not be reached; it would return 2 instead of kNoThread. The
// stack pointer must stay at 0 and not go below it.
TEST_F(Interpreter, ReturnWithAnEmptyStackEndsTheThread)
{
    EXPECT_EQ(execute({0x05, 0x06}), QmEngine::kNoThread);
    EXPECT_EQ(engine->stackPointer, 0);
}

TEST_F(Interpreter, CallStackOverflowEndsTheThread)
{
    // A subroutine that calls itself: 256 calls fit, the 257th ends the thread.
    EXPECT_EQ(execute({0x04, 0x00, 0x00}), QmEngine::kNoThread);
    // The refused call leaves the pointer at the full mark. Slot 255 holds 3, the offset after the
    // 3-byte call.
    EXPECT_EQ(engine->stackPointer, QmEngine::kCallStackSize);
    EXPECT_EQ(engine->callStack[255], 3);
}

TEST_F(Interpreter, EachTurnHasItsOwnWorkBudget)
{
    // var 1 counts the loop turns of "add; jump": two instructions a turn.
    BytecodeBuilder b;
    auto loop = b.here();
    b.addImmediate(1, 1);
    b.jump(loop);
    // At two units a loop turn, 1000 units allow exactly 500 additions.
    engine->threadWorkLimit = 1000;
    EXPECT_EQ(execute(b.finish()), QmEngine::kNoThread);
    EXPECT_EQ(engine->vars[1], 500);
    // The next turn starts with a full budget of its own.
    EXPECT_EQ(execute({0x03, 0x02, 0x00, 0x01, 0x06}), 5);
    EXPECT_EQ(engine->vars[2], 1);
    // Outside a turn, drawing is not limited.
    EXPECT_EQ(engine->workLeft, QmEngine::kUnlimitedWork);
}

TEST_F(Interpreter, DrawingIsChargedForTheRowsItWalks)
{
    // A loop that draws a polygon over the whole 320x200 page and counts: each
    // draw walks 200 rows of 320 pixels on both page sets, 2 x 200 x 21 units
    // (and a few more for the rows above the page and the instructions).
    BytecodeBuilder b;
    auto loop = b.here();
    b.drawShape(0, Coordinate::immediate16(160), Coordinate::immediate16(100));
    b.addImmediate(1, 1);
    b.jump(loop);
    const Bytes square = qmdata::rectangleShape(3, 255, 255);
    // The shape is placed at the start of the part polygons because drawShape is given offset 0.
    std::copy(square.begin(), square.end(), engine->video->partPolygons.begin());
    // A draw costs a little over 2 x 200 x 21 = 8400 units, so 85,000 units pay for ten and run
    // out during the eleventh, before its addition.
    engine->threadWorkLimit = 10 * 8500;
    EXPECT_EQ(execute(b.finish()), QmEngine::kNoThread);
    EXPECT_EQ(engine->vars[1], 10);

    // At zoom 4096 the polygon is 16,320 rows tall: the render-size filler
    // also walks the 8,060 rows above the page (a unit each), about 16,465
    // units a draw in all.
    engine->threadWorkLimit = 200000;
    engine->vars[1] = 0;
    // Zoom 64 is full size, so 4096 enlarges 64 times: 255 * 64 = 16,320 rows. It comes from a
    // variable because a zoom byte cannot hold 4096.
    engine->vars[2] = 4096;
    BytecodeBuilder tall;
    loop = tall.here();
    tall.drawShape(0, Coordinate::immediate16(160), Coordinate::immediate16(100), Zoom::variable(2));
    tall.addImmediate(1, 1);
    tall.jump(loop);
    EXPECT_EQ(execute(tall.finish()), QmEngine::kNoThread);
    EXPECT_EQ(engine->vars[1], 12);
}

TEST_F(Interpreter, DefaultBudgetAllowsItsInstructions)
{
    BytecodeBuilder b;
    auto loop = b.here();
    b.addImmediate(1, 1);
    b.jump(loop);
    EXPECT_EQ(execute(b.finish()), QmEngine::kNoThread);
    // The counter is a 16-bit variable and wraps, so the expected count is cut to 16 bits in the
    // same way.
    EXPECT_EQ(engine->vars[1], static_cast<int16_t>(QmEngine::kThreadWorkBudget / 2));
}

} // namespace
