// qm-headless started at a chapter: the frames it dumps as PNGs show a
// generated part's shapes in the part's palette colours.
#include "PngPicture.h"
#include "TempDir.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/ResourceWriter.h"
#include "qmdata/ShapeWriter.h"
#include "qmdata/TextFileWriter.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qmdata::BytecodeBuilder;

using qmtest::PngPicture;
using qmtest::readPng;

// A file that can't be opened gives an empty string, so a missing file shows up as a failed check
// rather than an exception.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using Rgba = std::array<uint8_t, 4>;

// The part of chapter 35 (16007, position 0). Palette 3 shows a dark blue
// background (colour 0), a red rectangle (colour 1) centred on (80, 50) and
// a green one (colour 2) centred on (240, 150), every VM frame.
constexpr int kChapter = 35;
constexpr int kPart = 16007;
constexpr uint8_t kPalette = 3;
// The palette has four bits a channel and the dumped value is 16 times that: 8 gives 128 and 15
// gives 240, not 255.
const Rgba kBackground{0, 0, 128, 255};
const Rgba kRed{240, 0, 0, 255};
const Rgba kGreen{0, 240, 0, 255};

struct Probe {
    int x; // in 320x200 coordinates
    int y;
    Rgba colour;
};

// The 20x10 red rectangle covers x 70 to 89 and y 45 to 54, so two probes sit on its opposite
// corner pixels. The 30x20 green one starts at (225, 140). The background probes take two screen
// corners, the middle and a point below the red shape.
const Probe kProbes[] = {
    {80, 50, kRed},      {70, 45, kRed},          {89, 54, kRed},          {240, 150, kGreen},    {225, 140, kGreen},
    {0, 0, kBackground}, {160, 100, kBackground}, {319, 199, kBackground}, {80, 70, kBackground},
};

// Each test writes a small data set into its own temporary folder, runs qm-headless on it as a
// separate process, then checks the exit status, the captured output and the dumped files.
class HeadlessFrames : public ::testing::Test {
protected:
    // Has to come before run(), which passes this data folder as the root. The colours set in the
    // bank are the ones the probes expect.
    void writeChapterPart()
    {
        qmdata::SegmentWriter segment;
        uint16_t red = segment.add(qmdata::rectangleShape(1, 20, 10));
        uint16_t green = segment.add(qmdata::rectangleShape(2, 30, 20));

        BytecodeBuilder b;
        b.selectPalette(kPalette);
        // The label comes after the palette choice, so the palette is selected once while the
        // fill, both shapes and the display update repeat. The yield ends the VM frame on each
        // pass.
        BytecodeBuilder::Label loop = b.here();
        b.fillPage(BytecodeBuilder::kPageBack, 0);
        b.selectPage(BytecodeBuilder::kPageBack);
        b.drawShapeShort(red, 80, 50);
        b.drawShapeShort(green, 240, 150);
        b.updateDisplay(BytecodeBuilder::kPageBack);
        b.yield();
        b.jump(loop);

        qmdata::PaletteBank bank;
        bank.palettes[kPalette][0] = qmdata::rgb4(0, 0, 8);
        bank.palettes[kPalette][1] = qmdata::rgb4(15, 0, 0);
        bank.palettes[kPalette][2] = qmdata::rgb4(0, 15, 0);
        qmdata::writePart(dir / "data", kPart, bank, b.finish(), segment.bytes());
        qmdata::writeTextFile(dir / "data", "EN", {"hello"});
    }

