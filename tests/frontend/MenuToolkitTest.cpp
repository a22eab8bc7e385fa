#include "MenuToolkit.h"

#include "QmLog.h"
#include "TempDir.h"
#include "qmdata/PictureWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cocos2d;
namespace fs = std::filesystem;

// A headless director whose window width each case chooses, and a resource
// folder of generated pictures. Every case ends with the director purged and
// every engine object it made freed.
class MenuToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = CCObject::liveObjectCount();
        CCFileUtils::setResourcePath(resources.path().c_str());
        useWindow(1024, 768);
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
        CCLogSetSink([this](const std::string& line) { logLines.push_back(line); });
    }

    void TearDown() override
    {
        CCLogSetSink(nullptr);
        setLogSink(nullptr);
        setMenuPointer({});
        CCDirector::sharedDirector()->purgeDirector();
        view.reset();
        CCFileUtils::setResourcePath("");
        EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
    }

    void useWindow(float width, float height)
    {
        view = std::make_unique<CCHeadlessView>(width, height);
        CCDirector::sharedDirector()->setOpenGLView(view.get());
    }

    // A PNG (or, for a ".jpg" name, a JPEG) picture of the given size.
    void picture(const std::string& file, int width, int height)
    {
        const fs::path path = resources / file;
        fs::create_directories(path.parent_path());
        const bool jpeg = path.extension() == ".jpg";
        qmdata::writeFile(path, jpeg ? qmdata::jpegPicture(width, height, 10, 20, 30)
                                     : qmdata::pngPicture(width, height, 10, 20, 30));
    }

    // Drops the cached textures, so that the next load reads the files.
    static void forgetTextures() { CCTextureCache::sharedTextureCache()->removeAllTextures(); }

    qmtest::TempDir resources;
    std::unique_ptr<CCHeadlessView> view;
    std::vector<std::string> logLines;
    int baseline = 0;
};

TEST_F(MenuToolkitTest, SpriteVariantsAreTriedInTheOrderOfTheWindowWidth)
{
    // Each variant file has its own picture width; files are removed one by
    // one as they are found, so the widths seen give the whole order.
    const std::vector<std::pair<std::string, int>> files = {
        {"pic.png", 10},           {"pic.jpg", 11},        {"pic_iphone-hd.png", 20},
        {"pic_iphone-hd.jpg", 21}, {"pic_iphone.png", 30}, {"pic_iphone.jpg", 31},
    };
    struct Case {
        float windowWidth;
        std::vector<int> order;
    };
    const std::vector<int> plainFirst = {10, 11, 20, 21, 30, 31};
    const std::vector<int> hdFirst = {20, 21, 10, 11, 30, 31};
    const std::vector<int> iphoneFirst = {30, 31, 20, 21, 10, 11};
    const Case cases[] = {
        {1920, plainFirst}, {1024, plainFirst}, {1023, hdFirst}, {481, hdFirst}, {480, iphoneFirst}, {320, iphoneFirst},
    };
    for (const Case& c : cases) {
        useWindow(c.windowWidth, 600);
        for (const auto& [file, width] : files) {
            picture(file, width, 8);
        }
        std::vector<int> seen;
        while (CCSprite* sprite = spriteForScreen("pic")) {
            const int width = static_cast<int>(sprite->getContentSize().width);
            seen.push_back(width);
            for (const auto& [file, fileWidth] : files) {
                if (fileWidth == width) {
                    fs::remove(resources / file);
                }
            }
            forgetTextures();
            ASSERT_LE(seen.size(), files.size());
        }
        EXPECT_EQ(seen, c.order) << "window " << c.windowWidth << " wide";
    }
    // None of the missing variants was reported, and later reads still are.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
    EXPECT_TRUE(CCFileUtils::getIsPopupNotify());
}

