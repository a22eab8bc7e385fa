/*
 * Simulates a single finger for a view without a window, passing press, move, release and cancel
 * to the touch delegate. One touch object is reused, and m_bPressed keeps the calls in order.
 */
#include "CCEGLViewProtocol.h"
#include "CCSet.h"
#include "CCTouch.h"

namespace cocos2d {

CCHeadlessView::CCHeadlessView(float width, float height)
    : m_size(width, height), m_pSet(new CCSet()), m_pTouch(new CCTouch())
{
}

CCHeadlessView::~CCHeadlessView()
{
    m_pSet->release();
    m_pTouch->release();
}

void CCHeadlessView::pressAt(float x, float y)
{
    // A second press before the release is ignored, as there is only one touch.
    if (!m_pDelegate || m_bPressed)
        return;
    m_bPressed = true;
    m_pTouch->SetTouchInfo(0, x, y);
    m_pSet->addObject(m_pTouch);
    m_pDelegate->touchesBegan(m_pSet, nullptr);
}

void CCHeadlessView::moveTo(float x, float y)
{
    if (!m_pDelegate || !m_bPressed)
        return;
    m_pTouch->SetTouchInfo(0, x, y);
    m_pDelegate->touchesMoved(m_pSet, nullptr);
}

void CCHeadlessView::releaseAt(float x, float y)
{
    if (!m_bPressed)
        return;
    m_bPressed = false;
    m_pTouch->SetTouchInfo(0, x, y);
    // The pressed state is reset even if the delegate was removed during the press.
    if (m_pDelegate)
        m_pDelegate->touchesEnded(m_pSet, nullptr);
    m_pSet->removeObject(m_pTouch);
}

void CCHeadlessView::cancelTouch()
{
    if (!m_bPressed)
        return;
    m_bPressed = false;
    if (m_pDelegate)
        m_pDelegate->touchesCancelled(m_pSet, nullptr);
    m_pSet->removeObject(m_pTouch);
}

} // namespace cocos2d
