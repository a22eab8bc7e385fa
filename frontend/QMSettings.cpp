/*
 * Shows the settings menu: five option rows, a controls button, a reset-save button with a yes/no
 * question, and a back button. init lays them out inside the background picture from the stored
 * values and fills rows_, which the key handlers walk through selectedRow_. An option handler
 * writes its new value to the settings store and updates its label, while applying the options and
 * flushing the store wait until back or openControls. moveSelection closes an open reset question,
 * so key handlers test questionShown before calling it. Sounds, game actions and the next screens
 * go through the replaceable functions in settingsLinks.
 */
#include "QMSettings.h"
#include "SelectionRing.h"

#include "CCUserDefault.h"
#include "DisplayModes.h"
#include "QMControlsSettings.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "ScreenLinks.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "StringsLoader.h"

#include <string>

using namespace cocos2d;

namespace {

constexpr const char* kFont = "ressources/fonts/Pixel Arial 11.ttf";

// Settings keys and the defaults the screen reads them with.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 960;
// Each default is used twice, by init for the first label and by the row's handler for the next
// value. Both must use the same constant, or a missing key would show one state and toggle from
// the other.
constexpr bool kDefaultFullScreen = false;
constexpr bool kDefaultHighResolution = true;
constexpr bool kDefaultMusicRemastering = true;
constexpr int kDefaultDifficulty = 1;
constexpr int kEasy = 0;
constexpr int kNormal = 1;
constexpr int kHard = 2;

// Navigation bindings.

// Layout, in the background picture's pixels.
constexpr float kMaxPictureHeight = 720;
// 32:15 and wider windows get a wider column, tighter rows and smaller buttons.
constexpr double kWideRatio = 32.0 / 15.0;
// The picture's width is divided by this to get the column's distance from an edge: 1280 / 3.3 is
// about 388, against about 427 for the wide divisor. The options stand that far from the left edge
// and the controls button that far from the right.
constexpr float kColumnDivisor = 3.3f;
constexpr float kWideColumnDivisor = 3.0f;
constexpr float kControlsHeightShare = 0.7f;
constexpr float kRowBaseDivisor = 4.8f;
constexpr float kRowSpacing = 5;
constexpr float kWideRowSpacing = 1.5f;
constexpr float kWideButtonScale = 0.75f;
constexpr float kBackButtonScale = 0.25f;

constexpr float kOptionTextSize = 20;
constexpr ccColor3B kOptionColour{89, 240, 90};
constexpr float kQuestionTextSize = 13;
constexpr float kAnswerTextSize = 14;
constexpr ccColor3B kQuestionColour{255, 128, 128};
constexpr float kQuestionBoxWidth = 150;
constexpr float kQuestionBoxHeight = 240;

// The highlighted answer pulses between these scales.
constexpr float kPulseScale = 1.5f;
// One way only; growing and shrinking back takes twice this, 0.6 seconds.
constexpr ccTime kPulseSeconds = 0.3f;

std::string text(const char* key)
{
    return StringsLoader::instance()->get(key);
}

// Any value other than easy or normal reads as hard, so a stored 7 still gets a label.
// cycleDifficulty then turns such a value into easy on the next press.
const char* difficultyTextKey(int difficulty)
{
    switch (difficulty) {
    case kEasy:
        return "difficulty_easy";
    case kNormal:
        return "difficulty_normal";
    default:
        return "difficulty_hard";
    }
}

// Where the Reset save button and its question go, by the window's shape.
struct ResetPlacement {
    const char* image;
    CCPoint button; // x is measured from the picture's right edge
    CCPoint question;
    // Also measured from the right edge, so the larger x lies further left. Yes stays to the left
    // of no in each placement, which is what onLeftKey and onRightKey rely on.
    CCPoint yes;
    CCPoint no;
};

ResetPlacement resetPlacement(int width, int height, float ratio)
{
    // The two named sizes are tested before the ratio because they would also pass the 1.6 test:
    // 1280x720 has a ratio of about 1.78 and 1280x600 about 2.13.
    const std::string nearest = backgroundNameForResolution("", width, height);
    if (nearest == "_1280x600") {
        return {"qm_btn_reset_720", {362, 215}, {285, 245}, {402, 155}, {322, 155}};
    }
    if (nearest == "_1280x720") {
        return {"qm_btn_reset_720", {285, 250}, {285, 280}, {325, 190}, {255, 190}};
    }
    // 1.5 is exact in binary floating point, so the equality holds for true 3:2 sizes such as
    // 1080x720.
    if (ratio == 1.5f) {
        return {"qm_btn_reset", {285, 275}, {285, 295}, {335, 195}, {245, 195}};
    }
    if (ratio >= 1.6f) {
        return {"qm_btn_reset", {285, 270}, {285, 310}, {335, 200}, {245, 200}};
    }
    // Narrower shapes end here, among them the default 1280x960 with a ratio of about 1.33.
    return {"qm_btn_reset", {285, 315}, {285, 335}, {335, 235}, {245, 235}};
}

void place(CCNode* node, float x, float y)
{
    // A picture button can be null, as init's own checks allow for; skipping it here lets the rest
    // of the layout go on.
    if (node != nullptr) {
        node->setPosition(ccp(x, y));
    }
}

void scale(CCNode* node, float factor)
{
    if (node != nullptr) {
        node->setScale(factor);
    }
}

void setText(CCMenuItemLabel* label, const std::string& value)
{
    if (label != nullptr) {
        label->setString(value.c_str());
    }
}

// The label takes the same target and selector as the button it lies on, so a click on the text
// acts like a click on the button.
CCMenuItemLabel* optionLabel(const std::string& value, CCObject* target, SEL_MenuHandler selector)
{
    CCMenuItemLabel* item = CCMenuItemLabel::itemWithLabel(
        CCLabelTTF::labelWithString(value.c_str(), kFont, kOptionTextSize), target, selector);
    item->setColor(kOptionColour);
    return item;
}

CCMenuItemLabel* answerItem(const char* key, CCObject* target, SEL_MenuHandler selector)
{
    CCMenuItemLabel* item = CCMenuItemLabel::itemWithLabel(
        CCLabelTTF::labelWithString(text(key).c_str(), kFont, kAnswerTextSize), target, selector);
    item->setColor(kQuestionColour);
    return item;
}

// Runs a link that may be unset (a sound, the options).
void play(const std::function<void()>& link)
{
    if (link) {
        link();
    }
}

SettingsLinks defaultLinks()
{
    SettingsLinks links;
    links.clickSound = playClickSound;
    links.backSound = playBackSound;
    links.resetSound = playResetSound;
    // The lambdas look the game state up when the link is called, not when the table is built.
    links.applyOptions = [] { QmGameState::instance().applyOptions(); };
    links.resetProgression = [] { return QmGameState::instance().resetProgression(); };
    links.mainMenu = makeMainMenuLayer;
    links.inGame = makeEmuSceneLayer;
    links.controls = [] { return static_cast<CCLayer*>(QMControlsSettings::node()); };
    return links;
}

} // namespace

