#include "QMControlsSettings.h"
#include "SelectionRing.h"

#include "CCApplication.h"
#include "CCUserDefault.h"
#include "HostInput.h"
#include "QmLog.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "StringsLoader.h"

#include <vector>

using namespace cocos2d;

namespace {

constexpr const char* kFont = "ressources/fonts/Pixel Arial 11.ttf";

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 960;

constexpr ccColor3B kWhite{255, 255, 255};
// White and grey are more than looks: selectable compares the red channel, 255 against 164, to
// tell a row that can be rebound from a fixed one.
constexpr ccColor3B kGrey{164, 164, 164};
constexpr ccColor3B kLabelColour{164, 164, 222};
constexpr ccColor3B kBlack{0, 0, 0};

// Font sizes shrink on wide windows, and rows are closer on the widest.
constexpr float kWideRatio = 1.6f;
constexpr float kWidestRatio = 2.1333333333333333f;
constexpr int kWideShrink = 4;
constexpr int kWidestShrink = 3;
constexpr int kRowShrink = 4;
constexpr float kRowGap = 1.25f;
constexpr float kWidestRowGap = 1.0f;

// A share of the picture's width: on a picture 1280 wide the arrows move 6.4 units out and back.
constexpr float kArrowBob = 0.005f;
constexpr ccTime kArrowBobSeconds = 0.4f;
constexpr float kPulseScale = 1.2f;
constexpr ccTime kPulseSeconds = 0.3f;
constexpr ccTime kPollSeconds = 0.1f;
constexpr int kPollTag = 0x51c0;
constexpr float kBackScale = 0.25f;

// One binding row: its label (null: the fixed "HD:"), its button, whether
// each kind can rebind it, its vertical place and its selector.
struct RowSpec {
    // The name of the caption's string, also shown as the value on a pad row that cannot be
    // rebound. A row with a null name must therefore stay bound for the pad, as the HD row is.
    const char* labelKey;
    ButtonBit button;
    bool keyboardBound;
    bool padBound;
    // Counted in row steps below the first row, not in rows: the jump from 3 to 4.5 leaves half an
    // empty row between the directions and the actions.
    float place;
    SEL_MenuHandler selector;
};

// The order matters twice: entry n becomes selection_[n + 1], so it is the order in which the keys
// walk the rows, and the row handlers find their value items by the same row numbers.
const std::array<RowSpec, QMControlsSettings::kRowCount>& rowSpecs()
{
    static const std::array<RowSpec, QMControlsSettings::kRowCount> rows = {{
        {"up", PadUp, true, false, 0, menu_selector(QMControlsSettings::onUpRow)},
        {"down", PadDown, true, false, 1, menu_selector(QMControlsSettings::onDownRow)},
        {"left", PadLeft, true, false, 2, menu_selector(QMControlsSettings::onLeftRow)},
        {"right", PadRight, true, false, 3, menu_selector(QMControlsSettings::onRightRow)},
        {"action", BtnA, true, true, 4.5f, menu_selector(QMControlsSettings::onActionRow)},
        {"jump", BtnB, true, true, 5.5f, menu_selector(QMControlsSettings::onJumpRow)},
        {nullptr, BtnHd, true, true, 8, menu_selector(QMControlsSettings::onHdRow)},
        {"menu", BtnStart, false, true, 9, menu_selector(QMControlsSettings::onMenuRow)},
    }};
    return rows;
}

// In this order: with two bindings on one code the later one keeps it.
constexpr KeyCallback<QMControlsSettings> kKeyCallbacks[] = {
    {SettingsKey::kPadLeftKeyboard, &QMControlsSettings::onLeftKey},     {SettingsKey::kPadRightKeyboard, &QMControlsSettings::onRightKey},
    {SettingsKey::kBtnAKeyboard, &QMControlsSettings::activateSelected}, {SettingsKey::kPadDownKeyboard, &QMControlsSettings::selectNext},
    {SettingsKey::kPadUpKeyboard, &QMControlsSettings::selectPrevious},
};

std::string text(const char* key)
{
    return StringsLoader::instance()->get(key);
}

std::string usedKind()
{
    return settingsStore().getStringForKey(SettingsKey::kUsedController, ControllerKind::kKeyboard);
}

// Without an application there is no capture, so the selection can still move.
bool capturing()
{
    CCApplication* application = CCApplication::sharedApplication();
    return application != nullptr && application->isCapturing();
}

void clearCapture()
{
    if (CCApplication* application = CCApplication::sharedApplication()) {
        application->clearCapture();
    }
}

// The text of a button's binding for the kind.
std::string bindingText(int32_t button, const std::string& kind)
{
    const std::string key = std::string(buttonName(static_cast<uint32_t>(button))) + "_" + kind;
    const int value = settingsStore().getIntegerForKey(key.c_str(), 0);
    return kind == ControllerKind::kKeyboard ? keyDisplayName(value) : joystickButtonName(value);
}

CCLabelTTF* label(const std::string& content, float size, const ccColor3B& colour)
{
    CCLabelTTF* made = CCLabelTTF::labelWithString(content.c_str(), kFont, size);
    made->setColor(colour);
    return made;
}

// With a null target the item has nothing to call; rebuild uses that, together with grey, for
// fixed rows.
CCMenuItemLabel* textItem(const std::string& content, float size, const ccColor3B& colour, CCObject* target,
                          SEL_MenuHandler selector)
{
    CCLabelTTF* shown = CCLabelTTF::labelWithString(content.c_str(), kFont, size);
    CCMenuItemLabel* item = target != nullptr ? CCMenuItemLabel::itemWithLabel(shown, target, selector)
                                              : CCMenuItemLabel::itemWithLabel(shown);
    item->setColor(colour);
    return item;
}

// A picture item, or a text item when its picture is missing, so that the
// screen can still be left and switched from the keyboard.
CCMenuItem* pictureItem(CCMenuItem* picture, const char* fallback, float size, CCObject* target,
                        SEL_MenuHandler selector)
{
    return picture != nullptr ? picture : textItem(fallback, size, kWhite, target, selector);
}

// The second move undoes the first, so the arrow does not drift however long this repeats. The
// sign of dx picks the side it leans to first.
CCAction* bobbing(float dx)
{
    return CCRepeatForever::actionWithAction(
        CCSequence::actions(CCMoveBy::actionWithDuration(kArrowBobSeconds, ccp(dx, 0)),
                            CCMoveBy::actionWithDuration(kArrowBobSeconds, ccp(-dx, 0))));
}

// Runs pollButtonCapture as an action of the item, so the poll ends with the item when a rebuild
// removes it. captureItem_ must be set beforehand, because a poll that finds it null does not go
// on.
void runPoll(CCNode* item, QMControlsSettings* screen, bool afterWait)
{
    CCFiniteTimeAction* call =
        CCCallFunc::actionWithTarget(screen, callfunc_selector(QMControlsSettings::pollButtonCapture));
    CCAction* action = call;
    if (afterWait) {
        // A turn by zero degrees changes nothing on the item and serves as a wait of a tenth of a
        // second.
        action = CCSequence::actions(CCRotateBy::actionWithDuration(kPollSeconds, 0), call);
    }
    // The tag belongs on the outer action, since that is the one the node runs and stopActionByTag
    // looks for.
    action->setTag(kPollTag);
    item->runAction(action);
}

// Leaves backSound empty, which back checks for, and gives a settings link that returns null, so
// that back stays on this screen.
ControlsLinks defaultLinks()
{
    ControlsLinks links;
    links.settings = []() -> CCLayer* {
        qmLog("the settings screen is not available");
        return nullptr;
    };
    return links;
}

} // namespace

