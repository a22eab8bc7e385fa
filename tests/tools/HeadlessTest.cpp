// End-to-end runs of qm-headless on parts generated with qmdata.
#include "PngPicture.h"
#include "TempDir.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/QmDataAudio.h"
#include "qmdata/ResourceWriter.h"
#include "qmdata/TextFileWriter.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

namespace {

using qmdata::BytecodeBuilder;
using Operand = BytecodeBuilder::Operand;
namespace fs = std::filesystem;

// What one run leaves behind: the exit status and the whole text of both output streams.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file, so a test that
// compares two files must first check that there is something in them.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for each test, so each has its own folder: generated data goes
// to dir/data, dumps mostly to dir/out, and the output of the latest run to out.txt and err.txt.
class Headless : public ::testing::Test {
protected:
    // The command goes through the shell, which splits `arguments` at blanks and truncates out.txt
    // and err.txt. A second run in the same test therefore replaces the first one's text on disk,
    // but not in the RunResult already returned.
    RunResult run(const std::string& arguments)
    {
        std::string command = std::string(QM_HEADLESS_PATH) + " " + arguments + " >" + (dir / "out.txt").string() +
                              " 2>" + (dir / "err.txt").string();
        int status = std::system(command.c_str());
        // -1 stands for a shell that did not exit normally, so it can't be mistaken for the
        // statuses 0 and 2 that the tests expect.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(dir / "out.txt"), readAll(dir / "err.txt")};
    }

    // Part 16001: thread 0 shows a frame every VM frame, counting them in var
    // 0x10 and var 0x11 (down by 1000 each); thread 1 counts its turns in 0x12.
    void writeCountingPart()
    {
        BytecodeBuilder b;
        // The label is used before its place is known: requestThread refers to it here, and bind
        // fixes it behind thread 0's endless loop, where thread 0 never runs into it.
        auto helper = b.label();
        b.requestThread(1, helper);
        auto loop = b.here();
        b.addImmediate(0x10, 1);
        b.addImmediate(0x11, -1000);
        b.drawShapeShort(0, 10, 20);
        b.playSound(3, 10, 63, 0);
        b.updateDisplay(0xFF);
        b.yield();
        b.jump(loop);
        b.bind(helper);
        b.addImmediate(0x12, 1);
        b.yield();
        b.jump(helper);
        writePart(b.finish());
    }

    // The part number is fixed, so tests that use this data pass --part 16001. The qualified call
    // picks the library function; without qmdata:: the name would mean this method.
    void writePart(const qmdata::Bytes& bytecode, bool withText = true)
    {
        qmdata::writePart(dir / "data", 16001, qmdata::PaletteBank{}, bytecode, qmdata::Bytes(16, 0));
        if (withText) {
            qmdata::writeTextFile(dir / "data", "EN", {"hello"});
        }
    }

