#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

// Bits of the emulated button word; a bit is set while the button is held.
enum ButtonBit : uint32_t {
    PadUp = 0x1,
    PadDown = 0x2,
    PadLeft = 0x4,
    PadRight = 0x8,
    BtnA = 0x100,
    BtnB = 0x200,
    BtnC = 0x400,
    BtnD = 0x800,
    BtnStart = 0x1000,
    BtnCoin = 0x2000,
    BtnPause = 0x4000,
    BtnHd = 0x8000,
};

// One port's input for one frame; a frame's input is two records, player 1
// then player 2.
struct InputRecord {
    uint32_t buttons = 0;
    uint16_t x = 0;
    uint16_t y = 0;
};
static_assert(sizeof(InputRecord) == 8, "an input record is 8 bytes");

struct TouchPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The start request's input: which player is local and that player's record
// of the current frame.
struct InputSource {
    int32_t localPlayer = 1;
    int32_t recordSize = sizeof(InputRecord);
    InputRecord local;
    bool ready = false;
};

// The input of one game run, frame by frame.
class InputRecorder {
public:
    static constexpr int32_t kInitialCapacity = 512;

    InputRecorder(int32_t chapterIndex, int32_t difficulty, int32_t stride, bool flag);

    // Stores the frame (stride bytes) at index `frameIndex`.
    void append(int32_t frameIndex, const uint8_t* frameData);
    // Recorded frame `frameIndex`, or null when not recorded.
    const uint8_t* frameAt(int32_t frameIndex) const;

    int32_t count = 0;
    int32_t chapterIndex;
    int32_t difficulty;
    bool flag;
    int64_t created;
    int32_t stride;

private:
    std::vector<uint8_t> frames_;
};
