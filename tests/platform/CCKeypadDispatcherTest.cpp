/*
 * Checks in which order the keypad dispatcher delivers messages to layers and when it applies
 * registrations and removals. Each test makes layers that append their callbacks to one shared
 * log, registers them through setIsKeypadEnabled or straight through addDelegate, dispatches
 * message types by hand and compares the log or the handler count with exact values. The fixture
 * expects an empty dispatcher once the director is purged, so a test that registers a layer
 * outside the scene must remove it or purge the dispatcher itself.
 */
#include "CCKeypadDispatcher.h"
#include "EngineFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace platformtest {
namespace {

using namespace cocos2d;
using Log = std::vector<std::string>;

// A layer that notes every keypad callback as "name callback" and may run an
// action from its back key.
class KeyLayer : public CCLayer {
public:
    KeyLayer(Log& log, std::string name) : log_(log), name_(std::move(name)) {}

    // The layer is autoreleased: once the pool drains it lives only if a scene or the dispatcher
    // has retained it.
    static KeyLayer* make(Log& log, const std::string& name)
    {
        auto* layer = new KeyLayer(log, name);
        layer->init();
        layer->autorelease();
        return layer;
    }

    // Logs before running the action, so "outer back" comes ahead of whatever the action
    // dispatches or logs.
    void keyBackClicked() override
    {
        note("back");
        if (onBack) {
            onBack();
        }
    }
    void keyMenuClicked() override { note("menu"); }
    void keyDownClicked() override { note("down"); }
    void keyUpClicked() override { note("up"); }
    void keyLeftClicked() override { note("left"); }
    void keyRightClicked() override { note("right"); }
    void keyEnterClicked() override { note("enter"); }

    std::function<void()> onBack;

private:
    void note(const char* key) { log_.push_back(name_ + " " + key); }

    Log& log_;
    std::string name_;
};

class KeypadDispatcherTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        CCDirector::sharedDirector()->setKeypadRegistry(&keypadRegistry());
    }
    void TearDown() override
    {
        // The scene's layers leave the dispatcher as the director goes.
        CCDirector::sharedDirector()->purgeDirector();
        // Checked after the director's purge and before the dispatcher's own, which would empty it
        // anyway. Both must precede the base TearDown, which compares the number of live engine
        // objects with the number before the test.
        EXPECT_EQ(CCKeypadDispatcher::sharedDispatcher()->handlerCount(), 0u);
        CCKeypadDispatcher::purgeSharedDispatcher();
        EngineFixture::TearDown();
    }

    // A running scene holding the layers.
    void runScene(const std::vector<CCLayer*>& layers)
    {
        CCScene* scene = CCScene::node();
        for (CCLayer* layer : layers) {
            scene->addChild(layer);
        }
        CCDirector::sharedDirector()->runWithScene(scene);
        // In cocos2d a layer registers its keypad at once only while it is running, so the scene
        // must be entered before a test enables keypads in the order it wants.
        frames(1);
    }

    // Drops autoreleased references, so that retain counts read afterwards show only lasting
    // owners.
    static void drainPool() { CCPoolManager::getInstance()->finalize(); }
    static CCKeypadDispatcher* dispatcher() { return CCKeypadDispatcher::sharedDispatcher(); }
    Log log;
};

