/*
 * Builds a node as large as the director's window, whose centred anchor shapes rotation and scale
 * but not its placement.
 */
#include "CCScene.h"

#include "CCDirector.h"

namespace cocos2d {

CCScene::CCScene()
{
    m_bIsRelativeAnchorPoint = false;
    setAnchorPoint(ccp(0.5f, 0.5f));
}

CCScene* CCScene::node()
{
    auto* scene = new CCScene();
    scene->init();
    scene->autorelease();
    return scene;
}

bool CCScene::init()
{
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

} // namespace cocos2d