ControlsLinks& controlsLinks()
{
    static ControlsLinks links = defaultLinks();
    return links;
}

void resetControlsLinks()
{
    // Assigns into the one static object, so references taken from controlsLinks earlier remain
    // valid.
    controlsLinks() = defaultLinks();
}

// Arrow keys are named through the loaded strings, the other keys by fixed text.
std::string keyDisplayName(int code)
{
    switch (code) {
    case VK_BACK:
        return "Backspace";
    case VK_TAB:
        return "Tab";
    case VK_RETURN:
        return "Enter";
    case VK_SHIFT:
        return "Shift";
    case VK_CONTROL:
        return "Ctrl";
    case VK_SPACE:
        return "Space";
    case VK_LEFT:
        return text("left");
    case VK_UP:
        return text("up");
    case VK_RIGHT:
        return text("right");
    case VK_DOWN:
        return text("down");
    case VK_MULTIPLY:
        return "Numpad *";
    case VK_ADD:
        return "Numpad +";
    case VK_SUBTRACT:
        return "Numpad -";
    case VK_DECIMAL:
        return "Numpad .";
    case VK_DIVIDE:
        return "Numpad /";
    default:
        break;
    }
    // Digit and letter key codes equal their ASCII characters, so code 80 becomes "P".
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        return std::string(1, static_cast<char>(code));
    }
    // The keypad digits are consecutive codes from 96 on: 101 gives "Numpad 5".
    if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9) {
        return "Numpad " + std::to_string(code - VK_NUMPAD0);
    }
    // Reached by every code not named above, including the 0 of a missing setting.
    return "None";
}

