// The demo's parts: each loads the classic background and a high-resolution
// one into page 0, then every frame copies that backdrop to the back page,
// animates its polygons on four threads, shows two portraits and a text line,
// plays sounds and music. One more thread per part runs an effect: part 16001
// walks through its special palettes, part 16002 sways the backdrop with a
// scrolling copy and then fades it out. The diamond is the player's shape: the
// VM's input variables move it.
//
// The demo plays as a game: a part starts the player where its checkpoint
// (var 0x00) says, and a later checkpoint is reached after some frames or by
// walking right to it. Parts 16001 and 16002 end after a number of frames;
// walking to the right edge ends any part (16001 -> 16002 -> 16003 -> 16007).
// In part 16003 a spark flies along the player's row: it kills a player who
// stays in its way, who then starts again at the checkpoint. Part 16007 is the
// ending: the player walks off to the left, and the game ends when its music
// has finished.
#include "DemoColours.h"
#include "DemoData.h"

#include "qmdata/BytecodeBuilder.h"
#include "qmdata/ResourceWriter.h"

#include <iterator>

namespace demo {

namespace {

using qmdata::BytecodeBuilder;
using Compare = BytecodeBuilder::Compare;
using Coordinate = BytecodeBuilder::Coordinate;
using Operand = BytecodeBuilder::Operand;
using Zoom = BytecodeBuilder::Zoom;

// Variables of the demo's bytecode.
enum : uint8_t {
    kVarCheckpoint = 0x00, // the game's checkpoint: the chapter reached in the part
    kVarArmed = 0x0A,      // in part 16003, 0: the player carries nothing (the down tip)
    kVarFrames = 0x10,     // the part's clock: frames since its first checkpoint
    kVarX = 0x20,
    kVarDx = 0x21,
    kVarZoom = 0x22,
    kVarDzoom = 0x23,
    kVarBarY = 0x24,
    kVarPlayerX = 0x25,
    kVarPlayerY = 0x26,
    kVarPlayerStep = 0x27,
    kVarSparkX = 0x28,
    kVarDistance = 0x29,
    kVarSoundWait = 0x30,
    kVarEffectWait = 0x31,
    kVarScrollStep = 0x32,
    kVarDeathWait = 0x33,
    kVarBlink = 0x34,
    kVarSparkY = 0x35,
    kVarFadeTrigger = 0x67, // 5 with palette 17 starts the fade-out of part 16002
    kVarZone = 0x67,        // in part 16003, 1-4: where a death selects the shield or down tip
    kVarDeath = 0xE3,       // 1 while the player dies
    kVarScroll = 0xF9,      // rows of a scrolling page copy
    kVarEndingMark = 0xF9,  // 100 in part 16007 while the ending runs (no scrolled copy there)
    kVarEndingWalk = 0x01,  // in part 16007, the player's x: from 170 down to 0
    kVarEndingClock = 0x0F, // in part 16007, frames since the ending began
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

// A checkpoint of a part: the value of var 0x00 that names it, where the
// player starts at it, and the part's clock there (a later checkpoint is
// reached when the clock comes to its time).
struct Checkpoint {
    int16_t value;
    int16_t playerX;
    int16_t time;
};

struct DemoPart {
    int part;
    int nextPart;
    int16_t nextCheckpoint; // var 0x00 at the start of the next part
    int16_t framesInPart;   // 0: the part ends only at the right edge
    uint16_t music;
    uint16_t sound;
    uint16_t textId;
    uint16_t background;
    uint8_t palette;
    Effect effect;
    bool spark;
    const Checkpoint* checkpoints; // the first is where an unknown var 0x00 starts
    size_t checkpointCount;
};

// The checkpoint values are those of the game's checkpoint table for
// chapters 1-7.
constexpr Checkpoint kIntroCheckpoints[] = {{0, 160, 0}};
constexpr Checkpoint kSunsetCheckpoints[] = {{10, 40, 0}, {12, 120, 7}, {14, 200, 14}};
constexpr Checkpoint kNightCheckpoints[] = {{20, 40, 0}, {24, 120, 30}, {26, 200, 60}};

// Each part's sound is in its part's sample table; its music is the intro
// (part 16001) or an ambience of the remastered sound set.
constexpr DemoPart kDemoParts[] = {
    {16001, 16002, 10, 20, 7, 5, 1, kDayBackground, 0, Effect::SpecialPalettes, false, kIntroCheckpoints,
     std::size(kIntroCheckpoints)},
    {16002, 16003, 20, 20, 5001, 8, 2, kSunsetBackground, 4, Effect::ScrollAndFade, false, kSunsetCheckpoints,
     std::size(kSunsetCheckpoints)},
    {16003, 16007, 0, 0, 5006, 100, 3, kNightBackground, 9, Effect::None, true, kNightCheckpoints,
     std::size(kNightCheckpoints)},
};

// The player's row at every checkpoint, and the part's right edge.
constexpr int16_t kPlayerStartY = 100;
constexpr int16_t kExitX = 296;

// The spark of part 16003 enters from the right, six pixels a frame, and
// kills a player within 20 pixels of it; the death lasts 25 frames, in which
// the player blinks.
constexpr int16_t kSparkStartX = 360;
constexpr int16_t kSparkGoneX = -20;
constexpr int16_t kSparkStep = 6;
constexpr int16_t kSparkY = 100;
constexpr uint8_t kSparkZoom = 32;
constexpr int16_t kSparkReach = 20;
constexpr int16_t kDyingFrames = 25;
constexpr uint16_t kBlinkBit = 4;
constexpr int16_t kZoneOfTheSpark = 1;

// The ending.
constexpr int kEndingPart = 16007;
constexpr uint16_t kEndingMusic = 7; // the intro theme, played once
constexpr uint16_t kEndingText = 4;
constexpr uint8_t kEndingTextColumn = 17; // "The end" in the middle
constexpr uint8_t kEndingTextLine = 60;
constexpr int16_t kEndingMarkValue = 100;
constexpr int16_t kEndingWalkStart = 170;
constexpr int16_t kEndingWalkStep = 2;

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

// The start at the checkpoint that var 0x00 names: where the player stands
// and the part's clock.
void emitCheckpointStart(BytecodeBuilder& b, const DemoPart& demo)
{
    const Checkpoint& first = demo.checkpoints[0];
    b.set(kVarPlayerX, first.playerX);
    b.set(kVarPlayerY, kPlayerStartY);
    b.set(kVarFrames, first.time);
    for (size_t i = 1; i < demo.checkpointCount; ++i) {
        const Checkpoint& checkpoint = demo.checkpoints[i];
        auto other = b.label();
        b.jumpIf(Compare::NotEqual, kVarCheckpoint, Operand::immediate16(checkpoint.value), other);
        b.set(kVarPlayerX, checkpoint.playerX);
        b.set(kVarFrames, checkpoint.time);
        b.bind(other);
    }
}

// A later checkpoint is reached when the part's clock comes to its time or
// the player walks to where it starts.
void emitCheckpointsReached(BytecodeBuilder& b, const DemoPart& demo)
{
    for (size_t i = 1; i < demo.checkpointCount; ++i) {
        const Checkpoint& checkpoint = demo.checkpoints[i];
        auto reached = b.label();
        auto skip = b.label();
        b.jumpIf(Compare::GreaterOrEqual, kVarCheckpoint, Operand::immediate16(checkpoint.value), skip);
        b.jumpIf(Compare::GreaterOrEqual, kVarFrames, Operand::immediate16(checkpoint.time), reached);
        b.jumpIf(Compare::Less, kVarPlayerX, Operand::immediate16(checkpoint.playerX), skip);
        b.bind(reached);
        b.set(kVarCheckpoint, checkpoint.value);
        b.bind(skip);
    }
}

// Jumps to `away` unless var - other lies within the reach.
void emitJumpUnlessNear(BytecodeBuilder& b, uint8_t variable, uint8_t other, BytecodeBuilder::Label away)
{
    b.copy(kVarDistance, variable);
    b.subtract(kVarDistance, other);
    b.jumpIf(Compare::Less, kVarDistance, Operand::immediate16(-kSparkReach), away);
    b.jumpIf(Compare::Greater, kVarDistance, Operand::immediate16(kSparkReach), away);
}

// The spark flies left along the player's row and comes again from the right;
// when it meets the player, the player dies.
void emitSpark(BytecodeBuilder& b)
{
    auto flying = b.label();
    auto missed = b.label();
    b.addImmediate(kVarSparkX, -kSparkStep);
    b.jumpIf(Compare::GreaterOrEqual, kVarSparkX, Operand::immediate16(kSparkGoneX), flying);
    b.set(kVarSparkX, kSparkStartX);
    b.bind(flying);
    emitJumpUnlessNear(b, kVarSparkX, kVarPlayerX, missed);
    emitJumpUnlessNear(b, kVarSparkY, kVarPlayerY, missed);
    b.set(kVarDeath, 1);
    b.set(kVarDeathWait, kDyingFrames);
    b.bind(missed);
}

// A dying player blinks: the diamond shows in every other four frames.
void emitDyingPlayer(BytecodeBuilder& b, const PartShapes& shapes)
{
    auto hidden = b.label();
    b.copy(kVarBlink, kVarDeathWait);
    b.andImmediate(kVarBlink, kBlinkBit);
    b.jumpIf(Compare::NotEqual, kVarBlink, Operand::immediate16(0), hidden);
    b.drawShape(shapes.diamond, Coordinate::variable(kVarPlayerX), Coordinate::variable(kVarPlayerY));
    b.bind(hidden);
}

// After its time, or when the player reaches the right edge, the part hands
// over to the next one at that part's first checkpoint.
void emitPartExit(BytecodeBuilder& b, const DemoPart& demo)
{
    auto leave = b.label();
    auto stay = b.label();
    b.jumpIf(Compare::NotEqual, kVarDeath, Operand::immediate16(0), stay);
    b.jumpIf(Compare::GreaterOrEqual, kVarPlayerX, Operand::immediate16(kExitX), leave);
    if (demo.framesInPart > 0) {
        b.jumpIf(Compare::GreaterOrEqual, kVarFrames, Operand::immediate16(demo.framesInPart), leave);
    }
    b.jump(stay);
    b.bind(leave);
    b.set(kVarCheckpoint, demo.nextCheckpoint);
    b.loadResource(static_cast<uint16_t>(demo.nextPart));
    b.bind(stay);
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
    b.set(kVarX, 40);
    b.set(kVarDx, 3);
    b.set(kVarZoom, 64);
    b.set(kVarDzoom, 4);
    b.set(kVarBarY, 20);
    b.set(kVarSoundWait, 1);
    b.set(kVarScroll, 0);
    b.set(kVarScrollStep, 2);
    b.set(kVarDeath, 0);
    if (demo.spark) {
        b.set(kVarZone, kZoneOfTheSpark);
        b.set(kVarArmed, 0);
        b.set(kVarSparkY, kSparkY);
    }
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

    // Each start at a checkpoint: the part's first, and after every death.
    auto restart = b.here();
    emitCheckpointStart(b, demo);
    b.set(kVarSparkX, kSparkStartX);

    auto frame = b.here();
    auto dying = b.label();
    auto playerDrawn = b.label();
    b.selectPage(BytecodeBuilder::kPageBack);
    emitBackdrop(b, demo, BytecodeBuilder::kPageBack);
    b.drawShape(shapes.square, Coordinate::variable(kVarX), Coordinate::immediate8(60), Zoom::variable(kVarZoom));
    b.jumpIf(Compare::NotEqual, kVarDeath, Operand::immediate16(0), dying);
    emitPlayerMove(b, kVarPlayerX, kVarInputHorizontal, 16, 304);
    emitPlayerMove(b, kVarPlayerY, kVarInputVertical, 16, 184);
    emitCheckpointsReached(b, demo);
    if (demo.spark) {
        emitSpark(b);
    }
    b.drawShape(shapes.diamond, Coordinate::variable(kVarPlayerX), Coordinate::variable(kVarPlayerY));
    b.jump(playerDrawn);
    b.bind(dying);
    emitDyingPlayer(b, shapes);
    b.bind(playerDrawn);
    if (demo.spark) {
        b.drawShape(shapes.square, Coordinate::variable(kVarSparkX), Coordinate::variable(kVarSparkY),
                    Zoom::immediate8(kSparkZoom));
    }
    b.drawShape(shapes.bar, Coordinate::immediate8(40), Coordinate::variable(kVarBarY));
    b.drawShape(shared.star, Coordinate::immediate16(260), Coordinate::immediate8(150), Zoom::sharedSegment());
    b.drawShape(shapes.group, Coordinate::immediate8(60), Coordinate::immediate8(140), Zoom::immediate8(48));
    b.drawShape(shapes.leftPortrait, Coordinate::immediate16(240), Coordinate::immediate8(14));
    b.drawShape(shapes.rightPortrait, Coordinate::immediate16(272), Coordinate::immediate8(14));
    emitText(b, demo);
    b.updateDisplay(BytecodeBuilder::kPageBack);
    b.addImmediate(kVarFrames, 1);
    emitPartExit(b, demo);
    b.yield();
    // A death lasts its frames, then the player starts again at the
    // checkpoint.
    b.jumpIf(Compare::Equal, kVarDeath, Operand::immediate16(0), frame);
    b.decrementJumpNotZero(kVarDeathWait, frame);
    b.set(kVarDeath, 0);
    b.jump(restart);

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

// Part 16007, the ending: the day backdrop and the closing line; the player
// walks from the middle off to the left, then the game ends once the intro
// theme has played out. Var 0xF9 at 100 and var 0x01 going from 170 to 0 are
// the ending as the game follows it; var 0x0F counts its frames.
qmdata::Bytes endingBytecode(const PartShapes& shapes)
{
    BytecodeBuilder b;
    b.set(kVarPauseSlices, 2);
    b.set(kVarEndingMark, kEndingMarkValue);
    b.set(kVarEndingWalk, kEndingWalkStart);
    b.set(kVarEndingClock, 0);
    b.loadResource(kClassicBackground);
    b.selectPage(kBackdropPage);
    b.loadResource(kDayBackground);
    b.selectPalette(0);
    b.playMusic(kEndingMusic);
    // The first frame from page 2, so that the backdrop page is never drawn on.
    b.selectPage(kFirstFramePage);
    b.copyPage(kBackdropPage, kFirstFramePage);
    b.updateDisplay(kFirstFramePage);
    b.yield();

    auto frame = b.here();
    auto walking = b.label();
    b.selectPage(BytecodeBuilder::kPageBack);
    b.copyPage(kBackdropPage, BytecodeBuilder::kPageBack);
    b.drawShape(shapes.diamond, Coordinate::variable(kVarEndingWalk), Coordinate::immediate8(100));
    b.drawString(kEndingText, kEndingTextColumn, kEndingTextLine + 1, kNavy);
    b.drawString(kEndingText, kEndingTextColumn, kEndingTextLine, kWhite);
    b.updateDisplay(BytecodeBuilder::kPageBack);
    // The game looks at the frame before the walk and the clock go on.
    b.yield();
    b.addImmediate(kVarEndingClock, 1);
    b.addImmediate(kVarEndingWalk, -kEndingWalkStep);
    b.jumpIf(Compare::Greater, kVarEndingWalk, Operand::immediate16(0), walking);
    b.set(kVarEndingWalk, 0);
    b.bind(walking);
    b.jump(frame);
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
    PartShapes ending = partShapes(kEndingPart);
    qmdata::writePart(root, kEndingPart, demoPaletteBank(), endingBytecode(ending), ending.segment);
}

} // namespace demo
