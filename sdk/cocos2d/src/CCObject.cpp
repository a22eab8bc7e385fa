/*
 * Keeps the reference counts of objects and delays releases through a stack of autorelease pools.
 * autorelease hands one reference to the top pool, which gives it up when cleared; an object that
 * nobody else retained is then deleted. The live-object count and the ids come from globals shared
 * by all objects.
 */
#include "CCObject.h"

#include "CCAutoreleasePool.h"

#include <cassert>

namespace cocos2d {

namespace {
int g_liveObjects = 0;
unsigned int g_nextId = 0;
} // namespace

CCObject::CCObject() : m_uID(++g_nextId)
{
    ++g_liveObjects;
}

CCObject::~CCObject()
{
    --g_liveObjects;
}

void CCObject::retain()
{
    assert(m_uReference > 0);
    ++m_uReference;
}

void CCObject::release()
{
    assert(m_uReference > 0);
    if (--m_uReference == 0)
        delete this;
}

CCObject* CCObject::autorelease()
{
    CCPoolManager::getInstance()->addObject(this);
    return this;
}

int CCObject::liveObjectCount()
{
    return g_liveObjects;
}

void CCAutoreleasePool::addObject(CCObject* object)
{
    ++object->m_uAutoReleaseCount;
    m_objects.push_back(object);
}

void CCAutoreleasePool::clear()
{
    // Releasing may autorelease further objects into this pool, so it repeats until none are left;
    // the swap keeps the loop's vector from changing.
    while (!m_objects.empty()) {
        std::vector<CCObject*> objects;
        objects.swap(m_objects);
        for (CCObject* object : objects) {
            --object->m_uAutoReleaseCount;
            object->release();
        }
    }
}

CCPoolManager::CCPoolManager()
{
    m_pools.emplace_back();
}

CCPoolManager* CCPoolManager::getInstance()
{
    // Never destroyed: objects still pooled at exit are left to the process.
    static CCPoolManager* instance = new CCPoolManager();
    return instance;
}

void CCPoolManager::push()
{
    m_pools.emplace_back();
}

void CCPoolManager::pop()
{
    // The last pool is emptied but kept, so addObject has one to use.
    if (m_pools.size() == 1) {
        finalize();
        return;
    }
    CCAutoreleasePool pool = std::move(m_pools.back());
    m_pools.pop_back();
    pool.clear();
}

void CCPoolManager::finalize()
{
    m_pools.back().clear();
}

void CCPoolManager::addObject(CCObject* object)
{
    m_pools.back().addObject(object);
}

} // namespace cocos2d
