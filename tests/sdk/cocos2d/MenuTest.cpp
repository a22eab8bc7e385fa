/*
 * Sends presses, moves and releases through the headless view and checks which menu items react.
 * Touches travel from the view to the menu, which either takes them and calls a selector on
 * Screen, or lets them go on to the screen's own touch handler; Screen counts both. The fixture
 * builds one item inside a scaled and shifted container, so each hit also tests the coordinate
 * conversion. Further tests let the selector tear down its surroundings and check items made from
 * labels and sprites.
 */
#include "EngineTestSupport.h"

#include <functional>

namespace enginetest {
namespace {

// Counts activations; can tear the menu down from inside its selector.
class Screen : public CCLayer {
public:
    static Screen* make()
    {
        auto* screen = new Screen();
        screen->init();
        screen->autorelease();
        return screen;
    }
    // The activation is counted before any removal, since the removals may drop the references
    // that hold the sender or this screen.
    void onItem(CCObject* sender)
    {
        ++activations;
        lastSender = sender;
        // The sender's parent is the menu, which is taken out of its container while it is still
        // handling the release.
        if (removeMenu)
            static_cast<CCNode*>(sender)->getParent()->removeFromParentAndCleanup(true);
        if (removeEverything)
            removeAllChildrenWithCleanup(true);
        if (replaceScene)
            CCDirector::sharedDirector()->replaceScene(CCScene::node());
    }
    // Reached only by touches the menu did not take.
    void ccTouchesBegan(CCSet*, CCEvent*) override { ++standardTouches; }

    int activations = 0;
    int standardTouches = 0;
    // Not retained: compare it, but do not use it once the menu may be gone.
    CCObject* lastSender = nullptr;
    bool removeMenu = false;
    bool removeEverything = false;
    bool replaceScene = false;
};

// A screen whose menu sits in a container scaled 0.5 at (100, 50); the item,
// 200x100 and centred at (400, 300) in the menu, covers x 250..350 and
// y 175..225 on screen, that is y 543..593 in view coordinates.
class MenuTest : public EngineTest {
protected:
    void SetUp() override
    {
        // Must come first, because building the scene runs a frame and needs the view.
        EngineTest::SetUp();
        build();
    }

    // Can be called again for a fresh screen: it replaces the running scene and points the members
    // below at the new objects. The previous pointers must not be used afterwards.
    void build()
    {
        screen = runLayer(Screen::make());
        screen->setIsTouchEnabled(true);
        container = CCNode::node();
        container->setScale(0.5f);
        // Scaling then keeps the container's own origin at (100, 50). The item's centre lands at x
        // = 100 + 0.5 * 400 = 300 and y = 50 + 0.5 * 300 = 200, which is 768 - 200 = 568 in the
        // view. The tests press at (300, 568).
        container->setAnchorPoint(ccp(0, 0));
        container->setPosition(ccp(100, 50));
        item = CCMenuItem::itemWithTarget(screen, menu_selector(Screen::onItem));
        item->setContentSize(CCSize(200, 100));
        item->setPosition(ccp(400, 300));
        menu = CCMenu::menuWithItems(item, NULL);
        // A menu otherwise starts at the centre of the window, which would shift the item.
        menu->setPosition(ccp(0, 0));
        container->addChild(menu);
        screen->addChild(container);
    }

