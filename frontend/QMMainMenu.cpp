/*
 * Builds the main menu and sends each choice on to its screen. init loads the background, stacks
 * three buttons with their labels, adds two corner buttons and fills selectable_, the list the
 * keys walk through. Buttons, labels and kMainButtons share one index, and a label carries its
 * button's selector, so it can stand in for a missing picture. The keys change selectedIndex_
 * through moveSelection and trigger the item there, which ends in the same on... methods as a
 * mouse click. The stored kIsFirstLaunch flag decides whether the music starts over on entry.
 */
#include "QMMainMenu.h"
#include "SelectionRing.h"

#include "CCApplication.h"
#include "CCUserDefault.h"
#include "MenuSounds.h"
#include "QmLog.h"
#include "ScreenLinks.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "StringsLoader.h"

#include "shellapi.h"

#include <string>
#include <vector>

using namespace cocos2d;

namespace {

constexpr const char* kBackgroundBase = "qm_bg_ppal";
// Used when no resolution is stored; the size selects the background picture.
constexpr int32_t kDefaultResolutionWidth = 1024;
constexpr int32_t kDefaultResolutionHeight = 768;
// The bindings whose virtual-key codes the menu's keys are stored at.

constexpr const char* kMainButtonPicture = "qm_main_button";
constexpr const char* kSocialPicture = "qm_facebook";
constexpr const char* kCreditsPicture = "qm_credits";
constexpr const char* kLabelFont = "ressources/fonts/Pixel Arial 11.ttf";
// Taken from labelFontBaseSize_: 32 - 12 gives labels of size 20.
constexpr int32_t kLabelFontReduction = 12;
// Labels sit this far above the centre of their button.
constexpr float kLabelRaise = 8;
// Main buttons are stacked 1.2 button heights apart.
constexpr float kButtonSpacing = 1.2f;

// The layout's clamped height, and the offsets that centre it in taller
// pictures and lower the buttons on short ones.
constexpr float kLayoutHeight = 720;
// Layouts of this height or less have their button stack lowered; see offsetB in init.
constexpr float kShortLayoutHeight = 600;
constexpr float kShortLayoutRaise = 10;

constexpr const wchar_t* kSocialPageAddress = L"https://www.facebook.com/";

// One main button: the key of its text and the selector that its picture and its label share.
struct MainButton {
    const char* stringKey;
    SEL_MenuHandler selector;
};

// Must have as many entries as mainButtons_ and labels_, because the loops over those arrays index
// this table. The order is also that of the key selection.
const MainButton kMainButtons[] = {
    {"play", menu_selector(QMMainMenu::onPlay)},
    {"settings_title", menu_selector(QMMainMenu::onSettings)},
    {"quit_app_button", menu_selector(QMMainMenu::onQuit)},
};

// Opens the screen that the maker builds, as a menu screen; nothing when it
// cannot be built.
void openMenuScreen(CCLayer* layer)
{
    if (layer != nullptr) {
        changeScene(layer, true);
    }
}

} // namespace

