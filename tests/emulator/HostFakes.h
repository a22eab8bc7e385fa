#pragma once

#include "EmulatorBase.h"
#include "EmulatorHandler.h"
#include "EmulatorHost.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hosttest {

// A game whose frame is its run count written into every pixel (one 32-bit
// word a pixel), so a presented frame tells which run it came from and
// whether it is whole. Safe to drive from the worker while the main thread
// starts, stops and pauses it.
class FakeGame : public EmulatorBase {
public:
    static constexpr int kLargestWidth = 64;
    static constexpr int kLargestHeight = 32;

    explicit FakeGame(EmulatorHost& host) : host_(host) {}

    int bytesPerPixel() override { return 4; }
    int frameWidth(int which) override { return which == 1 ? width.load() : kLargestWidth; }
    int frameHeight(int which) override { return which == 1 ? height.load() : kLargestHeight; }
    float framesPerSecond() override { return 30.0f; }
    bool start(const std::string&, int) override
    {
        ++starts;
        return true;
    }
    void startLevel(int, int, int, int) override
    {
        ++startLevels;
        host_.setBlankFrames(blankFramesAtStart);
    }
    void stop() override
    {
        ++stops;
        if (stepping) {
            ++stopsDuringStep;
        }
        if (onStop) {
            onStop();
        }
    }
    void pause() override { ++workerEnds; }
    int setButtons(int port, uint32_t buttons) override
    {
        if (port == 1) {
            stepping = true;
            port1Buttons = buttons;
        }
        return 1;
    }
    void runFrame(bool, int, int) override
    {
        const int run = ++runs;
        if (onRun) {
            onRun(run);
        }
    }
    void copyFrame(uint8_t* destination, int allocationWidth) override
    {
        const uint32_t value = static_cast<uint32_t>(runs.load());
        const int rowWidth = width.load();
        for (int y = 0; y < height.load(); ++y) {
            for (int x = 0; x < rowWidth; ++x) {
                std::memcpy(destination + (y * rowWidth + x) * 4, &value, 4);
            }
        }
        lastAllocationWidth = allocationWidth;
        stepping = false;
    }

    std::atomic<int> width{kLargestWidth};
    std::atomic<int> height{kLargestHeight};
    int blankFramesAtStart = 0;
    std::atomic<int> starts{0};
    std::atomic<int> startLevels{0};
    std::atomic<int> stops{0};
    // Input cleared while a step was between its input and its frame copy.
    std::atomic<int> stopsDuringStep{0};
    std::atomic<bool> stepping{false};
    std::atomic<int> workerEnds{0};
    std::atomic<int> runs{0};
    std::atomic<uint32_t> port1Buttons{0};
    std::atomic<int> lastAllocationWidth{0};
    // Worker: called after each run with the run count.
    std::function<void(int)> onRun;
    // Called by each stop, on whichever thread stops the game.
    std::function<void()> onStop;

private:
    EmulatorHost& host_;
};

// A hosting scene: answers the host's start with `startEmulation`, as the
// in-game scene does, and counts the rest.
class FakeScene : public EmulatorHandler {
public:
    explicit FakeScene(EmulatorHost& host) : host_(host) {}

    const char* name() override { return "fake scene"; }
    void start() override
    {
        ++starts;
        host_.startEmulation();
    }
    void pause() override { ++pauses; }
    void gameOver() override { ++gameOvers; }

    int starts = 0;
    int pauses = 0;
    int gameOvers = 0;

private:
    EmulatorHost& host_;
};

// Presents the newest frame; the run number in its pixels (0 for a black
// frame), -1 when its pixels disagree (a torn frame), nothing when there was
// no new frame.
inline std::optional<int64_t> presentRunNumber(EmulatorHost& host, int32_t* width = nullptr, int32_t* height = nullptr)
{
    int64_t number = 0;
    const bool presented = host.presentNewestFrame([&](const uint8_t* pixels, int32_t frameWidth, int32_t frameHeight) {
        uint32_t first = 0;
        std::memcpy(&first, pixels, 4);
        number = first;
        for (int32_t i = 0; i < frameWidth * frameHeight; ++i) {
            if (std::memcmp(pixels + i * 4, &first, 4) != 0) {
                number = -1;
            }
        }
        if (width != nullptr) {
            *width = frameWidth;
        }
        if (height != nullptr) {
            *height = frameHeight;
        }
    });
    if (!presented) {
        return std::nullopt;
    }
    return number;
}

} // namespace hosttest
