// Fuzz target: save-state files for a running game. The input
// either is the file itself (first byte even) or patches a valid save of that
// game (first byte odd): a little-endian 32-bit length to cut the save to,
// then records of a 32-bit offset and a byte to write there. A load that
// passes the checks is followed by a few VM frames; then the valid save is
// loaded again, so that every input starts from the same game.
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
#include <string>
#include <vector>

namespace {

constexpr int kPart = 16001;
constexpr int kFramesAfterLoading = 2;
constexpr int kFramesBeforeSaving = 3;
constexpr int64_t kFuzzWorkLimit = 10000;
const std::string kGoodSlot = qmsave::slotFileName(0);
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

    Sandbox()
    {
        const std::filesystem::path& folder = fuzzDataFolder("save_state");
        setenv("HOME", (folder / "home").c_str(), 1);
        std::filesystem::create_directories(folder / "home");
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
        state.saveStateToSlot(0);
        slotFolder = QmGameState::gameFolder();
        std::ifstream in(slotFolder / kGoodSlot, std::ios::binary);
        goodSave.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (goodSave.empty() || !state.loadStateFromSlot(kGoodSlot)) {
            std::abort();
        }
    }
};

uint32_t littleEndian32(const uint8_t* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | uint32_t{at[3]} << 24;
}

std::vector<uint8_t> patchedSave(const std::vector<uint8_t>& good, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes = good;
    if (size >= 4) {
        bytes.resize(std::min<size_t>(littleEndian32(data), bytes.size()));
    }
    for (size_t at = 4; at + 5 <= size; at += 5) {
        uint32_t offset = littleEndian32(data + at);
        if (!bytes.empty()) {
            bytes[offset % bytes.size()] = data[at + 4];
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Sandbox sandbox;
    if (size == 0) {
        return 0;
    }
    std::vector<uint8_t> file = (data[0] & 1) != 0 ? patchedSave(sandbox.goodSave, data + 1, size - 1)
                                                   : std::vector<uint8_t>(data + 1, data + size);
    {
        std::ofstream out(sandbox.slotFolder / kFuzzSlot, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    QmGameState& state = QmGameState::instance();
    if (state.loadStateFromSlot(kFuzzSlot)) {
        for (int frame = 0; frame < kFramesAfterLoading; ++frame) {
            state.update();
        }
        sandbox.game->convertFrame();
        sandbox.game->convertClassicFrame();
        if (!state.loadStateFromSlot(kGoodSlot)) {
            std::abort();
        }
    }
    return 0;
}