bool QMMainMenu::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    // Leaving another screen can leave its textures without a user; they are dropped before this
    // menu loads its own.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    selectedIndex_ = 0;

    const std::string backgroundName = backgroundNameForResolution(
        kBackgroundBase, settingsStore().getIntegerForKey(SettingsKey::kResolutionWidth, kDefaultResolutionWidth),
        settingsStore().getIntegerForKey(SettingsKey::kResolutionHeight, kDefaultResolutionHeight));
    background_ = backgroundSprite(backgroundName);
    CCNode* layoutParent = this;
    float width = 0;
    float height = 0;
    if (background_ != nullptr) {
        addChild(background_, 0);
        const CCSize box = background_->boundingBox().size;
        // The bounding box is scaled, while the items are placed in the background's unscaled
        // coordinates.
        width = box.width / background_->getScale();
        height = box.height / background_->getScale();
        layoutParent = background_;
    } else {
        // Without its picture the menu is laid out in the window.
        qmLog("cannot load the background ressources/backgrounds/%s", backgroundName.c_str());
        const CCSize window = CCDirector::sharedDirector()->getWinSize();
        width = window.width;
        height = window.height;
    }

    int32_t offsetA = 0;
    float clampedHeight = height;
    if (height > kLayoutHeight) {
        // A picture 768 high gives 24, and the layout height becomes 720. The corner buttons are
        // raised by this margin so they stay inside the band.
        offsetA = static_cast<int32_t>((height - kLayoutHeight) / 2);
        clampedHeight = kLayoutHeight;
    }
    int32_t offsetB = offsetA;
    if (clampedHeight <= kShortLayoutHeight) {
        // Negative on short layouts, which moves the main buttons down: a height of 600 gives (600
        // - 720) / 2 + 10 = -50. Heights above 600 and up to 720 keep an offset of 0.
        offsetB = static_cast<int32_t>((clampedHeight - kLayoutHeight) / 2 + kShortLayoutRaise);
    }
    backgroundWidth_ = width;
    backgroundHeight_ = clampedHeight;

    // A button may be null when its picture is missing; its label is made in any case, and the
    // code below relies on that.
    for (std::size_t index = 0; index < mainButtons_.size(); ++index) {
        mainButtons_[index] = menuItemWithRoll(kMainButtonPicture, this, kMainButtons[index].selector);
        labels_[index] = makeLabel(index);
    }
    // Without the button picture the labels are stacked by their own height.
    CCNode* first = mainButtons_[0] != nullptr ? static_cast<CCNode*>(mainButtons_[0]) : labels_[0];
    const float buttonHeight = first->getContentSize().height;
    const float x = width / 2;
    // The centre of the top button. Height 768 gives 360 + 24 = 384, the true middle; height 600
    // gives 300 - 50 = 250.
    const float y0 = clampedHeight / 2 + static_cast<float>(offsetB);
    for (std::size_t index = 0; index < mainButtons_.size(); ++index) {
        // Rows go downwards from y0: with y0 384 and buttons 100 high they lie at 384, 264 and
        // 144.
        const float y = y0 - kButtonSpacing * static_cast<float>(index) * buttonHeight;
        if (mainButtons_[index] != nullptr) {
            mainButtons_[index]->setPosition(ccp(x, y));
        }
        labels_[index]->setPosition(ccp(x, y + kLabelRaise));
    }

    socialButton_ = menuItemWithRoll(kSocialPicture, this, menu_selector(QMMainMenu::onSocialPage));
    if (socialButton_ != nullptr) {
        socialButton_->setPosition(
            ccp(0.9f * width, socialButton_->getContentSize().height / 2 + static_cast<float>(offsetA)));
        // Placed and put in the menu like the others, but hidden; selectable_ has no entry for it,
        // so the keys do not reach it.
        socialButton_->setIsVisible(false);
    }
    creditsButton_ = menuItemWithRoll(kCreditsPicture, this, menu_selector(QMMainMenu::onCredits));
    if (creditsButton_ != nullptr) {
        creditsButton_->setPosition(
            ccp(width / 10, creditsButton_->getContentSize().height / 2 + static_cast<float>(offsetA)));
    }

    // Items whose picture is missing are left out; the toolkit has said so.
    std::vector<CCMenuItem*> items;
    // Each button comes before its label, so the label is added later and drawn over the picture.
    for (CCMenuItem* item : {static_cast<CCMenuItem*>(mainButtons_[0]), static_cast<CCMenuItem*>(labels_[0]),
                             static_cast<CCMenuItem*>(mainButtons_[1]), static_cast<CCMenuItem*>(labels_[1]),
                             static_cast<CCMenuItem*>(mainButtons_[2]), static_cast<CCMenuItem*>(labels_[2]),
                             static_cast<CCMenuItem*>(socialButton_), static_cast<CCMenuItem*>(creditsButton_)}) {
        if (item != nullptr) {
            items.push_back(item);
        }
    }
    CCMenu* menu = CCMenu::menuWithArray(items);
    menu->setPosition(ccp(0, 0));
    layoutParent->addChild(menu, 1);

    // A main button without its picture is reached through its label.
    for (std::size_t index = 0; index < mainButtons_.size(); ++index) {
        selectable_[index] = mainButtons_[index] != nullptr ? static_cast<CCMenuItem*>(mainButtons_[index])
                                                            : static_cast<CCMenuItem*>(labels_[index]);
    }
    // May be null when the credits picture is missing; activateSelected tests for that.
    selectable_[3] = creditsButton_;
    // A step of 0 keeps Play selected and moves the pointer there. selectable_ must be filled by
    // now, since moveSelection reads it.
    moveSelection(0);

    // The players exist from the first entry on, whatever the flag reads, so
    // that every later click has a player.
    createMenuSoundPlayers();
    // Set when a level is started and when the game returns here; the back actions of the credits
    // and of the level selection clear it, so the music plays on after them.
    if (settingsStore().getBoolForKey(SettingsKey::kIsFirstLaunch, false)) {
        playFromBeginning(menuMusicPlayer);
    }
    return true;
}

