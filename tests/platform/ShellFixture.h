/*
 * Tests run the view and the shell against a scripted window system and then read what happened
 * from two records: `log` for calls that reach the program's parts, and `script->calls` for the
 * window system. Typed text goes into the same `log` through the text sink, so its order against
 * the part calls can be checked. Set-up installs the backend, the parts and the sinks before a
 * test body runs; tear-down lets the view go first and then takes them out. Hooks such as `onTurn`
 * let a test act from inside a call.
 */
#pragma once

// The GL view and the application shell on the fake window system, with the
// program's other parts replaced by a recorder: every call they receive is one
// line of `log`.

#include "CCEGLView.h"
#include "CCIMEDispatcher.h"
#include "CCLog.h"
#include "ShellParts.h"
#include "Win32Backend.h"
#include "Win32FakeBackend.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

// Lower-case digits with no prefix or padding, so the message 0x100 is logged as "100". Sixteen
// digits and the terminator fit the buffer.
inline std::string hex(uintptr_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
    return text;
}

class RecordingParts : public ShellParts {
public:
    void takePostedWork() override
    {
        // Logged before the hook runs, so whatever the hook causes lands behind this turn's
        // "work". The counter moves only while a hook is set: it starts at 1 and agrees with the
        // numbers of turnLog if the hook was there from the first turn.
        log.push_back("work");
        if (onTurn) {
            onTurn(++turn);
        }
    }
    void runGameCoreRequests() override
    {
        log.push_back("core-requests");
        if (onCoreRequests) {
            onCoreRequests();
        }
    }
    void onEnterGameMode() override { log.push_back("enter"); }
    void onLeaveGameMode() override
    {
        log.push_back("leave");
        if (onLeave) {
            onLeave();
        }
    }
    bool drawEmulatorFrame() override
    {
        log.push_back("draw");
        return frameReady;
    }
    void onGLContextLost() override { log.push_back("gl-lost"); }
    HANDLE frameReadyEvent() override { return frameEvent; }
    void directorMainLoop() override { log.push_back("director"); }
    void directorEnd() override { log.push_back("director-end"); }
    void handleGameWindowMessage(const MSG& message) override
    {
        log.push_back("game " + hex(message.message));
        if (onGameMessage) {
            onGameMessage(message);
        }
    }
    bool captureKeyboardBinding(const MSG& message) override
    {
        log.push_back("key-capture " + hex(message.message));
        return keyCaptureConsumes;
    }
    void handleKeyMessage(const MSG& message, bool gameMode) override
    {
        log.push_back("key-table " + hex(message.message) + (gameMode ? " game" : " menu"));
    }
    void releaseHeldKeys() override { log.push_back("release-keys"); }
    void initJoysticks() override { log.push_back("joysticks-open"); }
    void shutdownJoysticks() override { log.push_back("joysticks-close"); }
    bool pollSdlEvent(SDL_Event&) override
    {
        // With `sdlEvents` at 2 the caller gets true twice, then false. The event is left as the
        // caller passed it, and the empty poll adds no line.
        if (sdlEvents == 0) {
            return false;
        }
        --sdlEvents;
        log.push_back("sdl");
        return true;
    }
    bool capturePadBinding(const SDL_Event&) override
    {
        log.push_back("pad-capture");
        return padCaptureConsumes;
    }
    void dispatchJoystickEvent(const SDL_Event&, bool gameMode) override
    {
        log.push_back(gameMode ? "joystick game" : "joystick menu");
    }
    void dispatchKeypadMessage(int message) override { log.push_back("keypad " + std::to_string(message)); }

    // What each turn saw: the lines logged from its "work" on (the shutdown
    // after the loop is no turn's).
    std::vector<std::string> turnLog(int wanted) const
    {
        // Counts "work" lines: for work, draw, work, director, turn 1 is {work, draw} and turn 2
        // is {work, director}. Turn 0 is what came before the first "work"; a turn that never ran
        // gives an empty list.
        std::vector<std::string> lines;
        int seen = 0;
        for (const std::string& line : log) {
            if (line == "work") {
                ++seen;
            } else if (line == "director-end") {
                break;
            }
            if (seen == wanted) {
                lines.push_back(line);
            } else if (seen > wanted) {
                break;
            }
        }
        return lines;
    }

    std::vector<std::string> log;
    std::function<void(int turn)> onTurn;
    std::function<void()> onLeave;
    std::function<void(const MSG&)> onGameMessage;
    std::function<void()> onCoreRequests;
    int turn = 0;
    bool frameReady = true;
    HANDLE frameEvent = nullptr;
    bool keyCaptureConsumes = false;
    bool padCaptureConsumes = false;
    int sdlEvents = 0;
};

// Takes the engine's typed text into a log.
class TextSink : public cocos2d::CCIMEDelegate {
public:
    explicit TextSink(std::vector<std::string>& log) : log_(log) {}
    bool canAttachWithIME() override { return true; }
    void insertText(const char* text, int length) override { log_.push_back("text " + std::string(text, length)); }
    void deleteBackward() override { log_.push_back("delete"); }

private:
    std::vector<std::string>& log_;
};

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend gets a share of the script and the fixture keeps one, so a test can still
        // reach it after the backend is handed over.
        script = std::make_shared<win32::FakeBackend::Script>();
        win32::installBackend(std::make_unique<win32::FakeBackend>(script));
        setShellParts(&parts);
        cocos2d::CCLogSetSink([this](const std::string& line) { logged.push_back(line); });
        textSink.attachWithIME();
    }

    void TearDown() override
    {
        // Released while this test's parts and backend are still installed, so that calls made by
        // the release find them. A test that made no view has nothing to release.
        if (cocos2d::CCEGLView* view = cocos2d::CCEGLView::existingView()) {
            view->release();
        }
        setShellParts(nullptr);
        // The sink captured `this`, so it has to go before the fixture does.
        cocos2d::CCLogSetSink(nullptr);
        win32::installBackend(std::make_unique<win32::FakeBackend>(std::make_shared<win32::FakeBackend::Script>()));
    }

    cocos2d::CCEGLView* makeView(int width = 800, int height = 600, bool fullScreen = false)
    {
        // The full screen wish is set beforehand because Create takes only title and size. A
        // failed Create marks the test as failed but still returns the view.
        cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
        view->setFullScreenRequested(fullScreen);
        EXPECT_TRUE(view->Create(L"Quillmere: Brightwell", width, height));
        return view;
    }

    std::vector<std::string> callsSince(size_t first) const
    {
        // `first` is a size of `script->calls` noted earlier; it must not be larger than the
        // present size.
        return {script->calls.begin() + static_cast<std::ptrdiff_t>(first), script->calls.end()};
    }

    std::shared_ptr<win32::FakeBackend::Script> script;
    RecordingParts parts;
    // Holds a reference to `parts.log`, so it must stay declared after `parts`.
    TextSink textSink{parts.log};
    std::vector<std::string> logged;
};

} // namespace shelltest
