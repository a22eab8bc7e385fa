// The host's side of the player's input: the live button word becomes each
// step's snapshot, the two-player frame is composed from the input source,
// recorded and fed to the game's two ports. Touch points become the pointer
// (control modes 0 and 2) or d-pad directions (control mode 1); in this
// program the touch map stays empty and the pointer at (0, 0).
#include "EmulatorHost.h"

#include "QmLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr double kDpadInnerRatio = 0.1;
constexpr double kDpadOuterRatio = 1.5;
constexpr double kPi = 3.14159265358979323846;

} // namespace

bool dpadDirections(const ScreenRect& dpad, const TouchPoint& touch, uint32_t& bits)
{
    const int32_t meanSize = (dpad.w + dpad.h) / 2;
    if (meanSize <= 0) {
        return false;
    }
    const double dx = static_cast<double>(dpad.x + dpad.w / 2) - touch.x;
    const double dy = static_cast<double>(dpad.y + dpad.h / 2) - touch.y;
    const double ratio = std::sqrt(dx * dx + dy * dy) / meanSize;
    if (!(ratio > kDpadInnerRatio && ratio < kDpadOuterRatio)) {
        return false;
    }
    // 0 and 360 lie right of the centre, 90 below it (window y grows down).
    const double angle = std::atan2(dy, dx) * 180.0 / kPi + 180.0;
    if (angle >= 305.0 || angle <= 55.0) {
        bits |= PadRight;
    }
    if (angle >= 35.0 && angle <= 145.0) {
        bits |= PadDown;
    }
    if (angle >= 125.0 && angle <= 235.0) {
        bits |= PadLeft;
    }
    if (angle >= 215.0 && angle <= 325.0) {
        bits |= PadUp;
    }
    return true;
}

void EmulatorHost::scheduleInputInterrupt()
{
    if (runMode != RunLiveInterrupt && runMode != RunLiveInterruptAlt) {
        return;
    }
    interruptPending = true;
    callbacks[frame + kInterruptDelay] =
        runMode == RunLiveInterrupt ? &EmulatorHost::onInputInterrupt : &EmulatorHost::onInputInterruptAlt;
}

void EmulatorHost::pollInput()
{
    snapshot.buttons = liveButtons.load();
    snapshot.x = 0;
    snapshot.y = 0;
    if (snapshot.buttons != 0) {
        inputSeen.store(true);
        scheduleInputInterrupt();
    } else if (touchInterruptRequested_.exchange(false)) {
        scheduleInputInterrupt();
    }
    // The layouts are loaded before the first worker starts and never change.
    const LayoutRect dpad = controlMode == 1 ? activeLayout.itemRect("dpad") : LayoutRect{};
    const ScreenRect dpadRect{dpad.x, dpad.y, dpad.w, dpad.h};
    std::lock_guard<std::mutex> lock(touchLock);
    for (const auto& [id, touch] : touches) {
        if (controlMode == 1) {
            uint32_t directions = 0;
            snapshot.buttons |= dpadDirections(dpadRect, touch, directions) ? directions : uint32_t{BtnStart};
        } else {
            trackPointer(id, touch);
        }
    }
}

void EmulatorHost::trackPointer(int32_t id, const TouchPoint& touch)
{
    // A window without size has no pointer position.
    if (screenWidth <= 0 || screenHeight <= 0) {
        return;
    }
    if (id == trackedTouch) {
        const int64_t scale = game_ != nullptr ? game_->pointerScale() : 1;
        snapshot.x = static_cast<uint16_t>(scale * touch.x / screenWidth);
        snapshot.y = static_cast<uint16_t>(scale * touch.y / screenHeight);
    } else if (trackedTouch == 0) {
        // Tracked from the next step on.
        trackedTouch = id;
    }
}

void EmulatorHost::touchBegan(int32_t x, int32_t y)
{
    {
        std::lock_guard<std::mutex> lock(touchLock);
        touches[1] = TouchPoint{x, y};
    }
    inputSeen.store(false);
    // The frame callbacks belong to the worker: it schedules the interrupt at
    // its next poll.
    if (runMode == RunLiveInterrupt || runMode == RunLiveInterruptAlt) {
        touchInterruptRequested_.store(true);
    }
}

void EmulatorHost::touchMoved(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> lock(touchLock);
    touches[1] = TouchPoint{x, y};
}

void EmulatorHost::touchEnded()
{
    std::lock_guard<std::mutex> lock(touchLock);
    touches.erase(1);
    if (trackedTouch == 1) {
        trackedTouch = 0;
    }
}

void composeInputFrame(const InputSource& source, uint8_t* frameData)
{
    const size_t size = sizeof(InputRecord);
    std::memset(frameData, 0, 2 * size);
    std::memcpy(frameData + (source.localPlayer == 1 ? 0 : size), &source.local, size);
}

void EmulatorHost::composeInputFrame(uint8_t* frameData) const
{
    ::composeInputFrame(inputSource, frameData);
}

void EmulatorHost::feedPort(int32_t port, const InputRecord& record)
{
    game_->setButtons(port, record.buttons);
    game_->setPointer(port, record.x, record.y);
}

InputRecorder::InputRecorder(int32_t chapterIndex, int32_t difficulty, int32_t stride, bool flag, int32_t snapshotSize)
    : chapterIndex(chapterIndex), difficulty(difficulty), flag(flag), created(std::time(nullptr)),
      snapshotSize(std::max(snapshotSize, 0)), stride(stride), snapshot(static_cast<size_t>(this->snapshotSize), 0)
{
}

bool InputRecorder::grow(int32_t frameIndex)
{
    size_t capacity = capacity_ == 0 ? size_t{kInitialCapacity} : static_cast<size_t>(capacity_);
    while (capacity <= static_cast<size_t>(frameIndex)) {
        capacity *= 2;
    }
    try {
        frames_.resize(capacity * static_cast<size_t>(stride));
    } catch (const std::bad_alloc&) {
        recording_ = false;
        qmLog("input recording stopped at frame %d: out of memory", frameIndex);
        return false;
    }
    capacity_ = static_cast<int64_t>(capacity);
    return true;
}

void InputRecorder::append(int32_t frameIndex, const uint8_t* frameData)
{
    if (frameIndex < 0 || stride <= 0 || !recording_) {
        return;
    }
    if ((capacity_ == 0 || frameIndex >= capacity_) && !grow(frameIndex)) {
        return;
    }
    const size_t width = static_cast<size_t>(stride);
    std::memcpy(frames_.data() + static_cast<size_t>(frameIndex) * width, frameData, width);
    // Counted only once stored, so every counted frame is readable.
    count = std::max(count, frameIndex + 1);
}

const uint8_t* InputRecorder::frameAt(int32_t frameIndex) const
{
    if (frameIndex < 0 || frameIndex >= count) {
        return nullptr;
    }
    return frames_.data() + static_cast<size_t>(frameIndex) * static_cast<size_t>(stride);
}
