#pragma once

#include "CCAction.h"
#include "CCGeometry.h"

namespace cocos2d {

// An action that happens at once, in its first step.
class CCActionInstant : public CCFiniteTimeAction {
public:
    bool isDone() const override { return m_bDone; }
    void startWithTarget(CCNode* target) override;
    void step(ccTime dt) override;

private:
    bool m_bDone = false;
};

// Calls a member function of a target, which it keeps alive while it holds it.
class CCCallFunc : public CCActionInstant {
public:
    static CCCallFunc* actionWithTarget(CCObject* target, SEL_CallFunc selector);
    ~CCCallFunc() override;
    void update(ccTime t) override;

protected:
    CCObject* m_pSelectorTarget = nullptr;

private:
    SEL_CallFunc m_pCallFunc = nullptr;
};

// Calls a member function with the node that runs the action.
class CCCallFuncN : public CCCallFunc {
public:
    static CCCallFuncN* actionWithTarget(CCObject* target, SEL_CallFuncN selector);
    void update(ccTime t) override;

private:
    SEL_CallFuncN m_pCallFuncN = nullptr;
};

class CCPlace : public CCActionInstant {
public:
    static CCPlace* actionWithPosition(const CCPoint& position);
    void update(ccTime t) override;

private:
    CCPoint m_position;
};

class CCShow : public CCActionInstant {
public:
    static CCShow* action();
    void update(ccTime t) override;
};

class CCHide : public CCActionInstant {
public:
    static CCHide* action();
    void update(ccTime t) override;
};

} // namespace cocos2d
