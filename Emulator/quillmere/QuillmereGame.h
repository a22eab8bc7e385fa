#pragma once

#include "ButtonBit.h"
#include "EmulatorBase.h"

#include <array>
#include <cstdint>

class QmGameState;

// This game's implementation of the host's game interface: a thin object over
// the one game state, to which almost every operation forwards. The front end
// builds it once and hands it to the host; it is never deleted.
//
// Threads: setButtons, setPointer, runFrame, copyFrame, paceFrame, pause and
// idle run on the worker; postFrame, the overlays, start, startLevel, the save
// requests and the queries on the main thread; stop on either.
class QuillmereGame : public EmulatorBase {
public:
    // Game keys beyond the six of the VM.
    static constexpr int32_t kGameKeyHighResolution = 6;
    static constexpr int32_t kGameKeyPause = 7;

    // A held toggle button toggles at most once in this many seconds.
    static constexpr double kToggleGuardSeconds = 0.2;

    struct KeyMapping {
        uint32_t button;
        int32_t key;
    };
    // Button bit -> game key, in the order the keys are handed to the game.
    static const std::array<KeyMapping, 8> kKeyTable;

    // Takes the game state, building it on first use.
    QuillmereGame();

    void postFrame() override;
    int bytesPerPixel() override { return 4; }
    int frameHeight(int which) override;
    int frameWidth(int which) override;
    float framesPerSecond() override;
    void pause() override;
    void stop() override;
    bool start(const std::string& code, int sampleRate) override;
    int setButtons(int port, uint32_t buttons) override;
    void runFrame(bool render, int, int) override;
    void drawGameOverlay() override;
    bool drawOverlay() override;
    void copyFrame(uint8_t* destination, int) override;
    void paceFrame(int, int, double) override;
    void startLevel(int chapterIndex, int, int, int difficulty) override;
    bool loadState(const uint8_t* slot, int flag, int) override;
    bool saveState(const uint8_t* slot, void* buffer, int) override;

private:
    QmGameState* state_;
    // Worker: the time of the last toggle, and whether there was one.
    double lastToggleTime_ = 0.0;
    bool toggled_ = false;
};
