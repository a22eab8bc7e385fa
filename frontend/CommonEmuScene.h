#pragma once

#include "EmulatorHandler.h"
#include "cocos2d.h"

#include <array>
#include <cstdint>
#include <string>

// The layer that hosts a running chapter and the host's partner while it
// runs. While the game plays, the application is in game mode and the layer
// is hidden; a pause shows its pause menu (resume, settings, quit and a small
// back button) over the last game frame. Every scene change asked for from
// inside a handler call happens at the next director tick. The pause menu
// itself is built by the derived scene. The base also carries a start path of
// its own (back into an open menu after the key or video options) and a
// five-item menu driven by the keypad's down, up and enter keys; the scene of
// this program starts through its own init and no keypad sends those keys.
class CommonEmuScene : public cocos2d::CCLayer, public EmulatorHandler {
public:
    // The selectable items: the resume, settings and quit pictures, then back.
    static constexpr int32_t kSelectableCount = 4;
    // The five-item menu: its items 1-5 (0 when none is chosen yet), the ones
    // that act, and the volume levels its volume item steps through.
    static constexpr int32_t kInGameMenuItemCount = 5;
    static constexpr int32_t kResumeMenuItem = 1;
    static constexpr int32_t kVolumeMenuItem = 2;
    static constexpr int32_t kQuitMenuItem = 5;
    static constexpr int32_t kVolumeOff = 6;
    static constexpr float kVolumePerLevel = 0.2f;
    static constexpr const char* kPreselectSound = "quilme_preselect.mp3";

    ~CommonEmuScene() override;

    // The base's own start: the layer, the menu and the handler; back from
    // the key or video options the menu opens at once (the video options
    // applied to the renderer), otherwise play begins at the next tick.
    bool init() override;
    virtual void buildPauseMenu() = 0;
    virtual void closeInGameMenu();
    virtual void onScoreChanged() = 0;

    // Leaves the key and touch dispatchers, and stops being the handler.
    void onExit() override;
    // The keypad's back key closes an open menu and resumes play.
    void keyBackClicked() override;
    // The five-item menu: down and up step its selection, enter acts on it.
    void keyDownClicked() override;
    void keyUpClicked() override;
    void keyEnterClicked() override;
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
    int32_t inGameMenuSelection() const { return inGameMenuSelection_; }
    int32_t volumeLevel() const { return volumeLevel_; }
    cocos2d::CCLabelTTF* descriptionLabel() const { return descriptionLabel_; }
    const std::string& volumeText() const { return volumeText_; }
    int32_t selectedIndex() const { return selected_; }
    cocos2d::CCMenuItem* selectableItem(int32_t index) const { return items_[static_cast<std::size_t>(index)]; }
    // A replacement scene has been asked for; the scene only waits to go.
    bool isLeaving() const { return leaving_; }

protected:
    // The selection moved by `step`, wrapped into 0..3, with the pointer onto
    // the newly selected item.
    void moveSelection(int32_t step);
    // Runs `member` once at the next director tick.
    void scheduleOnce(cocos2d::SEL_SCHEDULE member);
    // Switches to the layer (a menu screen) and marks this scene as leaving.
    void leaveFor(cocos2d::CCLayer* layer);
    // The description label (kept by the scene, never shown) with the text
    // of the strings key.
    void setDescription(const char* textKey);
    void makeDescriptionLabel(const cocos2d::CCPoint& position, float fontSize);

    // The pause background's unscaled size (its height at most 720).
    float pictureWidth_ = 0;
    float pictureHeight_ = 0;
    int32_t volumeLevel_ = 0;
    int32_t fontSize_ = 0;
    std::array<cocos2d::CCMenuItemSprite*, 3> buttonImages_{}; // resume, settings, quit
    std::array<cocos2d::CCMenuItemLabel*, 3> textItems_{};
    bool menuOpen_ = false;
    int32_t selected_ = 0;
    int32_t inGameMenuSelection_ = 0;
    cocos2d::CCLabelTTF* descriptionLabel_ = nullptr;
    std::string volumeText_;
    std::array<cocos2d::CCMenuItem*, kSelectableCount> items_{};
    bool leaving_ = false;

    // One-shot selectors of init and the handler calls.
    void beginPlayScheduled(cocos2d::ccTime elapsed);
    void openInGameMenuScheduled(cocos2d::ccTime elapsed);
    void quitToMainMenuScheduled(cocos2d::ccTime elapsed);
    void onGameOverScheduled(cocos2d::ccTime elapsed);

private:
    // The five-item menu's selection moved by `step` (wrapping within 1-5).
    void stepInGameMenu(int32_t step);
    // The next volume level (1-6, 6 off), shown, applied and stored.
    void stepVolume();
    // Back from the video options: the stored picture options on the renderer.
    static void applyVideoOptions();
    // Stores the score in "highscores" when it beats the run's difficulty's.
    void recordHighScore(int32_t score);
    static bool hasResultsToShow();
};
