#pragma once

// The routines every menu screen is built from: pictures in the variant that
// suits the window, full-window backgrounds by aspect ratio, picture menu
// items with a rollover picture, font sizes by window width, the mouse
// pointer following the keyboard selection, and the one back-button selector.
// The window size W x H is the director's (points equal pixels here).

#include "cocos2d.h"

#include <cstdint>
#include <functional>
#include <string>

// Picture lookup. Each routine tries "<base><suffix>.png", then
// "<base><suffix>.jpg"; the result is autoreleased, null when neither loads.
cocos2d::CCSprite* spriteWithPlainName(const char* baseName);
cocos2d::CCSprite* spriteWithIphoneHdName(const char* baseName); // "_iphone-hd"
cocos2d::CCSprite* spriteWithIphoneName(const char* baseName);   // "_iphone"

// The first variant of the base name (an asset path without extension) that
// loads, tried in the order that suits the window width: plain first from
// 1024 points, "_iphone" first up to 480, "_iphone-hd" first in between.
// Missing variants are not reported; null when none loads.
cocos2d::CCSprite* spriteForScreen(const char* baseName);

// The base name followed by the suffix of the reference aspect ratio nearest
// to width / height ("_1280x1024", "_1280x720", ...); on a tie the reference
// listed first wins.
std::string backgroundNameForResolution(const std::string& baseName, int32_t width, int32_t height);

// The picture "ressources/backgrounds/<name>" scaled evenly so that all of it
// shows in the window, centred in it; null when it does not load.
cocos2d::CCSprite* backgroundSprite(const std::string& name);

// A sprite item of the picture "ressources/items/<name>", without a selected
// picture; null, with one log line, when the picture does not load.
cocos2d::CCMenuItemSprite* menuItemFromImage(const std::string& name, cocos2d::CCObject* target,
                                             cocos2d::SEL_MenuHandler selector);
// The same with "ressources/items/<name>_roll" as the selected (rollover)
// picture; a missing rollover picture leaves the item without one.
cocos2d::CCMenuItemSprite* menuItemWithRoll(const std::string& name, cocos2d::CCObject* target,
                                            cocos2d::SEL_MenuHandler selector);

// Font sizes for the window width, always 20..40. The three that take the
// screen's font-size field also store their width band's size in it, before
// that is raised to at least 20.
int32_t textFontSize(int32_t& fontSize);
int32_t smallFontSize(int32_t& fontSize);
int32_t titleFontSize();
int32_t tinyFontSize(int32_t& fontSize);

// What the menus need of the window's mouse pointer. The GL view provides it
// (start-up connects it); until then pointer moves and visibility changes go
// nowhere. Points are in scene coordinates, y upwards.
struct MenuPointer {
    std::function<void(int x, int y)> setCursorPos;
    std::function<void()> showCursor;
    std::function<void()> hideCursor;
};
void setMenuPointer(MenuPointer pointer);
// Shows or hides the pointer.
void setMenuPointerVisible(bool visible);

// Moves the mouse pointer onto the node: near its right end (85 % of its
// width), at half its height, through all of its ancestors' transforms.
void warpCursorToNode(cocos2d::CCNode* node);

// A screen layer. Screens build themselves in init (false means failure);
// those with a back button leave in back, which the button (through
// onBackButton) and the keypad's back key both call.
class MenuScreen : public cocos2d::CCLayer {
public:
    virtual void back() {}
    // The selector of every screen's back button.
    void onBackButton(cocos2d::CCObject* sender);
};

// A screen's node factory: constructs the screen and runs its init; the
// screen autoreleased, or null (and destroyed) when init fails.
template <class Screen> Screen* makeScreen()
{
    auto* screen = new Screen();
    if (!screen->init()) {
        screen->release();
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

// Switches, without a transition, to a new scene that holds the layer as its
// only child. The pointer shows over menu screens and hides otherwise.
void changeScene(cocos2d::CCLayer* layer, bool menuScreen);