    // Frame 5 is read from out/vars_00005.txt, and line i of the file is variable i as decimal
    // text. A missing dump gives an empty vector, not an error.
    std::vector<std::string> varsFile(int frame)
    {
        char name[32];
        std::snprintf(name, sizeof name, "vars_%05d.txt", frame);
        std::vector<std::string> lines;
        std::istringstream text(readAll(dir / "out" / name));
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::string root() const { return "--root " + (dir / "data").string(); }

    qmtest::TempDir dir;
};

TEST_F(Headless, DumpsTheVariablesOfEveryFrame)
{
    writeCountingPart();
    RunResult result = run(root() + " --part 16001 --frames 5 --dump " + (dir / "out").string());
    ASSERT_EQ(result.status, 0) << result.err;
    for (int frame = 1; frame <= 5; ++frame) {
        std::vector<std::string> vars = varsFile(frame);
        // An assertion, not an expectation, because the indexing below would run past the end of a
        // short vector.
        ASSERT_EQ(vars.size(), 256u);
        EXPECT_EQ(vars[0x10], std::to_string(frame));
        EXPECT_EQ(vars[0x11], std::to_string(-1000 * frame));
        // Thread 1's count trails the frame number by two: frames 1 and 2 show 0, frame 3 shows 1
        // and frame 5 shows 3.
        EXPECT_EQ(vars[0x12], std::to_string(frame - 2 > 0 ? frame - 2 : 0)) << frame;
        EXPECT_EQ(vars[0x3C], "17476");
    }
    // Frame numbers start at 1 and stop at the value of --frames, so neither neighbour of the
    // range 1 to 5 may have a file.
    EXPECT_FALSE(fs::exists(dir / "out/vars_00006.txt"));
    EXPECT_FALSE(fs::exists(dir / "out/vars_00000.txt"));
}

// --every 2 thins only the dump: frames 2 and 4 get files, while the trace still reports frame 1
// and variable 0x10 still counts all four frames. Searching backwards from position 0 can match
// only at the start, so the trace must open with exactly the expected lines in that order.
TEST_F(Headless, EveryAndCheckpointAndTrace)
{
    writeCountingPart();
    RunResult result =
        run(root() + " --part 16001 --checkpoint 7 --frames 4 --every 2 --trace --dump " + (dir / "out").string());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(fs::exists(dir / "out/vars_00001.txt"));
    // The counting part never writes variable 0, so the 7 can only come from --checkpoint.
    EXPECT_EQ(varsFile(2).at(0), "7");
    EXPECT_EQ(varsFile(4).at(0x10), "4");
    EXPECT_FALSE(fs::exists(dir / "out/vars_00003.txt"));
    // A chapter start records chapters 0 and 1, then the VM its checkpoint.
    EXPECT_EQ(result.out.rfind("chapter 0\nchapter 1\npart 16001\nchapter 1\nshape part 0 10 20 64\n"
                               "sound 3 volume 1.000 frequency 8893 loop 1 channel 0\ndisplay 255\nframe 1\n",
                               0),
              0u)
        << result.out;
}

TEST_F(Headless, KeysReachTheVmFromTheFrameTheyAreGivenFor)
{
    constexpr int kVarInputMaskAction = 0xFE; // direction bits, 0x80 for action
    writeCountingPart();
    {
        // The inner block closes the stream, and so flushes the file, before the program reads it.
        std::ofstream keys(dir / "keys.txt");
        keys << "# right and action from frame 2\n2 action,right\n\n4 0  # all released\n5 512\n";
    }
    RunResult result = run(root() + " --part 16001 --frames 5 --trace --keys " + (dir / "keys.txt").string() +
                           " --dump " + (dir / "out").string());
    ASSERT_EQ(result.status, 0) << result.err;
    // A line of the keys file holds until the next one: frame 2 sets right (1) plus action (0x80),
    // which is 129, and frame 3 keeps it. Frame 4 releases everything. The plain number 512 in
    // frame 5 arrives as mask 8, the same bit that "up" sets in the bytecode test below.
    const char* expected[] = {"0", "129", "129", "0", "8"};
    for (int frame = 1; frame <= 5; ++frame) {
        EXPECT_EQ(varsFile(frame).at(kVarInputMaskAction), expected[frame - 1]) << frame;
    }
    // The trace prints the button word, whose bits differ from the VM's mask: right is 8 and
    // action 256, together 264.
    EXPECT_NE(result.out.find("keys 264\n"), std::string::npos) << result.out;

    // One fault per line: an unknown button, a frame that is no number, frame 0 although frames
    // start at 1, no buttons at all, and buttons parted by a blank instead of a comma.
    for (const char* bad : {"2 sideways\n", "x action\n", "0 action\n", "3\n", "3 left right\n"}) {
        std::ofstream(dir / "keys.txt") << bad;
        result = run(root() + " --part 16001 --keys " + (dir / "keys.txt").string());
        EXPECT_EQ(result.status, 2) << bad;
        EXPECT_NE(result.err.find("keys.txt:1: want \"FRAME BUTTONS\""), std::string::npos) << result.err;
    }
}

TEST_F(Headless, RunsTheDemoData)
{
    std::string command = std::string(QM_DEMO_DATA_PATH) + " " + (dir / "data").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Fifty frames are enough to pass through the first two parts and enter 16003, which the trace
    // checks below rely on.
    RunResult result = run(root() + " --part 16001 --frames 50 --trace --dump " + (dir / "out").string());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(varsFile(50).size(), 256u);
    EXPECT_NE(result.out.find("part 16002\n"), std::string::npos);
    EXPECT_NE(result.out.find("part 16003\n"), std::string::npos);
    EXPECT_NE(result.out.find("shape shared 0 260 150 64\n"), std::string::npos);

    // The backdrop fills the first frames of both sizes: few pixels are black.
    for (const char* name : {"frame_00001.png", "classic_00001.png", "frame_00002.png", "classic_00002.png"}) {
        qmtest::PngPicture picture = qmtest::readPng(dir / "out" / name);
        ASSERT_FALSE(picture.pixels.empty()) << name;
        size_t black = 0;
        // Pixels take four bytes. The first three decide whether a pixel is black; the fourth is
        // not looked at.
        for (size_t i = 0; i < picture.pixels.size(); i += 4) {
            black += picture.pixels[i] == 0 && picture.pixels[i + 1] == 0 && picture.pixels[i + 2] == 0;
        }
        // The first division by 4 turns bytes into pixels, the second takes a quarter of them: a
        // picture of 64000 pixels must have fewer than 16000 black ones.
        EXPECT_LT(black, picture.pixels.size() / 4 / 4) << name;
    }
}

// Part 16001 copies the VM's input variables into 0x40-0x44 every frame, so the
// dump shows what the bytecode read in that frame.
TEST_F(Headless, KeysReachTheBytecodeInTheFrameOfTheirLine)
{
    constexpr uint8_t kInputVariables[] = {0xFC, 0xFB, 0xFA, 0xFD, 0xFE}; // horizontal, vertical, action, masks
    BytecodeBuilder b;
    auto loop = b.here();
    // The position in kInputVariables sets the target, so 0x40 receives 0xFC and 0x44 receives
    // 0xFE. Reordering the list changes what the checks on 0x40 to 0x44 mean.
    for (uint8_t i = 0; i < 5; ++i) {
        b.copy(static_cast<uint8_t>(0x40 + i), kInputVariables[i]);
    }
    b.updateDisplay(0xFF);
    b.yield();
    b.jump(loop);
    writePart(b.finish());
    std::ofstream(dir / "keys.txt") << "# a walk\n3 right\n\n5 up,action  # a jump\n7 4\n8 0\n";

    RunResult result = run(root() + " --part 16001 --frames 9 --trace --keys " + (dir / "keys.txt").string() +
                           " --dump " + (dir / "out").string());
    ASSERT_EQ(result.status, 0) << result.err;
    struct Expected {
        int frame;
        const char* horizontal;
        const char* vertical;
        const char* action;
        const char* mask;
        const char* maskAction;
    };
    // Frames 4, 6 and 9 have no line of their own and repeat the state before them. In frame 5, up
    // gives vertical -1 and mask 8, and action adds 128 to make 136. Frame 7 gives its buttons as
    // the number 4, which is left: horizontal -1, mask 2.
    const Expected kFrames[] = {
        {2, "0", "0", "0", "0", "0"},    {3, "1", "0", "0", "1", "1"},    {4, "1", "0", "0", "1", "1"},
        {5, "0", "-1", "1", "8", "136"}, {6, "0", "-1", "1", "8", "136"}, {7, "-1", "0", "0", "2", "2"},
        {8, "0", "0", "0", "0", "0"},    {9, "0", "0", "0", "0", "0"},
    };
    for (const Expected& e : kFrames) {
        SCOPED_TRACE(e.frame);
        std::vector<std::string> vars = varsFile(e.frame);
        ASSERT_EQ(vars.size(), 256u);
        EXPECT_EQ(vars[0x40], e.horizontal);
        EXPECT_EQ(vars[0x41], e.vertical);
        EXPECT_EQ(vars[0x42], e.action);
        EXPECT_EQ(vars[0x43], e.mask);
        EXPECT_EQ(vars[0x44], e.maskAction);
    }
    // The trace names each new word before the frame that it drives.
    EXPECT_NE(result.out.find("frame 2\nkeys 8\ndisplay 255\nframe 3\n"), std::string::npos) << result.out;
    // Up is 1 and action 256 in the button word, hence 257.
    EXPECT_NE(result.out.find("frame 4\nkeys 257\n"), std::string::npos);
    EXPECT_NE(result.out.find("frame 6\nkeys 4\n"), std::string::npos);
    EXPECT_NE(result.out.find("frame 7\nkeys 0\n"), std::string::npos);
    // Counting the letter k counts the "keys" lines, as long as no other trace line of this part
    // contains one. Four means that a word is traced when it changes, not again in the frames that
    // keep it.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), 'k'), 4) << result.out;
}

TEST_F(Headless, KeysMoveTheDemosPlayerShape)
{
    std::string command = std::string(QM_DEMO_DATA_PATH) + " " + (dir / "data").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(dir / "keys.txt") << "2 right,down\n";
    constexpr int kPlayerX = 0x25;
    constexpr int kPlayerY = 0x26;
    // A run without keys gives the baseline. Its values have to be read before the second run,
    // which dumps into the same folder and overwrites them.
    RunResult still = run(root() + " --part 16001 --frames 6 --dump " + (dir / "out").string());
    ASSERT_EQ(still.status, 0) << still.err;
    EXPECT_EQ(varsFile(6)[kPlayerX], "160");
    EXPECT_EQ(varsFile(6)[kPlayerY], "100");
    RunResult moved = run(root() + " --part 16001 --frames 6 --keys " + (dir / "keys.txt").string() + " --dump " +
                          (dir / "out").string());
    ASSERT_EQ(moved.status, 0) << moved.err;
    // Right and down are held for the five frames 2 to 6 and move the player by 20 on both axes, 4
    // a frame on average.
    EXPECT_EQ(varsFile(6)[kPlayerX], "180");
    EXPECT_EQ(varsFile(6)[kPlayerY], "120");
}

// A run loaded from a slot saved after frame N shows at its frame k what the
// uninterrupted run showed at frame N + k: variables and both frames.
TEST_F(Headless, ARunLoadedFromASaveContinuesTheSavedRun)
{
    std::string command = std::string(QM_DEMO_DATA_PATH) + " " + (dir / "data").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The demo's parts change every 20 frames: the save lies in part 16002,
    // while its backdrop sways and fades out.
    constexpr int kSavedAfter = 34;
    // Nine frames are left to compare: frames 1 to 9 of the loaded run against 35 to 43 of the
    // whole one.
    constexpr int kFrames = 43;
    RunResult whole = run(root() + " --part 16001 --frames " + std::to_string(kFrames) + " --save-at " +
                          std::to_string(kSavedAfter) + ":2 --dump " + (dir / "whole").string());
    ASSERT_EQ(whole.status, 0) << whole.err;
    // This has to follow the first run, which fills slot 2. The separate dump folder keeps its
    // frames 1 to 9 from replacing those of the whole run.
    RunResult loaded = run(root() + " --part 16001 --load 2 --frames " + std::to_string(kFrames - kSavedAfter) +
                           " --dump " + (dir / "loaded").string());
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    int compared = 0;
    for (int k = 1; k <= kFrames - kSavedAfter; ++k) {
        char later[16], earlier[16];
        std::snprintf(later, sizeof later, "%05d", k);
        std::snprintf(earlier, sizeof earlier, "%05d", kSavedAfter + k);
        for (const char* prefix : {"vars_", "frame_", "classic_"}) {
            const char* extension = prefix[0] == 'v' ? ".txt" : ".png";
            SCOPED_TRACE(std::string(prefix) + later);
            std::string expected = readAll(dir / "whole" / (prefix + std::string(earlier) + extension));
            // Two missing files would both read as empty and compare equal, so the expected side
            // must have content.
            ASSERT_FALSE(expected.empty());
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole PNG files into the
            // test log.
            EXPECT_TRUE(readAll(dir / "loaded" / (prefix + std::string(later) + extension)) == expected);
            ++compared;
        }
    }
    // Three files for each of nine frames make 27, which proves that no comparison was skipped.
    EXPECT_EQ(compared, 3 * (kFrames - kSavedAfter));

    // Slot 7 is within the valid range but was not saved by this test, so the failure comes from
    // loading and not from parsing the option.
    RunResult missing = run(root() + " --part 16001 --load 7 --frames 1");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot load save slot 7"), std::string::npos) << missing.err;
}

// The demo's audio: its samples and music, rendered in game time, the same on
// every run.
TEST_F(Headless, WritesTheDemosAudio)
{
    std::string command = std::string(QM_DEMO_DATA_PATH) + " " + (dir / "data").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    constexpr int kFrames = 30;
    RunResult result = run(root() + " --part 16001 --frames 30 --trace --audio " + (dir / "a.wav").string());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\nmusic started Intro_Brightwell loop 0\n"), std::string::npos);
    EXPECT_NE(result.out.find("\nsample channel 1 file005 frequency "), std::string::npos);
    // The second run leaves out --trace, so the comparison below also shows that tracing does not
    // alter the sound.
    ASSERT_EQ(run(root() + " --part 16001 --frames 30 --audio " + (dir / "b.wav").string()).status, 0);

    const std::string wav = readAll(dir / "a.wav");
    EXPECT_EQ(wav, readAll(dir / "b.wav"));
    // A plain PCM WAV header takes 44 bytes. The fixed offsets below lie inside it, and the
    // samples start right after it.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // WAV numbers are little-endian, so the bytes are taken from the last to the first: 44 AC 00
    // 00 (hex) becomes 0xAC44, which is 44100.
    auto word = [&wav](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            value = value << 8 | uint8_t(wav[at + size_t(i)]);
        }
        return value;
    };
    EXPECT_EQ(word(22, 2), 2u);     // stereo
    EXPECT_EQ(word(24, 4), 44100u); // Hz
    EXPECT_EQ(word(34, 2), 16u);    // bits
    // Two pause slices a frame: at most 1.07 x 0.04 s (part 16001), at least
    // 0.85 x 0.04 s (the next parts at normal difficulty).
    const double seconds = double(word(40, 4)) / 4 / 44100;
    // Offset 40 holds the data size in bytes. Four bytes make one stereo 16-bit sample pair and
    // 44100 pairs one second, so 30 frames must last between 1.02 and 1.284 seconds.
    EXPECT_LE(seconds, kFrames * 0.04 * 1.07);
    EXPECT_GE(seconds, kFrames * 0.04 * 0.85);
    int16_t peak = 0;
    // Steps through the samples of both channels alike; the bound keeps the two-byte read inside
    // the file.
    for (size_t at = 44; at + 1 < wav.size(); at += 2) {
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(static_cast<int16_t>(word(at, 2)))));
    }
    // Right length and format would also fit a silent file; the peak shows that something audible
    // was rendered.
    EXPECT_GT(peak, 3000);
}

