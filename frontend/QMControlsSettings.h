#pragma once

// The controls screen: the bindings of the emulated buttons for one controller
// kind ("keyboard" or "pad"; "touch" shows only the kind row and the back
// item) over a help picture. A row's value item starts a capture of the next
// key or joystick button, which the application's loop stores; the screen
// polls for its end and rebuilds. The kind arrows switch the kind shown, the
// reset item writes the default bindings, the back item returns to the
// settings screen. Keyboard and joystick drive it through five callbacks in
// the key table, at the codes currently bound. Main thread only.

#include "MenuToolkit.h"
#include "ScreenKeys.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// What the screen reaches outside itself: the back sound and the settings
// screen it returns to. Start-up fills them in; tests put their own in place.
struct ControlsLinks {
    std::function<void()> backSound;
    // A new, autoreleased settings screen; null when it cannot be built.
    std::function<cocos2d::CCLayer*()> settings;
};

// The links in use. By default the back sound plays nothing and the settings
// maker builds nothing with one log line (the screen then stays).
ControlsLinks& controlsLinks();
void resetControlsLinks();

// The text of a virtual-key code ("None" for a code without a name).
std::string keyDisplayName(int code);
// "Joystick_<index>", or "None" for a negative index.
std::string joystickButtonName(int index);

class QMControlsSettings : public MenuScreen {
public:
    // Rows in screen order.
    enum Row { kUpRow, kDownRow, kLeftRow, kRightRow, kActionRow, kJumpRow, kHdRow, kMenuRow, kRowCount };
    // Selection table: the kind row (the right arrow), the eight value items,
    // reset, back.
    static constexpr int kKindIndex = 0;
    static constexpr int kResetIndex = 9;
    static constexpr int kBackIndex = 10;
    static constexpr int kSelectionCount = 11;

    static QMControlsSettings* node();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void back() override;

    // Menu selectors.
    void previousControllerKind(cocos2d::CCObject* sender);
    void nextControllerKind(cocos2d::CCObject* sender);
    void onUpRow(cocos2d::CCObject* sender);
    void onDownRow(cocos2d::CCObject* sender);
    void onLeftRow(cocos2d::CCObject* sender);
    void onRightRow(cocos2d::CCObject* sender);
    void onActionRow(cocos2d::CCObject* sender);
    void onJumpRow(cocos2d::CCObject* sender);
    void onHdRow(cocos2d::CCObject* sender);
    void onMenuRow(cocos2d::CCObject* sender);
    void resetDefaults(cocos2d::CCObject* sender);

    // Key callbacks.
    void selectPrevious();
    void selectNext();
    void onLeftKey();
    void onRightKey();
    void activateSelected();

    // Runs while a capture is pending, every 0.1 s, until it has ended.
    void pollButtonCapture();

    // What the screen shows, for tests.
    int selectionIndex() const { return selectionIndex_; }
    cocos2d::CCMenuItem* selectionItem(int index) const { return selection_[static_cast<std::size_t>(index)]; }
    cocos2d::CCMenuItemLabel* valueItem(Row row) const { return values_[static_cast<std::size_t>(row)]; }
    cocos2d::CCMenuItem* leftArrow() const { return leftArrow_; }
    cocos2d::CCMenuItem* rightArrow() const { return rightArrow_; }
    cocos2d::CCLabelTTF* titleLabel() const { return title_; }
    int32_t captureButton() const { return captureButton_; }
    cocos2d::CCMenuItemLabel* captureItem() const { return captureItem_; }
    bool keysRegistered() const { return keys_.holdsAny(); }

private:
    void rebuild();
    void moveSelection(int step);
    bool selectable(int index) const;
    void startButtonCapture(int32_t button, cocos2d::CCMenuItemLabel* item);
    void restoreCaptureItem();
    // Ends this screen's pending capture and puts its keys back.
    void cancelCapture();
    // Registers the key callbacks when a capture left them out.
    void restoreKeys();
    void changeKind(const char* kind);
    void registerKeyCallbacks();
    void unregisterKeyCallbacks();

    int32_t captureButton_ = 0;
    cocos2d::CCMenuItemLabel* captureItem_ = nullptr;
    float pictureWidth_ = 0;
    float pictureHeight_ = 0;
    cocos2d::CCMenu* menu_ = nullptr;
    cocos2d::CCLabelTTF* title_ = nullptr;
    cocos2d::CCLabelTTF* kindLabel_ = nullptr;
    std::array<cocos2d::CCLabelTTF*, kRowCount> labels_{};
    std::array<cocos2d::CCMenuItemLabel*, kRowCount> values_{};
    cocos2d::CCMenuItemLabel* reset_ = nullptr;
    cocos2d::CCMenuItem* leftArrow_ = nullptr;
    cocos2d::CCMenuItem* rightArrow_ = nullptr;
    std::array<cocos2d::CCMenuItem*, kSelectionCount> selection_{};
    int selectionIndex_ = kKindIndex;
    // Whether the five key callbacks are in the key table (they are out while
    // a capture waits).
    ScreenKeys keys_;
    int32_t fontSize_ = 0;
};
