#pragma once

#include "CCAction.h"
#include "CCLayer.h"

#include <vector>

namespace cocos2d {

class CCMenuItem;

inline constexpr int kCCMenuTouchPriority = -128;

// A layer of items taking the touches it hits (priority -128, swallowing). A
// press on an item selects it, a move tracks the item under the touch, and a
// release over the selected item activates it; a cancel only unselects.
// Hidden or disabled items, and every item of a menu with a hidden ancestor,
// are not hit.
class CCMenu : public CCLayer {
public:
    enum State { kCCMenuStateWaiting, kCCMenuStateTrackingTouch };

    // Any number of items; null ones (a picture that did not load) are left
    // out with one log line each, so later items are kept.
    template <class... I> static CCMenu* menuWithItems(I... items)
    {
        return menuWithArray(detail::collectList<CCMenuItem>(items...));
    }
    static CCMenu* menuWithArray(const std::vector<CCMenuItem*>& items);
    static CCMenu* node();
    bool initWithItems(const std::vector<CCMenuItem*>& items);

    void removeChild(CCNode* child, bool cleanup) override;

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    void onExit() override;

    State getState() const { return m_eState; }
    CCMenuItem* getSelectedItem() const { return m_pSelectedItem; }

private:
    CCMenuItem* itemForTouch(CCTouch* touch);
    bool visibleWithAncestors() const;

    State m_eState = kCCMenuStateWaiting;
    CCMenuItem* m_pSelectedItem = nullptr;
};

} // namespace cocos2d
