#pragma once

// The game core's up-calls answered by the host layer: the director's window
// size, the screen renderer, the GL view and the emulator host of the
// process. The menu language is the front end's: the start-up stores it here.
// Registered by the application when its loop starts. The game core's
// overlays are drawn through the renderer's "hud" program; the menu texts and
// the title font size come from the front end, which hands them over at
// start-up.

#include "QmHostServices.h"

#include <atomic>
#include <functional>

class HostServices : public QmNullHostServices {
public:
    static HostServices& instance();

    WinSize getWinSize() override;
    void setSourceSize(int32_t width, int32_t height) override;
    void setLinearFiltering(bool on) override;
    bool isFullScreen() override;
    void setFullScreenRequested(bool requested) override;
    void resize(int32_t width, int32_t height) override;
    void requestPause() override;
    void scheduleSessionEnd() override;
    void setBlankFrames(int32_t frames) override;
    int32_t menuLanguage() override { return menuLanguage_.load(); }

    void enableBlending() override;
    Viewport viewport() override;
    void setHudOpacity(float opacity) override;
    std::unique_ptr<QmHudPicture> loadPicture(const std::string& path) override;
    void drawPicture(const QmHudPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height) override;
    std::unique_ptr<QmHudPicture> makeCaption(const std::string& text, const std::string& font, int32_t size) override;
    void drawCaption(const QmHudPicture& caption, float x, float y) override;
    int32_t titleFontSize() override;
    std::string menuText(const std::string& key) override;

    void setMenuLanguage(int32_t language) { menuLanguage_.store(language); }

    // The front end's menu texts and title font size (main thread); unset,
    // the default's answers stand.
    using MenuTextSource = std::function<std::string(const std::string&)>;
    using FontSizeSource = std::function<int32_t()>;
    void setMenuTextSource(MenuTextSource texts, FontSizeSource titleFontSize);

private:
    std::atomic<int32_t> menuLanguage_{QmNullHostServices::kLanguageEnglish};
    MenuTextSource menuTexts_;
    FontSizeSource titleFontSize_;
};