std::string joystickButtonName(int index)
{
    return index < 0 ? std::string("None") : "Joystick_" + std::to_string(index);
}

QMControlsSettings* QMControlsSettings::node()
{
    return makeScreen<QMControlsSettings>();
}

bool QMControlsSettings::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    captureButton_ = 0;
    settingsStore().setStringForKey(
        SettingsKey::kUsedController,
        settingsStore().getStringForKey(SettingsKey::kLastUsedController, ControllerKind::kKeyboard));
    selectionIndex_ = kKindIndex;
    rebuild();
    return true;
}

void QMControlsSettings::onEnterTransitionDidFinish()
{
    registerKeyCallbacks();
    CCLayer::onEnterTransitionDidFinish();
}

void QMControlsSettings::onExit()
{
    // The order counts: while the layer is still running, cancelCapture puts the key handlers back
    // through restoreKeys, so they can only be taken out after it.
    cancelCapture();
    unregisterKeyCallbacks();
    CCLayer::onExit();
}

void QMControlsSettings::back()
{
    if (controlsLinks().backSound) {
        controlsLinks().backSound();
    }
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, false);
    // A capture left pending would take the next key on the next screen.
    cancelCapture();
    CCLayer* settings = controlsLinks().settings ? controlsLinks().settings() : nullptr;
    if (settings != nullptr) {
        changeScene(settings, true);
    }
}