    // Returns the exit status, or -1 when the program didn't exit normally, for example when a
    // signal killed it. Each run overwrites the out.txt and err.txt of the one before.
    int run(const std::string& arguments)
    {
        std::string command = std::string(QM_HEADLESS_PATH) + " --root " + (dir / "data").string() + " " + arguments +
                              " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out() const { return readAll(dir / "out.txt"); }
    std::string err() const { return readAll(dir / "err.txt"); }
    // Looks in the "out" folder, so a test has to pass that same folder to --dump.
    fs::path dumped(const char* name) const { return dir / "out" / name; }

    qmtest::TempDir dir;
    // A dumped frame is 8-bit RGBA at its size and shows each probe's colour
    // at the centre of the block of its classic pixel.
    void expectFrameShowsProbes(const char* kind, int number, unsigned width, unsigned height, unsigned scale)
    {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%05d.png", kind, number);
        SCOPED_TRACE(name);
        PngPicture picture = readPng(dumped(name));
        // The size is asserted before any pixel is read, so the probes stay inside the picture.
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        ASSERT_EQ(picture.bitDepth, 8);
        ASSERT_EQ(picture.colourType, PNG_COLOR_TYPE_RGBA);
        ASSERT_EQ(picture.interlace, PNG_INTERLACE_NONE);
        for (const Probe& probe : kProbes) {
            // At scale 4 the classic pixel (80, 50) covers x 320 to 323 and y 200 to 203, and is
            // read at (322, 202). At scale 1 the offset is 0. The last probe, (319, 199), lands on
            // (1278, 798), still inside 1280x800.
            EXPECT_EQ(picture.at(probe.x * scale + scale / 2, probe.y * scale + scale / 2), probe.colour)
                << probe.x << "," << probe.y;
        }
    }
};

TEST_F(HeadlessFrames, ChapterStartDumpsBothFramesWithThePartsShapesAndColours)
{
    writeChapterPart();
    ASSERT_EQ(run("--chapter 35 --difficulty 2 --frames 2 --trace --dump " + (dir / "out").string()), 0) << err();
    EXPECT_NE(out().find("part 16007\nchapter 35\n"), std::string::npos) << out();

    for (int frame = 1; frame <= 2; ++frame) {
        expectFrameShowsProbes("frame", frame, 1280, 800, 4);
        expectFrameShowsProbes("classic", frame, 320, 200, 1);
    }
    // No third frame may appear after --frames 2, and no temporary name may be left beside a
    // finished picture.
    EXPECT_FALSE(fs::exists(dumped("frame_00003.png")));
    EXPECT_FALSE(fs::exists(dumped("frame_00001.png.tmp")));
}

TEST_F(HeadlessFrames, DifficultyAndRemasterFlagAreInTheVariablesOfTheFirstFrame)
{
    writeChapterPart();
    // The empty option checks the default difficulty, 1. Neighbouring cases expect different
    // values, so a vars file left over from the previous run can't pass for a new one.
    const std::pair<const char*, const char*> cases[] = {
        {"--difficulty 0", "0"}, {"--difficulty 1", "1"}, {"--difficulty 2", "2"}, {"", "1"}};
    for (const auto& [option, difficulty] : cases) {
        SCOPED_TRACE(option);
        ASSERT_EQ(run(std::string("--chapter 35 --frames 1 ") + option + " --dump " + (dir / "out").string()), 0)
            << err();
        std::istringstream text(readAll(dumped("vars_00001.txt")));
        std::vector<std::string> vars;
        for (std::string line; std::getline(text, line);) {
            vars.push_back(line);
        }
        // The file has one line per variable, so a line's index is the variable's number. The size
        // is asserted first because the indexes below would otherwise run past a short file.
        ASSERT_EQ(vars.size(), 256u);
        EXPECT_EQ(vars[0xBF], difficulty);
        EXPECT_EQ(vars[0xDE], "1"); // remastered music is on by default
    }
}

TEST_F(HeadlessFrames, EveryNthFrameIsDumped)
{
    writeChapterPart();
    // Four frames with a step of 2 dump frames 2 and 4; the numbers in the names stay those of the
    // frames, not of the dumps.
    ASSERT_EQ(run("--chapter 35 --frames 4 --every 2 --dump " + (dir / "out").string()), 0) << err();
    for (const char* name : {"vars_00002.txt", "frame_00002.png", "classic_00002.png", "frame_00004.png"}) {
        EXPECT_TRUE(fs::exists(dumped(name))) << name;
    }
    for (const char* name : {"frame_00001.png", "classic_00001.png", "frame_00003.png"}) {
        EXPECT_FALSE(fs::exists(dumped(name))) << name;
    }
}

TEST_F(HeadlessFrames, BadChapterArgumentsExitWithStatus2AndOneLine)
{
    writeChapterPart();
    struct Case {
        const char* arguments;
        const char* message;
    };
    // 36 and -1 lie just outside the chapter range, and 3 just above the difficulty range. The
    // conflicting options are tried with --chapter both first and last, so the refusal can't
    // depend on their order.
    const Case cases[] = {
        {"--chapter 36", "--chapter wants a number from 0 to 35"},
        {"--chapter -1", "--chapter wants a number from 0 to 35"},
        {"--chapter 35 --part 16007", "--chapter N replaces --part and --checkpoint"},
        {"--checkpoint 3 --chapter 35", "--chapter N replaces --part and --checkpoint"},
        {"--chapter 35 --difficulty 3", "--difficulty wants a number from 0 to 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run(c.arguments), 2);
        std::string message = err();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // Exactly one newline means the message stands alone, with no usage text or second error
        // after it.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

} // namespace
