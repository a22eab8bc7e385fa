/*
 * Assembles bytecode into one growing byte buffer, where each instruction method appends an opcode
 * and then its operands. Jump targets go through labels, because a forward jump is written before
 * the offset of its target is known. A jump leaves a two-byte gap and a fixup that names the
 * label, bind() stores the label's offset, and finish() fills the gaps in a copy of the buffer.
 * Labels may therefore be bound before or after their use, but each one used must be bound before
 * finish().
 */
#include "qmdata/BytecodeBuilder.h"

#include "QmOpcode.h"

#include <stdexcept>

namespace qmdata {

namespace {

// No real offset is negative, so -1 can mark a label that has no position yet.
constexpr int kUnbound = -1;
// Jump targets are 16-bit, so the offsets of the code's bytes run from 0 to 0xFFFF.
constexpr size_t kMaxCodeSize = 0x10000;

// Shape positions are stored halved, so an odd one has no encoding and throws; 0x1234 becomes
// 0x091A.
uint16_t halfPosition(uint16_t position, uint16_t limit)
{
    if (position % 2 != 0 || position / 2 > limit) {
        throw std::invalid_argument("shape position " + std::to_string(position) + " cannot be encoded");
    }
    return static_cast<uint16_t>(position / 2);
}

} // namespace

BytecodeBuilder::Label BytecodeBuilder::label()
{
    // The label's id is its index in labelOffsets_, so a label means something only to the builder
    // that made it.
    labelOffsets_.push_back(kUnbound);
    return Label{static_cast<int>(labelOffsets_.size() - 1)};
}

// The label gets the offset of the next byte to be appended. Binding it again moves every jump to
// it, earlier ones included, since offsets are read only in finish().
void BytecodeBuilder::bind(Label label) { labelOffsets_.at(label.id) = static_cast<int>(code_.size()); }

BytecodeBuilder::Label BytecodeBuilder::here()
{
    Label result = label();
    bind(result);
    return result;
}

void BytecodeBuilder::target(Label label)
{
    // Record the position before the placeholder is appended; afterwards code_.size() would point
    // past the gap.
    fixups_.push_back({code_.size(), label.id});
    word(0);
}

void BytecodeBuilder::set(uint8_t variable, int16_t value)
{
    opcode(kOpSet);
    byte(variable);
    // The cast keeps the bit pattern, so -1 is stored as 0xFFFF.
    word(static_cast<uint16_t>(value));
}

void BytecodeBuilder::copy(uint8_t variable, uint8_t source)
{
    opcode(kOpCopy);
    byte(variable);
    byte(source);
}

void BytecodeBuilder::add(uint8_t variable, uint8_t source)
{
    opcode(kOpAdd);
    byte(variable);
    byte(source);
}

void BytecodeBuilder::addImmediate(uint8_t variable, int16_t value)
{
    opcode(kOpAddImmediate);
    byte(variable);
    word(static_cast<uint16_t>(value));
}

void BytecodeBuilder::call(Label label)
{
    opcode(kOpCall);
    target(label);
}

void BytecodeBuilder::ret() { opcode(kOpReturn); }

void BytecodeBuilder::yield() { opcode(kOpYield); }

void BytecodeBuilder::jump(Label label)
{
    opcode(kOpJump);
    target(label);
}

void BytecodeBuilder::requestThread(uint8_t thread, Label label)
{
    opcode(kOpRequestThread);
    byte(thread);
    target(label);
}

void BytecodeBuilder::decrementJumpNotZero(uint8_t variable, Label label)
{
    opcode(kOpDecrementJump);
    byte(variable);
    target(label);
}

void BytecodeBuilder::jumpIf(Compare compare, uint8_t variable, Operand right, Label label)
{
    opcode(kOpConditionalJump);
    // The operand kind and the comparison share this byte, so their enum values must not use the
    // same bits.
    byte(static_cast<uint8_t>(static_cast<uint8_t>(right.kind) | static_cast<uint8_t>(compare)));
    byte(variable);
    // The operand's width follows its kind: two bytes for a 16-bit immediate, otherwise the low
    // byte alone.
    if (right.kind == Operand::Kind::Immediate16) {
        word(right.value);
    } else {
        byte(static_cast<uint8_t>(right.value));
    }
    target(label);
}

void BytecodeBuilder::selectPalette(uint8_t palette)
{
    opcode(kOpSelectPalette);
    byte(palette);
    byte(0);
}

void BytecodeBuilder::threadRange(uint8_t first, uint8_t last, int8_t type)
{
    opcode(kOpThreadRange);
    byte(first);
    byte(last);
    byte(static_cast<uint8_t>(type));
}

void BytecodeBuilder::selectPage(uint8_t page)
{
    opcode(kOpSelectPage);
    byte(page);
}

void BytecodeBuilder::fillPage(uint8_t page, uint8_t colour)
{
    opcode(kOpFillPage);
    byte(page);
    byte(colour);
}

void BytecodeBuilder::copyPage(uint8_t source, uint8_t destination)
{
    opcode(kOpCopyPage);
    byte(source);
    byte(destination);
}

void BytecodeBuilder::updateDisplay(uint8_t page)
{
    opcode(kOpUpdateDisplay);
    byte(page);
}

void BytecodeBuilder::end() { opcode(kOpEnd); }

void BytecodeBuilder::drawString(uint16_t textId, uint8_t column, uint8_t y, uint8_t colour)
{
    opcode(kOpDrawString);
    word(textId);
    byte(column);
    byte(y);
    byte(colour);
}

void BytecodeBuilder::subtract(uint8_t variable, uint8_t source)
{
    opcode(kOpSubtract);
    byte(variable);
    byte(source);
}

void BytecodeBuilder::andImmediate(uint8_t variable, uint16_t mask)
{
    opcode(kOpAnd);
    byte(variable);
    word(mask);
}

void BytecodeBuilder::orImmediate(uint8_t variable, uint16_t mask)
{
    opcode(kOpOr);
    byte(variable);
    word(mask);
}

void BytecodeBuilder::shiftLeft(uint8_t variable, uint16_t count)
{
    opcode(kOpShiftLeft);
    byte(variable);
    word(count);
}

void BytecodeBuilder::shiftRight(uint8_t variable, uint16_t count)
{
    opcode(kOpShiftRight);
    byte(variable);
    word(count);
}

void BytecodeBuilder::playSound(uint16_t soundId, uint8_t frequency, uint8_t volume, uint8_t channel)
{
    opcode(kOpSound);
    word(soundId);
    byte(frequency);
    byte(volume);
    byte(channel);
}

void BytecodeBuilder::loadResource(uint16_t resourceId)
{
    opcode(kOpLoadResource);
    word(resourceId);
}

void BytecodeBuilder::playMusic(uint16_t musicId)
{
    opcode(kOpMusic);
    word(musicId);
    byte(0);
    byte(0);
    byte(0);
}

void BytecodeBuilder::drawShapeShort(uint16_t position, uint8_t x, uint8_t y)
{
    uint16_t half = halfPosition(position, 0x7FFF);
    // The opcode byte itself carries the top seven bits of the halved position, and the next byte
    // the low eight: position 0x1234 puts 0x09 in the opcode and 0x1A after it.
    opcode(static_cast<uint8_t>(kOpShortShapeBit | half >> 8));
    byte(static_cast<uint8_t>(half));
    byte(x);
    byte(y);
}

void BytecodeBuilder::coordinate(Coordinate value)
{
    // Mode 0 takes a 16-bit operand, the other modes a single byte.
    if (value.mode == 0) {
        word(value.value);
    } else {
        byte(static_cast<uint8_t>(value.value));
    }
}

void BytecodeBuilder::drawShape(uint16_t position, Coordinate x, Coordinate y, Zoom zoom)
{
    // Two bits per mode tell how to read the operands that follow: x in bits 4-5, y in bits 2-3,
    // zoom in bits 0-1. Modes 1, 2 and 1 give 0x10 | 0x08 | 0x01 = 0x19.
    opcode(static_cast<uint8_t>(kOpLongShapeBit | (x.mode & 3) << 4 | (y.mode & 3) << 2 | (zoom.mode & 3)));
    word(halfPosition(position, 0x7FFF));
    coordinate(x);
    coordinate(y);
    // Zoom modes 0 and 3 have no operand byte.
    if (zoom.mode == 1 || zoom.mode == 2) {
        byte(zoom.value);
    }
}

// Raw bytes go in unchecked and count towards the offsets of labels bound later.
void BytecodeBuilder::bytes(std::initializer_list<uint8_t> values) { code_.insert(code_.end(), values); }

Bytes BytecodeBuilder::finish() const
{
    if (code_.size() > kMaxCodeSize) {
        throw std::logic_error("bytecode longer than 65,536 bytes");
    }
    // Patching a copy leaves the builder unchanged, so more code can be added and finish() called
    // again.
    Bytes out = code_;
    for (const Fixup& fixup : fixups_) {
        int offset = labelOffsets_.at(fixup.label);
        // Only labels that a jump refers to are checked; an unused one may stay unbound.
        if (offset == kUnbound) {
            throw std::logic_error("label " + std::to_string(fixup.label) + " used but never bound");
        }
        // High byte first: offset 0x1234 is stored as 0x12, 0x34.
        out[fixup.at] = static_cast<uint8_t>(offset >> 8);
        out[fixup.at + 1] = static_cast<uint8_t>(offset);
    }
    return out;
}

} // namespace qmdata
