#pragma once

#include "CommonEmuScene.h"
#include "MenuToolkit.h"
#include "ScreenKeys.h"

// The in-game scene of this program: the pause menu on a background chosen by
// the window height, navigated with the menu keys, and the achievements the
// game object reports unlocked for good.
class QMEmuScene : public CommonEmuScene {
public:
    static constexpr float kRowX = 890;
    static constexpr float kFirstRowBelowTop = 150;
    static constexpr float kHighestPictureHeight = 720;
    static constexpr int32_t kFontSizeReduction = 10;
    static constexpr float kBackScale = 0.25f;
    static constexpr cocos2d::ccColor3B kTextColour{89, 240, 90};
    static constexpr const char* kFontFile = "ressources/fonts/Pixel Arial 11.ttf";

    static QMEmuScene* node() { return makeScreen<QMEmuScene>(); }

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void buildPauseMenu() override;
    void onScoreChanged() override {}
    void achievementUnlocked(int32_t index) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Key callbacks (the key table calls them in menu mode only).
    void selectNext();
    void selectPrevious();
    void activateSelected();

    cocos2d::CCSprite* background() const { return background_; }

private:
    // One row of the menu: its text and its picture, both calling `selector`.
    void addRow(std::size_t row, const char* textKey, cocos2d::SEL_MenuHandler selector, float y);

    cocos2d::CCSprite* background_ = nullptr;
    ScreenKeys keys_;
};