// The table is built on first use and handed out by mutable reference, so a caller can replace
// single links for the whole program.
SettingsLinks& settingsLinks()
{
    static SettingsLinks links = defaultLinks();
    return links;
}

void resetSettingsLinks()
{
    // Assigns into the existing table, so references obtained earlier stay valid and see the
    // defaults again.
    settingsLinks() = defaultLinks();
}

QMSettings* QMSettings::node()
{
    return makeScreen<QMSettings>();
}

bool QMSettings::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    // Takes over the controller used last, or the keyboard when none is stored, as the one in use
    // now.
    settingsStore().setStringForKey(
        SettingsKey::kUsedController,
        settingsStore().getStringForKey(SettingsKey::kLastUsedController, ControllerKind::kKeyboard));
    // Needed for keyBackClicked to be called.
    setIsKeypadEnabled(true);

    const std::vector<DEVMODEW>& modes = displayModes();
    const int width = settingsStore().getIntegerForKey(SettingsKey::kResolutionWidth, kDefaultWidth);
    const int height = settingsStore().getIntegerForKey(SettingsKey::kResolutionHeight, kDefaultHeight);
    // One past the end means that the stored size is not in the list. cycleResolution then wraps
    // to mode 0 on the first press.
    displayModeIndex_ = static_cast<int>(modes.size());
    for (std::size_t index = 0; index < modes.size(); ++index) {
        // Only width and height are compared, so among modes that share a size the first one wins.
        if (static_cast<int>(modes[index].dmPelsWidth) == width &&
            static_cast<int>(modes[index].dmPelsHeight) == height) {
            displayModeIndex_ = static_cast<int>(index);
            break;
        }
    }
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    // 1280x600 counts as wide: its ratio, rounded to float, lies just above 32/15, so the
    // comparison in double precision holds.
    const bool wide = static_cast<double>(ratio) >= kWideRatio;

    background_ = backgroundSprite(backgroundNameForResolution("qm_bg_settings", width, height));
    // Everything below measures and fills the background without further checks, so the screen
    // cannot be built without it.
    if (background_ == nullptr) {
        qmLog("the settings screen has no background picture");
        return false;
    }
    addChild(background_, 0);

    const CCSize box = background_->boundingBox().size;
    // The bounding box includes the sprite's scale. Dividing it out gives the picture's own
    // pixels, the units in which the background's children are placed.
    pictureWidth_ = box.width / background_->getScale();
    pictureHeight_ = box.height / background_->getScale();
    const float pw = pictureWidth_;
    float ph = pictureHeight_;
    float y0 = 0;
    if (ph > kMaxPictureHeight) {
        // A taller picture is laid out in its middle 720 pixels. A height of 960 gives an offset
        // of 120; the cast drops half pixels, so 801 gives 40.
        y0 = static_cast<float>(static_cast<int>((ph - kMaxPictureHeight) / 2));
        ph = kMaxPictureHeight;
    }
    const float column = pw / (wide ? kWideColumnDivisor : kColumnDivisor);

    controlsButton_ = menuItemWithRoll("qm_btn_controls", this, menu_selector(QMSettings::openControls));
    // With a layout height of 720 the button stands at 504 plus the offset.
    place(controlsButton_, pw - column, kControlsHeightShare * ph + y0);

    questionLabel_ =
        CCLabelTTF::labelWithString(text("reset_save_question").c_str(), CCSize(kQuestionBoxWidth, kQuestionBoxHeight),
                                    CCTextAlignmentCenter, kFont, kQuestionTextSize);
    questionLabel_->setColor(kQuestionColour);
    yesItem_ = answerItem("yes", this, menu_selector(QMSettings::confirmResetSave));
    noItem_ = answerItem("no", this, menu_selector(QMSettings::closeResetQuestion));

    const ResetPlacement reset = resetPlacement(width, height, ratio);
    resetSaveButton_ = menuItemWithRoll(reset.image, this, menu_selector(QMSettings::askResetSave));
    // The heights in the placement are used as they stand, from the picture's bottom edge; y0 is
    // not added to them.
    place(resetSaveButton_, pw - reset.button.x, reset.button.y);
    place(questionLabel_, pw - reset.question.x, reset.question.y);
    place(yesItem_, pw - reset.yes.x, reset.yes.y);
    place(noItem_, pw - reset.no.x, reset.no.y);
    if (resetSaveButton_ != nullptr) {
        // Progress cannot be reset when the settings were opened from a running game. The disabled
        // button is also passed over by the key selection.
        resetSaveButton_->setIsEnabled(!settingsStore().getBoolForKey(SettingsKey::kComeFromEmuScene, false));
    }
    // The question and its answers exist from the start and are only shown and hidden, so
    // askResetSave and closeResetQuestion never create or remove nodes.
    questionLabel_->setIsVisible(false);
    yesItem_->setIsVisible(false);
    noItem_->setIsVisible(false);

    const bool fullScreen = settingsStore().getBoolForKey(SettingsKey::kFullScreen, kDefaultFullScreen);
    const bool highResolution = settingsStore().getBoolForKey(SettingsKey::kHighResolution, kDefaultHighResolution);
    const bool musicRemastering =
        settingsStore().getBoolForKey(SettingsKey::kMusicRemastering, kDefaultMusicRemastering);
    const int difficulty = settingsStore().getIntegerForKey(SettingsKey::kDifficulty, kDefaultDifficulty);

    resolutionButton_ = menuItemWithRoll("qm_btn_option", this, menu_selector(QMSettings::cycleResolution));
    fullScreenButton_ = menuItemWithRoll("qm_btn_option", this, menu_selector(QMSettings::toggleFullScreen));
    highResolutionButton_ = menuItemWithRoll("qm_btn_option", this, menu_selector(QMSettings::toggleHighResolution));
    musicRemasteringButton_ =
        menuItemWithRoll("qm_btn_option", this, menu_selector(QMSettings::toggleMusicRemastering));
    difficultyButton_ = menuItemWithRoll("qm_btn_option", this, menu_selector(QMSettings::cycleDifficulty));
    resolutionLabel_ = optionLabel("", this, menu_selector(QMSettings::cycleResolution));
    showResolution(width, height);
    fullScreenLabel_ = optionLabel(text(fullScreen ? "full_screen_enabled" : "full_screen_disabled"), this,
                                   menu_selector(QMSettings::toggleFullScreen));
    highResolutionLabel_ = optionLabel(text(highResolution ? "high_resolution_enabled" : "high_resolution_disabled"),
                                       this, menu_selector(QMSettings::toggleHighResolution));
    musicRemasteringLabel_ =
        optionLabel(text(musicRemastering ? "music_remastering_enabled" : "music_remastering_disabled"), this,
                    menu_selector(QMSettings::toggleMusicRemastering));
    difficultyLabel_ =
        optionLabel(text(difficultyTextKey(difficulty)), this, menu_selector(QMSettings::cycleDifficulty));

    // For a 720-pixel layout without offset the lowest row stands at 720 / 4.8 = 150. With buttons
    // 40 high the step is 45, which puts the fifth row at 330.
    const float rowBase = ph / kRowBaseDivisor + y0;
    const float buttonHeight = resolutionButton_ != nullptr ? resolutionButton_->getContentSize().height : 0;
    // The content size ignores the node's scale, so wide layouts keep the full-height step
    // although their buttons are drawn at three quarters: a button 40 high is drawn 30 high with
    // rows 41.5 apart.
    const float step = buttonHeight + (wide ? kWideRowSpacing : kRowSpacing);
    // Listed from the bottom up, since y grows upwards; rows_ below holds the same buttons from
    // the top down.
    const std::array<std::pair<CCNode*, CCNode*>, 5> optionRows = {{
        {resolutionButton_, resolutionLabel_},
        {fullScreenButton_, fullScreenLabel_},
        {highResolutionButton_, highResolutionLabel_},
        {musicRemasteringButton_, musicRemasteringLabel_},
        {difficultyButton_, difficultyLabel_},
    }};
    for (std::size_t index = 0; index < optionRows.size(); ++index) {
        const float y = rowBase + static_cast<float>(index) * step;
        place(optionRows[index].first, column, y);
        place(optionRows[index].second, column, y);
    }

    CCMenuItemSprite* backButton = menuItemWithRoll("qm_back", this, menu_selector(QMSettings::onBackButton));
    if (backButton != nullptr) {
        backButton->setScale(kBackButtonScale);
        // Anchored at its lower left corner, so the scaled button sits exactly in the picture's
        // corner.
        backButton->setAnchorPoint(ccp(0, 0));
        backButton->setPosition(ccp(0, 0));
    }

    if (wide) {
        for (CCNode* button :
             {static_cast<CCNode*>(resolutionButton_), static_cast<CCNode*>(fullScreenButton_),
              static_cast<CCNode*>(highResolutionButton_), static_cast<CCNode*>(musicRemasteringButton_),
              static_cast<CCNode*>(difficultyButton_), static_cast<CCNode*>(controlsButton_)}) {
            scale(button, kWideButtonScale);
        }
    }

    menu_ = CCMenu::menuWithItems(backButton, resolutionButton_, fullScreenButton_, highResolutionButton_,
                                  musicRemasteringButton_, resolutionLabel_, fullScreenLabel_, highResolutionLabel_,
                                  musicRemasteringLabel_, controlsButton_, difficultyButton_, difficultyLabel_,
                                  resetSaveButton_, yesItem_, noItem_);
    // The menu's origin must be the picture's lower left corner, because all item positions were
    // computed in the picture's coordinates.
    menu_->setPosition(ccp(0, 0));
    background_->addChild(menu_);
    background_->addChild(questionLabel_);

    // The order must match the row constants that index this array. It runs down the option
    // column, then through controls and reset to back, so a step of +1 is the down key's move.
    // onRightKey also needs the options to come before the other rows.
    rows_ = {difficultyButton_, musicRemasteringButton_, highResolutionButton_, fullScreenButton_,
             resolutionButton_, controlsButton_,         resetSaveButton_,      backButton};
    selectedRow_ = kDifficultyRow;
    yesChosen_ = false;
    // Settles on the first enabled row from difficulty onwards and puts the cursor there.
    moveSelection(0);
    return true;
}

