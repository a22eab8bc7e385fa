#pragma once

// The settings screen: five option rows (difficulty, music remastering, high
// resolution, full screen, resolution), the Controls button, the Reset save
// button with its yes/no question, and the back button. Each press stores its
// option at once; leaving the screen makes the game state apply the options
// and writes the settings file. It returns to the main menu, or into the
// paused game when it was opened from the pause menu. Main thread only.

#include "MenuToolkit.h"
#include "ScreenKeys.h"

#include <array>
#include <functional>

// What the screen reaches outside itself: the menu sounds, the game state's
// options and progression, and the screens it leaves for. Start-up and the
// other screens' code fill them in; tests put their own in place.
struct SettingsLinks {
    using ScreenMaker = std::function<cocos2d::CCLayer*()>;

    std::function<void()> clickSound;
    std::function<void()> backSound;
    std::function<void()> resetSound;
    // The game state's applyOptions and resetProgression (true when the file
    // was written).
    std::function<void()> applyOptions;
    std::function<bool()> resetProgression;
    // New, autoreleased layers; null when the screen cannot be built.
    ScreenMaker mainMenu;
    ScreenMaker inGame;
    ScreenMaker controls;
};

// The links in use. By default they are the shared menu sounds, the process's
// game state, the main menu and in-game scene of the screen links, and the
// controls screen. A screen maker that builds nothing leaves the settings
// screen where it is.
SettingsLinks& settingsLinks();
void resetSettingsLinks();

class QMSettings : public MenuScreen {
public:
    // Rows in navigation order.
    enum Row {
        kDifficultyRow,
        kMusicRemasteringRow,
        kHighResolutionRow,
        kFullScreenRow,
        kResolutionRow,
        kControlsRow,
        kResetSaveRow,
        kBackRow,
        kRowCount
    };

    static QMSettings* node();

    bool init() override;
    void back() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void keyBackClicked() override;

    // Row selectors (the option button and its label share one).
    void cycleDifficulty(cocos2d::CCObject* sender);
    void toggleMusicRemastering(cocos2d::CCObject* sender);
    void toggleHighResolution(cocos2d::CCObject* sender);
    void toggleFullScreen(cocos2d::CCObject* sender);
    void cycleResolution(cocos2d::CCObject* sender);
    void openControls(cocos2d::CCObject* sender);
    void askResetSave(cocos2d::CCObject* sender);
    // The question's answers.
    void confirmResetSave(cocos2d::CCObject* sender);
    void closeResetQuestion(cocos2d::CCObject* sender);

    // Key callbacks.
    void selectNext();
    void selectPrevious();
    void onActionKey();
    void onLeftKey();
    void onRightKey();

    // What the screen shows, for its callers and tests.
    int selectedRow() const { return selectedRow_; }
    cocos2d::CCMenuItem* rowItem(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    bool questionShown() const;
    bool yesChosen() const { return yesChosen_; }
    int displayModeIndex() const { return displayModeIndex_; }
    const char* rowText(int row) const;
    cocos2d::CCSprite* background() const { return background_; }
    cocos2d::CCLabelTTF* questionLabel() const { return questionLabel_; }
    cocos2d::CCMenuItem* yesItem() const { return yesItem_; }
    cocos2d::CCMenuItem* noItem() const { return noItem_; }

private:
    void moveSelection(int delta);
    void highlightResetChoice();
    bool enabled(int row) const;
    void optionPressed();
    void toggleOption(const char* key, bool defaultValue, cocos2d::CCMenuItemLabel* label, const char* enabledText,
                      const char* disabledText);
    void showResolution(int width, int height);
    void applyAndFlush();
    void leaveFor(const SettingsLinks::ScreenMaker& maker, bool menuScreen);

    float pictureWidth_ = 0;
    float pictureHeight_ = 0;
    cocos2d::CCSprite* background_ = nullptr;
    cocos2d::CCMenuItemLabel* resolutionLabel_ = nullptr;
    cocos2d::CCMenuItemLabel* fullScreenLabel_ = nullptr;
    cocos2d::CCMenuItemLabel* highResolutionLabel_ = nullptr;
    cocos2d::CCMenuItemLabel* musicRemasteringLabel_ = nullptr;
    cocos2d::CCMenuItemLabel* difficultyLabel_ = nullptr;
    cocos2d::CCMenuItemSprite* resolutionButton_ = nullptr;
    cocos2d::CCMenuItemSprite* fullScreenButton_ = nullptr;
    cocos2d::CCMenuItemSprite* highResolutionButton_ = nullptr;
    cocos2d::CCMenuItemSprite* musicRemasteringButton_ = nullptr;
    cocos2d::CCMenuItemSprite* controlsButton_ = nullptr;
    cocos2d::CCMenuItemSprite* difficultyButton_ = nullptr;
    cocos2d::CCMenuItemSprite* resetSaveButton_ = nullptr;
    cocos2d::CCMenu* menu_ = nullptr;
    cocos2d::CCLabelTTF* questionLabel_ = nullptr;
    cocos2d::CCMenuItemLabel* yesItem_ = nullptr;
    cocos2d::CCMenuItemLabel* noItem_ = nullptr;
    int displayModeIndex_ = 0;
    std::array<cocos2d::CCMenuItem*, kRowCount> rows_{};
    int selectedRow_ = kDifficultyRow;
    ScreenKeys keys_;
    bool yesChosen_ = false;
};
