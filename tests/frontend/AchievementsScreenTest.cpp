/*
 * Runs AchievementsScreen on a headless director and checks its pages, its high score view and
 * where its back key leads. The screen chooses what to show from the stored settings and the flags
 * of the shared achievement records, so a case sets those first and then calls show(), which makes
 * the screen the running scene. Key and page methods are then called directly, and the results are
 * read from labels, arrows, settings and two counting hooks. Director, texture cache, settings and
 * records outlive a single case, which is why the fixture prepares and clears them each time.
 */
#include "AchievementsScreen.h"

#include "AchievementRecords.h"
#include "QMMainMenu.h"
#include "SettingsFixture.h"
#include "StringsLoader.h"
#include "TempDir.h"
#include "qmdata/PictureWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cocos2d;
namespace fs = std::filesystem;

// Titles "Title 00" ... "Title 12" for the thirteen records, and a few of
// chosen lengths.
std::string stringsFile()
{
    std::string body = "<strings>";
    for (int index = 0; index < kAchievementCount; ++index) {
        // An entry takes 41 characters and the ending zero, so 96 bytes are ample for two-digit
        // indices.
        char entry[96];
        std::snprintf(entry, sizeof entry, "<string name=\"qm_ach%02d\">Title %02d</string>", index, index);
        body += entry;
    }
    const std::string e32(32, 'e');
    std::string accents;
    for (int i = 0; i < 33; ++i) {
        accents += "\xC3\xA9"; // e with an acute accent, two bytes
    }
    body += "<string name=\"t32\">" + e32 + "</string><string name=\"t33\">" + e32 + "f</string>";
    // Dropping two bytes removes exactly one accented letter and leaves 32 characters in 64 bytes.
    // A limit counted in bytes would wrongly cut this title.
    body += "<string name=\"accents32\">" + accents.substr(2) + "</string>";
    body += "<string name=\"accents33\">" + accents + "</string>";
    // The X in the score text is where the number goes: 1234 gives "Score: 1234 points".
    body += "<string name=\"score\">Score: X points</string><string name=\"high_score_title\">Best</string>";
    body += "<string name=\"congratulations\">Well done</string><string name=\"achievement_title\">Medals</string>";
    return body + "</strings>";
}

