#pragma once

#include <cstdint>

// What the game core asks of the layers above it: the engine's window size,
// the screen renderer, the GL view, the emulator host and the menu language.
// The host registers its implementation at start-up; until then (and in tools
// and tests) a default that does nothing answers: a 1024x768 window in a
// window, English texts.
//
// Threads: everything is called on the main thread, except scheduleSessionEnd,
// which the game state calls on the worker at the end of the game (the host
// schedules its session end from there).
class QmHostServices {
public:
    struct WinSize {
        float width;
        float height;
    };

    virtual ~QmHostServices() = default;

    // CCDirector::getWinSize: the engine's window size in points.
    virtual WinSize getWinSize() = 0;
    // ScreenRenderer::setSourceSize: the size of the frames the game hands over.
    virtual void setSourceSize(int32_t width, int32_t height) = 0;
    // ScreenRenderer::setLinearFiltering: smooth scaling of the frame on or off.
    virtual void setLinearFiltering(bool on) = 0;
    // CCEGLView::isFullScreen.
    virtual bool isFullScreen() = 0;
    // CCEGLView::setFullScreenRequested: switch full screen on the next turn.
    virtual void setFullScreenRequested(bool requested) = 0;
    // CCEGLView::resize: the window's size in pixels.
    virtual void resize(int32_t width, int32_t height) = 0;
    // EmulatorHost::requestPause.
    virtual void requestPause() = 0;
    // EmulatorHost::scheduleSessionEnd (worker thread).
    virtual void scheduleSessionEnd() = 0;
    // The host's blank-frame countdown: frames shown black and not run.
    virtual void setBlankFrames(int32_t frames) = 0;
    // The menu language index chosen by the strings loader (1 English, 2
    // French, 3 Italian, 4 German, 5 Spanish), which picks the in-game texts.
    virtual int32_t menuLanguage() = 0;
};

// The default: does nothing, a 1024x768 window that is not full screen,
// English.
class QmNullHostServices : public QmHostServices {
public:
    static constexpr int32_t kLanguageEnglish = 1;

    WinSize getWinSize() override { return {1024.0f, 768.0f}; }
    void setSourceSize(int32_t, int32_t) override {}
    void setLinearFiltering(bool) override {}
    bool isFullScreen() override { return false; }
    void setFullScreenRequested(bool) override {}
    void resize(int32_t, int32_t) override {}
    void requestPause() override {}
    void scheduleSessionEnd() override {}
    void setBlankFrames(int32_t) override {}
    int32_t menuLanguage() override { return kLanguageEnglish; }
};

// Registers the host's services (not owned; they must outlive their use);
// null restores the default.
void setHostServices(QmHostServices* services);
QmHostServices& hostServices();
