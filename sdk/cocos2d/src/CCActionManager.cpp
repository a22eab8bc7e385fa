/*
 * Keeps one record per target, with its retained actions and a paused flag, and steps the actions
 * of unpaused targets on each update. Removing an action empties its slot, and compact() later
 * closes the gaps and drops records left without actions. While update() runs, m_bUpdating holds
 * compaction back, so its indices stay valid when a step adds or removes actions. The shared
 * manager is created on first use and driven by the shared scheduler.
 */
#include "CCActionManager.h"

#include "CCAction.h"
#include "CCNode.h"
#include "CCScheduler.h"

#include <algorithm>

namespace cocos2d {

namespace {
CCActionManager*& sharedInstance()
{
    static CCActionManager* instance = nullptr;
    return instance;
}
} // namespace

CCActionManager* CCActionManager::sharedManager()
{
    if (!sharedInstance()) {
        sharedInstance() = new CCActionManager();
        CCScheduler::sharedScheduler()->scheduleUpdateForTarget(sharedInstance(), kCCPrioritySystem, false);
    }
    return sharedInstance();
}

void CCActionManager::purgeSharedManager()
{
    CCActionManager* manager = sharedInstance();
    if (!manager)
        return;
    // Actions are stopped while the manager is still the shared instance, so a sharedManager()
    // call made from a stop() gets this manager and does not create a second one.
    manager->removeAllActions();
    sharedInstance() = nullptr;
    CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(manager);
    manager->release();
}

CCActionManager::~CCActionManager()
{
    removeAllActions();
    compact();
}

CCActionManager::Element* CCActionManager::find(const CCObject* target)
{
    for (Element& element : m_elements)
        if (element.target == target)
            return &element;
    return nullptr;
}

const CCActionManager::Element* CCActionManager::find(const CCObject* target) const
{
    for (const Element& element : m_elements)
        if (element.target == target)
            return &element;
    return nullptr;
}

// Takes a reference on the action and, for a new record, on the target. The paused argument counts
// only when the record is created; an existing record keeps its own flag. Adding an action the
// target already has changes nothing.
void CCActionManager::addAction(CCAction* action, CCNode* target, bool paused)
{
    if (!action || !target)
        return;
    Element* element = find(target);
    if (!element) {
        target->retain();
        m_elements.push_back(Element{target, {}, paused});
        element = &m_elements.back();
    }
    if (std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end())
        return;
    action->retain();
    element->actions.push_back(action);
    // Started last because the action may call back into the manager and grow m_elements, which
    // would leave the element pointer dangling; it is not used after this point.
    action->startWithTarget(target);
}

void CCActionManager::removeSlot(Element& element, size_t index)
{
    CCAction* action = element.actions[index];
    // The slot is cleared before stop(), so a nested removal finds it empty and cannot release the
    // action twice. The list keeps its length, which the index loops in update() rely on.
    element.actions[index] = nullptr;
    action->stop();
    action->release();
}

void CCActionManager::removeAllActions()
{
    for (size_t e = 0; e < m_elements.size(); ++e)
        removeAllActionsFromTarget(m_elements[e].target);
}

void CCActionManager::removeAllActionsFromTarget(CCObject* target)
{
    for (size_t e = 0; e < m_elements.size(); ++e) {
        if (m_elements[e].target != target)
            continue;
        for (size_t i = 0; i < m_elements[e].actions.size(); ++i)
            if (m_elements[e].actions[i])
                removeSlot(m_elements[e], i);
    }
    if (!m_bUpdating)
        compact();
}

void CCActionManager::removeAction(CCAction* action)
{
    if (!action)
        return;
    for (Element& element : m_elements) {
        for (size_t i = 0; i < element.actions.size(); ++i) {
            if (element.actions[i] == action) {
                removeSlot(element, i);
                if (!m_bUpdating)
                    compact();
                return;
            }
        }
    }
}

// Removes only the first action with this tag; others with the same tag keep running.
void CCActionManager::removeActionByTag(int tag, CCObject* target)
{
    Element* element = find(target);
    if (!element)
        return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            removeSlot(*element, i);
            break;
        }
    }
    if (!m_bUpdating)
        compact();
}

CCAction* CCActionManager::getActionByTag(int tag, CCObject* target) const
{
    const Element* element = find(target);
    if (!element)
        return nullptr;
    for (CCAction* action : element->actions)
        if (action && action->getTag() == tag)
            return action;
    return nullptr;
}

// Counts filled slots, since a removal during update() leaves nulls behind. Actions of a paused
// target are counted too.
unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* target) const
{
    const Element* element = find(target);
    if (!element)
        return 0;
    return static_cast<unsigned int>(std::count_if(element->actions.begin(), element->actions.end(),
                                                   [](const CCAction* a) { return a != nullptr; }));
}

// Has no effect on a target without a record, and the flag is lost once the record is compacted
// away.
void CCActionManager::pauseTarget(CCObject* target)
{
    if (Element* element = find(target))
        element->paused = true;
}

void CCActionManager::resumeTarget(CCObject* target)
{
    if (Element* element = find(target))
        element->paused = false;
}

void CCActionManager::update(ccTime dt)
{
    // A nested update() sees the flag already set, so only the outermost call clears it and
    // compacts.
    bool outer = !m_bUpdating;
    m_bUpdating = true;
    // Both counts are taken up front, so actions added during this pass wait for the next one.
    size_t elementCount = m_elements.size();
    for (size_t e = 0; e < elementCount; ++e) {
        size_t actionCount = m_elements[e].actions.size();
        for (size_t i = 0; i < actionCount; ++i) {
            // Re-read every turn: a step may add elements or remove anything.
            if (m_elements[e].paused)
                break;
            CCAction* action = m_elements[e].actions[i];
            if (!action)
                continue;
            // The extra reference keeps the action alive through its own step, which may remove it
            // from the manager. In that case the slot no longer holds it and the isDone() check is
            // skipped.
            action->retain();
            action->step(dt);
            if (m_elements[e].actions[i] == action && action->isDone())
                removeSlot(m_elements[e], i);
            action->release();
        }
    }
    if (outer) {
        m_bUpdating = false;
        compact();
    }
}

void CCActionManager::compact()
{
    std::vector<CCObject*> released;
    for (Element& element : m_elements)
        element.actions.erase(std::remove(element.actions.begin(), element.actions.end(), nullptr),
                              element.actions.end());
    // A stable partition keeps the records in order and leaves the empty ones intact at the end,
    // so their targets can still be read. With A holding one action, B none and C one, the result
    // is A, C, B and only B is dropped.
    auto emptyEnd = std::stable_partition(m_elements.begin(), m_elements.end(),
                                          [](const Element& e) { return !e.actions.empty(); });
    for (auto it = emptyEnd; it != m_elements.end(); ++it)
        released.push_back(it->target);
    m_elements.erase(emptyEnd, m_elements.end());
    // Targets are released after the vector is consistent again, because a release may destroy a
    // node whose destructor calls the manager.
    for (CCObject* target : released)
        target->release();
}

} // namespace cocos2d