TEST(BackgroundNames, TheNearestReferenceRatioGivesTheSuffix)
{
    struct Case {
        int32_t width;
        int32_t height;
        const char* expected;
    };
    const Case cases[] = {
        // each reference ratio
        {1280, 1024, "bg_1280x1024"},
        {1920, 1080, "bg_1280x720"},
        {1024, 768, "bg_1280x960"},
        {2560, 1200, "bg_1280x600"},
        {1280, 768, "bg_1280x768"},
        {1680, 1050, "bg_1280x800"},
        {1440, 900, "bg_1280x800"},
        // between two references, and beyond the table on either side
        {1300, 1000, "bg_1280x960"},
        {1366, 768, "bg_1280x720"},
        {3440, 1440, "bg_1280x600"},
        {800, 1000, "bg_1280x1024"},
        // exact ties keep the reference listed first
        {49, 30, "bg_1280x768"}, // 5:3 and 16:10
        {22, 15, "bg_1280x960"}, // 4:3 and 16:10
        {31, 18, "bg_1280x720"}, // 16:9 and 5:3
        // no height: the first reference
        {1280, 0, "bg_1280x1024"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backgroundNameForResolution("bg", c.width, c.height), c.expected) << c.width << "x" << c.height;
    }
}

TEST_F(MenuToolkitTest, BackgroundsShowWholeAndCentred)
{
    struct Case {
        int pictureWidth;
        int pictureHeight;
        float scale;
    };
    const Case cases[] = {
        {64, 64, 12.0f},  // the height limits
        {40, 10, 25.6f},  // the width limits
        {4096, 8, 0.25f}, // shrunk
    };
    for (const Case& c : cases) {
        picture("ressources/backgrounds/sky.png", c.pictureWidth, c.pictureHeight);
        forgetTextures();
        CCSprite* sprite = backgroundSprite("sky");
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scale) << c.pictureWidth << "x" << c.pictureHeight;
        EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scale);
        EXPECT_EQ(sprite->getPosition().x, 512);
        EXPECT_EQ(sprite->getPosition().y, 384);
        EXPECT_EQ(sprite->getAnchorPoint().x, 0.5f);
        EXPECT_EQ(sprite->getAnchorPoint().y, 0.5f);
    }
    EXPECT_EQ(backgroundSprite("missing"), nullptr);
}

TEST_F(MenuToolkitTest, FontSizesFollowTheWindowWidth)
{
    struct Case {
        float width;
        int32_t text, small, title, tiny;         // results
        int32_t textField, smallField, tinyField; // what the screen's field holds
    };
    const Case cases[] = {
        {1920, 32, 28, 40, 24, 32, 28, 24}, {1024, 32, 28, 40, 24, 32, 28, 24}, {1023, 30, 26, 40, 22, 30, 26, 22},
        {960, 30, 26, 40, 22, 30, 26, 22},  {959, 28, 22, 38, 20, 28, 22, 20},  {481, 28, 22, 38, 20, 28, 22, 20},
        {480, 20, 20, 24, 20, 18, 16, 13},  {320, 20, 20, 24, 20, 18, 16, 13},
    };
    for (const Case& c : cases) {
        useWindow(c.width, 600);
        int32_t textField = 0, smallField = 0, tinyField = 0;
        EXPECT_EQ(textFontSize(textField), c.text) << c.width;
        EXPECT_EQ(smallFontSize(smallField), c.small) << c.width;
        EXPECT_EQ(titleFontSize(), c.title) << c.width;
        EXPECT_EQ(tinyFontSize(tinyField), c.tiny) << c.width;
        EXPECT_EQ(textField, c.textField) << c.width;
        EXPECT_EQ(smallField, c.smallField) << c.width;
        EXPECT_EQ(tinyField, c.tinyField) << c.width;
    }
}

// A screen with a back button; counts how often it is left.
class BackScreen : public MenuScreen {
public:
    bool init() override { return MenuScreen::init() && !failInit; }
    void back() override { ++backs; }
    int backs = 0;
    static inline bool failInit = false;
};

