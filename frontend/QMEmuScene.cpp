/*
 * Runs the scene in which the game is played and builds its pause menu of resume, settings and
 * quit. init fills the menu before it selects an item, registers the scene in
 * currentEmulatorHandler and leaves the start of play to a scheduled call. Each row is a picture
 * and a text that share one selector, so the mouse can hit either, while the keys step through the
 * pictures and the back button in items_. Key presses are dropped once leaving_ is set, and the
 * key bindings last from the end of the entry transition to onExit.
 */
#include "QMEmuScene.h"

#include "AchievementRecords.h"
#include "CCUserDefault.h"
#include "QmLog.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "StringsLoader.h"

using namespace cocos2d;

namespace {

constexpr const char* kButtonPicture = "qm_button_pause";
constexpr const char* kBackPicture = "qm_back";
// Doubles as the default for a missing setting, so an unset height selects the tall picture.
constexpr int32_t kTallBackgroundHeight = 1024;

} // namespace

bool QMEmuScene::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    // Textures that nothing uses any more are dropped before the pause menu loads its own.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    volumeLevel_ = settingsStore().getIntegerForKey(SettingsKey::kVolume, 0);
    buildPauseMenu();
    // Comes after buildPauseMenu, which fills items_ and sets selected_.
    moveSelection(0);
    currentEmulatorHandler = this;
    // The scheduler makes this call after init has returned, so play does not begin on a
    // half-built scene.
    scheduleOnce(schedule_selector(QMEmuScene::beginPlayScheduled));
    return true;
}

void QMEmuScene::onEnterTransitionDidFinish()
{
    static constexpr KeyCallback<QMEmuScene> kKeyCallbacks[] = {{SettingsKey::kPadDownKeyboard, &QMEmuScene::selectNext},
                                                                {SettingsKey::kPadUpKeyboard, &QMEmuScene::selectPrevious},
                                                                {SettingsKey::kBtnAKeyboard, &QMEmuScene::activateSelected}};
    keys_.put(this, kKeyCallbacks);
    CCLayer::onEnterTransitionDidFinish();
}

void QMEmuScene::onExit()
{
    keys_.removeAll();
    CommonEmuScene::onExit();
}

