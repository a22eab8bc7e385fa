#pragma once

#include "CCObject.h"

#include <vector>

namespace cocos2d {

// Objects handed over by autorelease, each once per call.
class CCAutoreleasePool {
public:
    void addObject(CCObject* object);
    // Gives every reference back; objects autoreleased while draining (by the
    // destructors of the objects freed) are given back too.
    void clear();
    bool empty() const { return m_objects.empty(); }

private:
    std::vector<CCObject*> m_objects;
};

// The stack of pools; there is always one. The director drains the current
// pool after each frame.
class CCPoolManager {
public:
    static CCPoolManager* getInstance();
    static CCPoolManager* sharedPoolManager() { return getInstance(); }

    void push();
    void pop();
    // Drains the current pool without removing it.
    void finalize();
    void addObject(CCObject* object);

private:
    CCPoolManager();
    std::vector<CCAutoreleasePool> m_pools;
};

} // namespace cocos2d
