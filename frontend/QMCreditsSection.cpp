/*
 * Shows the credits as a text that scrolls without end, with a back button on top. init builds it
 * all: it picks the text file from the menu language, turns each line into a label on textLayer_
 * and lets one repeating action move that layer. A running cursor, the distance from the top of
 * the layout down to the next line, both places the labels and fixes how far the layer must rise.
 * The action key and the back button end in back(), where leaving_ admits one call and stored
 * flags choose between the game and the main menu.
 */
#include "QMCreditsSection.h"

#include "CCUserDefault.h"
#include "QmLog.h"
#include "RegularFile.h"
#include "ScreenLinks.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "StringsLoader.h"

#include <algorithm>
#include <cstdio>

using namespace cocos2d;

namespace {

constexpr const char* kBackgroundBase = "qm_bg_ppal";
// Used when the settings hold no resolution yet; the size only selects which background picture is
// loaded.
constexpr int32_t kDefaultResolutionWidth = 1280;
constexpr int32_t kDefaultResolutionHeight = 960;
// Out of 255, so the picture shows at about an eighth of its strength and the text stays readable.
constexpr GLubyte kBackgroundOpacity = 32;
// Taller pictures keep the text inside a centred band of this height.
constexpr float kLayoutHeight = 720;
constexpr int32_t kFontReduction = 6;

constexpr const char* kCreditsFolder = "credits/Win32";
constexpr char kHeadingMark = '#';
constexpr ccColor3B kHeadingColour{64, 148, 64};

// The binding whose virtual-key code the action key is stored at.

constexpr const char* kBackPicture = "qm_back";
constexpr float kBackButtonScale = 0.25f;

// The next line of the file, without its line feed; false at the end.
bool readLine(std::FILE* file, std::string& line)
{
    // The caller reuses one string for the whole file, so the previous line has to go first.
    line.clear();
    // An int, not a char: EOF must stay distinct from the byte 0xFF.
    int c;
    while ((c = std::getc(file)) != EOF) {
        if (c == '\n') {
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    // A last line without a line feed still counts, while a file that ends in a line feed gives no
    // extra empty line. "a\n\nb" yields "a", "" and "b", then false.
    return !line.empty();
}

} // namespace

std::string creditsFileForLanguage(int language)
{
    const char* file = "about_en.html";
    // The numbers are the indices that StringsLoader::language() returns, so they have to stay in
    // step with it. Language 4 gives "credits/Win32/about_de.html"; 0, 1 or 9 keep the English
    // name set above.
    switch (language) {
    case 2:
        file = "about_fr.html";
        break;
    case 3:
        file = "about_it.html";
        break;
    case 4:
        file = "about_de.html";
        break;
    case 5:
        file = "about_es.html";
        break;
    default:
        break;
    }
    return std::string(kCreditsFolder) + "/" + file;
}

bool QMCreditsSection::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    // Headings use this size and body lines kBodyFontReduction less. The minimum applies to
    // headings alone: at 20 the body text is 17.
    const int32_t fontSize = std::max(textFontSize(fontSize_) - kFontReduction, kMinFontSize);

    const std::string backgroundName = backgroundNameForResolution(
        kBackgroundBase, settingsStore().getIntegerForKey(SettingsKey::kResolutionWidth, kDefaultResolutionWidth),
        settingsStore().getIntegerForKey(SettingsKey::kResolutionHeight, kDefaultResolutionHeight));
    CCSprite* background = backgroundSprite(backgroundName);
    CCNode* layoutParent = this;
    float width = 0;
    float height = 0;
    if (background != nullptr) {
        background->setOpacity(kBackgroundOpacity);
        addChild(background, 0);
        // boundingBox is the scaled size, but children of the background are placed in its
        // unscaled coordinates, so the scale is divided out again.
        const CCSize box = background->boundingBox().size;
        width = box.width / background->getScale();
        height = box.height / background->getScale();
        layoutParent = background;
    } else {
        // Without its picture the text scrolls in the window.
        qmLog("cannot load the background ressources/backgrounds/%s", backgroundName.c_str());
        const CCSize window = CCDirector::sharedDirector()->getWinSize();
        width = window.width;
        height = window.height;
    }
    int32_t offset = 0;
    if (height > kLayoutHeight) {
        // A picture 960 high gives an offset of 120 and a layout height of 720, which leaves equal
        // margins above and below.
        offset = static_cast<int32_t>((height - kLayoutHeight) / 2);
        height = kLayoutHeight;
    }
    backgroundWidth_ = width;
    backgroundHeight_ = height;

    textLayer_ = CCLayer::node();
    // The first line starts at mid-height. With offset 120 and height 720 its y is 120 + 720 - 360
    // = 480, the middle of a picture 960 high.
    int32_t cursor = static_cast<int32_t>(height / 2);
    const std::string path = creditsFileForLanguage(StringsLoader::instance()->language());
    FileOpen opened = FileOpen::kMissing;
    StdioFile file = openRegularStream(CCFileUtils::fullPathFromRelativePath(path.c_str()), &opened);
    if (opened == FileOpen::kNotRegular) {
        qmLog("the credits file %s is not a regular file; not read", path.c_str());
    }
    std::string line;
    // With no stream the loop is skipped: the text layer stays empty, cursor stays at half the
    // height, and the back button still works.
    while (file && readLine(file.get(), line)) {
        // Files written on the other platform end their lines in CR LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        CCLabelTTF* label = nullptr;
        if (!line.empty() && line.front() == kHeadingMark) {
            // The + 1 drops the mark itself; a space that follows it stays in the heading.
            label = CCLabelTTF::labelWithString(line.c_str() + 1, kFontName, static_cast<float>(fontSize));
            label->setColor(kHeadingColour);
            // The cursor moves once before the heading is placed and once after it. A heading 30
            // high met at cursor 400 is placed at 430 and leaves the cursor at 460.
            cursor = static_cast<int32_t>(static_cast<float>(cursor) + label->getContentSize().height);
        } else {
            label =
                CCLabelTTF::labelWithString(line.c_str(), kFontName, static_cast<float>(fontSize - kBodyFontReduction));
        }
        // y grows upwards while the cursor grows downwards, hence the subtraction.
        label->setPosition(ccp(width / 2, static_cast<float>(offset) + height - static_cast<float>(cursor)));
        textLayer_->addChild(label);
        cursor = static_cast<int32_t>(static_cast<float>(cursor) + label->getContentSize().height);
    }
    // The layer hangs under the background when there is one, so the text takes on the picture's
    // scale and position.
    layoutParent->addChild(textLayer_);

    CCMenuItemSprite* backButton = menuItemWithRoll(kBackPicture, this, menu_selector(MenuScreen::onBackButton));
    // The menu is made even when the button has no picture, so backMenu() has something to return
    // after init.
    backMenu_ = CCMenu::node();
    if (backButton != nullptr) {
        backButton->setScale(kBackButtonScale);
        backButton->setPosition(ccp(0, 0));
        // With the anchor in its corner the button shrinks towards the lower left of the layout
        // instead of towards its own centre.
        backButton->setAnchorPoint(ccp(0, 0));
        backMenu_->addChild(backButton);
    }
    backMenu_->setPosition(ccp(0, 0));
    layoutParent->addChild(backMenu_);

    // One pass rises from the first line at mid-height until the last is half
    // the height above the top; every later pass starts with the first line at
    // the bottom edge.
    const float rise = height / 2 + static_cast<float>(cursor);
    textLayer_->setPosition(ccp(0, 0));
    // CCPlace puts the layer half a height below its start, so later passes begin lower than the
    // first and end with the last line at the top edge. With height 720 and a final cursor of 1360
    // the rise is 1720, and a later pass runs from -360 to 1360. The duration is fixed, so a
    // longer text moves faster.
    textLayer_->runAction(CCRepeatForever::actionWithAction(CCSequence::actions(
        CCMoveBy::actionWithDuration(kScrollSeconds, ccp(0, rise)), CCPlace::actionWithPosition(ccp(0, -height / 2)))));

    warpCursorToNode(backButton);
    return true;
}

void QMCreditsSection::onEnterTransitionDidFinish()
{
    static constexpr KeyCallback<QMCreditsSection> kKeyCallbacks[] = {{SettingsKey::kBtnAKeyboard, &QMCreditsSection::onActionKey}};
    // The key is bound only once the transition has ended, so a press during it does not leave the
    // screen; onExit takes the binding out.
    keys_.put(this, kKeyCallbacks);
    CCLayer::onEnterTransitionDidFinish();
}

void QMCreditsSection::onExit()
{
    keys_.removeAll();
    CCLayer::onExit();
}

void QMCreditsSection::onActionKey()
{
    back();
}

void QMCreditsSection::back()
{
    // The scene change waits for the next director frame; a second press
    // before it must not build another scene.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    removeAllChildrenWithCleanup(true);
    playBackSound();
    // QMMainMenu::init restarts the menu music when this flag is set; cleared, the music is left
    // as it is.
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, false);

    if (settingsStore().getBoolForKey(SettingsKey::kComeFromEmuScene, false)) {
        // The flag is used up here, so it cannot send a later visit back into the game.
        settingsStore().setBoolForKey(SettingsKey::kComeFromEmuScene, false);
        if (CCLayer* game = makeEmuSceneLayer()) {
            // Set only once the game layer exists; when none can be made, control falls through to
            // the main menu.
            settingsStore().setBoolForKey(SettingsKey::kComeFromVideoOptions, true);
            changeScene(game, false);
            return;
        }
    }
    changeScene(makeMainMenuLayer(), true);
}