// The second layer enables its keypad first, so the expected order differs from the order of the
// scene's children and shows that registration decides it.
TEST_F(KeypadDispatcherTest, EachTypeReachesItsOperationInTheOrderTheLayersEnabledTheirKeypads)
{
    KeyLayer* first = KeyLayer::make(log, "first");
    KeyLayer* second = KeyLayer::make(log, "second");
    runScene({first, second});
    second->setIsKeypadEnabled(true);
    first->setIsKeypadEnabled(true);

    const struct {
        int type;
        Log expected;
    } cases[] = {
        {kTypeBackClicked, {"second back", "first back"}},
        {kTypeMenuClicked, {"second menu", "first menu"}},
        {kTypeDownClicked, {"second down", "first down"}},
        {kTypeUpClicked, {"second up", "first up"}},
        {kTypeLeftClicked, {"second left", "first left"}},
        {kTypeRightClicked, {"second right", "first right"}},
        {kTypeEnterClicked, {"second enter", "first enter"}},
        {0, {}},
        {8, {}},
    };
    for (const auto& c : cases) {
        log.clear();
        // Dispatching returns true even for 0 and 8, which reach no callback and leave the log
        // empty.
        EXPECT_TRUE(dispatcher()->dispatchKeypadMSG(c.type));
        EXPECT_EQ(log, c.expected) << "type " << c.type;
    }

    first->setIsKeypadEnabled(false);
    log.clear();
    dispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(log, Log({"second back"}));
}

// A removal asked for during a dispatch waits until it ends: the count inside the callback is
// still 2 and "other" still gets its turn. The next message reaches "other" alone.
TEST_F(KeypadDispatcherTest, ALayerThatTurnsItsKeypadOffInItsCallbackGetsThisMessageOnly)
{
    KeyLayer* quitter = KeyLayer::make(log, "quitter");
    KeyLayer* other = KeyLayer::make(log, "other");
    runScene({quitter, other});
    quitter->setIsKeypadEnabled(true);
    other->setIsKeypadEnabled(true);
    quitter->onBack = [&] {
        quitter->setIsKeypadEnabled(false);
        log.push_back("handlers " + std::to_string(dispatcher()->handlerCount()));
    };

    dispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(log, Log({"quitter back", "handlers 2", "other back"}));
    log.clear();
    dispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(log, Log({"other back"}));
}

TEST_F(KeypadDispatcherTest, ThirtyAdditionsDuringADispatchAreAllMadeInOrderAfterIt)
{
    KeyLayer* host = KeyLayer::make(log, "host");
    runScene({host});
    host->setIsKeypadEnabled(true);
    // The capacity expected below, twice kInitialCapacity, depends on this number, so changing
    // either constant can break that check.
    constexpr int kAdded = 30;
    std::vector<KeyLayer*> added;
    host->onBack = [&] {
        for (int i = 0; i < kAdded; ++i) {
            // Only the dispatcher keeps these alive once the pool drains.
            added.push_back(KeyLayer::make(log, "added" + std::to_string(i)));
            dispatcher()->addDelegate(added.back());
        }
        host->onBack = nullptr;
    };

    dispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    // The host and the 30 waiting layers make 31 handlers. The pending list is empty again but
    // keeps the capacity it grew to.
    EXPECT_EQ(dispatcher()->handlerCount(), 1u + kAdded);
    EXPECT_EQ(dispatcher()->pendingAdditions().count(), 0u);
    EXPECT_EQ(dispatcher()->pendingAdditions().capacity(), 2 * CCKeypadPendingList::kInitialCapacity);
    frames(1); // drains the autorelease pool

    log.clear();
    dispatcher()->dispatchKeypadMSG(kTypeMenuClicked);
    // Stops the test on a wrong size, as the loop below indexes the log. Entry 0 is the host's, so
    // layer i is at 1 + i.
    ASSERT_EQ(log.size(), 1u + kAdded);
    for (int i = 0; i < kAdded; ++i) {
        EXPECT_EQ(log[1 + i], "added" + std::to_string(i) + " menu");
    }
    // These layers are in no scene, so the director's purge would not unregister them and TearDown
    // would find 30 handlers left.
    for (KeyLayer* layer : added) {
        dispatcher()->removeDelegate(layer);
    }
}

