#pragma once

#include <cstdint>

// The instruction set of the classic bytecode, as the interpreter decodes it
// and the bytecode builder of the data tools writes it. Opcodes 0x00-0x1A are
// the instructions below; 0x1B-0x3F are one-byte instructions without effect;
// 0x40-0xFF draw shapes.
enum QmOpcode : uint8_t {
    kOpSet = 0x00,
    kOpCopy = 0x01,
    kOpAdd = 0x02,
    kOpAddImmediate = 0x03,
    kOpCall = 0x04,
    kOpReturn = 0x05,
    kOpYield = 0x06,
    kOpJump = 0x07,
    kOpRequestThread = 0x08,
    kOpDecrementJump = 0x09,
    kOpConditionalJump = 0x0A,
    kOpSelectPalette = 0x0B,
    kOpThreadRange = 0x0C,
    kOpSelectPage = 0x0D,
    kOpFillPage = 0x0E,
    kOpCopyPage = 0x0F,
    kOpUpdateDisplay = 0x10,
    kOpEnd = 0x11,
    kOpDrawString = 0x12,
    kOpSubtract = 0x13,
    kOpAnd = 0x14,
    kOpOr = 0x15,
    kOpShiftLeft = 0x16,
    kOpShiftRight = 0x17,
    kOpSound = 0x18,
    kOpLoadResource = 0x19,
    kOpMusic = 0x1A,
};

// Opcode bits that make an instruction a shape drawing: bit 7 one with byte
// operands, else bit 6 one with operand modes.
constexpr uint8_t kOpShortShapeBit = 0x80;
constexpr uint8_t kOpLongShapeBit = 0x40;
