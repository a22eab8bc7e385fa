#pragma once

#include "CCObject.h"

#include <cstddef>
#include <vector>

namespace cocos2d {

class CCAction;
class CCNode;

// Runs every action of every target once per frame (a system-priority update
// of the shared scheduler). Actions and targets are retained while they run;
// an action may stop itself, other actions or its target's actions from inside
// its step, and may remove its target from the scene.
class CCActionManager : public CCObject {
public:
    static CCActionManager* sharedManager();
    static void purgeSharedManager();

    void addAction(CCAction* action, CCNode* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(CCObject* target);
    void removeAction(CCAction* action);
    void removeActionByTag(int tag, CCObject* target);
    CCAction* getActionByTag(int tag, CCObject* target) const;
    unsigned int numberOfRunningActionsInTarget(CCObject* target) const;

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);

    void update(ccTime dt) override;

private:
    CCActionManager() = default;
    ~CCActionManager() override;

    struct Element {
        CCObject* target = nullptr;
        std::vector<CCAction*> actions; // null slots: removed during an update
        bool paused = false;
    };
    Element* find(const CCObject* target);
    const Element* find(const CCObject* target) const;
    void removeSlot(Element& element, size_t index);
    void compact();

    std::vector<Element> m_elements;
    bool m_bUpdating = false;
};

} // namespace cocos2d
