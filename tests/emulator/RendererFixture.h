#pragma once

// GL tests of the screen renderer: a working folder holding the project's
// shader files, the window size in the screen metrics, and a game object that
// only answers the frame-size queries.

#include "EmulatorBase.h"
#include "EmulatorHost.h"
#include "GlTest.h"
#include "ScreenMetrics.h"
#include "ScreenRenderer.h"
#include "TempDir.h"

#include <filesystem>
#include <memory>

namespace qmtest {

class FrameSizeGame : public EmulatorBase {
public:
    FrameSizeGame(int width, int height) : width_(width), height_(height) {}

    int bytesPerPixel() override { return 4; }
    int frameHeight(int) override { return height_; }
    int frameWidth(int) override { return width_; }
    float framesPerSecond() override { return 30; }
    bool start(const std::string&, int) override { return true; }
    int setButtons(int, uint32_t) override { return 1; }
    void runFrame(bool, int, int) override {}
    void copyFrame(uint8_t*, int) override {}
    void startLevel(int, int, int, int) override {}

private:
    int width_;
    int height_;
};

class RendererTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        for (const auto& entry : std::filesystem::directory_iterator(QM_SHADER_DIR)) {
            std::filesystem::copy_file(entry.path(), folder.path() / entry.path().filename());
        }
        chdir = std::make_unique<ScopedChdir>(folder.path());
        savedMetrics = screenMetrics();
    }

    void TearDown() override { screenMetrics() = savedMetrics; }

    void setWindowSize(int width, int height)
    {
        screenMetrics().windowWidth = width;
        screenMetrics().windowHeight = height;
    }

    TempDir folder;
    std::unique_ptr<ScopedChdir> chdir;
    // The host the renderer presents from: not the process's.
    EmulatorHost host;
    ScreenMetrics savedMetrics;
};

} // namespace qmtest
