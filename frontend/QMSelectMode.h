#pragma once

// The chapter-selection screen that the main menu's Play opens: a carousel of
// chapter pictures with the chosen chapter in the middle, its title, up to two
// unlocked chapters on each side, arrows to slide to the previous or next
// unlocked chapter and a back button. A click on the middle picture, or the
// action key while the picture is the key target, starts that chapter with
// the stored difficulty. The screen is the current EmulatorHandler while it is
// on stage. Main thread only.

#include "GenericMPScene.h"
#include "ScreenKeys.h"

#include <array>
#include <cstdint>
#include <string>

class QMSelectMode : public GenericMPScene {
public:
    static constexpr int32_t kFirstChapter = 1;
    static constexpr int32_t kLastChapter = 35;
    static constexpr float kSlideDuration = 0.2f;
    static constexpr float kBobDuration = 0.4f;
    // Slot spacing as a share of the middle picture's width.
    static constexpr float kSlotSpacing = 1.1f;
    static constexpr float kArrowSpacing = 0.6f;
    // The laid-out height of the background; taller pictures are centred on it.
    static constexpr float kLayoutHeight = 720;
    static constexpr float kTitleX = 300;
    static constexpr float kTitleBelowMiddle = 180;
    // Size of the plain picture that stands in for a chapter picture that
    // cannot be loaded.
    static constexpr float kDefaultPictureWidth = 256;
    static constexpr float kDefaultPictureHeight = 160;

    using ChapterBits = std::array<uint32_t, 2>;

    // Key targets: what the action key acts on.
    enum KeyTarget : int32_t { kNoTarget = -1, kChapterTarget = 0, kBackTarget = 1, kKeyTargetCount };

    static QMSelectMode* node() { return makeScreen<QMSelectMode>(); }

    bool init() override;
    void back() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void keyBackClicked() override;

    // EmulatorHandler: both return to the main menu at the next director tick.
    void quit() override;
    void alertAndQuit() override;

    // The chapter's title in the menu language or, in picture mode, the name
    // part of its picture (the English title unless the chapter has a fixed
    // name); the English texts must be loaded for picture mode.
    static std::string levelTitleKey(int32_t chapter, bool pictureMode);
    // "thumbs/" + name part + "_" + the chapter's checkpoint value.
    static std::string pictureBaseName(int32_t chapter);
    // The highest unlocked chapter below n, or -1.
    static int32_t previousUnlockedLevel(int32_t n, const ChapterBits& bits);
    // The lowest unlocked chapter above n up to the last one, or -1.
    static int32_t nextUnlockedLevel(int32_t n, const ChapterBits& bits);

    // The arrows' selectors (and the left and right keys).
    void slideToNext(cocos2d::CCObject* sender);
    void slideToPrevious(cocos2d::CCObject* sender);
    // The chapter button's selector (and the action key on the picture).
    void startSelectedLevel(cocos2d::CCObject* sender);
    // The down and up keys: the key target moves between the picture and the
    // back button.
    void moveKeyboardSelection();
    void onLeftKey();
    void onRightKey();
    void onActionKey();

    // What the screen shows, for its owner and its tests.
    int32_t currentChapter() const { return currentChapter_; }
    int32_t keyTarget() const { return keyTarget_; }
    bool isSliding() const { return sliding_; }
    // Slots from the second previous (-2) to the second next (+2); null when
    // empty or once the screen is leaving.
    cocos2d::CCSprite* picture(int slot) const;
    cocos2d::CCMenuItem* leftArrow() const { return leftArrow_; }
    cocos2d::CCMenuItem* rightArrow() const { return rightArrow_; }
    cocos2d::CCMenuItem* chapterButton() const { return chapterButton_; }
    cocos2d::CCMenuItem* backButton() const { return backButton_; }
    cocos2d::CCLabelTTF* titleLabel() const { return titleLabel_; }
    cocos2d::CCLayer* carouselLayer() const { return carouselLayer_; }
    // The background's laid-out size and vertical offset.
    float backgroundWidth() const { return backgroundWidth_; }
    float backgroundHeight() const { return backgroundHeight_; }
    float verticalOffset() const { return verticalOffset_; }

private:
    void buildCarousel();
    void addBackground();
    void addMenu();
    void bobArrows();
    // The chapter's picture, or a plain one of the default size; at (x, yc)
    // in the carousel layer, below the titles.
    cocos2d::CCSprite* addPicture(int32_t chapter, float x);
    cocos2d::CCLabelTTF* addTitle(float x);
    void onSlideLeftDone();
    void onSlideRightDone();
    void updateTitle();
    void showArrows();
    void returnToMainMenu(cocos2d::ccTime elapsed);
    void scheduleReturnToMainMenu();
    // Marks the screen as leaving and removes its children (their touch and
    // keypad handling first); false when it was already leaving.
    bool leave();

    static const ChapterBits& chapterBits();
    // The middle picture's width, the unit of the slot spacing.
    float pictureWidth() const;
    float middleY() const { return backgroundHeight_ / 2 + verticalOffset_; }
    float slotX(float slots) const { return backgroundWidth_ / 2 + slots * kSlotSpacing * pictureWidth(); }

    float backgroundWidth_ = 0;
    float backgroundHeight_ = 0;
    float verticalOffset_ = 0;
    cocos2d::CCLabelTTF* titleLabel_ = nullptr;
    cocos2d::CCLabelTTF* incomingTitle_ = nullptr;
    cocos2d::CCLayer* carouselLayer_ = nullptr;
    cocos2d::CCMenu* menu_ = nullptr;
    cocos2d::CCSprite* previous_ = nullptr;
    cocos2d::CCSprite* secondPrevious_ = nullptr;
    cocos2d::CCSprite* next_ = nullptr;
    cocos2d::CCSprite* secondNext_ = nullptr;
    cocos2d::CCSprite* middle_ = nullptr;
    cocos2d::CCMenuItem* leftArrow_ = nullptr;
    cocos2d::CCMenuItem* rightArrow_ = nullptr;
    cocos2d::CCMenuItem* chapterButton_ = nullptr;
    int32_t currentChapter_ = kFirstChapter;
    bool sliding_ = false;
    bool previousQueued_ = false;
    bool nextQueued_ = false;
    int32_t fontSize_ = 0;
    cocos2d::CCMenuItem* backButton_ = nullptr;
    int32_t keyTarget_ = kNoTarget;
    ScreenKeys keys_;
    // Set by every exit action: key callbacks still registered until the
    // scene's exit then do nothing.
    bool leaving_ = false;
};
