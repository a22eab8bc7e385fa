/*
 * Drives actions on a bare node with frames of fixed length and compares the node's state, or the
 * frames on which callbacks ran, with values worked out by hand. An Actor is put on a running
 * layer, an action is started on it, and the results are read between frames, so no real clock is
 * involved. Because an action's first step takes it to time 0, a time t is reached one frame later
 * than t divided by the frame length.
 */
#include "EngineTestSupport.h"

#include <functional>

namespace enginetest {
namespace {

// A sprite without a picture: a node with position, scale, rotation and
// opacity, and callbacks for call actions.
class Actor : public CCSprite {
public:
    // The caller gets no reference of its own. The pool drops its one at the end of the next
    // frame, so a parent or another holder has to take the actor before then.
    static Actor* make()
    {
        auto* actor = new Actor();
        actor->init();
        actor->autorelease();
        return actor;
    }
    // The director's counter still holds the number of frames finished before this one, so a call
    // in the fifth frame after a reading of n records n + 4.
    void called() { calls.push_back(CCDirector::sharedDirector()->getTotalFrames()); }
    void calledWith(CCNode* node)
    {
        EXPECT_EQ(node, this);
        called();
    }
    void stopEverything()
    {
        called();
        stopAllActions();
    }
    // The call is recorded before the removal, while the parent still holds the node.
    void removeMyself(CCNode*)
    {
        called();
        removeFromParentAndCleanup(true);
    }
    std::vector<unsigned int> calls; // frame numbers (from 0) of the calls
};

struct ActionCase {
    const char* name;
    // A function and not a ready action: an autoreleased action made with the table would be gone
    // after the frames of the first case.
    std::function<CCAction*()> make;
    std::function<float(Actor*)> read;
    // The length of this list also sets how many frames the case runs.
    std::vector<float> expected; // after each frame of 0.25 s
};

float x(Actor* a)
{
    return a->getPosition().x;
}

class ActionTest : public EngineTest {
protected:
    // runLayer runs a frame of 0 s before the actor exists, so the layer is already on stage and
    // an action started on the actor takes its first step in the caller's next frame.
    Actor* stage()
    {
        CCLayer* layer = runLayer(CCLayer::node());
        Actor* actor = Actor::make();
        layer->addChild(actor);
        return actor;
    }
};

// Exact float comparison works because quarter seconds and the results here have exact binary
// forms. Opacity is cut to a whole number: half of 255 is 127.5 and reads 127, while fading from
// 255 to 55 gives 255 - 200 * 0.5 = 155 halfway. Entries past an action's end check that the final
// value stays.
TEST_F(ActionTest, ActionsFollowTheirTimeOverFixedFrames)
{
    // The first step of an action counts as time 0.
    const ActionCase cases[] = {
        {"move by", [] { return CCMoveBy::actionWithDuration(1, ccp(100, 0)); }, x, {0, 25, 50, 75, 100, 100}},
        {"move to", [] { return CCMoveTo::actionWithDuration(0.5f, ccp(40, 0)); }, x, {0, 20, 40, 40}},
        {"sequence",
         [] {
             // The fourth frame is at 0.75 s: the first move is complete and the second half done,
             // so x is 10 + 20 * 0.5 = 20.
             return CCSequence::actions(CCMoveBy::actionWithDuration(0.5f, ccp(10, 0)),
                                        CCMoveBy::actionWithDuration(0.5f, ccp(20, 0)), NULL);
         },
         x,
         {0, 5, 10, 20, 30, 30}},
        {"spawn",
         [] {
             // The scaling ends at 0.5 s while the move goes on to 1 s, so the scale has to stay
             // at 2 for the remaining frames.
             return CCSpawn::actions(CCMoveBy::actionWithDuration(1, ccp(100, 0)),
                                     CCScaleTo::actionWithDuration(0.5f, 2), NULL);
         },
         [](Actor* a) { return a->getScale(); },
         {1, 1.5f, 2, 2, 2}},
        {"repeat forever",
         [] { return CCRepeatForever::actionWithAction(CCMoveBy::actionWithDuration(0.5f, ccp(10, 0))); },
         x,
         {0, 5, 10, 15, 20, 25}},
        {"sequence ending in repeat forever",
         [] {
             // At 0.5 s the first move ends at 10, but the repeated part starts in the same frame
             // and its place action puts x back to 0. That is why 10 does not show up in the
             // expected values.
             return CCSequence::actions(
                 CCMoveBy::actionWithDuration(0.5f, ccp(10, 0)),
                 CCRepeatForever::actionWithAction(CCSequence::actions(
                     CCPlace::actionWithPosition(ccp(0, 0)), CCMoveBy::actionWithDuration(0.5f, ccp(10, 0)), NULL)),
                 NULL);
         },
         x,
         {0, 5, 0, 5, 0, 5}},
        {"rotate by",
         [] { return CCRotateBy::actionWithDuration(1, 90); },
         [](Actor* a) { return a->getRotation(); },
         {0, 22.5f, 45, 67.5f, 90}},
        {"fade in",
         [] { return CCFadeIn::actionWithDuration(0.5f); },
         [](Actor* a) { return float(a->getOpacity()); },
         {0, 127, 255, 255}},
        {"fade out",
         [] { return CCFadeOut::actionWithDuration(0.5f); },
         [](Actor* a) { return float(a->getOpacity()); },
         {255, 127, 0}},
        {"fade to",
         [] { return CCFadeTo::actionWithDuration(0.5f, 55); },
         [](Actor* a) { return float(a->getOpacity()); },
         {255, 155, 55}},
    };
    for (const ActionCase& c : cases) {
        // A new actor for each case, so position, scale and opacity start from their defaults.
        Actor* actor = stage();
        actor->runAction(c.make());
        std::vector<float> seen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // The frame comes before the reading, so the first value seen is the state at time 0.
            frames(1, 0.25f);
            seen.push_back(c.read(actor));
        }
        EXPECT_EQ(seen, c.expected) << c.name;
        // The endless actions would otherwise go on running. The swap takes effect in the frame
        // that follows.
        CCDirector::sharedDirector()->replaceScene(CCScene::node());
        frames(1);
    }
}

TEST_F(ActionTest, CallsFireOnTheFrameTheirTimeIsReached)
{
    Actor* actor = stage();
    // Read after the frame that stage() runs, so it is the number the action's first frame will
    // record.
    unsigned int start = CCDirector::sharedDirector()->getTotalFrames();
    // The fade and the delay add up to 1.0 s. Both calls take no time and so fire in the same
    // frame, in their order.
    actor->runAction(CCSequence::actions(CCFadeIn::actionWithDuration(0.5f), CCDelayTime::actionWithDuration(0.5f),
                                         CCCallFuncN::actionWithTarget(actor, callfuncN_selector(Actor::calledWith)),
                                         CCCallFunc::actionWithTarget(actor, callfunc_selector(Actor::called)), NULL));
    // Three frames more than needed, so a call that fired twice would show as an extra entry.
    frames(8, 0.25f);
    // Time 0 at the first frame, 1.0 s at the fifth.
    EXPECT_EQ(actor->calls, (std::vector<unsigned int>{start + 4, start + 4}));
    EXPECT_EQ(actor->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsOfANodeOffStageWaitAndPausingStopsTime)
{
    CCLayer* layer = runLayer(CCLayer::node());
    Actor* actor = Actor::make();
    actor->runAction(CCMoveBy::actionWithDuration(1, ccp(100, 0)));
    // The waiting action does not even take its step to time 0 here. Once the actor is added, the
    // two frames below are time 0 and 0.25 s, which gives 25 and not 50.
    frames(2, 0.25f);
    EXPECT_EQ(x(actor), 0) << "not running yet";
    layer->addChild(actor);
    frames(2, 0.25f);
    EXPECT_EQ(x(actor), 25);
    actor->pauseSchedulerAndActions();
    frames(2, 0.25f);
    EXPECT_EQ(x(actor), 25);
    actor->resumeSchedulerAndActions();
    // Time goes on from 0.25 s to 0.5 s; the 0.5 s spent paused is not caught up.
    frames(1, 0.25f);
    EXPECT_EQ(x(actor), 50);
}

TEST_F(ActionTest, ACallbackMayStopItsOwnActionOrRemoveItsOwnNode)
{
    Actor* stopper = stage();
    // The call runs in the sequence's first step and stops the very sequence that is being
    // stepped, so the move behind it must not start.
    stopper->runAction(
        CCSequence::actions(CCCallFunc::actionWithTarget(stopper, callfunc_selector(Actor::stopEverything)),
                            CCMoveBy::actionWithDuration(1, ccp(100, 0)), NULL));
    // Left running, this move would be at 0.5 s and y = 50 after the three frames.
    stopper->runAction(CCMoveBy::actionWithDuration(1, ccp(0, 100)));
    frames(3, 0.25f);
    EXPECT_EQ(stopper->calls.size(), 1u);
    EXPECT_EQ(stopper->getPosition().x, 0);
    EXPECT_EQ(stopper->getPosition().y, 0) << "all its actions stopped";

    // The node is held only by its parent; it removes itself from a repeated
    // callback and is freed once the frame is over.
    CCNode* parent = stopper->getParent();
    Actor* leaver = Actor::make();
    parent->addChild(leaver);
    leaver->runAction(CCRepeatForever::actionWithAction(
        CCSequence::actions(CCDelayTime::actionWithDuration(0.25f),
                            CCCallFuncN::actionWithTarget(leaver, callfuncN_selector(Actor::removeMyself)),
                            CCMoveBy::actionWithDuration(0.25f, ccp(1, 0)), NULL)));
    // Starts the repeated action at time 0 and drains the pool, so the count taken next holds no
    // objects that were about to go anyway.
    frames(1, 0);
    int before = CCObject::liveObjectCount();
    // The delay ends in the first of these frames; the others would step the action again if it
    // had survived the removal.
    frames(4, 0.25f);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_LT(CCObject::liveObjectCount(), before);
}

TEST_F(ActionTest, StoppingByTagAndNullEntriesInALongSequence)
{
    Actor* actor = stage();
    CCAction* move = CCMoveBy::actionWithDuration(1, ccp(100, 0));
    move->setTag(7);
    actor->runAction(move);
    EXPECT_EQ(actor->getActionByTag(7), move);
    actor->stopActionByTag(7);
    EXPECT_EQ(actor->getActionByTag(7), nullptr);

    // Opened only now, so the line counted below can come only from building or running the
    // sequence.
    LogCapture log;
    // A typed null in the middle of the list, as opposed to the NULL that closes it.
    CCFiniteTimeAction* missing = nullptr;
    actor->runAction(CCSequence::actions(CCMoveBy::actionWithDuration(0.25f, ccp(10, 0)), missing,
                                         CCMoveBy::actionWithDuration(0.25f, ccp(10, 0)), NULL));
    // Time 0, 0.25 and 0.5 s: both moves are complete, 10 + 10 = 20.
    frames(3, 0.25f);
    EXPECT_EQ(x(actor), 20) << "the action after the null one still runs";
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
} // namespace enginetest