// Every track of the demo cut in half and a sample of three channels: the run
// goes on to its last frame with status 0, and the standard error names the
// files that could not be used (a cut track whose first pages decode plays
// what is left of it).
TEST_F(Headless, DamagedTracksAndSamplesAreNamedAndTheRunGoesOn)
{
    std::string command = std::string(QM_DEMO_DATA_PATH) + " " + (dir / "data").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The damage comes after the demo tool has run, since the tool writes the files that are cut
    // here. Halving keeps the start of each track, so its header may still be readable.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir / "data" / "game" / "OGG")) {
        if (entry.is_regular_file() && entry.path().extension() == ".ogg") {
            fs::resize_file(entry.path(), entry.file_size() / 2);
        }
    }
    qmdata::WavFormat threeChannels;
    threeChannels.channels = 3;
    // Replaces the demo's own file005, the sample whose trace line the audio test above expects to
    // find.
    qmdata::writeSample(dir / "data", "file005", qmdata::SampleSet::Remastered,
                        qmdata::wavFile(threeChannels, qmdata::Bytes(600)));
    RunResult result = run(root() + " --part 16001 --frames 30 --trace --audio " + (dir / "a.wav").string());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\nframe 30\n"), std::string::npos);
    EXPECT_NE(result.err.find("OGG/amb5001.ogg"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("WGZ/file005.wgz"), std::string::npos) << result.err;
    // The name is followed by a blank as in a real trace line, so only a sample that was actually
    // started would match.
    EXPECT_EQ(result.out.find("sample channel 1 file005 "), std::string::npos) << "the sample counts as missing";
}

