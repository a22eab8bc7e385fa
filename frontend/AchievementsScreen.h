#pragma once

// The results screen after a game: a new high score, or the achievements,
// five to a page, with the newly unlocked ones highlighted.

#include "AchievementRecords.h"
#include "MenuToolkit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class AchievementsScreen : public MenuScreen {
public:
    static constexpr int kRowsPerPage = 5;
    // A longer title shows its first kTitleKeptLength characters and "...".
    static constexpr std::size_t kTitleMaxLength = 32;
    static constexpr std::size_t kTitleKeptLength = 28;
    static constexpr cocos2d::ccColor3B kNewlyUnlockedColour{0, 179, 255};
    static constexpr cocos2d::GLubyte kNewlyUnlockedOpacity = 255;
    static constexpr cocos2d::GLubyte kOtherOpacity = 150;
    static constexpr const char* kBackSound = "game/OGG/menu_option_back.ogg";

    // Plays a menu sound file. The menus' sound players belong to the main
    // menu, which connects them; unconnected, back plays nothing.
    using SoundPlayer = std::function<void(const char* soundFile)>;
    static void setSoundPlayer(SoundPlayer player);

    static AchievementsScreen* node() { return makeScreen<AchievementsScreen>(); }

    bool init() override;

    void showPage(int32_t page);
    void nextPage();
    void previousPage();
    void back() override;

    void keyLeftClicked() override { previousPage(); }
    void keyRightClicked() override { nextPage(); }
    void keyBackClicked() override { back(); }
    void keyEnterClicked() override { back(); }

    // Sender-taking selectors of the arrow items.
    void onLeftArrow(cocos2d::CCObject*) { previousPage(); }
    void onRightArrow(cocos2d::CCObject*) { nextPage(); }

    struct Row {
        cocos2d::CCLabelTTF* title = nullptr;
        cocos2d::CCLabelTTF* points = nullptr;
    };

    // The screen's parts, for its keys and for tests; the arrows may be null
    // when their pictures are missing, and the rows and the page label are
    // null outside the list.
    int32_t page() const { return page_; }
    int32_t pageCount() const;
    const std::array<Row, kRowsPerPage>& rows() const { return rows_; }
    cocos2d::CCLabelTTF* pageLabel() const { return pageLabel_; }
    cocos2d::CCMenuItem* leftArrow() const { return leftArrow_; }
    cocos2d::CCMenuItem* rightArrow() const { return rightArrow_; }

private:
    void buildHighScore(const char* font, cocos2d::CCSize window);
    void buildList(const char* font, cocos2d::CCSize window);
    void addBackButton();
    cocos2d::CCLabelTTF* addLabel(const std::string& text, const char* font, int32_t size, cocos2d::CCPoint position,
                                  cocos2d::CCPoint anchor);

    int32_t page_ = 0;
    cocos2d::CCMenuItem* leftArrow_ = nullptr;
    cocos2d::CCMenuItem* rightArrow_ = nullptr;
    std::array<Row, kRowsPerPage> rows_{};
    cocos2d::CCLabelTTF* pageLabel_ = nullptr;
    int32_t fontSize_ = 0;
};

// The localised title of a record, cut to 28 characters and "..." when it is
// longer than 32 (characters, not bytes: a cut never splits one).
std::string achievementTitle(const AchievementRecord& record);
