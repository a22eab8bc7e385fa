/*
 * A layer of clickable items that follows one touch from press to release. The touch may slide
 * between items, the one under it is shown as selected, and lifting the finger over that item
 * activates it. The state and m_pSelectedItem are reset whenever tracking ends, so the menu can
 * accept the next touch.
 */
#include "CCMenu.h"

#include "CCDirector.h"
#include "CCLog.h"
#include "CCMenuItem.h"
#include "CCTouch.h"

namespace cocos2d {

CCMenu* CCMenu::menuWithArray(const std::vector<CCMenuItem*>& items)
{
    auto* menu = new CCMenu();
    menu->initWithItems(items);
    menu->autorelease();
    return menu;
}

CCMenu* CCMenu::node()
{
    return menuWithArray({});
}

bool CCMenu::initWithItems(const std::vector<CCMenuItem*>& items)
{
    CCLayer::init();
    setIsTouchEnabled(true);
    CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    setPosition(ccp(winSize.width / 2, winSize.height / 2));
    for (size_t i = 0; i < items.size(); ++i) {
        // The index becomes the z-order. A null in last place is accepted silently, as a list
        // terminator; earlier ones are logged and skipped.
        if (items[i])
            addChild(items[i], static_cast<int>(i));
        else if (i + 1 != items.size())
            CCLog("CCMenu: item %zu is missing and was left out", i);
    }
    m_eState = kCCMenuStateWaiting;
    m_pSelectedItem = nullptr;
    return true;
}

void CCMenu::removeChild(CCNode* child, bool cleanup)
{
    // The selection is a plain pointer without a reference, so it must be cleared before the child
    // may be destroyed.
    if (child && child == m_pSelectedItem) {
        m_pSelectedItem = nullptr;
        m_eState = kCCMenuStateWaiting;
    }
    CCLayer::removeChild(child, cleanup);
}

void CCMenu::registerWithTouchDispatcher()
{
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kCCMenuTouchPriority, true);
}

bool CCMenu::visibleWithAncestors() const
{
    for (const CCNode* node = this; node; node = node->getParent())
        if (!node->getIsVisible())
            return false;
    return true;
}

// Converts the touch to GL and then to each item's own space, so moved or scaled items are hit
// correctly. The first match in child order wins; hidden and disabled items are passed over.
CCMenuItem* CCMenu::itemForTouch(CCTouch* touch)
{
    if (!m_pChildren)
        return nullptr;
    CCPoint location = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    for (CCObject* object : *m_pChildren) {
        auto* item = dynamic_cast<CCMenuItem*>(object);
        if (!item || !item->getIsVisible() || !item->getIsEnabled())
            continue;
        CCPoint local = item->convertToNodeSpace(location);
        const CCSize& size = item->getContentSize();
        if (CCRect::CCRectContainsPoint(CCRect(0, 0, size.width, size.height), local))
            return item;
    }
    return nullptr;
}

// Returning true claims the touch. A press that hits no item is refused, so it stays available to
// other delegates.
bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (m_eState != kCCMenuStateWaiting || !m_bIsRunning || !visibleWithAncestors())
        return false;
    m_pSelectedItem = itemForTouch(touch);
    if (!m_pSelectedItem)
        return false;
    m_eState = kCCMenuStateTrackingTouch;
    m_pSelectedItem->selected();
    return true;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (m_eState != kCCMenuStateTrackingTouch)
        return;
    CCMenuItem* current = itemForTouch(touch);
    if (current == m_pSelectedItem)
        return;
    if (m_pSelectedItem)
        m_pSelectedItem->unselected();
    // May become null when the finger slides off; tracking goes on, and sliding back selects an
    // item again.
    m_pSelectedItem = current;
    if (m_pSelectedItem)
        m_pSelectedItem->selected();
}

void CCMenu::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (m_eState != kCCMenuStateTrackingTouch)
        return;
    // Reset before any callback, so code run by activate() finds the menu idle.
    m_eState = kCCMenuStateWaiting;
    CCMenuItem* item = m_pSelectedItem;
    m_pSelectedItem = nullptr;
    if (!item)
        return;
    // The item and this menu stay alive through the selector, which may remove
    // either (or the whole scene).
    item->retain();
    retain();
    item->unselected();
    // Tested again at the final position, so lifting the finger elsewhere, or over an item that
    // has since been hidden or disabled, does nothing.
    if (itemForTouch(touch) == item)
        item->activate();
    // May delete the menu, so only the local item pointer is used after it.
    release();
    item->release();
}

void CCMenu::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    (void)touch, (void)event;
    if (m_eState != kCCMenuStateTrackingTouch)
        return;
    m_eState = kCCMenuStateWaiting;
    if (m_pSelectedItem)
        m_pSelectedItem->unselected();
    m_pSelectedItem = nullptr;
}

void CCMenu::onExit()
{
    // Leaving the scene unregisters the menu, so the end of this touch may not arrive. Without the
    // reset, ccTouchBegan() would refuse touches after the menu enters again.
    if (m_eState == kCCMenuStateTrackingTouch) {
        if (m_pSelectedItem)
            m_pSelectedItem->unselected();
        m_pSelectedItem = nullptr;
        m_eState = kCCMenuStateWaiting;
    }
    CCLayer::onExit();
}

} // namespace cocos2d
