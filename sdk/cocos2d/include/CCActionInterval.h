#pragma once

#include "CCAction.h"
#include "CCGeometry.h"

#include <vector>

namespace cocos2d {

// An action spread over its duration. The first step after the start counts as
// time 0; each later step adds its dt. Progress is elapsed / duration, at most 1.
class CCActionInterval : public CCFiniteTimeAction {
public:
    bool initWithDuration(ccTime duration);
    bool isDone() const override { return m_elapsed >= m_fDuration; }
    void startWithTarget(CCNode* target) override;
    void step(ccTime dt) override;
    ccTime getElapsed() const { return m_elapsed; }

protected:
    ccTime m_elapsed = 0;
    bool m_bFirstTick = true;
};

// Runs its actions one after the other. The last one may run for ever
// (CCRepeatForever); the sequence then never ends.
class CCSequence : public CCActionInterval {
public:
    template <class... A> static CCSequence* actions(A... actions)
    {
        return actionsWithArray(detail::collectList<CCFiniteTimeAction>(actions...));
    }
    static CCSequence* actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    // Null entries are dropped (with one log line each but a trailing one).
    static CCSequence* actionsWithArray(const std::vector<CCFiniteTimeAction*>& actions);

    ~CCSequence() override;
    bool isDone() const override;
    bool isInfinite() const override { return m_bTailInfinite; }
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void step(ccTime dt) override;
    void update(ccTime t) override;

private:
    void advanceTo(ccTime time);
    size_t finiteCount() const { return m_bTailInfinite ? m_actions.size() - 1 : m_actions.size(); }

    std::vector<CCFiniteTimeAction*> m_actions;
    std::vector<ccTime> m_starts; // start time of each finite action
    size_t m_current = 0;
    bool m_bCurrentStarted = false;
    bool m_bTailInfinite = false;
};

// Runs its actions side by side; lasts as long as the longest.
class CCSpawn : public CCActionInterval {
public:
    template <class... A> static CCSpawn* actions(A... actions)
    {
        return actionsWithArray(detail::collectList<CCFiniteTimeAction>(actions...));
    }
    static CCSpawn* actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    static CCSpawn* actionsWithArray(const std::vector<CCFiniteTimeAction*>& actions);

    ~CCSpawn() override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(ccTime t) override;

private:
    std::vector<CCFiniteTimeAction*> m_actions;
};

// Repeats an action until stopped.
class CCRepeatForever : public CCActionInterval {
public:
    static CCRepeatForever* actionWithAction(CCActionInterval* action);
    ~CCRepeatForever() override;
    bool isDone() const override { return false; }
    bool isInfinite() const override { return true; }
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void step(ccTime dt) override;
    CCActionInterval* getInnerAction() const { return m_pInner; }

private:
    CCActionInterval* m_pInner = nullptr;
};

class CCDelayTime : public CCActionInterval {
public:
    static CCDelayTime* actionWithDuration(ccTime duration);
};

class CCMoveTo : public CCActionInterval {
public:
    static CCMoveTo* actionWithDuration(ccTime duration, const CCPoint& position);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

protected:
    CCPoint m_endPosition;
    CCPoint m_startPosition;
    CCPoint m_delta;
};

class CCMoveBy : public CCMoveTo {
public:
    static CCMoveBy* actionWithDuration(ccTime duration, const CCPoint& delta);
    void startWithTarget(CCNode* target) override;
};

class CCScaleTo : public CCActionInterval {
public:
    static CCScaleTo* actionWithDuration(ccTime duration, float scale);
    static CCScaleTo* actionWithDuration(ccTime duration, float scaleX, float scaleY);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

protected:
    float m_fStartX = 1, m_fStartY = 1;
    float m_fEndX = 1, m_fEndY = 1;
};

class CCScaleBy : public CCScaleTo {
public:
    static CCScaleBy* actionWithDuration(ccTime duration, float scale);
    static CCScaleBy* actionWithDuration(ccTime duration, float scaleX, float scaleY);
    void startWithTarget(CCNode* target) override;

private:
    float m_fByX = 1, m_fByY = 1;
};

// Rotation in degrees, clockwise.
class CCRotateBy : public CCActionInterval {
public:
    static CCRotateBy* actionWithDuration(ccTime duration, float angle);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

private:
    float m_fAngle = 0;
    float m_fStart = 0;
};

class CCRotateTo : public CCActionInterval {
public:
    static CCRotateTo* actionWithDuration(ccTime duration, float angle);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

private:
    float m_fEnd = 0;
    float m_fStart = 0;
};

// Opacity changes of targets that have one (CCRGBAProtocol); others are left
// alone.
class CCFadeTo : public CCActionInterval {
public:
    static CCFadeTo* actionWithDuration(ccTime duration, GLubyte opacity);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

protected:
    GLubyte m_fromOpacity = 0;
    GLubyte m_toOpacity = 0;
};

class CCFadeIn : public CCActionInterval {
public:
    static CCFadeIn* actionWithDuration(ccTime duration);
    void update(ccTime t) override;
};

class CCFadeOut : public CCActionInterval {
public:
    static CCFadeOut* actionWithDuration(ccTime duration);
    void update(ccTime t) override;
};

} // namespace cocos2d