    Screen* screen = nullptr;
    CCNode* container = nullptr;
    CCMenuItem* item = nullptr;
    CCMenu* menu = nullptr;
};

struct Gesture {
    const char* name;
    // A cancelled gesture has just the press, as it ends without a release.
    std::vector<CCPoint> path; // press, moves..., release
    bool cancel;
    int activations;
};

// The edge case uses points one pixel inside two opposite corners. A press at y = 540 lies above
// the top edge at 543. A press that starts outside does not count even if the release is over the
// item, while leaving and coming back does.
TEST_F(MenuTest, APressAndAReleaseOverTheSameItemActivateIt)
{
    const Gesture gestures[] = {
        {"click inside", {ccp(300, 568), ccp(300, 568)}, false, 1},
        {"edges count", {ccp(251, 544), ccp(349, 592)}, false, 1},
        {"release outside", {ccp(300, 568), ccp(400, 568)}, false, 0},
        {"press outside", {ccp(249, 568), ccp(300, 568)}, false, 0},
        {"above the item", {ccp(300, 540), ccp(300, 540)}, false, 0},
        {"out and back in", {ccp(300, 568), ccp(600, 100), ccp(310, 560), ccp(310, 560)}, false, 1},
        {"out, released elsewhere", {ccp(300, 568), ccp(600, 100), ccp(600, 100)}, false, 0},
        {"cancelled", {ccp(300, 568)}, true, 0},
    };
    for (const Gesture& g : gestures) {
        screen->activations = 0;
        view.pressAt(g.path.front().x, g.path.front().y);
        // Runs over the points between press and release. With one or two points there are none,
        // and adding 1 to i avoids subtracting from an unsigned size.
        for (size_t i = 1; i + 1 < g.path.size(); ++i)
            view.moveTo(g.path[i].x, g.path[i].y);
        if (g.cancel) {
            // Makes sure the press did select the item, so that the cancel has something to undo.
            EXPECT_TRUE(item->getIsSelected()) << g.name;
            view.cancelTouch();
        } else {
            view.releaseAt(g.path.back().x, g.path.back().y);
        }
        EXPECT_EQ(screen->activations, g.activations) << g.name;
        // However the gesture ends, the item must be unselected and the menu waiting, or the next
        // gesture in the loop would start from a wrong state.
        EXPECT_FALSE(item->getIsSelected()) << g.name;
        EXPECT_EQ(menu->getState(), CCMenu::kCCMenuStateWaiting) << g.name;
    }
    EXPECT_EQ(screen->lastSender, item);
}

TEST_F(MenuTest, HiddenDisabledOrHiddenAncestorItemsAreNotHit)
{
    // Called with true to block the item and with false to undo it, so all cases can share one
    // scene.
    const std::pair<const char*, std::function<void(bool)>> blockers[] = {
        {"item hidden", [this](bool on) { item->setIsVisible(!on); }},
        {"item disabled", [this](bool on) { item->setIsEnabled(!on); }},
        {"menu hidden", [this](bool on) { menu->setIsVisible(!on); }},
        {"ancestor hidden", [this](bool on) { container->setIsVisible(!on); }},
    };
    for (const auto& blocker : blockers) {
        blocker.second(true);
        screen->activations = 0;
        screen->standardTouches = 0;
        view.pressAt(300, 568);
        view.releaseAt(300, 568);
        EXPECT_EQ(screen->activations, 0) << blocker.first;
        EXPECT_EQ(screen->standardTouches, 1) << blocker.first << ": the touch goes on to the layer";
        blocker.second(false);
    }
    // With all blockers undone, the same click is taken again, which shows that the blockers alone
    // caused the misses.
    screen->standardTouches = 0;
    view.pressAt(300, 568);
    view.releaseAt(300, 568);
    EXPECT_EQ(screen->activations, 1);
    EXPECT_EQ(screen->standardTouches, 0) << "the menu swallows the touches it takes";
}

TEST_F(MenuTest, ASelectorMayRemoveItsMenuItsScreenOrTheScene)
{
    for (int way = 0; way < 3; ++way) {
        // SetUp built the screen for the first round; the later rounds need a new one, as the
        // selector took the old one apart.
        if (way > 0)
            build();
        screen->removeMenu = way == 0;
        screen->removeEverything = way == 1;
        screen->replaceScene = way == 2;
        view.pressAt(300, 568);
        view.releaseAt(300, 568);
        // Read before the frames below: in the last round they replace the scene, and the screen
        // may not be used after that.
        EXPECT_EQ(screen->activations, 1) << way;
        frames(2);
        // A second click where the removed item was. It has no expectation of its own; it has to
        // pass without reaching objects that are gone.
        view.pressAt(300, 568);
        view.releaseAt(300, 568);
    }
}

TEST_F(MenuTest, LabelItemsZoomWhilePressedAndKeepTheirText)
{
    CCLabelTTF* label = CCLabelTTF::labelWithString("Play", "Thonburi", 20);
    CCMenuItemLabel* labelItem = CCMenuItemLabel::itemWithLabel(label, screen, menu_selector(Screen::onItem));
    labelItem->setPosition(ccp(100, 100));
    menu->addChild(labelItem);
    float width = labelItem->getContentSize().width;
    labelItem->setString("Play a longer text");
    EXPECT_GT(labelItem->getContentSize().width, width);
    labelItem->setColor(ccc3(89, 240, 90));
    EXPECT_EQ(label->getColor(), ccc3(89, 240, 90));
    // The label shows the disabled colour meanwhile, but the item remembers its own and brings it
    // back when enabled.
    labelItem->setIsEnabled(false);
    EXPECT_EQ(label->getColor(), labelItem->getDisabledColor());
    labelItem->setIsEnabled(true);
    EXPECT_EQ(labelItem->getColor(), ccc3(89, 240, 90));

    // A point just inside the item's lower left corner, converted first to director and then to
    // view coordinates, since the view expects y from the top.
    CCPoint centre = labelItem->convertToWorldSpace(ccp(5, 5));
    CCPoint inView = CCDirector::sharedDirector()->convertToUI(centre);
    view.pressAt(inView.x, inView.y);
    // The frames put the zoom at 0, 0.05 and 0.1 s, by which time it must have reached its full
    // 1.2.
    frames(3, 0.05f);
    EXPECT_FLOAT_EQ(labelItem->getScale(), 1.2f);
    view.releaseAt(inView.x, inView.y);
    EXPECT_EQ(screen->activations, 1);
    // No frame has run since the release, so the scale is set back at once and not animated.
    EXPECT_FLOAT_EQ(labelItem->getScale(), 1.0f);

    CCMenuItemLabel* inert = CCMenuItemLabel::itemWithLabel(CCLabelTTF::labelWithString("x", "Thonburi", 20));
    inert->activate(); // no target: nothing happens
}

TEST_F(MenuTest, SpriteItemsShowTheirRolloverWhilePressedAndNullItemsAreSkipped)
{
    // The image is a single pixel; the size of the sprite comes from the rectangle.
    auto picture = [](float w, float h) {
        CCImage image;
        image.initWithRgba(1, 1, {0, 0, 0, 255});
        auto* texture = new CCTexture2D();
        texture->initWithImage(image, "p");
        CCSprite* sprite = CCSprite::spriteWithTexture(texture, CCRect(0, 0, w, h));
        // The sprite holds the texture from here on. Without this release, the reference from new
        // would keep it alive past TearDown.
        texture->release();
        return sprite;
    };
    CCSprite* normal = picture(50, 50);
    CCSprite* roll = picture(50, 50);
    CCMenuItemSprite* button =
        CCMenuItemSprite::itemFromNormalSprite(normal, roll, screen, menu_selector(Screen::onItem));
    // A typed null among the items must be skipped with one log line and must not end the list as
    // the closing NULL does.
    CCMenuItem* missing = nullptr;
    LogCapture log;
    CCMenu* second = CCMenu::menuWithItems(button, missing, CCMenuItem::itemWithTarget(nullptr, nullptr), NULL);
    EXPECT_EQ(second->getChildrenCount(), 2u) << "the item after the missing one is kept";
    EXPECT_EQ(log.lines.size(), 1u);
    second->setPosition(ccp(0, 0));
    // Centred at (25, 25), the 50x50 button covers 0 to 50 both ways, well away from the fixture's
    // own item.
    button->setPosition(ccp(25, 25));
    screen->addChild(second);

    EXPECT_TRUE(normal->getIsVisible());
    EXPECT_FALSE(roll->getIsVisible());
    view.pressAt(25, kHeight - 25);
    // The two sprites swap visibility on the press itself, before any frame runs.
    EXPECT_FALSE(normal->getIsVisible());
    EXPECT_TRUE(roll->getIsVisible());
    view.releaseAt(25, kHeight - 25);
    EXPECT_TRUE(normal->getIsVisible());
    EXPECT_EQ(screen->activations, 1);
    // When the pictures can't be loaded, the result is null and not an item without a picture.
    EXPECT_EQ(CCMenuItemImage::itemFromNormalImage("missing.png", "missing_roll.png"), nullptr);
}

} // namespace
} // namespace enginetest
