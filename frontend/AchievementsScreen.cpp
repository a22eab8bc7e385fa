/*
 * Builds the screen shown after a game and leads from it back to the main menu. init reads the
 * stored high-score flag and the records' newlyUnlocked flags and builds either the high score or
 * the paged list. The list's labels are created once and showPage rewrites them, while nextPage
 * and previousPage keep page_ and the arrows in step. back consumes the flags: a high score with
 * new unlocks leads to a second screen of this class with the list, otherwise to the menu.
 */
#include "AchievementsScreen.h"

#include "CCUserDefault.h"
#include "ScreenLinks.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "StringsLoader.h"

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace cocos2d;

namespace {

constexpr const char* kBackground = "qm_bg_achiev";
constexpr const char* kListTitleFont = "Thonburi";
constexpr const char* kAsianFont = "Thonburi-Bold";
constexpr const char* kDefaultFont = "ressources/fonts/Pixel Arial 11.ttf";
constexpr float kBackButtonScale = 0.25f;

// One player shared by all screens of this class, created empty on first use, so it outlives each
// screen and can be set before one exists.
AchievementsScreen::SoundPlayer& soundPlayer()
{
    static AchievementsScreen::SoundPlayer player;
    return player;
}

bool anyNewlyUnlocked()
{
    const auto& records = achievementRecords();
    return std::any_of(records.begin(), records.end(),
                       [](const AchievementRecord* record) { return record->newlyUnlocked; });
}

// A byte that starts a character: anything but a UTF-8 continuation byte.
bool startsCharacter(char byte)
{
    // Continuation bytes have the form 10xxxxxx. In the two bytes C3 A9, C3 masks to C0 and
    // counts, A9 masks to 80 and does not.
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

size_t characterCount(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), startsCharacter));
}

// The first `count` characters of the text, whole.
std::string firstCharacters(const std::string& text, size_t count)
{
    size_t seen = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        // The short circuit advances seen only on bytes that start a character. With count 28 the
        // cut falls just before the 29th; a text of 28 or fewer never meets the condition and
        // comes back whole.
        if (startsCharacter(text[at]) && seen++ == count) {
            return text.substr(0, at);
        }
    }
    return text;
}

void setVisible(CCNode* node, bool visible)
{
    if (node != nullptr) {
        node->setIsVisible(visible);
    }
}

} // namespace

std::string achievementTitle(const AchievementRecord& record)
{
    std::string title = StringsLoader::instance()->get(record.key);
    // A title of 32 characters stays whole; one of 33 becomes 28 plus three dots, 31 in all.
    if (characterCount(title) > AchievementsScreen::kTitleMaxLength) {
        title = firstCharacters(title, AchievementsScreen::kTitleKeptLength) + "...";
    }
    return title;
}

void AchievementsScreen::setSoundPlayer(SoundPlayer player)
{
    soundPlayer() = std::move(player);
}

bool AchievementsScreen::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    const int language = settingsStore().getIntegerForKey(SettingsKey::kLanguage, 0);
    const char* font = (language == 3 || language == 4) ? kAsianFont : kDefaultFont;
    const std::string background = backgroundNameForResolution(kBackground, static_cast<int32_t>(window.width),
                                                               static_cast<int32_t>(window.height));
    if (CCSprite* sprite = backgroundSprite(background)) {
        addChild(sprite, 0);
    }
    // The high score goes first when both apply; back then brings up the list. With neither, only
    // the background is added.
    if (settingsStore().getBoolForKey(SettingsKey::kIsNewHighScore, false)) {
        buildHighScore(font, window);
    } else if (anyNewlyUnlocked()) {
        buildList(font, window);
    }
    setIsKeypadEnabled(true);
    return true;
}

CCLabelTTF* AchievementsScreen::addLabel(const std::string& text, const char* font, int32_t size, CCPoint position,
                                         CCPoint anchor)
{
    // The label is autoreleased and addChild retains it, so the pointers kept in rows_ and
    // pageLabel_ own nothing and last only as long as the children do.
    CCLabelTTF* label = CCLabelTTF::labelWithString(text.c_str(), font, static_cast<float>(size));
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    addChild(label, 1);
    return label;
}