// A headless 1024x768 director, the arrow and back pictures, the strings, the
// thirteen records (all locked) and fresh settings. Every case ends with the
// director purged and every engine object freed.
class AchievementsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the case creates any engine object, because TearDown() expects the count to
        // return to this value.
        baseline = CCObject::liveObjectCount();
        for (const char* name : {"qm_left", "qm_right", "qm_back", "qm_back_roll"}) {
            qmdata::writeFile(folder / ("ressources/items/" + std::string(name) + ".png"),
                              qmdata::pngPicture(16, 16, 1, 2, 3));
        }
        qmdata::writeFile(folder / "strings.xml", stringsFile());
        ASSERT_TRUE(StringsLoader::instance()->load((folder / "strings.xml").string()));
        CCFileUtils::setResourcePath(folder.path().c_str());
        view = std::make_unique<CCHeadlessView>(1024, 768);
        CCDirector::sharedDirector()->setOpenGLView(view.get());
        // Done before the records are built, since every case is to start with all of them locked.
        // The path is relative to the working directory.
        fs::remove("achievements");
        buildAchievementRecords();
        // Only the second of the three hooks is bound. It captures the fixture, like the sound
        // player below, so TearDown() has to clear both.
        setMenuPointer({nullptr, [this] { ++cursorShown; }, nullptr});
        AchievementsScreen::setSoundPlayer([this](const char* sound) { sounds.push_back(sound); });
    }

    void TearDown() override
    {
        AchievementsScreen::setSoundPlayer(nullptr);
        setMenuPointer({});
        // The director was given a plain pointer to the view, so it is purged while the view still
        // exists. The texture cache is emptied afterwards, because textures it still held would
        // count as live objects in the check below.
        CCDirector::sharedDirector()->purgeDirector();
        view.reset();
        CCFileUtils::setResourcePath("");
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
    }

    // Changes the shared records, so call it before show(): the screen needs at least one new
    // record to build its list.
    static void markNew(std::initializer_list<int> indices)
    {
        for (int index : indices) {
            achievementRecords()[index]->locked = false;
            achievementRecords()[index]->newlyUnlocked = true;
        }
    }

    // The screen as the running scene's layer.
    AchievementsScreen* show()
    {
        AchievementsScreen* screen = AchievementsScreen::node();
        if (screen != nullptr) {
            changeScene(screen, true);
            // The director swaps scenes in its main loop, so one pass with no elapsed time makes
            // the new scene the running one. The returned pointer is not owned by the caller and
            // is good only while something retains the screen, such as its scene.
            CCDirector::sharedDirector()->mainLoopWithDelta(0);
        }
        return screen;
    }

    // Gives null when no scene runs or the scene is empty, so callers assert on the result before
    // using it.
    static CCNode* runningLayer()
    {
        CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
        return scene == nullptr || scene->getChildrenCount() == 0
                   ? nullptr
                   : dynamic_cast<CCNode*>(scene->getChildren()->getObjectAtIndex(0));
    }

    // The texts of the screen's labels, in child order.
    static std::vector<std::string> labelTexts(CCNode* layer)
    {
        std::vector<std::string> texts;
        for (unsigned int i = 0; i < layer->getChildrenCount(); ++i) {
            // Children that are not labels, such as menus or sprites, fail the cast and are
            // skipped.
            if (auto* label = dynamic_cast<CCLabelTTF*>(layer->getChildren()->getObjectAtIndex(i))) {
                texts.push_back(label->getString());
            }
        }
        return texts;
    }

    qmtest::TempDir folder;
    qmtest::SettingsFixture settingsFile;
    std::unique_ptr<CCHeadlessView> view;
    std::vector<std::string> sounds;
    int cursorShown = 0;
    int baseline = 0;
};

// A row as "title|points|colour r,g,b|opacity"; an empty row as "|".
std::string describe(const AchievementsScreen::Row& row)
{
    std::string text = std::string(row.title->getString()) + "|" + row.points->getString();
    // A cleared row is recognised by its two empty texts alone; its colour and opacity are not
    // compared.
    if (text == "|") {
        return text;
    }
    const ccColor3B colour = row.title->getColor();
    // Both labels of a row must share colour and opacity, so the description needs to carry only
    // those of the title.
    EXPECT_EQ(row.points->getColor(), colour);
    EXPECT_EQ(row.points->getOpacity(), row.title->getOpacity());
    return text + "|" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b) +
           "|" + std::to_string(row.title->getOpacity());
}

TEST_F(AchievementsScreenTest, PagesShowFiveRecordsHighlightTheNewOnesAndClearTheRowsPastTheLast)
{
    // With five rows a page, record 1 is row 1 of page 0 and record 11 is row 1 of page 2, as 11 =
    // 2 * 5 + 1. Thirteen records fill two pages and three rows of the third.
    markNew({1, 11});
    AchievementsScreen* screen = show();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->pageLabel(), nullptr);
    EXPECT_EQ(screen->pageCount(), 3);
    struct Case {
        int page;
        const char* label;
        std::vector<std::string> rows;
    };
    const std::string other = "|50 pts|255,255,255|150";
    const std::string fresh = "|50 pts|0,179,255|255";
    // The last page twice, after a full page each time.
    const Case cases[] = {
        {0,
         "1 / 3 ",
         {"Title 00" + other, "Title 01" + fresh, "Title 02" + other, "Title 03" + other, "Title 04" + other}},
        {2, "3 / 3 ", {"Title 10" + other, "Title 11" + fresh, "Title 12" + other, "|", "|"}},
        {1,
         "2 / 3 ",
         {"Title 05" + other, "Title 06" + other, "Title 07" + other, "Title 08" + other, "Title 09" + other}},
        {2, "3 / 3 ", {"Title 10" + other, "Title 11" + fresh, "Title 12" + other, "|", "|"}},
    };
    for (const Case& c : cases) {
        // The rows are reused between pages. Going from page 2 to page 1, row 1 must lose the
        // highlight of record 11, and going back, rows 3 and 4 must lose their texts.
        screen->showPage(c.page);
        EXPECT_EQ(screen->pageLabel()->getString(), std::string(c.label));
        for (int row = 0; row < AchievementsScreen::kRowsPerPage; ++row) {
            EXPECT_EQ(describe(screen->rows()[row]), c.rows[row]) << "page " << c.page << " row " << row;
        }
    }
}