void QMControlsSettings::rebuild()
{
    clearCapture();
    captureItem_ = nullptr;
    removeAllChildrenWithCleanup(true);
    menu_ = nullptr;
    title_ = nullptr;
    kindLabel_ = nullptr;
    labels_.fill(nullptr);
    values_.fill(nullptr);
    reset_ = nullptr;
    leftArrow_ = nullptr;
    rightArrow_ = nullptr;
    selection_.fill(nullptr);

    float size = static_cast<float>(tinyFontSize(fontSize_));
    const int height = settingsStore().getIntegerForKey(SettingsKey::kResolutionHeight, kDefaultHeight);
    const int width = settingsStore().getIntegerForKey(SettingsKey::kResolutionWidth, kDefaultWidth);
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    float gap = kRowGap;
    if (ratio >= kWideRatio) {
        size -= kWideShrink;
        if (ratio >= kWidestRatio) {
            size -= kWidestShrink;
            gap = kWidestRowGap;
        }
    }
    const float rowSize = size - kRowShrink;
    const std::string kind = usedKind();
    const bool touch = kind == ControllerKind::kTouch;

    CCNode* picture =
        backgroundSprite(backgroundNameForResolution(touch ? "qm_help_touch" : "qm_help_pad", width, height));
    if (picture == nullptr) {
        // Without its picture the screen is laid out over the whole window.
        picture = CCNode::node();
        picture->setContentSize(CCDirector::sharedDirector()->getWinSize());
    }
    addChild(picture, 0);
    const CCSize box = picture->boundingBox().size;
    pictureWidth_ = box.width / picture->getScale();
    pictureHeight_ = box.height / picture->getScale();
    const float W = pictureWidth_;
    const float H = pictureHeight_;

    title_ = label(text("controls"), size, touch ? kBlack : kLabelColour);
    title_->setPosition(ccp(0.10f * W, 0.95f * H));
    kindLabel_ = label(text(kind.c_str()), size, kWhite);
    kindLabel_->setPosition(ccp(0.30f * W, 0.95f * H));

    leftArrow_ = pictureItem(
        menuItemFromImage("qm_fleche_gauche", this, menu_selector(QMControlsSettings::previousControllerKind)), "<",
        size, this, menu_selector(QMControlsSettings::previousControllerKind));
    leftArrow_->setPosition(ccp(0.22f * W, 0.95f * H));
    leftArrow_->runAction(bobbing(-kArrowBob * W));
    rightArrow_ =
        pictureItem(menuItemFromImage("qm_fleche_droite", this, menu_selector(QMControlsSettings::nextControllerKind)),
                    ">", size, this, menu_selector(QMControlsSettings::nextControllerKind));
    rightArrow_->setPosition(ccp(0.38f * W, 0.95f * H));
    rightArrow_->runAction(bobbing(kArrowBob * W));

    CCMenuItem* backItem = pictureItem(menuItemWithRoll("qm_back", this, menu_selector(MenuScreen::onBackButton)),
                                       "Back", size, this, menu_selector(MenuScreen::onBackButton));
    if (dynamic_cast<CCMenuItemSprite*>(backItem) != nullptr) {
        backItem->setScale(kBackScale);
    }
    backItem->setAnchorPoint(ccp(0, 0));
    backItem->setPosition(ccp(0, 0));

    std::vector<CCMenuItem*> items = {backItem};
    if (!touch) {
        // The rows exist only where they show: the touch kind has none to
        // select or activate.
        const float top = 0.88f * H;
        float step = 0;
        const bool keyboard = kind == ControllerKind::kKeyboard;
        for (std::size_t row = 0; row < kRowCount; ++row) {
            const RowSpec& rowSpec = rowSpecs()[row];
            const std::string caption = rowSpec.labelKey != nullptr ? text(rowSpec.labelKey) + ":" : std::string("HD:");
            CCLabelTTF* rowLabel = label(caption, rowSize, kLabelColour);
            rowLabel->setAnchorPoint(ccp(1, 0.5f));
            if (row == 0) {
                step = rowLabel->getContentSize().height + gap;
            }
            const float y = top - rowSpec.place * step;
            rowLabel->setPosition(ccp(0.17f * W, y));
            picture->addChild(rowLabel);
            labels_[row] = rowLabel;

            const bool bound = keyboard ? rowSpec.keyboardBound : rowSpec.padBound;
            std::string shown;
            if (bound) {
                shown = bindingText(rowSpec.button, kind);
            } else if (keyboard) {
                shown = "Esc";
            } else {
                shown = text(rowSpec.labelKey);
            }
            CCMenuItemLabel* value = bound ? textItem(shown, rowSize, kWhite, this, rowSpec.selector)
                                           : textItem(shown, rowSize, kGrey, nullptr, nullptr);
            value->setAnchorPoint(ccp(0, 0.5f));
            value->setPosition(ccp(0.24f * W, y));
            values_[row] = value;
            items.push_back(value);
        }
        reset_ =
            textItem(text("reset_defaults"), rowSize, kWhite, this, menu_selector(QMControlsSettings::resetDefaults));
        reset_->setPosition(ccp(0.21f * W, top - 11 * step - 3 * gap));
        items.push_back(reset_);
    }
    items.push_back(leftArrow_);
    items.push_back(rightArrow_);
    menu_ = CCMenu::menuWithArray(items);
    menu_->setPosition(ccp(0, 0));
    picture->addChild(title_);
    picture->addChild(kindLabel_);
    picture->addChild(menu_);

    selection_[kKindIndex] = rightArrow_;
    for (std::size_t row = 0; row < kRowCount; ++row) {
        selection_[row + 1] = values_[row];
    }
    selection_[kResetIndex] = reset_;
    selection_[kBackIndex] = backItem;
    moveSelection(0);
}

