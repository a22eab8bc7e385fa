/*
 * Gathers the engine's headers in one place and adds macros for working in the cocos2d namespace.
 */
#pragma once

// The 2-D engine: everything the front end uses, in one include.

#include "CCAction.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCAffineTransform.h"
#include "CCArray.h"
#include "CCAutoreleasePool.h"
#include "CCDirector.h"
#include "CCEGLViewProtocol.h"
#include "CCFileUtils.h"
#include "CCGeometry.h"
#include "CCIMEDispatcher.h"
#include "CCImage.h"
#include "CCKeypadDelegate.h"
#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCLog.h"
#include "CCMenu.h"
#include "CCMenuItem.h"
#include "CCNode.h"
#include "CCNullRenderer.h"
#include "CCObject.h"
#include "CCProtocols.h"
#include "CCRenderer.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCSet.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "CCTime.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "ccTypes.h"

// Leaves out the closing semicolon, which the user of the macro writes.
#define USING_NS_CC using namespace cocos2d
// Opens a brace that NS_CC_END has to close, so the two belong in pairs.
#define NS_CC_BEGIN namespace cocos2d {
#define NS_CC_END }