void QMSettings::onEnterTransitionDidFinish()
{
    static constexpr KeyCallback<QMSettings> kKeyCallbacks[] = {
        {SettingsKey::kPadDownKeyboard, &QMSettings::selectNext},  {SettingsKey::kPadUpKeyboard, &QMSettings::selectPrevious},
        {SettingsKey::kBtnAKeyboard, &QMSettings::onActionKey}, {SettingsKey::kPadLeftKeyboard, &QMSettings::onLeftKey},
        {SettingsKey::kPadRightKeyboard, &QMSettings::onRightKey}};
    // The callbacks are registered only once the transition is over, and onExit takes them away
    // again so that none is left pointing at a screen that has gone off stage.
    keys_.put(this, kKeyCallbacks);
    CCLayer::onEnterTransitionDidFinish();
}

void QMSettings::onExit()
{
    keys_.removeAll();
    CCLayer::onExit();
}

void QMSettings::keyBackClicked()
{
    back();
}

// A button that could not be created counts as disabled, so the selection skips its row.
bool QMSettings::enabled(int row) const
{
    const CCMenuItem* item = rows_[static_cast<std::size_t>(row)];
    return item != nullptr && item->getIsEnabled();
}

void QMSettings::moveSelection(int delta)
{
    // Must come before the search: closing the question enables the reset button again, which
    // makes its row eligible.
    closeResetQuestion(nullptr);
    // The current row stays when it is enabled and the move is 0; otherwise
    // the selection goes on in the move's direction (forward for 0) to the
    // next enabled row, trying each row at most once.
    selectedRow_ = SelectionRing{kRowCount, [this](int row) { return enabled(row); }}.moved(selectedRow_, delta);
    warpCursorToNode(rows_[static_cast<std::size_t>(selectedRow_)]);
}

