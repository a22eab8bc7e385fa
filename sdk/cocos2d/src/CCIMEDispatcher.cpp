/*
 * Routes typed text and backspace to at most one attached delegate. Delegates register themselves
 * on construction and unregister on destruction, and only registered ones can attach.
 */
#include "CCIMEDispatcher.h"

#include <algorithm>

namespace cocos2d {

CCIMEDelegate::CCIMEDelegate()
{
    // This call creates the dispatcher if needed before the delegate is fully built, so a delegate
    // with static storage is also destroyed before it.
    CCIMEDispatcher::sharedDispatcher()->addDelegate(this);
}

CCIMEDelegate::~CCIMEDelegate()
{
    CCIMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool CCIMEDelegate::attachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool CCIMEDelegate::detachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

CCIMEDispatcher* CCIMEDispatcher::sharedDispatcher()
{
    static CCIMEDispatcher instance;
    return &instance;
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate* delegate)
{
    if (delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void CCIMEDispatcher::removeDelegate(CCIMEDelegate* delegate)
{
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
    // Dropped without asking canDetachWithIME(), because the delegate is going away and the
    // pointer must not outlive it.
    if (m_pAttached == delegate)
        m_pAttached = nullptr;
}

bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* delegate)
{
    if (!delegate || std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        return false;
    if (m_pAttached == delegate)
        return true;
    // The current delegate may refuse to let go, and then the new one may refuse to attach. Either
    // refusal leaves the current attachment as it was. Attaching the same delegate again succeeds
    // without asking.
    if (m_pAttached && !m_pAttached->canDetachWithIME())
        return false;
    if (!delegate->canAttachWithIME())
        return false;
    m_pAttached = delegate;
    return true;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* delegate)
{
    if (!delegate || m_pAttached != delegate || !delegate->canDetachWithIME())
        return false;
    m_pAttached = nullptr;
    return true;
}

void CCIMEDispatcher::dispatchInsertText(const char* text, int length)
{
    if (m_pAttached && text && length > 0)
        m_pAttached->insertText(text, length);
}

void CCIMEDispatcher::dispatchDeleteBackward()
{
    if (m_pAttached)
        m_pAttached->deleteBackward();
}

} // namespace cocos2d
