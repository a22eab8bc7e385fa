#pragma once

#include "CCObject.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace cocos2d {

class CCNode;

inline constexpr int kCCActionTagInvalid = -1;

// Something a node does over time. The action manager starts it on its target,
// steps it once per frame and stops and drops it when it is done. stop()
// clears the target, which is how a composite action learns that a callback
// stopped it.
class CCAction : public CCObject {
public:
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(CCNode* target);
    virtual void stop();
    // One frame of dt seconds.
    virtual void step(ccTime dt) { (void)dt; }
    // Progress t from 0 to 1.
    void update(ccTime t) override { (void)t; }

    CCNode* getTarget() const { return m_pTarget; }
    CCNode* getOriginalTarget() const { return m_pOriginalTarget; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    CCNode* m_pTarget = nullptr;
    CCNode* m_pOriginalTarget = nullptr;
    int m_nTag = kCCActionTagInvalid;
};

// An action with a duration in seconds. An action that never ends says so
// through isInfinite (only the last action of a sequence may be one).
class CCFiniteTimeAction : public CCAction {
public:
    ccTime getDuration() const { return m_fDuration; }
    void setDuration(ccTime duration) { m_fDuration = duration; }
    virtual bool isInfinite() const { return false; }

protected:
    ccTime m_fDuration = 0;
};

namespace detail {
// Argument lists of the variadic factories (sequences, spawns, menus): the
// trailing NULL of the classic calling style, and any null pointer, is skipped.
template <class T> inline T* listItem(T* item)
{
    return item;
}
template <class T> inline T* listItem(std::nullptr_t)
{
    return nullptr;
}
template <class T, class I, std::enable_if_t<std::is_integral_v<I>, int> = 0> inline T* listItem(I)
{
    return nullptr;
}

template <class T, class... A> std::vector<T*> collectList(A... items)
{
    return std::vector<T*>{listItem<T>(items)...};
}
} // namespace detail

} // namespace cocos2d