void QMSettings::selectNext()
{
    moveSelection(1);
}

void QMSettings::selectPrevious()
{
    moveSelection(-1);
}

bool QMSettings::questionShown() const
{
    return questionLabel_ != nullptr && questionLabel_->getIsVisible();
}

void QMSettings::onActionKey()
{
    // Tested first because moveSelection below would close the question before it could be
    // answered.
    if (questionShown()) {
        CCMenuItem* answer = yesChosen_ ? yesItem_ : noItem_;
        answer->activate();
        // Answering has enabled the reset row again, so the selection steps on from it: from row 6
        // to the back button in row 7 when the question was opened by key.
        moveSelection(1);
        return;
    }
    // The selected row may have been disabled since the last move; this goes on to an enabled one
    // before anything is activated.
    moveSelection(0);
    if (CCMenuItem* item = rows_[static_cast<std::size_t>(selectedRow_)]) {
        item->activate();
    }
}

void QMSettings::onLeftKey()
{
    if (questionShown()) {
        // Nothing happens when yes is already chosen, so repeated presses do not restart the
        // pulse.
        if (!yesChosen_) {
            yesChosen_ = true;
            highlightResetChoice();
        }
        return;
    }
    // Goes back to the top of the option column, not to the row that was left. The back row and
    // the options themselves do not react.
    if (selectedRow_ == kControlsRow || selectedRow_ == kResetSaveRow) {
        selectedRow_ = kDifficultyRow;
        moveSelection(0);
    }
}

