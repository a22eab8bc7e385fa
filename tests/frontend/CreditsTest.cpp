/*
 * Checks how the credits screen turns a text file into a scrolling column of labels, which file
 * and font size it picks, and where the back button leads. A test writes the credits file, builds
 * the screen with show() and reads the labels back from its text layer. Time is driven by hand:
 * the scroll and the change of screens go on when the director's main loop is run with a chosen
 * delta. Files, settings and factories have to be in place before the screen or the exit that uses
 * them.
 */
#include "FifoWatch.h"
#include "MenuScreenFixture.h"
#include "QMCreditsSection.h"
#include "QMMainMenu.h"
#include "ScreenLinks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace cocos2d;
using menutest::MenuScreenTest;
using Lines = std::vector<std::string>;

class CreditsTest : public MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        menuPictures();
        settings()->setIntegerForKey("resolutionWidth", 1280);
        settings()->setIntegerForKey("resolutionHeight", 720);
    }
    void TearDown() override
    {
        // The factories hold pointers and references to locals of a test body, so they are removed
        // before a later test could build a screen through them.
        setEmuSceneFactory(nullptr);
        setMainMenuFactory(nullptr);
        setMenuSoundHooks({});
        MenuScreenTest::TearDown();
    }

    // Collects the text layer's children in order. A layer without children may have no array at
    // all, hence the null check. A child of another type becomes a null entry, so the size still
    // counts every child.
    static std::vector<CCLabelTTF*> labelsOf(QMCreditsSection* credits)
    {
        std::vector<CCLabelTTF*> labels;
        CCArray* children = credits->textLayer()->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            labels.push_back(dynamic_cast<CCLabelTTF*>(children->objectAtIndex(i)));
        }
        return labels;
    }

    static std::vector<std::string> textsOf(QMCreditsSection* credits)
    {
        std::vector<std::string> texts;
        for (CCLabelTTF* label : labelsOf(credits)) {
            texts.emplace_back(label->getString());
        }
        return texts;
    }
};