CCMenuItemLabel* QMMainMenu::makeLabel(std::size_t index)
{
    // The text is read once, in the language loaded now; a change of language shows when the menu
    // is built again.
    const std::string text = StringsLoader::instance()->get(kMainButtons[index].stringKey);
    CCLabelTTF* label = CCLabelTTF::labelWithString(text.c_str(), kLabelFont,
                                                    static_cast<float>(labelFontBaseSize_ - kLabelFontReduction));
    label->setColor(ccc3(255, 255, 255));
    return CCMenuItemLabel::itemWithLabel(label, this, kMainButtons[index].selector);
}

void QMMainMenu::onEnterTransitionDidFinish()
{
    // Switched on only after the transition; keyBackClicked also uses this state to tell whether
    // it has already run.
    setIsKeypadEnabled(true);
    static constexpr KeyCallback<QMMainMenu> kKeyCallbacks[] = {{SettingsKey::kPadDownKeyboard, &QMMainMenu::selectNext},
                                                                {SettingsKey::kPadUpKeyboard, &QMMainMenu::selectPrevious},
                                                                {SettingsKey::kBtnAKeyboard, &QMMainMenu::activateSelected}};
    keys_.put(this, kKeyCallbacks);
    CCLayer::onEnterTransitionDidFinish();
}

void QMMainMenu::onExit()
{
    keys_.removeAll();
    CCLayer::onExit();
}

void QMMainMenu::moveSelection(int32_t step)
{
    // The ring holds kSelectableCount entries, so a step of 1 from credits (3) leads to Play (0),
    // and a step of -1 from Play leads to credits.
    selectedIndex_ = SelectionRing{kSelectableCount, {}}.moved(selectedIndex_, step);
    warpCursorToNode(selectable_[static_cast<std::size_t>(selectedIndex_)]);
}

void QMMainMenu::selectNext()
{
    moveSelection(1);
}

void QMMainMenu::selectPrevious()
{
    moveSelection(-1);
}

void QMMainMenu::activateSelected()
{
    // A null entry is a button without a picture; the key then has no effect.
    if (CCMenuItem* item = selectable_[static_cast<std::size_t>(selectedIndex_)]) {
        item->activate();
    }
}

void QMMainMenu::onPlay(CCObject*)
{
    // Stored before the level selection opens. Going back from there clears it again, so it
    // survives only when a level is really started or the game returns.
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, true);
    playClickSound();
    openMenuScreen(makeLevelSelectLayer());
}

void QMMainMenu::onSettings(CCObject*)
{
    // The click is heard even when the screen cannot be built and the menu stays.
    playClickSound();
    openMenuScreen(makeSettingsLayer());
}

void QMMainMenu::onCredits(CCObject*)
{
    playClickSound();
    openMenuScreen(makeCreditsLayer());
}

void QMMainMenu::onQuit(CCObject*)
{
    // Asks the application to stop instead of ending the director as keyBackClicked does.
    if (CCApplication* application = CCApplication::sharedApplication()) {
        application->requestQuit();
    }
}

void QMMainMenu::onSocialPage(CCObject*)
{
    playClickSound();
    // Hands the address to the program that Windows has registered for it. The menu stays open and
    // the result is not looked at.
    ShellExecuteW(nullptr, L"open", kSocialPageAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

void QMMainMenu::keyBackClicked()
{
    // The keypad goes off first, so a second back key (even one already on
    // its way in the same dispatch) ends nothing again.
    if (!getIsKeypadEnabled()) {
        // Already off, so the end was requested before.
        return;
    }
    setIsKeypadEnabled(false);
    CCDirector::sharedDirector()->end();
}
