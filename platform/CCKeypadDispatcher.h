#pragma once

// The program's keypad dispatcher: the list of keypad delegates (every layer
// embeds one) that receive the numbered keypad messages in the order in which
// they registered. Main thread only.

#include "CCArray.h"
#include "CCKeypadDelegate.h"
#include "CCObject.h"

#include <vector>

namespace cocos2d {

enum ccKeypadMSGType {
    kTypeBackClicked = 1,
    kTypeMenuClicked = 2,
    kTypeDownClicked = 3,
    kTypeUpClicked = 4,
    kTypeLeftClicked = 5,
    kTypeRightClicked = 6,
    kTypeEnterClicked = 7,
};

// Holds one delegate and keeps the delegate's object retained for as long as
// the handler lives.
class CCKeypadHandler : public CCObject {
public:
    ~CCKeypadHandler() override;

    CCKeypadDelegate* getDelegate() const { return m_pDelegate; }
    // Stores the delegate and retains its object; false for a null delegate.
    bool initWithDelegate(CCKeypadDelegate* delegate);
    // A new autoreleased handler, or null when the initialisation failed.
    static CCKeypadHandler* handlerWithDelegate(CCKeypadDelegate* delegate);

private:
    CCKeypadDelegate* m_pDelegate = nullptr;
};

// Delegates waiting for a dispatch to end: a plain list that starts with room
// for 28 and doubles whenever an append fills it.
class CCKeypadPendingList {
public:
    static constexpr unsigned int kInitialCapacity = 28;

    void append(CCKeypadDelegate* delegate);
    void clear() { m_count = 0; }
    unsigned int count() const { return m_count; }
    unsigned int capacity() const { return static_cast<unsigned int>(m_items.size()); }
    CCKeypadDelegate* operator[](unsigned int index) const { return m_items[index]; }

private:
    unsigned int m_count = 0;
    std::vector<CCKeypadDelegate*> m_items = std::vector<CCKeypadDelegate*>(kInitialCapacity);
};

class CCKeypadDispatcher : public CCObject {
public:
    ~CCKeypadDispatcher() override;

    // The process's dispatcher, made on first use; purge releases it and the
    // next call makes a new one.
    static CCKeypadDispatcher* sharedDispatcher();
    static void purgeSharedDispatcher();

    // While a dispatch runs, additions and removals wait for its end (the
    // outermost one, when dispatches nest); removals are applied first. A
    // waiting addition keeps its delegate's object retained until it is made.
    void addDelegate(CCKeypadDelegate* delegate);
    void removeDelegate(CCKeypadDelegate* delegate);
    // Removes the first handler of the delegate, at once.
    void forceRemoveDelegate(CCKeypadDelegate* delegate);

    // Calls the message's delegate operation (types 1-7) of every handler in
    // registration order; any other type reaches no delegate. Returns true.
    bool dispatchKeypadMSG(int type);

    unsigned int handlerCount() const { return m_pDelegates->count(); }
    const CCKeypadPendingList& pendingAdditions() const { return m_handlersToAdd; }
    const CCKeypadPendingList& pendingRemovals() const { return m_handlersToRemove; }

private:
    CCKeypadDispatcher();
    void addHandlerNow(CCKeypadDelegate* delegate);
    void applyPending();

    CCMutableArray<CCKeypadHandler*>* m_pDelegates;
    // Dispatches under way; a callback may dispatch again.
    int m_dispatchDepth = 0;
    bool m_bToAdd = false;
    bool m_bToRemove = false;
    CCKeypadPendingList m_handlersToAdd;
    CCKeypadPendingList m_handlersToRemove;
};

// The engine's keypad hook for the director (CCDirector::setKeypadRegistry):
// hands each registration to the shared dispatcher, made on first use, so the
// director never holds a purged dispatcher; the director's purge purges it.
CCKeypadRegistry& keypadRegistry();

} // namespace cocos2d