// The input mixes both line endings. A # marks a heading only at the start of a line, so "Bob #2"
// stays body text. The blank line gets a label of its own and the final newline adds none, which
// makes five labels.
TEST_F(CreditsTest, HeadingsAndBodyLinesBecomeLabelsDownTheText)
{
    text("credits/Win32/about_en.html", "#Team\r\nAnn Lee\r\n\r\n#Music #1\nBob #2\n");
    QMCreditsSection* credits = show(QMCreditsSection::node());
    ASSERT_NE(credits, nullptr);

    struct Line {
        const char* text;
        bool heading;
    };
    const Line expected[] = {{"Team", true}, {"Ann Lee", false}, {"", false}, {"Music #1", true}, {"Bob #2", false}};
    const std::vector<CCLabelTTF*> labels = labelsOf(credits);
    ASSERT_EQ(labels.size(), std::size(expected));
    // Window 1280 wide: headings at 26 points, body text at 23. Each line
    // stands below the one before by its own height, a heading by twice it;
    // the text starts at mid-height of the 720-high picture.
    int32_t cursor = 360;
    // Say each label is 30 high: the first heading moves the cursor from 360 to 390 and stands at
    // y 330, then the cursor goes on to 420 and the body line stands at y 300. Each sum is cut to
    // a whole number, so the additions must be made one by one.
    for (size_t i = 0; i < labels.size(); ++i) {
        CCLabelTTF* label = labels[i];
        ASSERT_NE(label, nullptr);
        const float height = label->getContentSize().height;
        EXPECT_GT(height, 0);
        EXPECT_EQ(label->getString(), std::string(expected[i].text));
        EXPECT_EQ(label->getFontName(), "Thonburi-Bold");
        EXPECT_EQ(label->getFontSize(), expected[i].heading ? 26 : 23) << i;
        const ccColor3B colour = label->getColor();
        const ccColor3B wanted = expected[i].heading ? ccColor3B{64, 148, 64} : ccColor3B{255, 255, 255};
        EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b}), (std::vector<int>{wanted.r, wanted.g, wanted.b}))
            << i;
        if (expected[i].heading) {
            cursor = static_cast<int32_t>(static_cast<float>(cursor) + height);
        }
        EXPECT_EQ(label->getPosition().x, 640) << i;
        EXPECT_EQ(label->getPosition().y, 720 - cursor) << i;
        cursor = static_cast<int32_t>(static_cast<float>(cursor) + height);
    }

    // The background is dimmed; the back button, a quarter of its size, sits
    // in the lower-left corner with the pointer on it.
    CCSprite* background = dynamic_cast<CCSprite*>(credits->textLayer()->getParent());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getOpacity(), 32);
    ASSERT_EQ(credits->backMenu()->getChildrenCount(), 1u);
    auto* back = dynamic_cast<CCMenuItem*>(credits->backMenu()->getChildren()->objectAtIndex(0));
    EXPECT_EQ(back->getScale(), 0.25f);
    EXPECT_EQ(back->boundingBox().origin.x, 0);
    EXPECT_EQ(back->boundingBox().origin.y, 0);
    EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{{42, 15}}));

    // The text rises by half the height plus the text's length in 45 s, then
    // starts again for ever with its first line at the bottom edge.
    const float rise = 360.0f + static_cast<float>(cursor);
    // The cursor still contains its starting 360, so the rise is 720 plus the summed line heights.
    // A pass of 45 s takes 90 ticks of half a second.
    const float step = rise / 90; // in half a second
    CCLayer* layer = credits->textLayer();
    EXPECT_EQ(layer->getPosition().y, 0);
    CCDirector::sharedDirector()->mainLoopWithDelta(0);
    for (int i = 0; i < 45; ++i) {
        CCDirector::sharedDirector()->mainLoopWithDelta(0.5f);
    }
    EXPECT_NEAR(layer->getPosition().y, rise / 2, step) << "half way after 22.5 s";
    float highest = layer->getPosition().y;
    std::vector<float> restarts;
    // These 138 s follow the first 22.5, so the run ends at 160.5 s: past the restarts near 45, 90
    // and 135 s and short of a fourth near 180. A drop in height between two ticks marks a
    // restart.
    for (int i = 0; i < 3 * 92; ++i) {
        const float before = layer->getPosition().y;
        CCDirector::sharedDirector()->mainLoopWithDelta(0.5f);
        highest = std::max(highest, layer->getPosition().y);
        if (layer->getPosition().y < before) {
            restarts.push_back(layer->getPosition().y);
        }
    }
    EXPECT_NEAR(highest, rise, 1.5f * step) << "the last line ends half the height above the top";
    EXPECT_EQ(restarts, std::vector<float>(3, -360.0f)) << "each pass after the first starts at the bottom";
}

TEST_F(CreditsTest, TheFileFollowsTheMenuLanguage)
{
    const std::pair<const char*, const char*> files[] = {
        {"en", "English"}, {"fr", "French"}, {"it", "Italian"}, {"de", "German"}, {"es", "Spanish"}};
    for (const auto& [code, name] : files) {
        text(std::string("credits/Win32/about_") + code + ".html", std::string(name) + "\n");
    }
    // Indexed by language number. Number 6 and the last entry, which is loaded as -1, show that a
    // language without a file of its own falls back to English.
    const char* byLanguage[] = {"English", "English", "French", "Italian", "German", "Spanish", "English", "English"};
    for (int language = 0; language < 8; ++language) {
        StringsLoader::instance()->loadLanguage(language == 7 ? -1 : language);
        QMCreditsSection* credits = show(QMCreditsSection::node());
        ASSERT_NE(credits, nullptr);
        EXPECT_EQ(textsOf(credits), Lines{byLanguage[language]}) << "language " << language;
    }
}

TEST_F(CreditsTest, TheFontSizeFollowsTheWindowWidth)
{
    text("credits/Win32/about_en.html", "#Heading\nbody\n");
    const std::pair<float, float> sizes[] = {{1280, 26}, {1000, 24}, {800, 22}, {480, 20}};
    for (const auto& [width, size] : sizes) {
        useWindow(width, 720);
        const std::vector<CCLabelTTF*> labels = labelsOf(show(QMCreditsSection::node()));
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0]->getFontSize(), size) << width;
        EXPECT_EQ(labels[1]->getFontSize(), size - 3) << width;
    }
}

