#pragma once

#include "ccTypes.h"

namespace cocos2d {

class CCNode;
class CCObject;

// Member-function selectors the scheduler, menus and call actions invoke.
typedef void (CCObject::*SEL_SCHEDULE)(ccTime);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);

#define schedule_selector(SELECTOR) (cocos2d::SEL_SCHEDULE)(&SELECTOR)
#define menu_selector(SELECTOR) (cocos2d::SEL_MenuHandler)(&SELECTOR)
#define callfunc_selector(SELECTOR) (cocos2d::SEL_CallFunc)(&SELECTOR)
#define callfuncN_selector(SELECTOR) (cocos2d::SEL_CallFuncN)(&SELECTOR)
#define callfuncND_selector(SELECTOR) (cocos2d::SEL_CallFuncND)(&SELECTOR)

// The reference-counted base of every engine object. A new object has one
// reference, owned by whoever made it; autorelease hands that reference to the
// current pool, which gives it back at the end of the director's frame.
class CCObject {
public:
    CCObject();
    virtual ~CCObject();
    CCObject(const CCObject&) = delete;
    CCObject& operator=(const CCObject&) = delete;

    void retain();
    // Deletes the object when the last reference goes.
    void release();
    CCObject* autorelease();
    unsigned int retainCount() const { return m_uReference; }
    bool isSingleReference() const { return m_uReference == 1; }

    // Called every frame for targets registered with scheduleUpdateForTarget.
    virtual void update(ccTime dt) { (void)dt; }

    // Objects alive in the process: tests check that a scene frees everything.
    static int liveObjectCount();

    unsigned int m_uID;

protected:
    unsigned int m_uReference = 1;
    unsigned int m_uAutoReleaseCount = 0;

    friend class CCAutoreleasePool;
};

#define CC_SAFE_RETAIN(p)                                                                                              \
    do {                                                                                                               \
        if (p)                                                                                                         \
            (p)->retain();                                                                                             \
    } while (0)
#define CC_SAFE_RELEASE(p)                                                                                             \
    do {                                                                                                               \
        if (p)                                                                                                         \
            (p)->release();                                                                                            \
    } while (0)
#define CC_SAFE_RELEASE_NULL(p)                                                                                        \
    do {                                                                                                               \
        if (p) {                                                                                                       \
            (p)->release();                                                                                            \
            (p) = nullptr;                                                                                             \
        }                                                                                                              \
    } while (0)

} // namespace cocos2d
