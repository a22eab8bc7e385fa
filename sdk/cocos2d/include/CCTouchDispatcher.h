#pragma once

#include "CCEGLViewProtocol.h"

#include <memory>
#include <vector>

namespace cocos2d {

class CCObject;
class CCTouch;

// A receiver of touches. Targeted delegates get one touch at a time and claim
// it by returning true from ccTouchBegan; standard delegates get the set of
// touches that no swallowing delegate claimed.
class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() = default;
    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event)
    {
        (void)touch, (void)event;
        return false;
    }
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event) { (void)touch, (void)event; }
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event) { (void)touch, (void)event; }
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event) { (void)touch, (void)event; }
    virtual void ccTouchesBegan(CCSet* touches, CCEvent* event) { (void)touches, (void)event; }
    virtual void ccTouchesMoved(CCSet* touches, CCEvent* event) { (void)touches, (void)event; }
    virtual void ccTouchesEnded(CCSet* touches, CCEvent* event) { (void)touches, (void)event; }
    virtual void ccTouchesCancelled(CCSet* touches, CCEvent* event) { (void)touches, (void)event; }
};

// Hands the view's touches to the registered delegates: targeted ones first,
// by priority (lower first), then standard ones. A delegate that is a CCObject
// is retained while registered and while it is being called, so a callback
// may remove it (or its whole scene); a delegate removed during a dispatch
// gets no further call, and one added during a dispatch first hears the next
// one.
class CCTouchDispatcher : public EGLTouchDelegate {
public:
    static CCTouchDispatcher* sharedDispatcher();
    static void purgeSharedDispatcher();

    void addStandardDelegate(CCTouchDelegate* delegate, int priority);
    void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(CCTouchDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const CCTouchDelegate* delegate) const;

    bool isDispatchEvents() const { return m_bDispatchEvents; }
    void setDispatchEvents(bool dispatch) { m_bDispatchEvents = dispatch; }

    void touchesBegan(CCSet* touches, CCEvent* event) override;
    void touchesMoved(CCSet* touches, CCEvent* event) override;
    void touchesEnded(CCSet* touches, CCEvent* event) override;
    void touchesCancelled(CCSet* touches, CCEvent* event) override;

private:
    enum Phase { kBegan, kMoved, kEnded, kCancelled };
    struct Handler {
        CCTouchDelegate* delegate = nullptr;
        CCObject* object = nullptr; // the delegate's object, retained
        int priority = 0;
        bool swallows = false;
        bool removed = false;
        std::vector<const CCTouch*> claimed;
    };
    using HandlerList = std::vector<std::shared_ptr<Handler>>;

    CCTouchDispatcher() = default;
    ~CCTouchDispatcher() override;
    void add(HandlerList& list, std::shared_ptr<Handler> handler);
    void dispatch(CCSet* touches, CCEvent* event, Phase phase);
    bool dispatchTargeted(Handler& handler, CCTouch* touch, CCEvent* event, Phase phase);

    HandlerList m_targeted;
    HandlerList m_standard;
    bool m_bDispatchEvents = true;
};

} // namespace cocos2d
