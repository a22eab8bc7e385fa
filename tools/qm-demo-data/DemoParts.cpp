// The demo's parts: each animates its polygons on four threads, shows a text
// line, plays sounds and music, and after a number of frames switches to the
// next part (16001 -> 16002 -> 16003 -> 16001).
#include "DemoData.h"

#include "qmdata/BytecodeBuilder.h"
#include "qmdata/ResourceWriter.h"

namespace demo {

namespace {

using qmdata::BytecodeBuilder;
using Compare = BytecodeBuilder::Compare;
using Coordinate = BytecodeBuilder::Coordinate;
using Operand = BytecodeBuilder::Operand;
using Zoom = BytecodeBuilder::Zoom;

// Variables of the demo's bytecode.
enum : uint8_t {
    kVarFrames = 0x10,
    kVarX = 0x20,
    kVarDx = 0x21,
    kVarZoom = 0x22,
    kVarDzoom = 0x23,
    kVarBarY = 0x24,
    kVarSoundWait = 0x30,
    kVarPauseSlices = 0xFF,
};

struct DemoPart {
    int part;
    int nextPart;
    int16_t framesInPart;
    uint16_t music;
    uint16_t sound;
    uint16_t textId;
};

constexpr DemoPart kDemoParts[] = {
    {16001, 16002, 20, 2, 5, 1},
    {16002, 16003, 20, 3, 8, 2},
    {16003, 16001, 20, 4, 12, 3},
};

// Thread 1: moves x back and forth between 20 and 300.
void emitMover(BytecodeBuilder& b, BytecodeBuilder::Label mover)
{
    b.bind(mover);
    b.add(kVarX, kVarDx);
    auto low = b.label();
    auto done = b.label();
    b.jumpIf(Compare::Less, kVarX, Operand::immediate16(300), low);
    b.set(kVarDx, -3);
    b.bind(low);
    b.jumpIf(Compare::Greater, kVarX, Operand::immediate8(20), done);
    b.set(kVarDx, 3);
    b.bind(done);
    b.yield();
    b.jump(mover);
}

// Thread 2: zooms between 32 and 128 and moves the bar down the screen.
void emitZoomer(BytecodeBuilder& b, BytecodeBuilder::Label zoomer)
{
    b.bind(zoomer);
    b.add(kVarZoom, kVarDzoom);
    auto small = b.label();
    auto done = b.label();
    b.jumpIf(Compare::Less, kVarZoom, Operand::immediate8(128), small);
    b.set(kVarDzoom, -4);
    b.bind(small);
    b.jumpIf(Compare::Greater, kVarZoom, Operand::immediate8(32), done);
    b.set(kVarDzoom, 4);
    b.bind(done);
    b.addImmediate(kVarBarY, 3);
    b.andImmediate(kVarBarY, 0x7F);
    b.yield();
    b.jump(zoomer);
}

// Thread 3: a sound every ten frames on channel 1.
void emitSounder(BytecodeBuilder& b, BytecodeBuilder::Label sounder, const DemoPart& demo)
{
    b.bind(sounder);
    auto wait = b.label();
    b.decrementJumpNotZero(kVarSoundWait, wait);
    b.set(kVarSoundWait, 10);
    b.playSound(demo.sound, 10, 50, 1);
    b.bind(wait);
    b.yield();
    b.jump(sounder);
}

qmdata::Bytes demoBytecode(const DemoPart& demo, const PartShapes& shapes, const SharedShapes& shared)
{
    BytecodeBuilder b;
    auto mover = b.label();
    auto zoomer = b.label();
    auto sounder = b.label();

    // Thread 0: set-up, then one displayed frame per VM frame.
    b.set(kVarPauseSlices, 2);
    b.set(kVarFrames, 0);
    b.set(kVarX, 40);
    b.set(kVarDx, 3);
    b.set(kVarZoom, 64);
    b.set(kVarDzoom, 4);
    b.set(kVarBarY, 20);
    b.set(kVarSoundWait, 1);
    b.requestThread(1, mover);
    b.requestThread(2, zoomer);
    b.requestThread(3, sounder);
    b.selectPalette(0);
    b.playMusic(demo.music);
    b.yield();

    auto frame = b.here();
    b.selectPage(BytecodeBuilder::kPageBack);
    b.fillPage(BytecodeBuilder::kPageBack, 0);
    b.drawShape(shapes.square, Coordinate::variable(kVarX), Coordinate::immediate8(60), Zoom::variable(kVarZoom));
    b.drawShapeShort(shapes.diamond, 160, 100);
    b.drawShape(shapes.bar, Coordinate::immediate8(40), Coordinate::variable(kVarBarY));
    b.drawShape(shared.star, Coordinate::immediate16(260), Coordinate::immediate8(150), Zoom::sharedSegment());
    b.drawShape(shapes.group, Coordinate::immediate8(60), Coordinate::immediate8(140), Zoom::immediate8(48));
    b.drawString(demo.textId, 2, 185, 15);
    b.updateDisplay(BytecodeBuilder::kPageBack);
    b.addImmediate(kVarFrames, 1);
    auto stay = b.label();
    b.jumpIf(Compare::Less, kVarFrames, Operand::immediate16(demo.framesInPart), stay);
    b.loadResource(static_cast<uint16_t>(demo.nextPart));
    b.bind(stay);
    b.yield();
    b.jump(frame);

    emitMover(b, mover);
    emitZoomer(b, zoomer);
    emitSounder(b, sounder, demo);
    return b.finish();
}

// Palette 0 is a ramp of the part's hue; the other palettes are its shades.
qmdata::PaletteBank demoPaletteBank(const DemoPart& demo)
{
    qmdata::PaletteBank bank;
    int hue = demo.part % 3;
    for (int n = 0; n < qmdata::kPalettesPerBank; ++n) {
        for (int i = 0; i < qmdata::kColoursPerPalette; ++i) {
            int level = (i + n) % 16;
            int other = 15 - level;
            bank.palettes[n][i] = hue == 0   ? qmdata::rgb4(level, other, i)
                                  : hue == 1 ? qmdata::rgb4(i, level, other)
                                             : qmdata::rgb4(other, i, level);
        }
        bank.palettes[n][0] = qmdata::rgb4(0, 0, 0);
    }
    return bank;
}

} // namespace

void writeParts(const std::filesystem::path& root)
{
    SharedShapes shared = sharedShapes();
    for (const DemoPart& demo : kDemoParts) {
        PartShapes shapes = partShapes(demo.part);
        qmdata::writePart(root, demo.part, demoPaletteBank(demo), demoBytecode(demo, shapes, shared), shapes.segment);
    }
}

} // namespace demo
