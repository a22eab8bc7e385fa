// Fuzz target: arbitrary bytes as a part's bytecode, palette bank and polygon
// files, then a few VM frames.
//
// Input: bytecode length (2 bytes, little-endian), palette bank length
// (2 bytes), the key byte, the checkpoint byte, the render size byte, then the
// bytecode, the palette bank and the polygons (the rest, also used as the
// shared polygons).
//
// The data folder stays between inputs (only the part's files are written
// again) and so does the game interface: each input resizes it to its render
// size and restarts its VM with the engine's own reset, as a game start does.
// The render size byte counts its low one bits: half the inputs render at
// 320x200, a quarter at 480x300, and so on up to 1280x800.
#include "CQmInterface.h"
#include "FuzzDataFolder.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "QmResources.h"
#include "QmVideo.h"
#include "qmdata/QmDataAudio.h"
#include "qmdata/ResourceWriter.h"
#include "qmdata/TextFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& dataRoot() { return fuzzDataFolder("vm"); }

constexpr int kPart = 16001;
// The heights that select each render size, 320x200 to 1280x800.
constexpr int kRenderHeights[] = {200, 300, 480, 540, 600, 720, 800};
constexpr int kRenderSizeCount = static_cast<int>(std::size(kRenderHeights));
constexpr int kSchedulerCalls = 8;
// Lower than the game's limit, so that a loop without a yield ends quickly.
constexpr int64_t kFuzzWorkLimit = 2000;
constexpr size_t kHeaderSize = 7;

void prepareDataFolder()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 157; ++i) {
        lines.push_back("text " + std::to_string(i) + "\\nsecond line");
    }
    qmdata::writeTextFile(dataRoot(), "EN", lines);
    loadTextLines(QmGameState::instance().gamePath, 1);
    // Every track a music request can start: a missing one ends the process.
    const qmdata::Bytes track = qmdata::oggFile(1, 22050, std::vector<float>(64, 0.0f));
    for (const char* name : {"Intro_Brightwell", "original/intro", "original/ending"}) {
        qmdata::writeMusic(dataRoot(), name, track);
    }
    for (int id = QmGameState::kFirstAmbience; id <= QmGameState::kLastAmbience; ++id) {
        qmdata::writeMusic(dataRoot(), "amb" + std::to_string(id), track);
    }
}

// Most inputs at the small sizes: the number of low one bits of the byte.
int renderHeightFor(uint8_t byte)
{
    int index = 0;
    while (index < kRenderSizeCount - 1 && (byte >> index & 1) != 0) {
        ++index;
    }
    return kRenderHeights[index];
}

// The one game interface, kept between inputs.
CQmInterfaceEx& gameInterface()
{
    static std::unique_ptr<CQmInterfaceEx> game =
        std::make_unique<CQmInterfaceEx>(kRenderHeights[0], kPart, 0, false, QmGameState::instance().gamePath);
    return *game;
}

// The length of the next field: what is wanted, at most what is left.
size_t take(size_t& offset, size_t size, size_t wanted)
{
    size_t length = std::min(wanted, size - offset);
    offset += length;
    return length;
}

} // namespace

// Inputs as large as the header, a full code buffer, a palette bank and a
// full polygon segment, unless the command line sets its own limit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const std::string kMaxLength =
        "-max_len=" + std::to_string(kHeaderSize + 0xFFFF + QmVideo::kPaletteBankSize + QmVideo::kPolygonSegmentSize);
    static std::vector<char*> arguments;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) {
            return 0;
        }
    }
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, const_cast<char*>(kMaxLength.c_str()));
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = (prepareDataFolder(), true);
    (void)prepared;
    if (size < kHeaderSize) {
        return 0;
    }
    size_t codeWanted = data[0] | data[1] << 8;
    size_t paletteWanted = data[2] | data[3] << 8;
    uint8_t keys = data[4];
    uint8_t checkpoint = data[5];
    int renderHeight = renderHeightFor(data[6]);

    size_t offset = kHeaderSize;
    size_t codeStart = offset;
    size_t codeLength = take(offset, size, codeWanted);
    size_t paletteStart = offset;
    size_t paletteLength = take(offset, size, paletteWanted);
    qmdata::Bytes code(data + codeStart, data + codeStart + codeLength);
    qmdata::Bytes palette(data + paletteStart, data + paletteStart + paletteLength);
    qmdata::Bytes polygons(data + offset, data + size);

    qmdata::PartFiles files = qmdata::partFiles(kPart);
    qmdata::writeResource(dataRoot(), files.bytecode, code);
    qmdata::writeResource(dataRoot(), files.paletteBank, palette);
    qmdata::writeResource(dataRoot(), files.polygons, polygons);
    qmdata::writeSharedPolygons(dataRoot(), polygons);

    QmGameState& state = QmGameState::instance();
    for (int channel = 0; channel < kSoundChannelCount; ++channel) {
        state.soundRequests[channel] = SoundRequest{};
        state.soundRequests[channel].channel = channel;
    }
    state.musicId = -1;
    // The game's own start: the interface at its render size (which sets up
    // fresh pages and page roles) and the VM reset to the part. A short file
    // fills its buffer only as far as it goes, so no earlier input's bytes
    // may be left in the buffers.
    CQmInterfaceEx& game = gameInterface();
    const RenderSize renderSize = CQmInterface::renderSizeForHeight(renderHeight);
    game.resize(renderSize.height, renderSize.width);
    QmEngine& engine = *game.engine;
    engine.code.fill(0);
    engine.video->paletteBank.fill(0);
    engine.video->partPolygons.fill(0);
    engine.video->sharedPolygons.fill(0);
    engine.reset(kPart, checkpoint);
    engine.frameReady = 0;
    engine.threadWorkLimit = kFuzzWorkLimit;
    currentInterface = &game;
    for (int key = 0; key < kEngineKeyCount; ++key) {
        engineKeys[key].held = (keys >> key) & 1;
    }
    for (int call = 0; call < kSchedulerCalls; ++call) {
        engine.runThreads();
    }
    currentInterface = nullptr;
    return 0;
}
