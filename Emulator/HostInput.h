#pragma once

#include "ButtonBit.h"

#include <cstdint>
#include <ctime>
#include <vector>

// One port's input for one frame; a frame's input is two records, player 1
// then player 2.
struct InputRecord {
    uint32_t buttons = 0;
    uint16_t x = 0;
    uint16_t y = 0;
};
static_assert(sizeof(InputRecord) == 8, "an input record is 8 bytes");

// A touch of the host's touch map, in window pixels.
struct TouchPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// A rectangle in window pixels: left, top, width, height.
struct ScreenRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// The touch d-pad: whether `touch` lies in the ring around the centre of
// `dpad` (further than 0.1 and nearer than 1.5 times the mean of its width and
// height); when it does, the direction bits of its angle are added to `bits`
// (diagonals set two). A rectangle without size accepts no touch.
bool dpadDirections(const ScreenRect& dpad, const TouchPoint& touch, uint32_t& bits);

// The start request's input: which player is local and that player's record
// of the current frame.
struct InputSource {
    int32_t localPlayer = 1;
    int32_t recordSize = sizeof(InputRecord);
    InputRecord local;
    bool ready = false;
};

// The 16-byte two-player frame of an input source: the local record first
// when the local player is 1, else second; the other record zero.
void composeInputFrame(const InputSource& source, uint8_t* frameData);

// The input of one game run, frame by frame (frame i at byte i x stride).
class InputRecorder {
public:
    static constexpr int32_t kInitialCapacity = 512;

    InputRecorder(int32_t chapterIndex, int32_t difficulty, int32_t stride, bool flag, int32_t snapshotSize = 0);

    // Stores the frame (stride bytes) at index `frameIndex`, growing the
    // buffer by doubling until the index fits. When the buffer cannot grow,
    // recording stops for good and the frames held so far stay.
    void append(int32_t frameIndex, const uint8_t* frameData);
    // Recorded frame `frameIndex`, or null when not recorded.
    const uint8_t* frameAt(int32_t frameIndex) const;
    // Frames the buffer holds; 0 before the first append.
    int64_t capacity() const { return capacity_; }
    bool recording() const { return recording_; }

    // Highest recorded index + 1.
    int32_t count = 0;
    int32_t chapterIndex;
    int32_t difficulty;
    // Start parameter 1 was given (never in this program).
    bool flag;
    // Seconds since 1970.
    int64_t created;
    int32_t snapshotSize;
    int32_t stride;
    bool reserved = false;
    // The game's in-memory state at creation (empty for this game).
    std::vector<uint8_t> snapshot;

private:
    bool grow(int32_t frameIndex);

    std::vector<uint8_t> frames_;
    int64_t capacity_ = 0;
    bool recording_ = true;
};