// `name` becomes part of the test's name, so it must be unique and hold only characters GoogleTest
// accepts there. `message` need only occur somewhere in the error text.
struct BadRun {
    const char* name;
    const char* arguments; // after --root DIR when it starts with '+'
    const char* message;
};

// The numeric rows sit just outside their limits: part 15999 below 16000, slot 10 above 9, and 0
// frames. MissingPartData asks for 16002 because the test writes only 16001.
const BadRun kBadRuns[] = {
    {"NoRoot", "--part 16001", "--root DIR is required"},
    {"NoPart", "+", "--part N is required"},
    {"PartOutsideTheTable", "+--part 15999", "--part wants a number from 16000 to 16009"},
    {"NotANumber", "+--part 16001 --frames 5x", "--frames wants a number"},
    {"ZeroFrames", "+--part 16001 --frames 0", "--frames wants a number"},
    {"UnknownOption", "+--part 16001 --speed 3", "unknown option \"--speed\""},
    {"MissingValue", "+--part 16001 --frames", "--frames wants a value"},
    {"SaveAtWithoutSlot", "+--part 16001 --save-at 3", "--save-at wants FRAME:SLOT"},
    {"SaveAtSlotTooHigh", "+--part 16001 --save-at 3:10", "--save-at wants a number from 0 to 9"},
    {"LoadSlotTooHigh", "+--part 16001 --load 10", "--load wants a number from 0 to 9"},
    {"MissingRoot", "--root /nonexistent-qm-root --part 16001", "cannot enter"},
    {"MissingPartData", "+--part 16002", "cannot read game/DAT/FILE027.DAT"},
    {"MissingKeysFile", "+--part 16001 --keys /nonexistent-qm-keys", "cannot read /nonexistent-qm-keys"},
};

