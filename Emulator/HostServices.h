#pragma once

// The game core's up-calls answered by the host layer: the director's window
// size, the screen renderer, the GL view and the emulator host of the
// process. The menu language is the front end's: the start-up stores it here.
// Registered by the application when its loop starts. The game core's
// overlay drawing (pictures, captions, menu texts) keeps the default's answers
// until the host draws them.

#include "QmHostServices.h"

#include <atomic>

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

    void setMenuLanguage(int32_t language) { menuLanguage_.store(language); }

private:
    std::atomic<int32_t> menuLanguage_{QmNullHostServices::kLanguageEnglish};
};
