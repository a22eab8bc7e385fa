#pragma once

// GL tests of the screen renderer: a working folder holding the project's
// shader files and the window size in the screen metrics; for tests that draw
// through the engine as well, its GL renderer and a target of the window's
// size.

#include "CCDirector.h"
#include "CCGLRenderer.h"
#include "EmulatorHost.h"
#include "GlTest.h"
#include "ScreenMetrics.h"
#include "ScreenRenderer.h"
#include "StubGame.h"
#include "TempDir.h"

#include <filesystem>
#include <memory>

namespace qmtest {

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

// GL tests that draw through the engine too: a render target of the window's
// size and the engine's GL renderer as the director's backend, given up with
// the director after the test.
class EngineRendererTest : public RendererTest {
protected:
    void startEngine(int width, int height)
    {
        setWindowSize(width, height);
        target = std::make_unique<RenderTarget>(width, height);
        ASSERT_TRUE(target->complete());
        ASSERT_TRUE(cocos2d::CCGLRenderer::install());
    }

    void TearDown() override
    {
        if (target) {
            cocos2d::CCDirector::sharedDirector()->purgeDirector();
        }
        target.reset();
        RendererTest::TearDown();
    }

    std::unique_ptr<RenderTarget> target;
};

} // namespace qmtest