void QMEmuScene::buildPauseMenu()
{
    // Only a height of exactly 1024 counts as tall; 960 or 1080 get the 1280x720 picture.
    const bool tall = settingsStore().getIntegerForKey(SettingsKey::kResolutionHeight, kTallBackgroundHeight) ==
                      kTallBackgroundHeight;
    background_ = backgroundSprite(tall ? "qm_bg_pause_1280x1024" : "qm_bg_pause_1280x720");
    if (background_ == nullptr) {
        qmLog("cannot load the pause menu's background");
        // Without the background there is no menu at all, and items_ is not filled here.
        return;
    }
    addChild(background_, 0);

    pictureWidth_ = background_->getContentSize().width;
    pictureHeight_ = background_->getContentSize().height;
    float offset = 0;
    if (pictureHeight_ > kHighestPictureHeight) {
        // Centres the layout band in a tall picture, cut to a whole pixel: a height of 1024 gives
        // (1024 - 720) / 2 = 152, and the layout height becomes 720.
        offset = static_cast<float>(static_cast<int32_t>((pictureHeight_ - kHighestPictureHeight) / 2));
        pictureHeight_ = kHighestPictureHeight;
    }
    // Only the five-item menu changes its text; it is never shown.
    makeDescriptionLabel(ccp(pictureWidth_ / 2, pictureHeight_ / 11),
                         static_cast<float>(smallFontSize(fontSize_)));

    // selectors, texts and buttonImages_ share the row as index, so a change of order must be made
    // in all of them.
    const std::array<SEL_MenuHandler, 3> selectors = {menu_selector(QMEmuScene::onResumeButton),
                                                      menu_selector(QMEmuScene::onSettingsButton),
                                                      menu_selector(QMEmuScene::onQuitScheduled)};
    const std::array<const char*, 3> texts = {"resume_game_button", "settings_button", "quit_game_button"};
    // The pictures are made in a loop of their own because the first one's height spaces the rows
    // below.
    for (std::size_t row = 0; row < buttonImages_.size(); ++row) {
        buttonImages_[row] = menuItemWithRoll(kButtonPicture, this, selectors[row]);
    }
    const float buttonHeight = buttonImages_[0] != nullptr ? buttonImages_[0]->getContentSize().height : 0;
    for (std::size_t row = 0; row < buttonImages_.size(); ++row) {
        // Rows are two button heights apart, counted down from the top. With offset 152 and
        // buttons 60 high the rows lie at 722, 602 and 482; in a picture 720 high they lie at 570,
        // 450 and 330.
        const float y = offset + pictureHeight_ - kFirstRowBelowTop - 2 * static_cast<float>(row) * buttonHeight;
        addRow(row, texts[row], selectors[row], y);
    }

    CCMenuItemSprite* back = menuItemWithRoll(kBackPicture, this, menu_selector(QMEmuScene::onResumeButton));
    if (back != nullptr) {
        back->setScale(kBackScale);
        back->setAnchorPoint(ccp(0, 0));
        back->setPosition(ccp(0, 0));
    }

    // The order the keys follow. The texts are left out, since each repeats its picture's action,
    // and an entry is null when its picture could not be loaded.
    items_ = {buttonImages_[0], buttonImages_[1], buttonImages_[2], back};
    selected_ = 0;
    CCMenu* menu = CCMenu::menuWithItems(buttonImages_[0], textItems_[0], buttonImages_[1], textItems_[1],
                                         buttonImages_[2], textItems_[2], back);
    menu->setPosition(ccp(0, 0));
    // As a child of the background the menu goes away together with it.
    background_->addChild(menu);
}

void QMEmuScene::addRow(std::size_t row, const char* textKey, SEL_MenuHandler selector, float y)
{
    const CCPoint position = ccp(kRowX, y);
    const float fontSize = static_cast<float>(textFontSize(fontSize_) - kFontSizeReduction);
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(StringsLoader::instance()->get(textKey).c_str(), kFontFile, fontSize);
    label->setColor(kTextColour);
    // Made with the row's selector, so a click on the words acts like a click on the picture.
    // buttonImages_[row] must already be set when addRow is called, or the picture is not
    // positioned.
    textItems_[row] = CCMenuItemLabel::itemWithLabel(label, this, selector);
    textItems_[row]->setPosition(position);
    if (buttonImages_[row] != nullptr) {
        buttonImages_[row]->setPosition(position);
    }
}

void QMEmuScene::removeAllChildrenWithCleanup(bool cleanup)
{
    CommonEmuScene::removeAllChildrenWithCleanup(cleanup);
    // The sprite has just lost its parent, so the pointer is cleared and background() returns null
    // from here on.
    background_ = nullptr;
}

void QMEmuScene::achievementUnlocked(int32_t index)
{
    const std::vector<AchievementRecord*>& records = achievementRecords();
    // The index comes from outside this class. With 10 records 0 to 9 pass; a negative or larger
    // index is ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) {
        return;
    }
    unlockAchievement(records[static_cast<std::size_t>(index)]);
}

void QMEmuScene::selectNext()
{
    // The keys stay bound until onExit, so a press can still arrive while the scene is on its way
    // out.
    if (!leaving_) {
        moveSelection(1);
    }
}

void QMEmuScene::selectPrevious()
{
    if (!leaving_) {
        moveSelection(-1);
    }
}

void QMEmuScene::activateSelected()
{
    CCMenuItem* item = items_[static_cast<std::size_t>(selected_)];
    // The selected entry is null when its picture is missing; the key then does nothing.
    if (leaving_ || item == nullptr) {
        return;
    }
    // The selector may take the menu down and release the item while activate() is still running
    // in it. The extra reference keeps it alive until the call returns.
    item->retain();
    item->activate();
    item->release();
}