TEST_F(MenuToolkitTest, PictureItemsWithAndWithoutTheirPictures)
{
    picture("ressources/items/qm_back.png", 40, 20);
    picture("ressources/items/qm_back_roll.jpg", 40, 20);
    picture("ressources/items/qm_play.png", 60, 20);
    BackScreen* screen = makeScreen<BackScreen>();
    ASSERT_NE(screen, nullptr);

    CCMenuItemSprite* back = menuItemWithRoll("qm_back", screen, menu_selector(MenuScreen::onBackButton));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->getNormalImage(), nullptr);
    EXPECT_NE(back->getSelectedImage(), nullptr);
    back->activate();
    EXPECT_EQ(screen->backs, 1) << "the back button leaves its screen";

    // A missing rollover picture leaves the item without a selected one.
    CCMenuItemSprite* play = menuItemWithRoll("qm_play", screen, nullptr);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getSelectedImage(), nullptr);
    CCMenuItemSprite* plain = menuItemFromImage("qm_back", screen, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->getNormalImage(), nullptr);
    EXPECT_EQ(plain->getSelectedImage(), nullptr);
    EXPECT_TRUE(logLines.empty()) << logLines.front();

    // A missing picture gives no item, and one log line each.
    EXPECT_EQ(menuItemWithRoll("qm_gone", screen, nullptr), nullptr);
    EXPECT_EQ(menuItemFromImage("qm_gone", screen, nullptr), nullptr);
    EXPECT_EQ(logLines, (std::vector<std::string>(2, "cannot load the menu picture ressources/items/qm_gone")));
}

TEST_F(MenuToolkitTest, ThePointerLandsNearTheRightEndAtHalfHeight)
{
    std::vector<std::pair<int, int>> warps;
    setMenuPointer({[&warps](int x, int y) { warps.emplace_back(x, y); }, nullptr, nullptr});

    // An item 200 wide at the lower left corner: 170 right of its left edge.
    CCNode* item = CCNode::node();
    item->setContentSize(CCSize(200, 100));
    item->setAnchorPoint(ccp(0, 0));
    item->setPosition(ccp(100, 50));
    warpCursorToNode(item);

    // 203 x 100, centred at (400, 300) in a container scaled 0.5 at
    // (100, 50): on screen its left edge is at 249.25 and its middle at
    // y 200; the point, 0.85 x 203 x 0.5 further right, is 335.525, cut to 335.
    CCNode* container = CCNode::node();
    container->setScale(0.5f);
    container->setAnchorPoint(ccp(0, 0));
    container->setPosition(ccp(100, 50));
    CCNode* nested = CCNode::node();
    nested->setContentSize(CCSize(203, 100));
    nested->setAnchorPoint(ccp(0.5f, 0.5f));
    nested->setPosition(ccp(400, 300));
    container->addChild(nested);
    warpCursorToNode(nested);

    EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{{270, 100}, {335, 200}}));
    setMenuPointer({});
    warpCursorToNode(item); // no pointer connected: nothing happens
}

TEST_F(MenuToolkitTest, ScreensAreMadeAndShownByTheConventions)
{
    BackScreen::failInit = true;
    EXPECT_EQ(makeScreen<BackScreen>(), nullptr);
    BackScreen::failInit = false;

    std::vector<std::string> calls;
    setMenuPointer({nullptr, [&calls] { calls.push_back("show"); }, [&calls] { calls.push_back("hide"); }});
    BackScreen* menu = makeScreen<BackScreen>();
    changeScene(menu, true);
    CCDirector::sharedDirector()->mainLoopWithDelta(0);
    ASSERT_NE(CCDirector::sharedDirector()->getRunningScene(), nullptr);
    EXPECT_EQ(menu->getParent(), CCDirector::sharedDirector()->getRunningScene());
    changeScene(CCLayer::node(), false);
    CCDirector::sharedDirector()->mainLoopWithDelta(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "hide"}));
}

} // namespace
