// The demo's parts: each loads the classic background and a high-resolution
// one into page 0, then every frame copies that backdrop to the back page,
// animates its polygons on four threads, shows two portraits and a text line,
// plays sounds and music, and after a number of frames switches to the next
// part (16001 -> 16002 -> 16003 -> 16001). One more thread per part runs an
// effect: part 16001 walks through its special palettes, part 16002 sways the
// backdrop with a scrolling copy and then fades it out. The diamond is the
// player's shape: the VM's input variables move it.
#include "DemoColours.h"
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
    kVarPlayerX = 0x25,
    kVarPlayerY = 0x26,
    kVarPlayerStep = 0x27,
    kVarSoundWait = 0x30,
    kVarEffectWait = 0x31,
    kVarScrollStep = 0x32,
    kVarFadeTrigger = 0x67, // 5 with palette 17 starts the fade-out of part 16002
    kVarScroll = 0xF9,      // rows of a scrolling page copy
    kVarPauseSlices = 0xFF,
};

// The VM's input variables, which it sets from the held keys every frame.
enum : uint8_t {
    kVarInputVertical = 0xFB,   // -1 up, 1 down
    kVarInputHorizontal = 0xFC, // -1 left, 1 right
};

// Pages: page 0 keeps the backdrop; the first frame is shown from page 2, so
// that pages 1 and 2 then take turns as the back page.
constexpr uint8_t kBackdropPage = 0;
constexpr uint8_t kFirstFramePage = 2;
// A copy from page 0x80 + n scrolls page n by var 0xF9.
constexpr uint8_t kScrolledBackdrop = 0x80 | kBackdropPage;
// The top row of a high-resolution background (pixel 0 of the upper band)
// fills the rows that a scrolled copy leaves.
constexpr uint8_t kSkyTopColour = 16;

constexpr uint8_t kFadePalette = 17;
constexpr int16_t kFadeTriggerValue = 5;
constexpr int16_t kMaxScroll = 32;

// The palettes of part 16001 that show its special palettes.
constexpr uint8_t kAlternatingPalette = 2;
constexpr uint8_t kFirstSpecialPalette = 21;
constexpr uint8_t kLastSpecialPalette = 26;

enum class Effect { SpecialPalettes, ScrollAndFade, None };

struct DemoPart {
    int part;
    int nextPart;
    int16_t framesInPart;
    uint16_t music;
    uint16_t sound;
    uint16_t textId;
    uint16_t background;
    uint8_t palette;
    Effect effect;
};

// Each part's sound is in its part's sample table; its music is the intro
// (part 16001) or an ambience of the remastered sound set.
constexpr DemoPart kDemoParts[] = {
    {16001, 16002, 20, 7, 5, 1, kDayBackground, 0, Effect::SpecialPalettes},
    {16002, 16003, 20, 5001, 8, 2, kSunsetBackground, 4, Effect::ScrollAndFade},
    {16003, 16001, 20, 5006, 100, 3, kNightBackground, 9, Effect::None},
};

// Yields for a number of frames.
void waitFrames(BytecodeBuilder& b, int16_t frames)
{
    b.set(kVarEffectWait, frames);
    auto wait = b.here();
    b.yield();
    b.decrementJumpNotZero(kVarEffectWait, wait);
}

// Moves a variable back and forth between two limits by its step variable.
void emitBounce(BytecodeBuilder& b, uint8_t variable, uint8_t step, int16_t low, int16_t high, int16_t speed)
{
    b.add(variable, step);
    auto belowHigh = b.label();
    auto done = b.label();
    b.jumpIf(Compare::Less, variable, Operand::immediate16(high), belowHigh);
    b.set(step, static_cast<int16_t>(-speed));
    b.bind(belowHigh);
    b.jumpIf(Compare::Greater, variable, Operand::immediate16(low), done);
    b.set(step, speed);
    b.bind(done);
}

// Keeps a variable within two limits.
void emitClamp(BytecodeBuilder& b, uint8_t variable, int16_t low, int16_t high)
{
    auto aboveLow = b.label();
    auto belowHigh = b.label();
    b.jumpIf(Compare::GreaterOrEqual, variable, Operand::immediate16(low), aboveLow);
    b.set(variable, low);
    b.bind(aboveLow);
    b.jumpIf(Compare::LessOrEqual, variable, Operand::immediate16(high), belowHigh);
    b.set(variable, high);
    b.bind(belowHigh);
}

