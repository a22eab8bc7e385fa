#pragma once

// A game object that answers the host's frame queries with a fixed size and
// rate and does nothing else; fakes derive from it and override what their
// test looks at.

#include "EmulatorBase.h"

#include <cstdint>
#include <string>

namespace qmtest {

class StubGame : public EmulatorBase {
public:
    StubGame(int width, int height, float framesPerSecond = 30.0f)
        : width_(width), height_(height), framesPerSecond_(framesPerSecond)
    {
    }

    int bytesPerPixel() override { return 4; }
    int frameHeight(int) override { return height_; }
    int frameWidth(int) override { return width_; }
    float framesPerSecond() override { return framesPerSecond_; }
    bool start(const std::string&, int) override { return true; }
    int setButtons(int, uint32_t) override { return 1; }
    void runFrame(bool, int, int) override {}
    void copyFrame(uint8_t*, int) override {}
    void startLevel(int, int, int, int) override {}

private:
    int width_;
    int height_;
    float framesPerSecond_;
};

} // namespace qmtest
