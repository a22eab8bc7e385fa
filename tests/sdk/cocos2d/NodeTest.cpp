/*
 * Builds small node trees, runs frames through the shared director and checks the results in the
 * null renderer's draw records, in recorded delegate events and in child counts. Geometry tests
 * compare hand-worked coordinates, and the draw-order test reads the texture keys in the order
 * they were drawn. The removal tests have nodes leave while their parent is still walking its
 * children, after emptying the autorelease pool so that the parent's reference is the last one.
 * Tests that install a registry or a hook put null back before they return, because the director
 * and the layer class outlive them.
 */
#include "EngineTestSupport.h"

#include <cmath>

namespace enginetest {
namespace {

class NodeTest : public EngineTest {
protected:
    // A sprite showing a 1x1 picture of the given key, sized by hand.
    CCSprite* picture(const char* key, float w = 10, float h = 10)
    {
        // The key becomes the texture name in the draw records, which is how the tests tell
        // sprites apart. The rect, not the 1x1 image, sets the sprite's size, so a 200x100 sprite
        // needs no 200x100 picture.
        CCImage image;
        image.initWithRgba(1, 1, {255, 255, 255, 255});
        auto* texture = new CCTexture2D();
        texture->initWithImage(image, key);
        CCSprite* sprite = CCSprite::spriteWithTexture(texture, CCRect(0, 0, w, h));
        // Gives up the reference from new; the sprite's own reference then keeps the texture alive
        // and frees it with the sprite.
        texture->release();
        return sprite;
    }
    // Keys come back in draw order, the furthest back first, so comparing the whole vector checks
    // both the order and what was left out.
    std::vector<std::string> drawnTextures()
    {
        std::vector<std::string> keys;
        for (const CCDrawRecord& record : renderer().lastFrame())
            keys.push_back(record.texture);
        return keys;
    }
};

struct SpaceCase {
    CCPoint world;
    CCPoint local;
};

TEST_F(NodeTest, NestedTransformsMapWorldPointsIntoNodeSpace)
{
    // A layer (anchor ignored) at (100, 50) holding a 200x100 node centred at
    // (300, 200), scaled 2 and turned 90 degrees clockwise.
    CCLayer* layer = runLayer(CCLayer::node());
    layer->setPosition(ccp(100, 50));
    CCNode* node = CCNode::node();
    node->setContentSize(CCSize(200, 100));
    node->setAnchorPoint(ccp(0.5f, 0.5f));
    node->setPosition(ccp(300, 200));
    node->setScale(2);
    node->setRotation(90);
    layer->addChild(node);

    const SpaceCase cases[] = {
        {ccp(400, 250), ccp(100, 50)},  // the anchor sits at the position
        {ccp(400, 50), ccp(200, 50)},   // +x of the node points down the screen
        {ccp(500, 250), ccp(100, 100)}, // +y points right
        {ccp(300, 450), ccp(0, 0)},
    };
    // Each case is checked in both directions. For local (200, 50) the offset from the anchor
    // (100, 50) is (100, 0); scaled it is (200, 0), and turned clockwise it is (0, -200). Added to
    // the anchor's world position (100 + 300, 50 + 200), that gives (400, 50).
    for (const SpaceCase& c : cases) {
        CCPoint local = node->convertToNodeSpace(c.world);
        EXPECT_NEAR(local.x, c.local.x, 1e-3) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(local.y, c.local.y, 1e-3) << c.world.x << "," << c.world.y;
        CCPoint back = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(back.x, c.world.x, 1e-3);
        EXPECT_NEAR(back.y, c.world.y, 1e-3);
    }
    // The box is in the layer's coordinates, so the layer's own (100, 50) does not enter.
    // Unrotated, the node measures 400x200 around (300, 200), which puts the corner at (100, 100).
    node->setRotation(0);
    CCRect box = node->boundingBox();
    EXPECT_EQ(box.origin.x, 100);
    EXPECT_EQ(box.origin.y, 100);
    EXPECT_EQ(box.size.width, 400);
    EXPECT_EQ(box.size.height, 200);
}

TEST_F(NodeTest, ChildPositionsStartAtTheParentsLowerLeftCorner)
{
    CCLayer* layer = runLayer(CCLayer::node());
    CCSprite* parent = picture("parent", 200, 100);
    parent->setPosition(ccp(300, 200));
    CCSprite* child = picture("child", 10, 10);
    child->setAnchorPoint(ccp(0, 0));
    parent->addChild(child);
    layer->addChild(parent);
    frames(1);
    const auto& drawn = renderer().lastFrame();
    ASSERT_EQ(drawn.size(), 2u);
    // Record 0 is the parent and record 1 the child, which keeps its default position (0, 0). The
    // parent's corner is (300 - 200/2, 200 - 100/2) = (200, 150), and the child's zero anchor puts
    // its own corner right there.
    EXPECT_EQ(drawn[1].rect.origin.x, 200);
    EXPECT_EQ(drawn[1].rect.origin.y, 150);
}

TEST_F(NodeTest, DrawsByZThenOrderOfAdditionAndSkipsHiddenSubtrees)
{
    CCLayer* layer = runLayer(CCLayer::node());
    CCSprite* parent = picture("parent");
    parent->setOpacity(100);
    layer->addChild(parent);
    // Children with negative z are drawn before their parent, the others after it. "a" and "c"
    // share z 1 and so keep the order in which they were added, although "d" came last.
    parent->addChild(picture("a"), 1);
    parent->addChild(picture("b"), -1);
    parent->addChild(picture("c"), 1);
    parent->addChild(picture("d"), 0);
    CCSprite* hidden = picture("hidden");
    hidden->addChild(picture("under hidden"));
    hidden->setIsVisible(false);
    parent->addChild(hidden, 2);
    frames(1);
    EXPECT_EQ(drawnTextures(), (std::vector<std::string>{"b", "parent", "d", "a", "c"}));
    EXPECT_EQ(renderer().lastFrame()[0].opacity, 255) << "opacity does not reach children";
    EXPECT_EQ(renderer().lastFrame()[1].opacity, 100);
}

// Removes a sibling, and itself, when it leaves the stage.
class Remover : public CCNode {
public:
    CCNode* sibling = nullptr;
    // Changes the parent's child list in the middle of the parent's walk. The base call comes
    // first, so the node has already left the stage when the removals start.
    void onExit() override
    {
        CCNode::onExit();
        if (getParent()) {
            getParent()->removeChild(sibling, true);
            // Has to stay the last statement: it may drop the final reference to this node, after
            // which no member can be touched.
            removeFromParentAndCleanup(true);
        }
    }
};

TEST_F(NodeTest, ChildrenRemovedWhileTheirParentWalksItsChildren)
{
    CCLayer* layer = runLayer(CCLayer::node());
    auto* remover = new Remover();
    CCNode* sibling = CCNode::node();
    remover->sibling = sibling;
    layer->addChild(remover);
    layer->addChild(sibling);
    // A third child leaves the walk something to visit after the first two have gone.
    layer->addChild(CCNode::node());
    remover->release();
    CCPoolManager::getInstance()->finalize(); // the layer holds the only references
    // Both the scene change and a plain removal walk the layer's children.
    CCDirector::sharedDirector()->replaceScene(CCScene::node());
    // The scene change waits for the next frame, so the walk over the first layer's children
    // happens here. Nothing is compared; what is tested is that the walk gets through the
    // removals.
    frames(1);

    CCLayer* second = runLayer(CCLayer::node());
    auto* again = new Remover();
    again->sibling = CCNode::node();
    second->addChild(again);
    second->addChild(again->sibling);
    again->release();
    CCPoolManager::getInstance()->finalize();
    second->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(second->getChildrenCount(), 0u);

    // A plain removal of a child that only its parent holds.
    CCNode* lone = CCNode::node();
    second->addChild(lone);
    CCPoolManager::getInstance()->finalize();
    // The parent holds the last reference, so lone dangles once this call returns.
    second->removeChild(lone, true);
    EXPECT_EQ(second->getChildrenCount(), 0u);
}

// Records what reaches the keypad registry.
class RecordingRegistry : public CCKeypadRegistry {
public:
    // The flag tells adding (true) from removing (false), and the vector keeps the order of
    // arrival. Delegates are stored as plain pointers and are not kept alive.
    void addDelegate(CCKeypadDelegate* delegate) override { events.push_back({true, delegate}); }
    void removeDelegate(CCKeypadDelegate* delegate) override { events.push_back({false, delegate}); }
    std::vector<std::pair<bool, CCKeypadDelegate*>> events;
};

// The hook lambda captures nothing, so it reaches the test's local log through this pointer.
std::vector<std::string>* g_hookLog = nullptr;

TEST_F(NodeTest, LayersRegisterTouchAndKeypadOnceWhileRunningAndEnabled)
{
    RecordingRegistry registry;
    CCDirector::sharedDirector()->setKeypadRegistry(&registry);
    CCLayer* layer = CCLayer::node();
    layer->setIsKeypadEnabled(true);
    layer->setIsTouchEnabled(true);
    EXPECT_TRUE(registry.events.empty()) << "not running yet";
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isRegistered(layer));

