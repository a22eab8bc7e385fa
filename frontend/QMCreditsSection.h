#pragma once

#include "MenuToolkit.h"
#include "ScreenKeys.h"

#include <cstdint>
#include <string>

// The credits: the text of the menu language, one label per line of its file,
// scrolling up over the dimmed main-menu background for ever, and a back
// button. A line that starts with "#" is a green heading, preceded by a gap of
// its own height; every other line, empty ones included, is body text.
class QMCreditsSection : public MenuScreen {
public:
    // Seconds one pass of the text takes to rise.
    static constexpr float kScrollSeconds = 45;
    static constexpr int32_t kMinFontSize = 20;
    static constexpr int32_t kBodyFontReduction = 3;
    static constexpr const char* kFontName = "Thonburi-Bold";

    static QMCreditsSection* node() { return makeScreen<QMCreditsSection>(); }

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // Leaves for the main menu, or back into the running chapter when the
    // settings came from there.
    void back() override;

    // The action key's callback: leaves once.
    void onActionKey();

    cocos2d::CCLayer* textLayer() const { return textLayer_; }
    cocos2d::CCMenu* backMenu() const { return backMenu_; }

private:
    // Adds one label per line of the file to the text layer; returns the
    // cursor after the last line.
    int32_t addLines(const std::string& path, float width, int32_t offset, float height);

    int32_t fontSize_ = 0;
    float backgroundWidth_ = 0;
    float backgroundHeight_ = 0;
    cocos2d::CCMenu* backMenu_ = nullptr;
    cocos2d::CCLayer* textLayer_ = nullptr;
    bool leaving_ = false;
    ScreenKeys keys_;
};

// The credits file of a menu language: "credits/Win32/about_XX.html", English
// for any language without a file of its own.
std::string creditsFileForLanguage(int language);