void QMSettings::onRightKey()
{
    if (questionShown()) {
        if (yesChosen_) {
            yesChosen_ = false;
            highlightResetChoice();
        }
        return;
    }
    // True for the five option rows only, which hold the lowest indices.
    if (selectedRow_ <= kResolutionRow) {
        selectedRow_ = kControlsRow;
        moveSelection(0);
    }
}

void QMSettings::optionPressed()
{
    play(settingsLinks().clickSound);
    closeResetQuestion(nullptr);
}

void QMSettings::cycleDifficulty(CCObject*)
{
    optionPressed();
    // The levels go round: hard is 2, so the next value 3 becomes easy.
    int next = settingsStore().getIntegerForKey(SettingsKey::kDifficulty, kDefaultDifficulty) + 1;
    // A stored value outside the three levels starts over at easy.
    if (next < kEasy || next > kHard) {
        next = kEasy;
    }
    setText(difficultyLabel_, text(difficultyTextKey(next)));
    settingsStore().setIntegerForKey(SettingsKey::kDifficulty, next);
}

void QMSettings::toggleOption(const char* key, bool defaultValue, CCMenuItemLabel* label, const char* enabledText,
                              const char* disabledText)
{
    optionPressed();
    // With high resolution never stored, the default true is read, so the first press stores
    // false.
    const bool value = !settingsStore().getBoolForKey(key, defaultValue);
    settingsStore().setBoolForKey(key, value);
    setText(label, text(value ? enabledText : disabledText));
}

