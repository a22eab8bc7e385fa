// The bytecode interpreter: QmEngine::executeThread runs one thread from an
// offset until it yields or ends.
//
// Offsets are unsigned 16-bit and wrap at 65,536. The code buffer is larger
// than that, so every read of an opcode or operand stays inside it, whatever
// the bytecode holds.
#include "QmEngine.h"

#include "QmGameState.h"
#include "QmLog.h"
#include "QmOpcode.h"
#include "QmTrace.h"
#include "QmVideo.h"

#include <algorithm>

static_assert(QmEngine::kCodeSize > 0xFFFF, "every 16-bit offset must lie inside the code buffer");

namespace {

// Playback frequency in Hz for the sound instruction's frequency byte. Entry
// 10 is 8893, not a value between its neighbours 5279 and 5926: the classic
// table holds it so, and it is kept as it is.
constexpr uint16_t kFrequencyTable[] = {
    0,     3326,  3523,  3728,  3950,  4181,  4430,  4697,  4971,  5279,  8893,  5926,  6279,
    6653,  7046,  7457,  7901,  8363,  8860,  9395,  9943,  10559, 11186, 11852, 12559, 13306,
    14092, 14914, 15802, 16726, 17720, 18790, 19886, 22372, 23704, 25118, 26612, 28184, 29828,
};
// The sound instruction clamps its frequency byte to this index, so a byte of 50 plays entry 38,
// 29828 Hz. The assertion below keeps the index and the table length in step.
constexpr uint8_t kLastFrequency = 38;
static_assert(sizeof kFrequencyTable / sizeof kFrequencyTable[0] == kLastFrequency + 1);

constexpr uint16_t kUnscaledZoom = 64;
// A short shape has no room for x above 255, so the excess of y over this limit is added to x
// instead.
constexpr uint8_t kShortShapeMaxY = 199;
constexpr uint8_t kSoundMaxVolume = 63;
constexpr int16_t kFirstBackground = 3000;
constexpr int16_t kLastBackground = 4000;
constexpr int16_t kBackgroundIds[] = {67, 68, 69, 70, 72, 73, 144, 145};
constexpr int8_t kThreadRangeEnd = 2;
// Also used as a bit mask by the thread range instruction, which works only while the thread count
// is a power of two.
constexpr int kLastThread = QmEngine::kThreadCount - 1;

// 16-bit arithmetic on the signed variables, wrapping without overflow.
int16_t wrap16(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// Both ends of the range count. The resource instruction ignores an id that is neither a
// background nor a part.
bool isBackgroundId(int16_t id)
{
    if (id >= kFirstBackground && id <= kLastBackground) {
        return true;
    }
    return std::find(std::begin(kBackgroundIds), std::end(kBackgroundIds), id) != std::end(kBackgroundIds);
}

// Conditional jump: the comparison selected by the low three bits of its
// first operand byte.
bool compare(uint8_t type, int16_t left, int16_t right)
{
    // The higher bits of the byte tell how the right operand is encoded, so they are masked off
    // here. Codes 6 and 7 compare as false, and the jump is not taken.
    switch (type & 7) {
    case 0: return left == right;
    case 1: return left != right;
    case 2: return left > right;
    case 3: return left >= right;
    case 4: return left < right;
    case 5: return left <= right;
    default: return false;
    }
}

// Decoding position in the code buffer; reads advance it with 16-bit wrap.
class CodeReader {
public:
    // Keeps a reference to the code buffer, not a copy, so a reader must not outlive the engine's
    // buffer.
    CodeReader(const std::array<uint8_t, QmEngine::kCodeSize>& code, uint16_t offset) : code_(code), offset_(offset) {}

    uint8_t byte() { return code_[offset_++]; }
    uint16_t word()
    {
        // Words are stored high byte first: 0x12 0x34 reads as 0x1234. The high byte is read in
        // its own statement because C++ does not fix the order in which the two sides of | are
        // evaluated.
        uint16_t high = byte();
        return static_cast<uint16_t>(high << 8 | byte());
    }
    uint16_t offset() const { return offset_; }
    void jump(uint16_t target) { offset_ = target; }

private:
    const std::array<uint8_t, QmEngine::kCodeSize>& code_;
    uint16_t offset_;
};

// A shape coordinate by its two mode bits: an imm16, a variable, an imm8, or
// an imm8 plus 256.
int16_t readShapeCoordinate(CodeReader& reader, int mode, const std::array<int16_t, QmEngine::kVariableCount>& vars)
{
    // Mode 0 takes two bytes and the others one, so the mode also decides where the next operand
    // starts. Mode 2 covers 0 to 255 and mode 3 covers 256 to 511: a byte of 44 becomes 300.
    switch (mode) {
    case 0: return static_cast<int16_t>(reader.word());
    case 1: return vars[reader.byte()];
    case 2: return reader.byte();
    default: return static_cast<int16_t>(reader.byte() + 256);
    }
}

} // namespace

namespace {

// The work budget of one turn: full when the turn starts, unlimited again
// when it returns.
struct TurnBudget {
    // Tied to scope because executeThread has several exits; the destructor lifts the limit on
    // whichever one is taken.
    explicit TurnBudget(QmEngine& turnEngine) : engine(turnEngine) { engine.workLeft = engine.threadWorkLimit; }
    ~TurnBudget() { engine.workLeft = QmEngine::kUnlimitedWork; }
    QmEngine& engine;
};

} // namespace

// Returns the offset to resume from after a yield, or kNoThread when the thread ended by itself or
// was stopped by an error. Operands are read in stream order, and an instruction that rejects its
// values has already consumed them where decoding goes on, so the next opcode is found correctly.
// Requests for threads, parts and palettes are only recorded here. The call stack belongs to the
// engine and is not reset on entry.
uint16_t QmEngine::executeThread(uint16_t startOffset)
{
    TurnBudget budget(*this);
    CodeReader reader(code, startOffset);
    // The logged offset is the reader's position, which is already past the bytes read, not the
    // start of the failing instruction.
    auto endThread = [&](const char* why) {
        qmLog("part %u thread at 0x%04X: %s, thread ended", currentPart, reader.offset(), why);
        return kNoThread;
    };
    // Sets the polygon segment before each shape, so a shared shape does not leave its segment
    // selected for the next part shape. The shape is drawn twice, by the high-resolution and the
    // classic path, with the same arguments.
    auto drawShape = [&](bool shared, uint16_t shape, int16_t x, int16_t y, uint16_t zoom) {
        video->currentSegment = shared ? &video->sharedPolygons : &video->partPolygons;
        qmTrace("shape %s %u %d %d %u", shared ? "shared" : "part", shape, x, y, zoom);
        video->drawShapeHiRes(shape, x, y, zoom, QmVideo::kColourOwn);
        video->drawShapeClassic(shape, x, y, zoom, QmVideo::kColourOwn);
    };

    for (;;) {
        // Charged before each instruction, so bytecode that loops without yielding still comes to
        // an end.
        if (!spendWork(1)) {
            return endThread("work budget of the turn used up");
        }

        uint8_t opcode = reader.byte();
        if (opcode & kOpShortShapeBit) {
            // The low seven opcode bits and the next byte form a 15-bit value that is doubled into
            // the shape offset: 0x81 0x02 gives 0x0102, then 0x0204.
            uint16_t shape = static_cast<uint16_t>((((opcode & 0x7F) << 8) | reader.byte()) << 1);
            int16_t x = reader.byte();
            int16_t y = reader.byte();
            // With x = 250 and y = 210, the excess of 11 moves to x: the shape is drawn at (261,
            // 199).
            if (y > kShortShapeMaxY) {
                x = static_cast<int16_t>(x + (y - kShortShapeMaxY));
                y = kShortShapeMaxY;
            }
            drawShape(false, shape, x, y, kUnscaledZoom);
            continue;
        }
        if (opcode & kOpLongShapeBit) {
            uint16_t shape = static_cast<uint16_t>(reader.word() << 1);
            // Bits 5-4 hold the x mode, bits 3-2 the y mode and bits 1-0 the zoom kind. Opcode
            // 0x6A therefore takes one byte each for x, y and zoom. The x operand must be read
            // first, as it comes first in the code.
            int16_t x = readShapeCoordinate(reader, (opcode >> 4) & 3, vars);
            int16_t y = readShapeCoordinate(reader, (opcode >> 2) & 3, vars);
            uint16_t zoom = kUnscaledZoom;
            bool shared = false;
            switch (opcode & 3) {
            case 1: zoom = static_cast<uint16_t>(vars[reader.byte()]); break;
            case 2: zoom = reader.byte(); break;
            // Shared shapes have no zoom operand and are drawn unscaled.
            case 3: shared = true; break;
            default: break;
            }
            drawShape(shared, shape, x, y, zoom);
            continue;
        }

        switch (opcode) {
        case kOpSet: {
            uint8_t a = reader.byte();
            vars[a] = static_cast<int16_t>(reader.word());
            break;
        }
        case kOpCopy: {
            uint8_t a = reader.byte();
            vars[a] = vars[reader.byte()];
            break;
        }
        case kOpAdd: {
            uint8_t a = reader.byte();
            vars[a] = wrap16(vars[a] + vars[reader.byte()]);
            break;
        }
        case kOpAddImmediate: {
            uint8_t a = reader.byte();
            vars[a] = wrap16(vars[a] + static_cast<int16_t>(reader.word()));
            break;
        }
        case kOpCall: {
            // The target is read before the offset is pushed, so the saved address is that of the
            // instruction after the call.
            uint16_t target = reader.word();
            if (stackPointer >= kCallStackSize) {
                return endThread("call stack overflow");
            }
            callStack[stackPointer++] = reader.offset();
            reader.jump(target);
            break;
        }
        case kOpReturn:
            if (stackPointer <= 0) {
                return endThread("return with an empty call stack");
            }
            reader.jump(callStack[--stackPointer]);
            break;
        case kOpYield:
            // The opcode is already consumed, so the returned offset is that of the following
            // instruction.
            return reader.offset();
        case kOpJump:
            reader.jump(reader.word());
            break;
        case kOpRequestThread: {
            uint8_t thread = reader.byte();
            uint16_t target = reader.word();
            if (thread <= kLastThread) {
                requestedPc[thread] = target;
            }
            break;
        }
        case kOpDecrementJump: {
            uint8_t a = reader.byte();
            uint16_t target = reader.word();
            // Decrements before testing: a counter of 3 jumps at 2 and 1 and falls through at 0. A
            // counter of 0 becomes -1 and jumps.
            vars[a] = wrap16(vars[a] - 1);
            if (vars[a] != 0) {
                reader.jump(target);
            }
            break;
        }
        case kOpConditionalJump: {
            uint8_t type = reader.byte();
            int16_t left = vars[reader.byte()];
            int16_t right;
            // Bit 7 takes precedence over bit 6. The right side is a variable, a signed word, or
            // an unsigned byte from 0 to 255. Type 0x42 thus tests whether the variable is greater
            // than a word.
            if (type & 0x80) {
                right = vars[reader.byte()];
            } else if (type & 0x40) {
                right = static_cast<int16_t>(reader.word());
            } else {
                right = reader.byte();
            }
            // Read even when the comparison fails, or the target bytes would be decoded as
            // instructions.
            uint16_t target = reader.word();
            if (compare(type, left, right)) {
                reader.jump(target);
            }
            break;
        }
        case kOpSelectPalette:
            video->requestedPalette = reader.byte();
            // The second operand byte is consumed and dropped.
            reader.byte();
            break;
        case kOpThreadRange: {
            int first = reader.byte();
            int last = reader.byte() & kLastThread;
            int8_t type = static_cast<int8_t>(reader.byte());
            // Since last is masked to a thread number, requiring first <= last keeps the loop
            // inside the request arrays, even for a large first byte.
            if (first > last || type > kThreadRangeEnd) {
                break;
            }
            for (int t = first; t <= last; ++t) {
                if (type == kThreadRangeEnd) {
                    requestedPc[t] = kEndThread;
                } else {
                    requestedPaused[t] = static_cast<uint8_t>(type);
                }
            }
            break;
        }
        case kOpSelectPage:
            video->selectPage(reader.byte());
            break;
        case kOpFillPage: {
            uint8_t page = reader.byte();
            uint8_t colour = reader.byte();
            qmTrace("fill %u %u", page, colour);
            video->fillPage(page, colour);
            break;
        }
        case kOpCopyPage: {
            uint8_t source = reader.byte();
            uint8_t destination = reader.byte();
            qmTrace("copy %u %u", source, destination);
            video->copyPage(source, destination);
            break;
        }
        case kOpUpdateDisplay: {
            uint8_t page = reader.byte();
            qmTrace("display %u", page);
            video->updateDisplay(page);
            // A negative variable counts as no pause. Showing a page does not end the turn: the
            // thread runs on until it yields or ends.
            pauseSlices = std::max<int32_t>(vars[kVarPauseSlices], 0);
            frameReady = 1;
            break;
        }
        case kOpEnd:
            return kNoThread;
        case kOpDrawString: {
            uint16_t id = reader.word();
            uint8_t column = reader.byte();
            uint8_t y = reader.byte();
            uint8_t colour = reader.byte();
            qmTrace("text %u %u %u %u", id, column, y, colour);
            video->drawString(id, column, y, colour);
            break;
        }
        case kOpSubtract: {
            uint8_t a = reader.byte();
            vars[a] = wrap16(vars[a] - vars[reader.byte()]);
            break;
        }
        case kOpAnd: {
            uint8_t a = reader.byte();
            vars[a] = static_cast<int16_t>(vars[a] & reader.word());
            break;
        }
        case kOpOr: {
            uint8_t a = reader.byte();
            vars[a] = static_cast<int16_t>(vars[a] | reader.word());
            break;
        }
        case kOpShiftLeft: {
            uint8_t a = reader.byte();
            unsigned count = reader.word() & 0xFF;
            // The shift is done on the unsigned value, where even 0xFFFF << 15 fits in an int.
            // Counts of 16 and more are answered with 0 directly, because C++ leaves shifts of the
            // full int width undefined.
            vars[a] = count >= 16 ? 0 : wrap16(static_cast<uint16_t>(vars[a]) << count);
            break;
        }
        case kOpShiftRight: {
            uint8_t a = reader.byte();
            unsigned count = reader.word() & 0xFF;
            // A logical shift, with zeros coming in from the left: -32768 shifted by 1 gives
            // 16384, not -16384.
            vars[a] = count >= 16 ? 0 : wrap16(static_cast<uint16_t>(vars[a]) >> count);
            break;
        }
        case kOpSound: {
            int16_t id = static_cast<int16_t>(reader.word());
            uint8_t frequency = std::min(reader.byte(), kLastFrequency);
            uint8_t volume = reader.byte();
            uint8_t channel = reader.byte();
            // Checked before the id indexes the looping flags. Ids from 0x8000 up read as negative
            // and are refused as well.
            if (id < 0 || id >= kSoundIdCount || channel >= kSoundChannelCount) {
                break;
            }
            if (volume == 0) {
                qmTrace("sound stop channel %u", channel);
                stopChannel(channel);
                break;
            }
            // Limits the level to 63 so that the fraction passed on stays at or below 1.0; a
            // volume of 100 plays as 1.0.
            volume = std::min(volume, kSoundMaxVolume);
            QmGameState::instance().requestSound(id, static_cast<float>(volume) / kSoundMaxVolume, kFrequencyTable[frequency],
                               loopingSoundFlags[id] != 0, channel);
            break;
        }
        case kOpLoadResource: {
            int16_t id = static_cast<int16_t>(reader.word());
            // Parts are tested first, so the background ids matter only below kFirstPart. The part
            // change is just noted, and this thread continues with its next instruction.
            if (id >= kFirstPart) {
                requestedPart = id;
            } else if (isBackgroundId(id)) {
                qmTrace("background %d", id);
                video->loadBackground(id);
            }
            break;
        }
        case kOpMusic: {
            int16_t id = static_cast<int16_t>(reader.word());
            // The three bytes after the id are skipped; only the id reaches the music request.
            reader.byte();
            reader.byte();
            reader.byte();
            QmGameState::instance().requestMusic(id);
            break;
        }
        default: // 0x1B-0x3F: one byte, no effect
            break;
        }
    }
}
