#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A picture the host made for the core's overlays, drawn through the "hud"
// program: a PNG texture, or the texture of a text label. The size is in window
// pixels (a label's texture size times its used fraction).
class QmHudPicture {
public:
    virtual ~QmHudPicture() = default;
    float width = 0.0f;
    float height = 0.0f;
};

// What the game core asks of the layers above it: the engine's window size,
// the screen renderer and its overlay drawing, the GL view, the emulator host,
// the menu language and texts.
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
    struct Viewport {
        int32_t width;
        int32_t height;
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

    // Overlays of the game core, drawn after the game picture.
    // GL blending on, for the overlays' transparency.
    virtual void enableBlending() = 0;
    // The renderer's viewport: where the game picture is drawn, in pixels.
    virtual Viewport viewport() = 0;
    // The "hud" program's "opacity".
    virtual void setHudOpacity(float opacity) = 0;
    // loadPngTexture of a file; null when the file cannot be opened.
    virtual std::unique_ptr<QmHudPicture> loadPicture(const std::string& path) = 0;
    // drawTextureQuad: the whole picture stretched over the rectangle.
    virtual void drawPicture(const QmHudPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // An engine text label of the text in a font and size; null when none can
    // be made.
    virtual std::unique_ptr<QmHudPicture> makeCaption(const std::string& text, const std::string& font,
                                                      int32_t size) = 0;
    // A caption at its own size, its top-left corner at (x, y), in red.
    virtual void drawCaption(const QmHudPicture& caption, float x, float y) = 0;
    // The menu toolkit's title font size for the window.
    virtual int32_t titleFontSize() = 0;
    // The menu text of a key in the current language.
    virtual std::string menuText(const std::string& key) = 0;
};

// The default: does nothing, a 1024x768 window that is not full screen,
// showing the game picture over all of it, English; it makes no pictures.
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
    void enableBlending() override {}
    Viewport viewport() override { return {1024, 768}; }
    void setHudOpacity(float) override {}
    std::unique_ptr<QmHudPicture> loadPicture(const std::string&) override { return nullptr; }
    void drawPicture(const QmHudPicture&, int32_t, int32_t, int32_t, int32_t) override {}
    std::unique_ptr<QmHudPicture> makeCaption(const std::string&, const std::string&, int32_t) override
    {
        return nullptr;
    }
    void drawCaption(const QmHudPicture&, float, float) override {}
    int32_t titleFontSize() override { return kTitleFontSize; }
    std::string menuText(const std::string& key) override { return key; }

private:
    static constexpr int32_t kTitleFontSize = 40;
};

// Registers the host's services (not owned; they must outlive their use);
// null restores the default.
void setHostServices(QmHostServices* services);
QmHostServices& hostServices();
