#pragma once

#include "EmulatorHandler.h"
#include "cocos2d.h"

#include <array>
#include <cstdint>

// The layer that hosts a running chapter and the host's partner while it
// runs. While the game plays, the application is in game mode and the layer
// is hidden; a pause shows its pause menu (resume, settings, quit and a small
// back button) over the last game frame. Every scene change asked for from
// inside a handler call happens at the next director tick. The pause menu
// itself is built by the derived scene.
class CommonEmuScene : public cocos2d::CCLayer, public EmulatorHandler {
public:
    // The selectable items: the resume, settings and quit pictures, then back.
    static constexpr int32_t kSelectableCount = 4;

    ~CommonEmuScene() override;

    bool init() override = 0;
    virtual void buildPauseMenu() = 0;
    virtual void closeInGameMenu();
    virtual void onScoreChanged() = 0;

    // Leaves the key and touch dispatchers, and stops being the handler.
    void onExit() override;
    // The keypad's back key closes an open menu and resumes play.
    void keyBackClicked() override;
    // The menu's items go with the children.
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // EmulatorHandler.
    const char* name() override { return "CommonEmuScene"; }
    void start() override;
    void quit() override;
    void gameOver() override;
    void setScore(int32_t score) override;
    void pause() override;
    void alertAndQuit() override;

    // Play starts (or, after the settings screen, goes on): the host is told
    // to reset the run, and the application enters game mode.
    void beginPlay();
    void openInGameMenu();
    void resumeGame();
    void openSettings();
    void quitToMainMenu();
    // After a game end: the achievements screen when there is something new
    // to show, else the main menu.
    void onGameOver();

    // Menu selectors; the sender is ignored.
    void onResumeButton(cocos2d::CCObject* sender);
    void onSettingsButton(cocos2d::CCObject* sender);
    void onQuitScheduled(cocos2d::CCObject* sender);

    bool isMenuOpen() const { return menuOpen_; }
    int32_t selectedIndex() const { return selected_; }
    cocos2d::CCMenuItem* selectableItem(int32_t index) const { return items_[static_cast<std::size_t>(index)]; }
    // A replacement scene has been asked for; the scene only waits to go.
    bool isLeaving() const { return leaving_; }

protected:
    // The selection moved by `step`, wrapped into 0..3, with the pointer onto
    // the newly selected item.
    void moveSelection(int32_t step);
    static int32_t wrapSelection(int32_t index);
    // Runs `member` once at the next director tick.
    void scheduleOnce(cocos2d::SEL_SCHEDULE member);
    // Switches to the layer (a menu screen) and marks this scene as leaving.
    void leaveFor(cocos2d::CCLayer* layer);

    // The pause background's unscaled size (its height at most 720).
    float pictureWidth_ = 0;
    float pictureHeight_ = 0;
    int32_t volumeLevel_ = 0;
    int32_t fontSize_ = 0;
    std::array<cocos2d::CCMenuItemSprite*, 3> buttonImages_{}; // resume, settings, quit
    std::array<cocos2d::CCMenuItemLabel*, 3> textItems_{};
    bool menuOpen_ = false;
    int32_t selected_ = 0;
    std::array<cocos2d::CCMenuItem*, kSelectableCount> items_{};
    bool leaving_ = false;

    // One-shot selectors of init and the handler calls.
    void beginPlayScheduled(cocos2d::ccTime elapsed);
    void openInGameMenuScheduled(cocos2d::ccTime elapsed);
    void quitToMainMenuScheduled(cocos2d::ccTime elapsed);
    void onGameOverScheduled(cocos2d::ccTime elapsed);

private:
    // Stores the score in "highscores" when it beats the run's difficulty's.
    void recordHighScore(int32_t score);
    static bool hasResultsToShow();
};
