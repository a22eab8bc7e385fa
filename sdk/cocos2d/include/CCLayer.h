#pragma once

#include "CCAccelerometerDelegate.h"
#include "CCKeypadDelegate.h"
#include "CCNode.h"
#include "CCTouchDispatcher.h"

namespace cocos2d {

// A node that can take touches and keypad messages. A layer made with node()
// (or init()) covers the window; a plain `new CCLayer` has no size. Both
// ignore the anchor for placement. Touch and keypad handling register while
// the layer is running and enabled, and once per layer however often they
// are enabled.
class CCLayer : public CCNode, public CCTouchDelegate, public CCAccelerometerDelegate, public CCKeypadDelegate {
public:
    CCLayer();
    ~CCLayer() override;
    static CCLayer* node();
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    // Registers this layer as a standard touch delegate of priority 0.
    virtual void registerWithTouchDispatcher();

    bool getIsTouchEnabled() const { return m_bIsTouchEnabled; }
    virtual void setIsTouchEnabled(bool enabled);
    bool getIsKeypadEnabled() const { return m_bIsKeypadEnabled; }
    virtual void setIsKeypadEnabled(bool enabled);
    bool getIsAccelerometerEnabled() const { return m_bIsAccelerometerEnabled; }
    virtual void setIsAccelerometerEnabled(bool enabled) { m_bIsAccelerometerEnabled = enabled; }

    // Runs the removal hook, if one is installed, then removes the children as
    // every node does.
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The program's own step before a layer's children go (turning its touch
    // and keypad handling off); none by default.
    using ChildrenRemovalHook = void (*)(CCLayer* layer);
    static void setChildrenRemovalHook(ChildrenRemovalHook hook);

protected:
    bool m_bIsTouchEnabled = false;
    bool m_bIsKeypadEnabled = false;
    bool m_bIsAccelerometerEnabled = false;

private:
    bool m_bTouchRegistered = false;
    bool m_bKeypadRegistered = false;
    void syncTouch(bool running);
    void syncKeypad(bool running);
};

} // namespace cocos2d
