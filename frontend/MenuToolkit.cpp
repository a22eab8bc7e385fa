/*
 * Gives the menu screens their pictures, font sizes, mouse pointer control and scene changes,
 * fitted to the window. Pictures are found by trying name variants in an order set by the window
 * width, and backgrounds are also scaled and centred. Font sizes come from tables of width bands.
 * The pointer is driven through functions set with setMenuPointer; until they are set, pointer
 * calls do nothing.
 */
#include "MenuToolkit.h"

#include "QmLog.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace cocos2d;

namespace {

constexpr const char* kBackgroundFolder = "ressources/backgrounds/";
constexpr const char* kItemFolder = "ressources/items/";
constexpr const char* kRollSuffix = "_roll";

// Where the pointer lands on a node, as a share of its width.
constexpr float kCursorWidthShare = 0.85f;

constexpr int32_t kMinFontSize = 20;
constexpr int32_t kMaxFontSize = 40;

struct ReferenceRatio {
    float ratio;
    const char* suffix;
};

// The reference aspect ratios, in the order that decides ties.
constexpr std::array<ReferenceRatio, 6> kReferenceRatios = {{
    {1.25f, "_1280x1024"},     // 5:4
    {1.7777778f, "_1280x720"}, // 16:9
    {1.3333334f, "_1280x960"}, // 4:3
    {2.1333334f, "_1280x600"}, // 32:15
    {1.6666666f, "_1280x768"}, // 5:3
    {1.6f, "_1280x800"},       // 16:10
}};

// A font size for each band of window widths.
struct FontBands {
    int32_t wide;     // W >= 1024
    int32_t medium;   // 960 <= W < 1024
    int32_t narrow;   // 480 < W < 960
    int32_t smallest; // W <= 480
};

constexpr FontBands kTextFont{32, 30, 28, 18};
constexpr FontBands kSmallFont{28, 26, 22, 16};
constexpr FontBands kTitleFont{40, 40, 38, 24};
constexpr FontBands kTinyFont{24, 22, 20, 13};

float windowWidth()
{
    return CCDirector::sharedDirector()->getWinSize().width;
}

int32_t bandSize(const FontBands& bands)
{
    const float width = windowWidth();
    if (width >= 1024) {
        return bands.wide;
    }
    if (width >= 960) {
        return bands.medium;
    }
    if (width > 480) {
        return bands.narrow;
    }
    return bands.smallest;
}

// Gives two results: fontSize receives the band's own size and the return value is that size held
// within 20 to 40. For the tiny font in a 480 wide window, fontSize becomes 13 and 20 is returned.
int32_t fontSizeInto(const FontBands& bands, int32_t& fontSize)
{
    fontSize = bandSize(bands);
    return std::clamp(fontSize, kMinFontSize, kMaxFontSize);
}

// Tries .png before .jpg, so a .png wins when both exist. Null means neither could be loaded.
CCSprite* spriteWithSuffix(const char* baseName, const char* suffix)
{
    for (const char* extension : {".png", ".jpg"}) {
        const std::string path = std::string(baseName) + suffix + extension;
        if (CCSprite* sprite = CCSprite::spriteWithFile(path.c_str())) {
            return sprite;
        }
    }
    return nullptr;
}

// Probing for variants that may be missing is silent; other reads keep
// reporting unreadable files as before.
class QuietFileProbe {
public:
    // Remembers the earlier setting instead of assuming it was on, so the destructor restores it
    // correctly even when notices were already off.
    QuietFileProbe() : previous_(CCFileUtils::getIsPopupNotify()) { CCFileUtils::setIsPopupNotify(false); }
    ~QuietFileProbe() { CCFileUtils::setIsPopupNotify(previous_); }
    QuietFileProbe(const QuietFileProbe&) = delete;
    QuietFileProbe& operator=(const QuietFileProbe&) = delete;

private:
    bool previous_;
};

// Loads a picture that a menu item cannot do without, so a failure is logged here; spriteForScreen
// itself stays silent.
CCSprite* itemPicture(const std::string& name)
{
    const std::string path = kItemFolder + name;
    CCSprite* sprite = spriteForScreen(path.c_str());
    if (sprite == nullptr) {
        qmLog("cannot load the menu picture %s", path.c_str());
    }
    return sprite;
}

MenuPointer& menuPointer()
{
    // One shared set of functions, built at first use so that it is ready whenever a screen first
    // asks.
    static MenuPointer pointer;
    return pointer;
}

} // namespace

CCSprite* spriteWithPlainName(const char* baseName)
{
    return spriteWithSuffix(baseName, "");
}
CCSprite* spriteWithIphoneHdName(const char* baseName)
{
    return spriteWithSuffix(baseName, "_iphone-hd");
}
CCSprite* spriteWithIphoneName(const char* baseName)
{
    return spriteWithSuffix(baseName, "_iphone");
}

// Picks the variant closest to the window's size first and falls back to the other two. A 1024
// wide window starts with the plain name, a 960 wide one with _iphone-hd and a 480 wide one with
// _iphone. Null is returned only after all three names have failed with both extensions.
CCSprite* spriteForScreen(const char* baseName)
{
    using Lookup = CCSprite* (*)(const char*);
    const float width = windowWidth();
    std::array<Lookup, 3> order{};
    if (width >= 1024) {
        order = {spriteWithPlainName, spriteWithIphoneHdName, spriteWithIphoneName};
    } else if (width > 480) {
        order = {spriteWithIphoneHdName, spriteWithPlainName, spriteWithIphoneName};
    } else {
        order = {spriteWithIphoneName, spriteWithIphoneHdName, spriteWithPlainName};
    }
    // Lives until the function returns, so every early return below also restores the notices.
    QuietFileProbe quiet;
    for (Lookup lookup : order) {
        if (CCSprite* sprite = lookup(baseName)) {
            return sprite;
        }
    }
    return nullptr;
}

