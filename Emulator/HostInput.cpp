// The host's side of the player's input: the live button word becomes each
// step's snapshot, the two-player frame is composed from the input source,
// recorded and fed to the game's two ports. The touch control modes add to
// this later; in this program the touch map stays empty and the pointer at
// (0, 0).
#include "EmulatorHost.h"

#include <algorithm>
#include <cstring>
#include <new>

void EmulatorHost::pollInput()
{
    snapshot.buttons = liveButtons.load();
    snapshot.x = 0;
    snapshot.y = 0;
    if (snapshot.buttons == 0) {
        return;
    }
    inputSeen.store(true);
    if (runMode == RunLiveInterrupt || runMode == RunLiveInterruptAlt) {
        interruptPending = true;
        callbacks[frame + kInterruptDelay] =
            runMode == RunLiveInterrupt ? &EmulatorHost::onInputInterrupt : &EmulatorHost::onInputInterruptAlt;
    }
}

void EmulatorHost::composeInputFrame(uint8_t* frameData) const
{
    const size_t size = sizeof(InputRecord);
    std::memset(frameData, 0, 2 * size);
    std::memcpy(frameData + (inputSource.localPlayer == 1 ? 0 : size), &inputSource.local, size);
}

void EmulatorHost::feedPort(int32_t port, const InputRecord& record)
{
    game_->setButtons(port, record.buttons);
    game_->setPointer(port, record.x, record.y);
}

InputRecorder::InputRecorder(int32_t chapterIndex, int32_t difficulty, int32_t stride, bool flag)
    : chapterIndex(chapterIndex), difficulty(difficulty), flag(flag), created(std::time(nullptr)), stride(stride)
{
}

void InputRecorder::append(int32_t frameIndex, const uint8_t* frameData)
{
    if (frameIndex < 0 || stride <= 0) {
        return;
    }
    const size_t width = static_cast<size_t>(stride);
    const size_t needed = (static_cast<size_t>(frameIndex) + 1) * width;
    if (frames_.size() < needed) {
        size_t capacity = std::max<size_t>(frames_.size() / width, kInitialCapacity);
        while (capacity * width < needed) {
            capacity *= 2;
        }
        try {
            frames_.resize(capacity * width);
        } catch (const std::bad_alloc&) {
            // Recording stops; the run goes on with the frames held so far.
            return;
        }
    }
    count = std::max(count, frameIndex + 1);
    std::memcpy(frames_.data() + static_cast<size_t>(frameIndex) * width, frameData, width);
}

const uint8_t* InputRecorder::frameAt(int32_t frameIndex) const
{
    if (frameIndex < 0 || frameIndex >= count) {
        return nullptr;
    }
    return frames_.data() + static_cast<size_t>(frameIndex) * static_cast<size_t>(stride);
}