    // Entering the stage makes both registrations that the earlier calls had put off. Enabling the
    // keypad again on the next line must not add a second event.
    runLayer(layer);
    layer->setIsKeypadEnabled(true);
    ASSERT_EQ(registry.events.size(), 1u);
    EXPECT_TRUE(registry.events[0].first);
    EXPECT_EQ(registry.events[0].second, static_cast<CCKeypadDelegate*>(layer));
    EXPECT_TRUE(CCTouchDispatcher::sharedDispatcher()->isRegistered(layer));

    // The first call unregisters and the second changes nothing, which makes two events. Enabling
    // again is the third, and leaving the stage is the fourth, at index 3.
    layer->setIsKeypadEnabled(false);
    layer->setIsKeypadEnabled(false);
    EXPECT_EQ(registry.events.size(), 2u);
    layer->setIsKeypadEnabled(true);
    CCDirector::sharedDirector()->replaceScene(CCScene::node());
    frames(1);
    ASSERT_EQ(registry.events.size(), 4u);
    EXPECT_FALSE(registry.events[3].first) << "leaving the stage unregisters";
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isRegistered(layer));
    // The registry lives on this test's stack, so the director has to let go of it before the test
    // returns.
    CCDirector::sharedDirector()->setKeypadRegistry(nullptr);
}

TEST_F(NodeTest, TheRemovalHookRunsBeforeALayersChildrenGo)
{
    std::vector<std::string> log;
    g_hookLog = &log;
    CCLayer::setChildrenRemovalHook([](CCLayer* layer) {
        g_hookLog->push_back("hook with " + std::to_string(layer->getChildrenCount()) + " children");
        // Switching touch off from inside the hook shows that the layer can still be changed at
        // that point; the check after the removal finds it unregistered.
        layer->setIsTouchEnabled(false);
    });
    CCLayer* layer = runLayer(CCLayer::node());
    layer->setIsTouchEnabled(true);
    layer->addChild(CCNode::node());
    layer->removeAllChildrenWithCleanup(true);
    // The hook is shared by all layers and writes to the local log, so it is taken out before the
    // log goes away.
    CCLayer::setChildrenRemovalHook(nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"hook with 1 children"});
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isRegistered(layer));
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    g_hookLog = nullptr;
}

} // namespace
} // namespace enginetest