void QMSettings::toggleMusicRemastering(CCObject*)
{
    toggleOption(SettingsKey::kMusicRemastering, kDefaultMusicRemastering, musicRemasteringLabel_,
                 "music_remastering_enabled", "music_remastering_disabled");
}

void QMSettings::toggleHighResolution(CCObject*)
{
    toggleOption(SettingsKey::kHighResolution, kDefaultHighResolution, highResolutionLabel_, "high_resolution_enabled",
                 "high_resolution_disabled");
}

void QMSettings::toggleFullScreen(CCObject*)
{
    toggleOption(SettingsKey::kFullScreen, kDefaultFullScreen, fullScreenLabel_, "full_screen_enabled",
                 "full_screen_disabled");
}

void QMSettings::cycleResolution(CCObject*)
{
    optionPressed();
    const std::vector<DEVMODEW>& modes = displayModes();
    // Without modes the row keeps the stored size.
    if (modes.empty()) {
        return;
    }
    // With five modes, index 4 becomes 5 and wraps to 0. The index for an unlisted size is already
    // 5, becomes 6 and wraps the same way.
    ++displayModeIndex_;
    if (displayModeIndex_ >= static_cast<int>(modes.size())) {
        displayModeIndex_ = 0;
    }
    const DEVMODEW& mode = modes[static_cast<std::size_t>(displayModeIndex_)];
    const int width = static_cast<int>(mode.dmPelsWidth);
    const int height = static_cast<int>(mode.dmPelsHeight);
    // Only the stored size and the label change here; the layout keeps the size that init read.
    settingsStore().setIntegerForKey(SettingsKey::kResolutionHeight, height);
    settingsStore().setIntegerForKey(SettingsKey::kResolutionWidth, width);
    showResolution(width, height);
}

void QMSettings::showResolution(int width, int height)
{
    setText(resolutionLabel_, text("resolution") + " : " + std::to_string(width) + "x" + std::to_string(height));
}

const char* QMSettings::rowText(int row) const
{
    const CCMenuItemLabel* label = nullptr;
    switch (row) {
    case kDifficultyRow:
        label = difficultyLabel_;
        break;
    case kMusicRemasteringRow:
        label = musicRemasteringLabel_;
        break;
    case kHighResolutionRow:
        label = highResolutionLabel_;
        break;
    case kFullScreenRow:
        label = fullScreenLabel_;
        break;
    case kResolutionRow:
        label = resolutionLabel_;
        break;
    default:
        return "";
    }
    // The item hands out its label as a plain node, so the text interface has to be reached by a
    // dynamic cast; a node without it yields an empty text.
    auto* text = dynamic_cast<CCLabelProtocol*>(label->getLabel());
    return text != nullptr ? text->getString() : "";
}