TEST_F(AchievementsScreenTest, ArrowsAndKeysPageWithinTheFirstAndLastPage)
{
    markNew({0});
    AchievementsScreen* screen = show();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->leftArrow(), nullptr);
    ASSERT_NE(screen->rightArrow(), nullptr);
    EXPECT_TRUE(screen->getIsKeypadEnabled());
    // Puts page number, arrow visibility and first title in one string: "1 <> Title 05" is the
    // middle page with both arrows shown. The title proves that the rows were refilled and not
    // just the number changed.
    auto state = [screen] {
        return std::to_string(screen->page()) + (screen->leftArrow()->getIsVisible() ? " <" : " -") +
               (screen->rightArrow()->getIsVisible() ? ">" : "-") + " " + screen->rows()[0].title->getString();
    };
    EXPECT_EQ(state(), "0 -> Title 00");
    // Already on the first page, so the key must change nothing; the same is tried at the last
    // page further down.
    screen->keyLeftClicked();
    EXPECT_EQ(state(), "0 -> Title 00");
    screen->keyRightClicked();
    EXPECT_EQ(state(), "1 <> Title 05");
    screen->nextPage();
    EXPECT_EQ(state(), "2 <- Title 10");
    screen->keyRightClicked();
    EXPECT_EQ(state(), "2 <- Title 10");
    screen->previousPage();
    EXPECT_EQ(state(), "1 <> Title 05");
    screen->previousPage();
    EXPECT_EQ(state(), "0 -> Title 00");
}

TEST_F(AchievementsScreenTest, TitlesAreCutAfter32CharactersAtCharacterBoundaries)
{
    // A title of up to 32 characters stays whole, while a longer one keeps its first 28 and gets
    // three dots. For the accented title that is 56 bytes; cutting at 28 bytes would leave only 14
    // letters.
    const std::string e28(28, 'e');
    std::string accents28;
    for (int i = 0; i < 28; ++i) {
        accents28 += "\xC3\xA9";
    }
    struct Case {
        const char* key;
        std::string title;
    };
    const Case cases[] = {
        {"qm_ach03", "Title 03"},
        {"t32", std::string(32, 'e')},
        {"t33", e28 + "..."},
        {"accents32", accents28 + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"accents33", accents28 + "..."},
    };
    for (const Case& c : cases) {
        // Only the key matters here, so the record is built by hand and no screen is needed; the
        // texts come from the strings the fixture loaded.
        AchievementRecord record{c.key, 0, "", 50, "0", "0", true, false};
        EXPECT_EQ(achievementTitle(record), c.title) << c.key;
    }
}