// Joins the fixture's run() and root() with a table row as the parameter.
class HeadlessBadRun : public Headless, public ::testing::WithParamInterface<BadRun> {};

TEST_P(HeadlessBadRun, ExitsWithStatus2AndOneLine)
{
    // Valid data for part 16001 is written first, so a row that names the root fails for its own
    // reason and not for lack of data.
    writeCountingPart();
    std::string arguments = GetParam().arguments;
    if (arguments[0] == '+') {
        // "+--part 15999" becomes "--root DIR --part 15999", and a lone "+" leaves just the root.
        arguments = root() + " " + arguments.substr(1);
    }
    RunResult result = run(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // One newline means one line: a usage text or a second message after the error would fail
    // here.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Tools, HeadlessBadRun, ::testing::ValuesIn(kBadRuns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Headless, MissingTextFileIsBadData)
{
    // The part's own files are written, so the text file is what the run lacks.
    writePart({0x10, 0xFF, 0x06}, false);
    RunResult result = run(root() + " --part 16001");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("cannot read game/TXT/Win32/EN.txt"), std::string::npos) << result.err;
}

// The loop yields without updateDisplay, so the three shown frames that --frames asks for never
// come. The run can end only through the program's limit on VM frames without a picture.
TEST_F(Headless, CodeThatNeverShowsAFrameStops)
{
    BytecodeBuilder b;
    auto loop = b.here();
    b.yield();
    b.jump(loop);
    writePart(b.finish());
    RunResult result = run(root() + " --part 16001 --frames 3");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("no frame shown in 1000 VM frames"), std::string::npos) << result.err;
}

TEST_F(Headless, GarbageBytecodeNeverCrashes)
{
    qmdata::Bytes garbage(4096);
    // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (uint8_t& byte : garbage) {
        // Unsigned arithmetic wraps at 32 bits, and the byte comes from bits 16 to 23, which vary
        // better than the lowest ones. The first step gives 3554416254 and so the byte 220.
        seed = seed * 1103515245 + 12345;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    writePart(garbage);
    RunResult result = run(root() + " --part 16001 --frames 20");
    // Whether these bytes show 20 frames or are refused does not matter. A crash would give
    // neither status, since run() returns -1 or the shell's code above 128.
    EXPECT_TRUE(result.status == 0 || result.status == 2) << result.status << result.err;
}

} // namespace