void QMSettings::askResetSave(CCObject*)
{
    play(settingsLinks().resetSound);
    if (resetSaveButton_ != nullptr) {
        resetSaveButton_->setIsEnabled(false);
        // The selected state doubles as the mark that the question is open, which
        // closeResetQuestion checks. The button is disabled meanwhile so that it cannot ask again.
        resetSaveButton_->selected();
    }
    questionLabel_->setIsVisible(true);
    yesItem_->setIsVisible(true);
    noItem_->setIsVisible(true);
    // No is the starting choice, so pressing the action key twice on the button does not erase the
    // progress.
    yesChosen_ = false;
    highlightResetChoice();
}

void QMSettings::highlightResetChoice()
{
    for (CCMenuItemLabel* answer : {yesItem_, noItem_}) {
        // Stopping a pulse leaves the label at whatever size it had reached, so the scale is put
        // back to 1 before the chosen answer starts anew.
        answer->stopAllActions();
        answer->setScale(1);
    }
    CCMenuItemLabel* chosen = yesChosen_ ? yesItem_ : noItem_;
    chosen->runAction(CCRepeatForever::actionWithAction(
        CCSequence::actions(CCScaleTo::actionWithDuration(kPulseSeconds, kPulseScale),
                            CCScaleTo::actionWithDuration(kPulseSeconds, 1.0f), nullptr)));
    warpCursorToNode(chosen);
}

void QMSettings::closeResetQuestion(CCObject*)
{
    // moveSelection and the option handlers call this whether or not a question is open. Without
    // the test they would enable a reset button that init had disabled.
    if (resetSaveButton_ == nullptr || !resetSaveButton_->getIsSelected()) {
        return;
    }
    resetSaveButton_->unselected();
    resetSaveButton_->setIsEnabled(true);
    questionLabel_->setIsVisible(false);
    yesItem_->setIsVisible(false);
    noItem_->setIsVisible(false);
}

void QMSettings::confirmResetSave(CCObject*)
{
    play(settingsLinks().clickSound);
    const std::function<bool()>& reset = settingsLinks().resetProgression;
    // An unset link counts as a failure and is tested first, because calling an empty
    // std::function throws. The question closes either way; a failure is only logged.
    if (!reset || !reset()) {
        qmLog("the saved progression could not be reset");
    }
    closeResetQuestion(nullptr);
}

void QMSettings::applyAndFlush()
{
    // The options first: a display switch may rewrite settings that the file
    // must then hold.
    play(settingsLinks().applyOptions);
    settingsStore().flush();
}

void QMSettings::leaveFor(const SettingsLinks::ScreenMaker& maker, bool menuScreen)
{
    // With an unset maker or one that returns null, no scene change takes place and this screen
    // stays.
    if (CCLayer* layer = maker ? maker() : nullptr) {
        changeScene(layer, menuScreen);
    }
}

void QMSettings::back()
{
    play(settingsLinks().backSound);
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, false);
    applyAndFlush();
    // The flag tells where the settings were opened from. It is cleared once used, so that the
    // next visit from the main menu returns there.
    if (settingsStore().getBoolForKey(SettingsKey::kComeFromEmuScene, false)) {
        settingsStore().setBoolForKey(SettingsKey::kComeFromEmuScene, false);
        settingsStore().setBoolForKey(SettingsKey::kComeFromVideoOptions, true);
        leaveFor(settingsLinks().inGame, false);
    } else {
        leaveFor(settingsLinks().mainMenu, true);
    }
}

void QMSettings::openControls(CCObject*)
{
    play(settingsLinks().clickSound);
    // The options are applied before the controls screen is made, so changes made here already
    // hold while it is shown.
    applyAndFlush();
    leaveFor(settingsLinks().controls, true);
}