void AchievementsScreen::buildHighScore(const char* font, CCSize window)
{
    StringsLoader& strings = *StringsLoader::instance();
    std::string score = strings.get("score");
    const std::string value = std::to_string(settingsStore().getIntegerForKey(SettingsKey::kNewHighScore, 0));
    // Only the first X is the placeholder: with a score of 1200, "Score: X" becomes "Score: 1200".
    // A text without one is shown unchanged.
    const size_t marker = score.find('X');
    if (marker != std::string::npos) {
        score.replace(marker, 1, value);
    }
    const CCPoint centre = ccp(0.5f, 0.5f);
    addLabel(strings.get("high_score_title"), font, titleFontSize(), ccp(window.width / 2, window.height * 0.75f),
             centre);
    addLabel(score, font, textFontSize(fontSize_), ccp(window.width / 2, window.height * 0.55f), centre);
    addLabel(strings.get("congratulations"), font, textFontSize(fontSize_), ccp(window.width / 2, window.height * 0.4f),
             centre);
    addBackButton();
}

void AchievementsScreen::buildList(const char* font, CCSize window)
{
    StringsLoader& strings = *StringsLoader::instance();
    addLabel(strings.get("achievement_title"), kListTitleFont, titleFontSize(),
             ccp(window.width / 2, window.height * 0.88f), ccp(0.5f, 0.5f));
    const int32_t rowSize = smallFontSize(fontSize_);
    for (int row = 0; row < kRowsPerPage; ++row) {
        // Rows sit at 0.72, 0.61, 0.50, 0.39 and 0.28 of the height, above the page label at 0.12.
        // Titles are anchored on their left edge and points on their right, so both grow inwards.
        const float y = window.height * (0.72f - 0.11f * static_cast<float>(row));
        rows_[row].title = addLabel("", font, rowSize, ccp(window.width * 0.12f, y), ccp(0, 0.5f));
        rows_[row].points = addLabel("", font, rowSize, ccp(window.width * 0.88f, y), ccp(1, 0.5f));
    }
    pageLabel_ = addLabel("", font, rowSize, ccp(window.width / 2, window.height * 0.12f), ccp(0.5f, 0.5f));

    leftArrow_ = menuItemWithRoll("qm_left", this, menu_selector(AchievementsScreen::onLeftArrow));
    rightArrow_ = menuItemWithRoll("qm_right", this, menu_selector(AchievementsScreen::onRightArrow));
    CCMenu* arrows = CCMenu::node();
    // A menu starts at the centre of the window; moving it to zero makes the item positions below
    // plain window coordinates.
    arrows->setPosition(CCPointZero);
    if (leftArrow_ != nullptr) {
        leftArrow_->setPosition(ccp(window.width * 0.3f, window.height * 0.12f));
        leftArrow_->setIsVisible(false);
        arrows->addChild(leftArrow_);
    }
    if (rightArrow_ != nullptr) {
        rightArrow_->setPosition(ccp(window.width * 0.7f, window.height * 0.12f));
        arrows->addChild(rightArrow_);
    }
    addChild(arrows, 2);
    addBackButton();
    // Has to follow the creation of the rows and the page label, which it fills in.
    showPage(0);
}

void AchievementsScreen::addBackButton()
{
    CCMenuItemSprite* item = menuItemWithRoll("qm_back", this, menu_selector(MenuScreen::onBackButton));
    if (item == nullptr) {
        return;
    }
    item->setScale(kBackButtonScale);
    item->setAnchorPoint(CCPointZero);
    item->setPosition(CCPointZero);
    CCMenu* menu = CCMenu::menuWithItems(item);
    menu->setPosition(CCPointZero);
    addChild(menu, 2);
}

