// Fuzz target: save states for a running game. The input either is the save
// itself (first byte even) or patches a valid save of that game (first byte
// odd): a little-endian 32-bit length to cut the save to, then records of a
// 32-bit offset and a byte to write there. The save is handed to the loader
// in memory; an input of at most five bytes that starts with 0xFF (the valid
// save, cut to a length) goes through a slot file and the slot's load
// instead, so that the file layer is covered too. A load that
// passes the checks is followed by a few VM frames and the conversion of one
// frame (the render-size one, or the classic one when the first byte's second
// bit is set); then the valid save is loaded again from memory, so that every
// input starts from the same game.
#include "CQmInterface.h"
#include "FuzzDataFolder.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmProgressWatcher.h"
#include "QmSaveState.h"
#include "fmod_standin.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/ResourceWriter.h"
#include "qmdata/TextFileWriter.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPart = 16001;
constexpr int kFramesAfterLoading = 2;
constexpr uint8_t kClassicFrameBit = 0x2;
constexpr int kFramesBeforeSaving = 3;
constexpr int64_t kFuzzWorkLimit = 10000;
constexpr uint8_t kThroughTheFile = 0xFF;
constexpr size_t kThroughTheFileMaxSize = 5;
const std::string kFuzzSlot = qmsave::slotFileName(1);

qmdata::Bytes demoPart()
{
    qmdata::BytecodeBuilder code;
    qmdata::BytecodeBuilder::Label loop = code.here();
    code.addImmediate(0x10, 1);
    code.fillPage(0xFF, 3);
    code.updateDisplay(0xFF);
    code.yield();
    code.jump(loop);
    return code.finish();
}

struct Sandbox {
    CQmInterfaceEx* game = nullptr;
    std::filesystem::path slotFolder;
    std::vector<uint8_t> goodSave;
    std::vector<uint8_t> scratch; // the valid save, patched for an input

    Sandbox()
    {
        const std::filesystem::path& folder = fuzzDataFolder("save_state");
        qmdata::writePart(folder, kPart, qmdata::PaletteBank{}, demoPart(), qmdata::Bytes(64, 0));
        qmdata::writeTextFile(folder, "EN", {"text"});
        if (FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL) != FMOD_OK) {
            std::abort();
        }
        // The game state reads its texts from the working folder's data.
        std::filesystem::current_path(folder);
        QmGameState& state = QmGameState::instance();
        state.init("quilme", 44100);
        state.beginRunning();
        state.startAt(kPart, 0, 1);
        state.resume();
        game = state.gameInterface.get();
        // The smallest render size keeps each file, and so each run, small.
        game->resize(200, 320);
        game->engine->threadWorkLimit = kFuzzWorkLimit;
        for (int frame = 0; frame < kFramesBeforeSaving; ++frame) {
            state.update();
        }
        const std::string good = state.stateBytes();
        goodSave.assign(good.begin(), good.end());
        scratch = goodSave;
        slotFolder = QmGameState::gameFolder();
        if (goodSave.empty() || slotFolder.empty() || !restore()) {
            std::abort();
        }
    }

    bool restore() const
    {
        return QmGameState::instance().loadState(goodSave.data(), goodSave.size(), "the valid save");
    }
};

uint32_t littleEndian32(const uint8_t* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | uint32_t{at[3]} << 24;
}

// The valid save cut and patched in place, in a scratch copy kept between
// inputs; the patches are undone when the input is done.
class PatchedSave {
public:
    PatchedSave(std::vector<uint8_t>& scratch, const uint8_t* data, size_t size) : scratch_(scratch)
    {
        size_ = size >= 4 ? std::min<size_t>(littleEndian32(data), scratch.size()) : scratch.size();
        for (size_t at = 4; at + 5 <= size && size_ != 0; at += 5) {
            const size_t offset = littleEndian32(data + at) % size_;
            undo_.push_back({offset, scratch_[offset]});
            scratch_[offset] = data[at + 4];
        }
    }
    ~PatchedSave()
    {
        for (auto patch = undo_.rbegin(); patch != undo_.rend(); ++patch) {
            scratch_[patch->first] = patch->second;
        }
    }
    PatchedSave(const PatchedSave&) = delete;
    PatchedSave& operator=(const PatchedSave&) = delete;

    const uint8_t* data() const { return scratch_.data(); }
    size_t size() const { return size_; }

private:
    std::vector<uint8_t>& scratch_;
    size_t size_ = 0;
    std::vector<std::pair<size_t, uint8_t>> undo_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Sandbox sandbox;
    if (size == 0) {
        return 0;
    }
    std::optional<PatchedSave> patched;
    const uint8_t* save = data + 1;
    size_t saveSize = size - 1;
    if ((data[0] & 1) != 0) {
        patched.emplace(sandbox.scratch, data + 1, size - 1);
        save = patched->data();
        saveSize = patched->size();
    }
    QmGameState& state = QmGameState::instance();
    bool loaded;
    if (data[0] == kThroughTheFile && size <= kThroughTheFileMaxSize) {
        {
            std::ofstream out(sandbox.slotFolder / kFuzzSlot, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(save), static_cast<std::streamsize>(saveSize));
        }
        loaded = state.loadStateFromSlot(kFuzzSlot);
    } else {
        loaded = state.loadState(save, saveSize, "the input");
    }
    if (loaded) {
        for (int frame = 0; frame < kFramesAfterLoading; ++frame) {
            state.update();
        }
        // The frame the game shows, as it would show it: the render-size one
        // or, by the second bit of the first byte, the classic one.
        if ((data[0] & kClassicFrameBit) != 0) {
            sandbox.game->convertClassicFrame();
        } else {
            sandbox.game->convertFrame();
        }
        if (!sandbox.restore()) {
            std::abort();
        }
    }
    return 0;
}