// Appends the suffix of the reference ratio nearest to the window's. For 1366x768 the ratio is
// about 1.7786, which is nearest to 16:9, so the name ends in _1280x720.
std::string backgroundNameForResolution(const std::string& baseName, int32_t width, int32_t height)
{
    // No height leaves the first reference, as an infinite ratio would.
    std::size_t chosen = 0;
    if (height > 0) {
        const float ratio = static_cast<float>(width) / static_cast<float>(height);
        float best = 100;
        for (std::size_t index = 0; index < kReferenceRatios.size(); ++index) {
            const float distance = std::fabs(ratio - kReferenceRatios[index].ratio);
            // Strictly less, so on equal distances the earlier table entry stays; reordering the
            // table would change such results.
            if (distance < best) {
                best = distance;
                chosen = index;
            }
        }
    }
    return baseName + kReferenceRatios[chosen].suffix;
}

CCSprite* backgroundSprite(const std::string& name)
{
    const std::string path = kBackgroundFolder + name;
    CCSprite* sprite = spriteForScreen(path.c_str());
    if (sprite == nullptr) {
        return nullptr;
    }
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    const CCSize picture = sprite->boundingBox().size;
    const float widthScale = window.width / picture.width;
    const float heightScale = window.height / picture.height;
    // The smaller scale shows the whole picture without distortion and may leave bars. A 1280x720
    // picture in a 1920x1200 window has scales 1.5 and about 1.67; 1.5 makes it 1920x1080, with 60
    // free above and below.
    sprite->setScale(heightScale <= widthScale ? heightScale : widthScale);
    sprite->setAnchorPoint(ccp(0.5f, 0.5f));
    sprite->setPosition(ccp(window.width / 2, window.height / 2));
    return sprite;
}

CCMenuItemSprite* menuItemFromImage(const std::string& name, CCObject* target, SEL_MenuHandler selector)
{
    CCSprite* normal = itemPicture(name);
    if (normal == nullptr) {
        return nullptr;
    }
    return CCMenuItemSprite::itemFromNormalSprite(normal, nullptr, target, selector);
}

CCMenuItemSprite* menuItemWithRoll(const std::string& name, CCObject* target, SEL_MenuHandler selector)
{
    CCSprite* normal = itemPicture(name);
    if (normal == nullptr) {
        return nullptr;
    }
    const std::string rollover = kItemFolder + name + kRollSuffix;
    // The rollover picture is optional: when it is missing the item is still made, with null as
    // its selected picture and no log line. Only a missing normal picture yields no item.
    CCSprite* selected = spriteForScreen(rollover.c_str());
    return CCMenuItemSprite::itemFromNormalSprite(normal, selected, target, selector);
}

int32_t textFontSize(int32_t& fontSize)
{
    return fontSizeInto(kTextFont, fontSize);
}
int32_t smallFontSize(int32_t& fontSize)
{
    return fontSizeInto(kSmallFont, fontSize);
}
int32_t titleFontSize()
{
    // Unlike the other font functions, this one does not report the band's size, only the value
    // held within the limits.
    return std::clamp(bandSize(kTitleFont), kMinFontSize, kMaxFontSize);
}
int32_t tinyFontSize(int32_t& fontSize)
{
    return fontSizeInto(kTinyFont, fontSize);
}

void setMenuPointer(MenuPointer pointer)
{
    menuPointer() = std::move(pointer);
}

void setMenuPointerVisible(bool visible)
{
    // Either function may be unset, so the chosen one is tested before it is called.
    const std::function<void()>& cursor = visible ? menuPointer().showCursor : menuPointer().hideCursor;
    if (cursor) {
        cursor();
    }
}

void warpCursorToNode(CCNode* node)
{
    if (node == nullptr) {
        return;
    }
    const CCSize size = node->getContentSize();
    // The point is in the node's own coordinates, near its right edge and at half its height: a
    // 200x40 node gives (170, 20). The transform then applies the position and scale of the node
    // and its parents.
    const CCPoint local = ccp(kCursorWidthShare * size.width, 0.5f * size.height);
    const CCPoint scene = CCPointApplyAffineTransform(local, node->nodeToWorldTransform());
    if (menuPointer().setCursorPos) {
        menuPointer().setCursorPos(static_cast<int>(scene.x), static_cast<int>(scene.y));
    }
}

void MenuScreen::onBackButton(CCObject*)
{
    back();
}

// Puts the layer into a new scene and shows or hides the pointer to suit it. The layer must not be
// null, so callers check what they built first.
void changeScene(CCLayer* layer, bool menuScreen)
{
    CCScene* scene = CCScene::node();
    scene->addChild(layer);
    setMenuPointerVisible(menuScreen);
    // The director swaps scenes at its next frame, so the calling scene still exists when this
    // returns and must ignore further input itself.
    CCDirector::sharedDirector()->replaceScene(scene);
}