TEST_F(AchievementsScreenTest, ANewHighScoreShowsTheScoreAndNoList)
{
    settingsFile.setLanguage(3);
    CCUserDefault::sharedUserDefault()->setBoolForKey("isNewHighScore", true);
    CCUserDefault::sharedUserDefault()->setIntegerForKey("newHighScore", 1234);
    // A new record is present as well, to show that the high score view takes precedence and
    // leaves the list out.
    markNew({2});
    AchievementsScreen* screen = show();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(labelTexts(screen), (std::vector<std::string>{"Best", "Score: 1234 points", "Well done"}));
    for (unsigned int i = 0; i < screen->getChildrenCount(); ++i) {
        if (auto* label = dynamic_cast<CCLabelTTF*>(screen->getChildren()->getObjectAtIndex(i))) {
            EXPECT_EQ(label->getFontName(), "Thonburi-Bold");
        }
    }
    EXPECT_EQ(screen->pageLabel(), nullptr);
    // The page label does not exist in this view, so the key handler must cope without the list
    // and keep the page at 0.
    screen->keyRightClicked(); // no list to page
    EXPECT_EQ(screen->page(), 0);
}

TEST_F(AchievementsScreenTest, WithoutHighScoreOrNewRecordsNothingIsListed)
{
    // Fresh settings and locked records are the fixture's starting state. The screen is still
    // created, but without labels or arrows.
    AchievementsScreen* screen = show();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(labelTexts(screen).empty());
    EXPECT_EQ(screen->leftArrow(), nullptr);
}

TEST_F(AchievementsScreenTest, BackShowsTheListAfterTheHighScoreOrReturnsToTheMainMenu)
{
    struct Case {
        const char* name;
        bool newHighScore;
        std::vector<int> fresh;
        bool listFollows;
        bool enterKey; // else the back key
    };
    const Case cases[] = {
        {"high score and new records", true, {4}, true, false},
        {"high score alone", true, {}, false, true},
        {"new records alone", false, {4, 9}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have changed the flags, so the records are rebuilt before this one
        // marks its own.
        buildAchievementRecords();
        for (int index : c.fresh) {
            markNew({index});
        }
        CCUserDefault& settings = *CCUserDefault::sharedUserDefault();
        settings.setBoolForKey("isNewHighScore", c.newHighScore);
        // Starts as false so that a later true can only come from leaving for the main menu.
        settings.setBoolForKey("isFirstLaunch", false);
        sounds.clear();
        cursorShown = 0;

        AchievementsScreen* screen = show();
        ASSERT_NE(screen, nullptr);
        // Going back replaces the scene, which could free the screen. The extra reference keeps it
        // valid for the child count and is released before the loop runs the new scene.
        screen->retain();
        // Cleared again after show(), so that only calls caused by the key are counted.
        cursorShown = 0;
        if (c.enterKey) {
            screen->keyEnterClicked();
        } else {
            screen->keyBackClicked();
        }
        EXPECT_EQ(screen->getChildrenCount(), 0u) << "the old screen's children go first";
        screen->release();
        CCDirector::sharedDirector()->mainLoopWithDelta(0);

        EXPECT_EQ(sounds, (std::vector<std::string>{"game/OGG/menu_option_back.ogg"}));
        // The default is true, so a missing entry would fail too: the screen must have stored
        // false.
        EXPECT_FALSE(settings.getBoolForKey("isNewHighScore", true));
        EXPECT_EQ(cursorShown, 1);
        CCNode* shown = runningLayer();
        ASSERT_NE(shown, nullptr);
        if (c.listFollows) {
            auto* list = dynamic_cast<AchievementsScreen*>(shown);
            ASSERT_NE(list, nullptr);
            EXPECT_NE(list->pageLabel(), nullptr);
            // The list has only now come up, so its records stay new and the first launch setting
            // is untouched until the player leaves that page as well.
            EXPECT_TRUE(achievementRecords()[4]->newlyUnlocked);
            EXPECT_FALSE(settings.getBoolForKey("isFirstLaunch", false));
        } else {
            EXPECT_NE(dynamic_cast<QMMainMenu*>(shown), nullptr);
            // Leaving for the main menu marks every record as seen; otherwise the next visit would
            // list them as new again.
            for (const AchievementRecord* record : achievementRecords()) {
                EXPECT_FALSE(record->newlyUnlocked) << record->key;
            }
            EXPECT_TRUE(settings.getBoolForKey("isFirstLaunch", false));
        }
    }
}

} // namespace