// The player's shape moves four pixels a frame by the input variable of each
// direction, within the picture.
void emitPlayerMove(BytecodeBuilder& b, uint8_t position, uint8_t input, int16_t low, int16_t high)
{
    b.copy(kVarPlayerStep, input);
    b.shiftLeft(kVarPlayerStep, 2);
    b.add(position, kVarPlayerStep);
    emitClamp(b, position, low, high);
}

// Thread 1: moves x back and forth between 20 and 300.
void emitMover(BytecodeBuilder& b, BytecodeBuilder::Label mover)
{
    b.bind(mover);
    emitBounce(b, kVarX, kVarDx, 20, 300, 3);
    b.yield();
    b.jump(mover);
}

// Thread 2: zooms between 32 and 128 and moves the bar down the screen.
void emitZoomer(BytecodeBuilder& b, BytecodeBuilder::Label zoomer)
{
    b.bind(zoomer);
    emitBounce(b, kVarZoom, kVarDzoom, 32, 128, 4);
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

// Part 16001: palette 2 four times (the sky alternates between the day sky
// and a flash), then palettes 21-26 (other skies and hills) two frames each;
// then the day background is loaded again, which brings its own palette back.
void emitSpecialPalettes(BytecodeBuilder& b, BytecodeBuilder::Label effect, const DemoPart& demo)
{
    b.bind(effect);
    waitFrames(b, 1);
    for (int i = 0; i < 4; ++i) {
        b.selectPalette(kAlternatingPalette);
        waitFrames(b, 1);
    }
    for (uint8_t palette = kFirstSpecialPalette; palette <= kLastSpecialPalette; ++palette) {
        b.selectPalette(palette);
        waitFrames(b, 2);
    }
    b.selectPage(kBackdropPage);
    b.loadResource(demo.background);
    b.selectPalette(demo.palette);
    b.end();
}

// Part 16002: thread 4 sways the backdrop up and down by up to 32 rows;
// thread 5 starts the fade-out after eight frames.
void emitScroller(BytecodeBuilder& b, BytecodeBuilder::Label scroller)
{
    b.bind(scroller);
    emitBounce(b, kVarScroll, kVarScrollStep, 0, kMaxScroll, 2);
    b.yield();
    b.jump(scroller);
}

void emitFade(BytecodeBuilder& b, BytecodeBuilder::Label fade)
{
    b.bind(fade);
    waitFrames(b, 8);
    b.set(kVarFadeTrigger, kFadeTriggerValue);
    b.selectPalette(kFadePalette);
    b.yield();
    // Held at 5, the fade would start again at every display update.
    b.set(kVarFadeTrigger, 0);
    b.end();
}

// The backdrop into the back page: scrolled in part 16002.
void emitBackdrop(BytecodeBuilder& b, const DemoPart& demo, uint8_t page)
{
    if (demo.effect == Effect::ScrollAndFade) {
        b.fillPage(page, kSkyTopColour);
        b.copyPage(kScrolledBackdrop, page);
    } else {
        b.copyPage(kBackdropPage, page);
    }
}

// The part's line, with a shadow one row below it.
void emitText(BytecodeBuilder& b, const DemoPart& demo)
{
    constexpr uint8_t kColumn = 2;
    constexpr uint8_t kLine = 185;
    b.drawString(demo.textId, kColumn, kLine + 1, kNavy);
    b.drawString(demo.textId, kColumn, kLine, kWhite);
}

qmdata::Bytes demoBytecode(const DemoPart& demo, const PartShapes& shapes, const SharedShapes& shared)
{
    BytecodeBuilder b;
    auto mover = b.label();
    auto zoomer = b.label();
    auto sounder = b.label();
    auto effect = b.label();
    auto fade = b.label();

    // Thread 0: set-up, then one displayed frame per VM frame.
    b.set(kVarPauseSlices, 2);
    b.set(kVarFrames, 0);
    b.set(kVarX, 40);
    b.set(kVarDx, 3);
    b.set(kVarZoom, 64);
    b.set(kVarDzoom, 4);
    b.set(kVarBarY, 20);
    b.set(kVarPlayerX, 160);
    b.set(kVarPlayerY, 100);
    b.set(kVarSoundWait, 1);
    b.set(kVarScroll, 0);
    b.set(kVarScrollStep, 2);
    b.requestThread(1, mover);
    b.requestThread(2, zoomer);
    b.requestThread(3, sounder);
    if (demo.effect != Effect::None) {
        b.requestThread(4, effect);
    }
    if (demo.effect == Effect::ScrollAndFade) {
        b.requestThread(5, fade);
    }
    // The classic background goes to page 0 of both page sets, then the
    // high-resolution one over it on the render-size page 0.
    b.loadResource(kClassicBackground);
    b.selectPage(kBackdropPage);
    b.loadResource(demo.background);
    b.selectPalette(demo.palette);
    b.playMusic(demo.music);

    // The first frame: the backdrop and the text.
    b.selectPage(kFirstFramePage);
    emitBackdrop(b, demo, kFirstFramePage);
    emitText(b, demo);
    b.updateDisplay(kFirstFramePage);
    b.yield();

    auto frame = b.here();
    b.selectPage(BytecodeBuilder::kPageBack);
    emitBackdrop(b, demo, BytecodeBuilder::kPageBack);
    b.drawShape(shapes.square, Coordinate::variable(kVarX), Coordinate::immediate8(60), Zoom::variable(kVarZoom));
    emitPlayerMove(b, kVarPlayerX, kVarInputHorizontal, 16, 304);
    emitPlayerMove(b, kVarPlayerY, kVarInputVertical, 16, 184);
    b.drawShape(shapes.diamond, Coordinate::variable(kVarPlayerX), Coordinate::variable(kVarPlayerY));
    b.drawShape(shapes.bar, Coordinate::immediate8(40), Coordinate::variable(kVarBarY));
    b.drawShape(shared.star, Coordinate::immediate16(260), Coordinate::immediate8(150), Zoom::sharedSegment());
    b.drawShape(shapes.group, Coordinate::immediate8(60), Coordinate::immediate8(140), Zoom::immediate8(48));
    b.drawShape(shapes.leftPortrait, Coordinate::immediate16(240), Coordinate::immediate8(14));
    b.drawShape(shapes.rightPortrait, Coordinate::immediate16(272), Coordinate::immediate8(14));
    emitText(b, demo);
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
    if (demo.effect == Effect::SpecialPalettes) {
        emitSpecialPalettes(b, effect, demo);
    } else if (demo.effect == Effect::ScrollAndFade) {
        emitScroller(b, effect);
        emitFade(b, fade);
    }
    return b.finish();
}

// Palette 0 is the demo's classic palette; palette n tints its colours 1-14
// by (n mod 8) sixteenths towards one of four hues; black and white stay.
qmdata::PaletteBank demoPaletteBank()
{
    struct Tint {
        int red, green, blue;
    };
    constexpr Tint kTints[] = {{15, 8, 4}, {4, 8, 15}, {6, 15, 6}, {12, 6, 15}};
    qmdata::PaletteBank bank;
    for (int n = 0; n < qmdata::kPalettesPerBank; ++n) {
        const Tint& tint = kTints[(n / 8) % 4];
        int strength = n % 8;
        for (int i = 0; i < qmdata::kColoursPerPalette; ++i) {
            uint16_t word = kClassicPalette[i];
            if (i == kBlack || i == kWhite) {
                bank.palettes[n][i] = word;
                continue;
            }
            auto toward = [strength](int value, int target) {
                return (value * (16 - strength) + target * strength) / 16;
            };
            bank.palettes[n][i] = qmdata::rgb4(toward(word >> 8 & 0xF, tint.red), toward(word >> 4 & 0xF, tint.green),
                                               toward(word & 0xF, tint.blue));
        }
    }
    return bank;
}

} // namespace

void writeParts(const std::filesystem::path& root)
{
    SharedShapes shared = sharedShapes();
    for (const DemoPart& demo : kDemoParts) {
        PartShapes shapes = partShapes(demo.part);
        qmdata::writePart(root, demo.part, demoPaletteBank(), demoBytecode(demo, shapes, shared), shapes.segment);
    }
}

} // namespace demo