// The kind and back entries always qualify, which is what guarantees that the search loop in
// moveSelection ends.
bool QMControlsSettings::selectable(int index) const
{
    if (index == kKindIndex || index == kBackIndex) {
        return true;
    }
    auto* item = dynamic_cast<CCMenuItemLabel*>(selection_[static_cast<std::size_t>(index)]);
    return item != nullptr && item->getColor().r == kWhite.r;
}

void QMControlsSettings::moveSelection(int step)
{
    if (capturing()) {
        return;
    }
    // Re-applying an index whose item a new kind greys moves on to the next
    // selectable item; the kind row and the back item always are.
    const int index =
        SelectionRing{kSelectionCount, [this](int entry) { return selectable(entry); }}.moved(selectionIndex_, step);
    selectionIndex_ = index;

    for (CCMenuItem* arrow : {leftArrow_, rightArrow_}) {
        if (index == kKindIndex) {
            arrow->resumeSchedulerAndActions();
        } else {
            arrow->pauseSchedulerAndActions();
        }
    }
    for (int pulsed = 1; pulsed <= kResetIndex; ++pulsed) {
        CCMenuItem* item = selection_[static_cast<std::size_t>(pulsed)];
        if (item == nullptr) {
            continue;
        }
        item->stopAllActions();
        item->setScale(1.0f);
        if (pulsed == index) {
            item->runAction(CCRepeatForever::actionWithAction(
                CCSequence::actions(CCScaleTo::actionWithDuration(kPulseSeconds, kPulseScale),
                                    CCScaleTo::actionWithDuration(kPulseSeconds, 1.0f))));
        }
    }
    warpCursorToNode(selection_[static_cast<std::size_t>(index)]);
}

void QMControlsSettings::selectPrevious()
{
    moveSelection(-1);
}

void QMControlsSettings::selectNext()
{
    moveSelection(1);
}

// Left and right change the kind only while the kind entry is selected; on the rows they do
// nothing.
void QMControlsSettings::onLeftKey()
{
    if (!capturing() && selectionIndex_ == kKindIndex) {
        previousControllerKind(nullptr);
    }
}

void QMControlsSettings::onRightKey()
{
    if (!capturing() && selectionIndex_ == kKindIndex) {
        nextControllerKind(nullptr);
    }
}

void QMControlsSettings::activateSelected()
{
    if (capturing()) {
        return;
    }
    CCMenuItem* item = selection_[static_cast<std::size_t>(selectionIndex_)];
    if (item == nullptr) {
        return;
    }
    // The activation may rebuild the screen, which releases the item.
    item->retain();
    item->activate();
    item->release();
}

void QMControlsSettings::previousControllerKind(CCObject*)
{
    const std::string kind = usedKind();
    changeKind(kind == ControllerKind::kKeyboard ? ControllerKind::kPad
               : kind == ControllerKind::kTouch  ? ControllerKind::kPad
                                                 : ControllerKind::kKeyboard);
}

void QMControlsSettings::nextControllerKind(CCObject*)
{
    changeKind(usedKind() == ControllerKind::kKeyboard ? ControllerKind::kPad : ControllerKind::kKeyboard);
}

void QMControlsSettings::changeKind(const char* kind)
{
    settingsStore().setStringForKey(SettingsKey::kUsedController, kind);
    // The rebuild ends a pending capture; its keys come back with it.
    rebuild();
    restoreKeys();
}