// The nested menu message ends while the back message is still under way, so its end must not
// apply anything. One removal and three additions wait until "stay" has had the back message; the
// two handlers then become 2 - 1 + 3 = 4, in the order stay, outer, late, orphan.
TEST_F(KeypadDispatcherTest, NestedDispatchesApplyChangesOnlyWhenTheOutermostEnds)
{
    KeyLayer* outer = KeyLayer::make(log, "outer");
    KeyLayer* stay = KeyLayer::make(log, "stay");
    KeyLayer* late = KeyLayer::make(log, "late");
    KeyLayer* orphan = nullptr;
    runScene({outer, stay, late});
    outer->setIsKeypadEnabled(true);
    stay->setIsKeypadEnabled(true);
    outer->onBack = [&] {
        dispatcher()->dispatchKeypadMSG(kTypeMenuClicked);
        // Removed and added again while dispatching: registered once, at the
        // end of the list.
        dispatcher()->removeDelegate(outer);
        dispatcher()->addDelegate(outer);
        late->setIsKeypadEnabled(true);
        // A waiting addition keeps its layer alive when its maker lets go.
        orphan = new KeyLayer(log, "orphan");
        dispatcher()->addDelegate(orphan);
        // One reference is from new, the other belongs to the waiting addition, which is the only
        // owner after the release below.
        log.push_back("orphan refs " + std::to_string(orphan->retainCount()));
        orphan->release();
        log.push_back("handlers " + std::to_string(dispatcher()->handlerCount()));
        // Cleared so that the second back message is only logged and does not nest and register
        // everything again.
        outer->onBack = nullptr;
    };

    dispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(log, Log({"outer back", "outer menu", "stay menu", "orphan refs 2", "handlers 2", "stay back"}));
    log.clear();
    dispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(log, Log({"stay back", "outer back", "late back", "orphan back"}));
    dispatcher()->removeDelegate(outer);
    // The orphan is in no scene, so nothing else would unregister it before TearDown counts the
    // handlers.
    dispatcher()->removeDelegate(orphan);
}

TEST_F(KeypadDispatcherTest, TwoRegistrationsTwoHandlersAndRemovalsTakeOneEach)
{
    KeyLayer* twice = KeyLayer::make(log, "twice");
    runScene({twice});
    // Read after runScene, whose frame has drained the pool, so the later drains do not change
    // this base figure.
    const unsigned int references = twice->retainCount();
    dispatcher()->addDelegate(twice);
    dispatcher()->addDelegate(twice);
    // A null delegate makes no handler: the message below is logged twice, not more.
    dispatcher()->addDelegate(nullptr);
    drainPool();
    EXPECT_EQ(twice->retainCount(), references + 2) << "each handler retains its delegate";

    dispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(log, Log({"twice back", "twice back"}));

    KeyLayer* stranger = KeyLayer::make(log, "stranger");
    // Removing an unregistered layer or null takes nothing away, so of the three removals only the
    // one for "twice" counts, leaving one handler.
    dispatcher()->removeDelegate(stranger);
    dispatcher()->removeDelegate(nullptr);
    dispatcher()->removeDelegate(twice);
    drainPool();
    EXPECT_EQ(dispatcher()->handlerCount(), 1u);
    EXPECT_EQ(twice->retainCount(), references + 1);
    dispatcher()->removeDelegate(twice);
    EXPECT_EQ(twice->retainCount(), references);
}

TEST_F(KeypadDispatcherTest, APurgedDispatcherReleasesItsLayersAndTheNextOneStartsEmpty)
{
    // Made with new and not autoreleased, so the test's own reference keeps the layer readable
    // after the dispatcher has let go.
    KeyLayer* kept = new KeyLayer(log, "kept");
    dispatcher()->addDelegate(kept);
    drainPool();
    EXPECT_EQ(kept->retainCount(), 2u); // ours and the handler's
    CCKeypadDispatcher::purgeSharedDispatcher();
    EXPECT_EQ(kept->retainCount(), 1u);
    // Asking for the dispatcher after the purge creates a new one, which TearDown purges.
    EXPECT_EQ(dispatcher()->handlerCount(), 0u);
    kept->release();
}

} // namespace
} // namespace platformtest
