/*
 * Delivers touches to registered delegates in two passes. Targeted delegates come first and see
 * touches one at a time, getting later phases only for touches they claimed at the start; a
 * swallowing one withholds its touches from everything after it. Standard delegates then get the
 * remaining touches as one set. Both lists are sorted by priority and share Handler records with
 * the copies dispatch walks, so callbacks may add or remove delegates midway.
 */
#include "CCTouchDispatcher.h"

#include "CCObject.h"
#include "CCSet.h"
#include "CCTouch.h"

#include <algorithm>

namespace cocos2d {

namespace {
CCTouchDispatcher*& sharedInstance()
{
    static CCTouchDispatcher* instance = nullptr;
    return instance;
}

// Keeps an object alive for the length of a call into it.
class Hold {
public:
    explicit Hold(CCObject* object) : m_object(object) { CC_SAFE_RETAIN(m_object); }
    ~Hold() { CC_SAFE_RELEASE(m_object); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    CCObject* m_object;
};
} // namespace

CCTouchDispatcher* CCTouchDispatcher::sharedDispatcher()
{
    if (!sharedInstance())
        sharedInstance() = new CCTouchDispatcher();
    return sharedInstance();
}

void CCTouchDispatcher::purgeSharedDispatcher()
{
    delete sharedInstance();
    sharedInstance() = nullptr;
}

CCTouchDispatcher::~CCTouchDispatcher()
{
    removeAllDelegates();
}

// Lower priority numbers come first. Inserting at the upper bound keeps equal priorities in order
// of registration: adding 0 to -1, 0, 5 puts it between 0 and 5.
void CCTouchDispatcher::add(HandlerList& list, std::shared_ptr<Handler> handler)
{
    CC_SAFE_RETAIN(handler->object);
    int priority = handler->priority;
    auto position = std::upper_bound(list.begin(), list.end(), priority,
                                     [](int p, const std::shared_ptr<Handler>& h) { return p < h->priority; });
    list.insert(position, std::move(handler));
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* delegate, int priority)
{
    // One registration per delegate across both lists; a second call changes nothing, not even the
    // priority.
    if (!delegate || isRegistered(delegate))
        return;
    auto handler = std::make_shared<Handler>();
    handler->delegate = delegate;
    // Null when the delegate is not a CCObject. The dispatcher then holds no reference to it, so
    // such a delegate must be removed before it is destroyed.
    handler->object = dynamic_cast<CCObject*>(delegate);
    handler->priority = priority;
    add(m_standard, std::move(handler));
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches)
{
    if (!delegate || isRegistered(delegate))
        return;
    auto handler = std::make_shared<Handler>();
    handler->delegate = delegate;
    handler->object = dynamic_cast<CCObject*>(delegate);
    handler->priority = priority;
    handler->swallows = swallowsTouches;
    add(m_targeted, std::move(handler));
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* delegate)
{
    for (HandlerList* list : {&m_targeted, &m_standard}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if ((*it)->delegate != delegate)
                continue;
            // This copy keeps the record alive after the erase, and the flag tells a dispatch in
            // progress to skip it.
            std::shared_ptr<Handler> handler = *it;
            handler->removed = true;
            list->erase(it);
            // Released last because it may destroy the delegate; by now the list no longer
            // mentions it.
            CC_SAFE_RELEASE(handler->object);
            return;
        }
    }
}

void CCTouchDispatcher::removeAllDelegates()
{
    // Both lists are emptied before the first release, so code run by a delegate's destructor
    // finds no half-cleared registrations.
    HandlerList all;
    all.swap(m_targeted);
    all.insert(all.end(), m_standard.begin(), m_standard.end());
    m_standard.clear();
    for (const auto& handler : all) {
        handler->removed = true;
        CC_SAFE_RELEASE(handler->object);
    }
}

bool CCTouchDispatcher::isRegistered(const CCTouchDelegate* delegate) const
{
    for (const HandlerList* list : {&m_targeted, &m_standard})
        for (const auto& handler : *list)
            if (handler->delegate == delegate)
                return true;
    return false;
}

// Returns true when the handler took the touch: it accepted the start, or had claimed the touch
// earlier. That result decides whether a swallowing handler hides the touch from the others.
bool CCTouchDispatcher::dispatchTargeted(Handler& handler, CCTouch* touch, CCEvent* event, Phase phase)
{
    auto claimed = std::find(handler.claimed.begin(), handler.claimed.end(), touch);
    if (phase == kBegan) {
        if (!handler.delegate->ccTouchBegan(touch, event))
            return false;
        handler.claimed.push_back(touch);
        return true;
    }
    if (claimed == handler.claimed.end())
        return false;
    // An end or a cancel closes the claim. Erasing before the callback matters, since the callback
    // could change the list and leave the iterator invalid.
    if (phase != kMoved)
        handler.claimed.erase(claimed);
    if (phase == kMoved)
        handler.delegate->ccTouchMoved(touch, event);
    else if (phase == kEnded)
        handler.delegate->ccTouchEnded(touch, event);
    else
        handler.delegate->ccTouchCancelled(touch, event);
    return true;
}

void CCTouchDispatcher::dispatch(CCSet* touches, CCEvent* event, Phase phase)
{
    if (!m_bDispatchEvents || !touches)
        return;
    // Keeps the caller's set alive until the callbacks are done.
    touches->retain();
    // Swallowed touches are taken out of this separate set, leaving the caller's set untouched.
    CCSet* rest = new CCSet();
    for (CCObject* touch : touches->snapshot())
        rest->addObject(touch);

    // Callbacks may change the member list, so the loop walks a copy. Delegates added meanwhile
    // wait for the next dispatch, while removed ones are caught by the flag.
    HandlerList targeted = m_targeted;
    for (CCObject* object : touches->snapshot()) {
        auto* touch = static_cast<CCTouch*>(object);
        for (const auto& handler : targeted) {
            if (handler->removed)
                continue;
            // The callback may remove its own delegate and so drop the dispatcher's reference; the
            // hold delays destruction until the call has returned.
            Hold hold(handler->object);
            bool took = dispatchTargeted(*handler, touch, event, phase);
            // Holds in every phase, so a swallowed touch stays hidden while it moves and ends. Of
            // two touches with one swallowed, standard delegates see a set of one.
            if (took && handler->swallows) {
                rest->removeObject(touch);
                break;
            }
        }
    }

    if (rest->count() > 0) {
        // Copied only now, so a standard delegate added by a targeted callback already takes part
        // in this dispatch.
        HandlerList standard = m_standard;
        for (const auto& handler : standard) {
            if (handler->removed)
                continue;
            Hold hold(handler->object);
            switch (phase) {
            case kBegan:
                handler->delegate->ccTouchesBegan(rest, event);
                break;
            case kMoved:
                handler->delegate->ccTouchesMoved(rest, event);
                break;
            case kEnded:
                handler->delegate->ccTouchesEnded(rest, event);
                break;
            case kCancelled:
                handler->delegate->ccTouchesCancelled(rest, event);
                break;
            }
        }
    }
    rest->release();
    touches->release();
}

void CCTouchDispatcher::touchesBegan(CCSet* touches, CCEvent* event)
{
    dispatch(touches, event, kBegan);
}

void CCTouchDispatcher::touchesMoved(CCSet* touches, CCEvent* event)
{
    dispatch(touches, event, kMoved);
}

void CCTouchDispatcher::touchesEnded(CCSet* touches, CCEvent* event)
{
    dispatch(touches, event, kEnded);
}

void CCTouchDispatcher::touchesCancelled(CCSet* touches, CCEvent* event)
{
    dispatch(touches, event, kCancelled);
}

} // namespace cocos2d