// This and the other row handlers tie a fixed button to the row's current value item. The item is
// looked up at the time of the call because each rebuild replaces it.
void QMControlsSettings::onUpRow(CCObject*)
{
    startButtonCapture(PadUp, values_[kUpRow]);
}
void QMControlsSettings::onDownRow(CCObject*)
{
    startButtonCapture(PadDown, values_[kDownRow]);
}
void QMControlsSettings::onLeftRow(CCObject*)
{
    startButtonCapture(PadLeft, values_[kLeftRow]);
}
void QMControlsSettings::onRightRow(CCObject*)
{
    startButtonCapture(PadRight, values_[kRightRow]);
}
void QMControlsSettings::onActionRow(CCObject*)
{
    startButtonCapture(BtnA, values_[kActionRow]);
}
void QMControlsSettings::onJumpRow(CCObject*)
{
    startButtonCapture(BtnB, values_[kJumpRow]);
}
void QMControlsSettings::onHdRow(CCObject*)
{
    startButtonCapture(BtnHd, values_[kHdRow]);
}
void QMControlsSettings::onMenuRow(CCObject*)
{
    startButtonCapture(BtnStart, values_[kMenuRow]);
}

// Takes the text from the store, so the prompt gives way to the old binding after a cancelled
// capture and to the new one after a completed capture.
void QMControlsSettings::restoreCaptureItem()
{
    if (captureItem_ != nullptr) {
        captureItem_->setString(bindingText(captureButton_, usedKind()).c_str());
    }
}

void QMControlsSettings::startButtonCapture(int32_t button, CCMenuItemLabel* item)
{
    CCApplication* application = CCApplication::sharedApplication();
    if (application == nullptr) {
        return;
    }
    if (application->isCapturing()) {
        application->clearCapture();
        restoreCaptureItem();
        // Choosing the waiting row again ends the wait; its poll sees that.
        if (button == captureButton_) {
            return;
        }
    }
    const std::string kind = usedKind();
    // The touch kind captures nothing, and its keys stay.
    if ((kind != ControllerKind::kKeyboard && kind != ControllerKind::kPad) || item == nullptr) {
        return;
    }
    unregisterKeyCallbacks();
    if (kind == ControllerKind::kKeyboard) {
        application->setKeyCapture(button);
    } else {
        application->setPadCapture(button);
    }
    // One poll at a time: the new item's takes over from the old one's.
    if (captureItem_ != nullptr) {
        captureItem_->stopActionByTag(kPollTag);
    }
    captureItem_ = item;
    captureButton_ = button;
    item->setString(text(kind == ControllerKind::kKeyboard ? "press_a_key" : "push_a_button").c_str());
    runPoll(item, this, false);
}

// Runs again every tenth of a second while the capture waits. Once it is over, by a press or by
// choosing the row again, the rebuild clears captureItem_ and the key handlers return.
void QMControlsSettings::pollButtonCapture()
{
    if (captureItem_ == nullptr) {
        return;
    }
    if (capturing()) {
        runPoll(captureItem_, this, true);
        return;
    }
    restoreCaptureItem();
    rebuild();
    registerKeyCallbacks();
}

// Ends a waiting capture but keeps the items, unlike rebuild, so the row's prompt has to be
// replaced and its poll stopped by hand. Does nothing when no capture waits.
void QMControlsSettings::cancelCapture()
{
    if (captureItem_ == nullptr) {
        return;
    }
    clearCapture();
    restoreCaptureItem();
    captureItem_->stopActionByTag(kPollTag);
    captureItem_ = nullptr;
    restoreKeys();
}

void QMControlsSettings::restoreKeys()
{
    if (!keys_.holdsAny() && getIsRunning()) {
        registerKeyCallbacks();
    }
}

void QMControlsSettings::resetDefaults(CCObject*)
{
    unregisterKeyCallbacks();
    for (const DefaultBinding& binding : kDefaultBindings) {
        settingsStore().setIntegerForKey(binding.key, binding.code);
    }
    rebuild();
    registerKeyCallbacks();
}

void QMControlsSettings::registerKeyCallbacks()
{
    // The table stores nothing for a code outside its range.
    keys_.put(this, kKeyCallbacks);
}

void QMControlsSettings::unregisterKeyCallbacks()
{
    keys_.removeAll();
}
