#pragma once

#include "CCGeometry.h"
#include "CCObject.h"

namespace cocos2d {

// One finger (here: the left mouse button) in view coordinates: pixels from the
// view's top-left corner, y downwards.
class CCTouch : public CCObject {
public:
    CCTouch() = default;
    CCTouch(int viewId, float x, float y) : m_nViewId(viewId), m_point(x, y), m_prevPoint(x, y) {}

    CCPoint locationInView(int viewId = 0) const
    {
        (void)viewId;
        return m_point;
    }
    CCPoint previousLocationInView(int viewId = 0) const
    {
        (void)viewId;
        return m_prevPoint;
    }
    int view() const { return m_nViewId; }

    // Moves the touch; the old point becomes the previous location.
    void SetTouchInfo(int viewId, float x, float y)
    {
        m_nViewId = viewId;
        m_prevPoint = m_point;
        m_point = CCPoint(x, y);
    }

private:
    int m_nViewId = 0;
    CCPoint m_point;
    CCPoint m_prevPoint;
};

// Carries nothing on this platform; the touch callbacks take it for their
// signature's sake.
class CCEvent : public CCObject {};

} // namespace cocos2d
