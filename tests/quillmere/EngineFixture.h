#pragma once

// A data folder in a temporary directory, an engine built on it, and the
// trace lines the game core emits, for tests of the VM.
#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmTrace.h"
#include "TempDir.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/ResourceWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qmtest {

// Records the checkpoint reports of the engine.
class RecordingInterface : public CQmInterface {
public:
    RecordingInterface(int part, int checkpoint)
        : CQmInterface(kClassicHeight, part, checkpoint, false, QmGameState::instance().gamePath)
    {
    }

    void trackCheckpoint(int part, int position) override { checkpoints.emplace_back(part, position); }

    // The classic height keeps the render-size pages small.
    static constexpr int kClassicHeight = 200;
    std::vector<std::pair<int, int>> checkpoints;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : chdir_(dir.path())
    {
        QmGameState& state = QmGameState::instance();
        for (int channel = 0; channel < kSoundChannelCount; ++channel) {
            state.soundRequests[channel] = SoundRequest{};
            state.soundRequests[channel].channel = channel;
        }
        state.stopMusic();
        state.clearSfxTables();
        state.sampleTablePart = QmGameState::kNoSampleTablePart;
        state.ambienceKind = 1;
        engineKeys.fill(EngineKeyRecord{});
        setTraceSink([this](const std::string& line) { trace.push_back(line); });
    }
    ~EngineTest() override { setTraceSink(nullptr); }

    // Writes a part's three files; the palette bank and polygons are filled
    // with a byte that tells the files apart.
    void writePart(int part, const qmdata::Bytes& bytecode, uint8_t fill = 0)
    {
        qmdata::PaletteBank bank;
        for (auto& palette : bank.palettes) {
            palette.fill(static_cast<uint16_t>(fill << 4 | fill));
        }
        qmdata::writePart(dir.path(), part, bank, bytecode, qmdata::Bytes(64, fill));
    }

    void start(int part, int checkpoint = 0)
    {
        interface = std::make_unique<RecordingInterface>(part, checkpoint);
        engine = interface->engine.get();
    }

    // Runs code placed at offset 0 of the code buffer as one thread turn.
    uint16_t execute(const qmdata::Bytes& bytecode, uint16_t at = 0)
    {
        for (size_t i = 0; i < bytecode.size(); ++i) {
            engine->code[static_cast<uint16_t>(at + i)] = bytecode[i];
        }
        engine->stackPointer = 0;
        return engine->executeThread(at);
    }

    TempDir dir;
    std::vector<std::string> trace;
    std::unique_ptr<RecordingInterface> interface;
    QmEngine* engine = nullptr;

private:
    ScopedChdir chdir_;
};

} // namespace qmtest
