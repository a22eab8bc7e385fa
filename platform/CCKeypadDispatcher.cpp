/*
 * Keeps the list of keypad delegates and calls the matching method on each one when a numbered
 * keypad message is dispatched. Each delegate is wrapped in a handler that holds a reference to
 * its engine object. Callbacks may register or remove delegates, so during a dispatch such changes
 * go to two pending lists, and applyPending carries them out when the outermost dispatch ends. A
 * registry object links the director to whichever shared dispatcher currently exists.
 */
#include "CCKeypadDispatcher.h"

namespace cocos2d {

namespace {

CCKeypadDispatcher* sharedInstance = nullptr;

// The reference-counted object behind a delegate (every layer is one); null
// for a delegate that is no engine object.
CCObject* objectOf(CCKeypadDelegate* delegate)
{
    return dynamic_cast<CCObject*>(delegate);
}

void callDelegate(CCKeypadDelegate* delegate, int type)
{
    switch (type) {
    case kTypeBackClicked:
        delegate->keyBackClicked();
        break;
    case kTypeMenuClicked:
        delegate->keyMenuClicked();
        break;
    case kTypeDownClicked:
        delegate->keyDownClicked();
        break;
    case kTypeUpClicked:
        delegate->keyUpClicked();
        break;
    case kTypeLeftClicked:
        delegate->keyLeftClicked();
        break;
    case kTypeRightClicked:
        delegate->keyRightClicked();
        break;
    case kTypeEnterClicked:
        delegate->keyEnterClicked();
        break;
    default:
        break;
    }
}

class SharedDispatcherRegistry : public CCKeypadRegistry {
public:
    void addDelegate(CCKeypadDelegate* delegate) override
    {
        CCKeypadDispatcher::sharedDispatcher()->addDelegate(delegate);
    }
    void removeDelegate(CCKeypadDelegate* delegate) override
    {
        CCKeypadDispatcher::sharedDispatcher()->removeDelegate(delegate);
    }
    void purge() override { CCKeypadDispatcher::purgeSharedDispatcher(); }
};

} // namespace

CCKeypadHandler::~CCKeypadHandler()
{
    CC_SAFE_RELEASE(objectOf(m_pDelegate));
}

bool CCKeypadHandler::initWithDelegate(CCKeypadDelegate* delegate)
{
    if (delegate == nullptr) {
        return false;
    }
    m_pDelegate = delegate;
    // A delegate that is no engine object yields null and is not retained, so it has to be removed
    // before it is destroyed.
    CC_SAFE_RETAIN(objectOf(delegate));
    return true;
}

CCKeypadHandler* CCKeypadHandler::handlerWithDelegate(CCKeypadDelegate* delegate)
{
    auto* handler = new CCKeypadHandler();
    if (!handler->initWithDelegate(delegate)) {
        // The new handler starts with one reference, which is dropped here on failure and left to
        // the autorelease pool on success.
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

void CCKeypadPendingList::append(CCKeypadDelegate* delegate)
{
    m_items[m_count++] = delegate;
    // Growing right after the write keeps a free slot for the next append. The 28th item fills the
    // list, which then doubles to 56.
    if (m_count == m_items.size()) {
        m_items.resize(m_items.size() * 2);
    }
}

CCKeypadDispatcher::CCKeypadDispatcher() : m_pDelegates(new CCMutableArray<CCKeypadHandler*>()) {}

CCKeypadDispatcher::~CCKeypadDispatcher()
{
    m_pDelegates->release();
    // Additions still waiting hold a reference taken in addDelegate; waiting removals hold none.
    for (unsigned int i = 0; i < m_handlersToAdd.count(); ++i) {
        CC_SAFE_RELEASE(objectOf(m_handlersToAdd[i]));
    }
}

CCKeypadDispatcher* CCKeypadDispatcher::sharedDispatcher()
{
    if (sharedInstance == nullptr) {
        sharedInstance = new CCKeypadDispatcher();
    }
    return sharedInstance;
}

void CCKeypadDispatcher::purgeSharedDispatcher()
{
    // Drops only the shared reference. A dispatch under way has its own, so the dispatcher then
    // lives until that dispatch finishes.
    CC_SAFE_RELEASE_NULL(sharedInstance);
}

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate)
{
    if (delegate == nullptr) {
        return;
    }
    if (m_dispatchDepth > 0) {
        CC_SAFE_RETAIN(objectOf(delegate));
        m_handlersToAdd.append(delegate);
        m_bToAdd = true;
        return;
    }
    addHandlerNow(delegate);
}

void CCKeypadDispatcher::addHandlerNow(CCKeypadDelegate* delegate)
{
    if (CCKeypadHandler* handler = CCKeypadHandler::handlerWithDelegate(delegate)) {
        m_pDelegates->addObject(handler);
    }
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* delegate)
{
    if (delegate == nullptr) {
        return;
    }
    if (m_dispatchDepth > 0) {
        // Not retained, because the pointer is later only compared with those of the handlers and
        // never called through.
        m_handlersToRemove.append(delegate);
        m_bToRemove = true;
        return;
    }
    forceRemoveDelegate(delegate);
}

void CCKeypadDispatcher::forceRemoveDelegate(CCKeypadDelegate* delegate)
{
    for (CCKeypadHandler* handler : *m_pDelegates) {
        if (handler != nullptr && handler->getDelegate() == delegate) {
            m_pDelegates->removeObject(handler);
            // The loop has to end here, as the removal changes the array being walked. A delegate
            // registered twice keeps its second handler.
            return;
        }
    }
}

bool CCKeypadDispatcher::dispatchKeypadMSG(int type)
{
    // The dispatcher and its handlers stay alive for the walk even if a
    // callback purges the dispatcher or removes a handler directly
    // (forceRemoveDelegate).
    retain();
    // The walk uses a copy of the list, so a delegate whose removal is requested during the
    // dispatch still gets this message, and one added during it does not.
    std::vector<CCKeypadHandler*> handlers = m_pDelegates->snapshot();
    for (CCKeypadHandler* handler : handlers) {
        handler->retain();
    }
    ++m_dispatchDepth;
    for (CCKeypadHandler* handler : handlers) {
        if (handler == nullptr) {
            break;
        }
        callDelegate(handler->getDelegate(), type);
    }
    --m_dispatchDepth;
    for (CCKeypadHandler* handler : handlers) {
        handler->release();
    }
    // A nested dispatch takes the depth from 1 to 2 and back to 1, so nothing is applied until the
    // outer one reaches 0.
    if (m_dispatchDepth == 0) {
        applyPending();
    }
    // May destroy the dispatcher if a callback purged it, so no member is used after this.
    release();
    return true;
}

void CCKeypadDispatcher::applyPending()
{
    if (m_bToRemove) {
        m_bToRemove = false;
        // The list is copied and emptied first because removing a handler can destroy its
        // delegate, whose clean-up may call the dispatcher again. The same holds for additions. A
        // delegate removed and then added again in one dispatch ends up registered, at the end of
        // the order.
        CCKeypadPendingList removals = m_handlersToRemove;
        m_handlersToRemove.clear();
        for (unsigned int i = 0; i < removals.count(); ++i) {
            forceRemoveDelegate(removals[i]);
        }
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        CCKeypadPendingList additions = m_handlersToAdd;
        m_handlersToAdd.clear();
        for (unsigned int i = 0; i < additions.count(); ++i) {
            addHandlerNow(additions[i]);
            // The handler holds its own reference now.
            CC_SAFE_RELEASE(objectOf(additions[i]));
        }
    }
}

CCKeypadRegistry& keypadRegistry()
{
    // It holds no pointer to a dispatcher, so the same object keeps working after a purge.
    static SharedDispatcherRegistry registry;
    return registry;
}

} // namespace cocos2d
