#pragma once

#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qmdata {

// Builds a part's bytecode one instruction per call. 16-bit operands are
// written big-endian. Jump and call targets are labels, resolved by finish().
class BytecodeBuilder {
public:
    struct Label {
        int id;
    };

    // Comparison of a conditional jump (the low three bits of its type byte);
    // 6 and 7 never jump.
    enum class Compare : uint8_t {
        Equal = 0,
        NotEqual = 1,
        Greater = 2,
        GreaterOrEqual = 3,
        Less = 4,
        LessOrEqual = 5,
        Never = 6,
    };

    // Right-hand side of a conditional jump.
    struct Operand {
        enum class Kind : uint8_t { Variable = 0x80, Immediate16 = 0x40, Immediate8 = 0x00 } kind;
        uint16_t value;

        static Operand variable(uint8_t number) { return {Kind::Variable, number}; }
        static Operand immediate16(int16_t value) { return {Kind::Immediate16, static_cast<uint16_t>(value)}; }
        static Operand immediate8(uint8_t value) { return {Kind::Immediate8, value}; }
    };

    // A shape's x or y by its mode bits: 00 imm16, 01 variable, 10 imm8,
    // 11 imm8 plus 256.
    struct Coordinate {
        uint8_t mode;
        uint16_t value;

        static Coordinate immediate16(int16_t value) { return {0, static_cast<uint16_t>(value)}; }
        static Coordinate variable(uint8_t number) { return {1, number}; }
        static Coordinate immediate8(uint8_t value) { return {2, value}; }
        static Coordinate immediate8Plus256(uint8_t value) { return {3, value}; }
    };

    // A shape's zoom by its mode bits: 00 none (64), 01 variable, 10 imm8,
    // 11 none (64) and the shape is taken from the shared segment.
    struct Zoom {
        uint8_t mode;
        uint8_t value;

        static Zoom unscaled() { return {0, 0}; }
        static Zoom variable(uint8_t number) { return {1, number}; }
        static Zoom immediate8(uint8_t value) { return {2, value}; }
        static Zoom sharedSegment() { return {3, 0}; }
    };

    // Thread range request types.
    static constexpr int8_t kThreadResume = 0;
    static constexpr int8_t kThreadPause = 1;
    static constexpr int8_t kThreadEnd = 2;

    // Page ids: 0-3, the back page and the displayed page.
    static constexpr uint8_t kPageBack = 0xFF;
    static constexpr uint8_t kPageDisplayed = 0xFE;

    Label label();
    void bind(Label label);
    Label here();
    uint16_t offset() const { return static_cast<uint16_t>(code_.size()); }

    void set(uint8_t variable, int16_t value);                 // 0x00
    void copy(uint8_t variable, uint8_t source);               // 0x01
    void add(uint8_t variable, uint8_t source);                // 0x02
    void addImmediate(uint8_t variable, int16_t value);        // 0x03
    void call(Label target);                                   // 0x04
    void ret();                                                // 0x05
    void yield();                                              // 0x06
    void jump(Label target);                                   // 0x07
    void requestThread(uint8_t thread, Label target);          // 0x08
    void decrementJumpNotZero(uint8_t variable, Label target); // 0x09
    void jumpIf(Compare compare, uint8_t variable, Operand right, Label target); // 0x0A
    void selectPalette(uint8_t palette);                       // 0x0B
    void threadRange(uint8_t first, uint8_t last, int8_t type); // 0x0C
    void selectPage(uint8_t page);                             // 0x0D
    void fillPage(uint8_t page, uint8_t colour);               // 0x0E
    void copyPage(uint8_t source, uint8_t destination);        // 0x0F
    void updateDisplay(uint8_t page);                          // 0x10
    void end();                                                // 0x11
    void drawString(uint16_t textId, uint8_t column, uint8_t y, uint8_t colour); // 0x12
    void subtract(uint8_t variable, uint8_t source);           // 0x13
    void andImmediate(uint8_t variable, uint16_t mask);        // 0x14
    void orImmediate(uint8_t variable, uint16_t mask);         // 0x15
    void shiftLeft(uint8_t variable, uint16_t count);          // 0x16
    void shiftRight(uint8_t variable, uint16_t count);         // 0x17
    // Volume 0 stops the channel.
    void playSound(uint16_t soundId, uint8_t frequency, uint8_t volume, uint8_t channel); // 0x18
    void loadResource(uint16_t resourceId);                    // 0x19
    void playMusic(uint16_t musicId);                          // 0x1A

    // Shape at an even position of the part segment (below 65,536), with
    // byte coordinates: opcodes 0x80-0xFF.
    void drawShapeShort(uint16_t position, uint8_t x, uint8_t y);
    // Shape at an even position, with operand modes: opcodes 0x40-0x7F.
    void drawShape(uint16_t position, Coordinate x, Coordinate y, Zoom zoom = Zoom::unscaled());

    // Raw bytes, for malformed code and opcodes without effect.
    void bytes(std::initializer_list<uint8_t> values);

    // The code with every label resolved; throws std::logic_error when a used
    // label was never bound or the code exceeds 65,536 bytes.
    Bytes finish() const;

private:
    void opcode(uint8_t value) { code_.push_back(value); }
    void byte(uint8_t value) { code_.push_back(value); }
    void word(uint16_t value) { putBigEndian16(code_, value); }
    void target(Label label);
    void coordinate(Coordinate value);

    struct Fixup {
        size_t at;
        int label;
    };
    Bytes code_;
    std::vector<int> labelOffsets_;
    std::vector<Fixup> fixups_;
};

} // namespace qmdata