int32_t AchievementsScreen::pageCount() const
{
    // Rounds up: 13 records give 17 / 5 = 3 pages, 10 give 14 / 5 = 2, none give 0.
    return (static_cast<int32_t>(achievementRecords().size()) + kRowsPerPage - 1) / kRowsPerPage;
}

// Leaves page_ and the arrows alone; nextPage and previousPage settle those before calling it.
void AchievementsScreen::showPage(int32_t page)
{
    if (pageLabel_ == nullptr) {
        return; // no list on this screen
    }
    const auto& records = achievementRecords();
    for (int row = 0; row < kRowsPerPage; ++row) {
        const Row& labels = rows_[row];
        // Computed in 64 bits so that no page number can overflow. Page 2 covers indices 10 to 14,
        // so with 13 records its last two rows are blank.
        const int64_t index = static_cast<int64_t>(page) * kRowsPerPage + row;
        // Rows past the last record show nothing, whatever the page before.
        if (index < 0 || index >= static_cast<int64_t>(records.size())) {
            labels.title->setString("");
            labels.points->setString("");
            continue;
        }
        const AchievementRecord& record = *records[static_cast<size_t>(index)];
        char points[32];
        std::snprintf(points, sizeof points, "%i pts", static_cast<int>(record.points));
        labels.title->setString(achievementTitle(record).c_str());
        labels.points->setString(points);
        // Set on every call because the labels are reused; otherwise a highlight would stay on the
        // row after a page change.
        const ccColor3B colour = record.newlyUnlocked ? kNewlyUnlockedColour : ccWHITE;
        const GLubyte opacity = record.newlyUnlocked ? kNewlyUnlockedOpacity : kOtherOpacity;
        for (CCLabelTTF* label : {labels.title, labels.points}) {
            label->setColor(colour);
            label->setOpacity(opacity);
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%i / %i ", static_cast<int>(page + 1), static_cast<int>(pageCount()));
    pageLabel_->setString(text);
}

void AchievementsScreen::nextPage()
{
    if (pageLabel_ == nullptr) {
        return;
    }
    ++page_;
    // The keys call this even while the arrow is hidden, hence the clamp: with 3 pages, a step
    // from page 2 gives 3 and falls back to 2.
    if (page_ >= pageCount() - 1) {
        page_ = pageCount() - 1;
        setVisible(rightArrow_, false);
    }
    setVisible(leftArrow_, true);
    showPage(page_);
}

void AchievementsScreen::previousPage()
{
    if (pageLabel_ == nullptr) {
        return;
    }
    --page_;
    if (page_ <= 0) {
        page_ = 0;
        setVisible(leftArrow_, false);
    }
    setVisible(rightArrow_, true);
    showPage(page_);
}

void AchievementsScreen::back()
{
    // Read before the flag is cleared below, since the choice of the next screen depends on it.
    const bool wasNewHighScore = settingsStore().getBoolForKey(SettingsKey::kIsNewHighScore, false);
    removeAllChildrenWithCleanup(true);
    // The children are gone, so the pointers to them are dropped. A null pageLabel_ also turns
    // later paging calls into no-ops.
    leftArrow_ = rightArrow_ = nullptr;
    rows_ = {};
    pageLabel_ = nullptr;
    // Calling an empty std::function would throw.
    if (soundPlayer()) {
        soundPlayer()(kBackSound);
    }
    // Must be cleared before the next screen is created, because init reads it and would build the
    // high score again.
    settingsStore().setBoolForKey(SettingsKey::kIsNewHighScore, false);
    if (wasNewHighScore && anyNewlyUnlocked()) {
        // The list follows the high score.
        if (AchievementsScreen* list = AchievementsScreen::node()) {
            changeScene(list, true);
        }
        return;
    }
    // Reached only when no list is still to come; the path above keeps these flags because the
    // list's init and highlights need them.
    clearNewlyUnlocked();
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, true);
    if (CCLayer* menu = makeMainMenuLayer()) {
        changeScene(menu, true);
    }
}
