#pragma once

#include "MenuToolkit.h"
#include "ScreenKeys.h"

#include <array>
#include <cstdint>

// The main menu: the hub the splash screen opens and the other screens return
// to. Three stacked buttons (Play, Settings, Quit) with text labels, a credits
// button in the lower-left corner and a hidden social-network button in the
// lower-right one. The keys move the pointer over Play, Settings, Quit and
// credits, in that order, and activate the item under it; the keypad's back
// key ends the program. Every entry makes sure the shared menu sound players
// exist; an entry with "isFirstLaunch" set starts the menu music from its
// beginning.
class QMMainMenu : public MenuScreen {
public:
    static constexpr int32_t kSelectableCount = 4;
    static constexpr int32_t kLabelFontBaseSize = 32;

    static QMMainMenu* node() { return makeScreen<QMMainMenu>(); }

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void keyBackClicked() override;

    // Key callbacks.
    void selectNext();
    void selectPrevious();
    void activateSelected();

    // Item selectors; the sender is ignored.
    void onPlay(cocos2d::CCObject* sender);
    void onSettings(cocos2d::CCObject* sender);
    void onCredits(cocos2d::CCObject* sender);
    void onQuit(cocos2d::CCObject* sender);
    void onSocialPage(cocos2d::CCObject* sender);

    int32_t selectedIndex() const { return selectedIndex_; }
    cocos2d::CCMenuItem* selectableItem(int32_t index) const { return selectable_[static_cast<std::size_t>(index)]; }
    cocos2d::CCSprite* background() const { return background_; }

private:
    // The selection moved by `step`, wrapped into 0..3, with the pointer onto
    // the newly selected item.
    void moveSelection(int32_t step);
    // The label item of a main button, with the button's selector.
    cocos2d::CCMenuItemLabel* makeLabel(std::size_t index);

    std::array<cocos2d::CCMenuItemLabel*, 3> labels_{};
    cocos2d::CCSprite* background_ = nullptr;
    float backgroundWidth_ = 0;
    float backgroundHeight_ = 0;
    int32_t labelFontBaseSize_ = kLabelFontBaseSize;
    int32_t selectedIndex_ = 0;
    ScreenKeys keys_;
    std::array<cocos2d::CCMenuItemSprite*, 3> mainButtons_{};
    cocos2d::CCMenuItemSprite* socialButton_ = nullptr;
    cocos2d::CCMenuItemSprite* creditsButton_ = nullptr;
    // Play, Settings, Quit, credits.
    std::array<cocos2d::CCMenuItem*, kSelectableCount> selectable_{};
};