TEST_F(CreditsTest, AMissingFileLeavesAnEmptyScrollAndLongLinesAreKeptWhole)
{
    QMCreditsSection* credits = show(QMCreditsSection::node());
    EXPECT_EQ(credits->textLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(credits->backMenu()->getChildrenCount(), 1u);
    // With no lines the cursor stays at 360, so the rise is 360 + 360 = 720, and half of the 45 s
    // brings the layer to 360.
    CCDirector::sharedDirector()->mainLoopWithDelta(0);
    CCDirector::sharedDirector()->mainLoopWithDelta(22.5f);
    EXPECT_NEAR(credits->textLayer()->getPosition().y, 360, 0.5f) << "half of 360 + 360";

    const std::string longLine(3000, 'x');
    // One carriage return before the newline belongs to the line ending and is dropped; a second
    // one is text and stays in the label.
    text("credits/Win32/about_en.html", "#" + longLine + "\r\n" + longLine + "\r\r\n");
    EXPECT_EQ(textsOf(show(QMCreditsSection::node())), (Lines{longLine, longLine + "\r"}));
}

// Opening a FIFO for reading normally blocks until something opens it for writing, which would
// freeze the screen. Building must return all the same and end with no labels, as for an absent
// file.
TEST_F(CreditsTest, AFifoInPlaceOfTheFileLeavesAnEmptyScrollWithOneLine)
{
    std::filesystem::create_directories(resources / "credits/Win32");
    ASSERT_TRUE(qmtest::FifoWatch::make(resources / "credits/Win32/about_en.html"));
    QMCreditsSection* credits = nullptr;
    EXPECT_FALSE(qmtest::FifoWatch::heldUp([&] { credits = show(QMCreditsSection::node()); }));
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->textLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(logLines.size(), 1u);
}

// Back leads to the chapter when the player came from it and a factory can rebuild it, otherwise
// to the main menu.
TEST_F(CreditsTest, BackLeavesOnceForTheMainMenuOrTheRunningChapter)
{
    struct Case {
        const char* what;
        bool fromGame;
        bool gameRegistered;
        bool toGame;
    };
    const Case cases[] = {
        {"from the main menu", false, true, false},
        {"from the running chapter", true, true, true},
        {"from a chapter that cannot be rebuilt", true, false, false},
    };
    for (const Case& c : cases) {
        // The test holds its own reference, so the layer outlives the screen that receives it and
        // is released at the end of the round.
        auto* game = new CCLayer();
        setEmuSceneFactory(c.gameRegistered ? ScreenFactory([game] { return game; }) : nullptr);
        settings()->setBoolForKey("comeFromEmuScene", c.fromGame);
        settings()->setBoolForKey("comeFromVideoOptions", false);
        settings()->setBoolForKey("isFirstLaunch", true);
        createMenuSoundPlayers();
        QMCreditsSection* credits = show(QMCreditsSection::node());
        audio.log.clear();
        cursor.clear();

        // Two presses arrive before the next tick. The logs below hold one sound and one cursor
        // change, so the second press must have no effect.
        credits->onActionKey();
        credits->onActionKey();
        EXPECT_EQ(runningLayer(), credits) << c.what << ": nothing changes inside the callback";
        EXPECT_EQ(credits->getChildrenCount(), 0u) << c.what;
        EXPECT_EQ(audio.log, Lines{"./game/OGG/menu_option_back.ogg play"}) << c.what;
        EXPECT_EQ(cursor, Lines{c.toGame ? "hide" : "show"}) << c.what;
        // The default passed here is the opposite of the expected value, so a key that was never
        // written fails the check.
        EXPECT_FALSE(settings()->getBoolForKey("isFirstLaunch", true)) << c.what;
        EXPECT_FALSE(settings()->getBoolForKey("comeFromEmuScene", true)) << c.what;
        EXPECT_EQ(settings()->getBoolForKey("comeFromVideoOptions", false), c.toGame) << c.what;
        frame();
        if (c.toGame) {
            EXPECT_EQ(runningLayer(), game) << c.what;
        } else {
            EXPECT_NE(dynamic_cast<QMMainMenu*>(runningLayer()), nullptr) << c.what;
        }
        game->release();
        for (const auto& player : audio.players) {
            player->end();
        }
    }
}

TEST_F(CreditsTest, BackReachesTheMainMenuThroughTheScreenLinks)
{
    auto* menu = new CCLayer();
    int built = 0;
    setMainMenuFactory([menu, &built] {
        ++built;
        return menu;
    });
    settings()->setBoolForKey("comeFromEmuScene", false);
    QMCreditsSection* credits = show(QMCreditsSection::node());
    credits->onActionKey();
    frame();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(runningLayer(), menu);
    menu->release();
}

} // namespace
