#include "AppDelegate.h"

#include "StoreInstallFolder.h"

#include "MenuToolkit.h"
#include "MultiplayerUpdater.h"
#include "SplashScreen.h"

#include "cocos2d.h"
#include "steam_api.h"

using namespace cocos2d;

AppDelegate::AppDelegate(CCEGLViewProtocol* view) : view_(view) {}

AppDelegate::~AppDelegate()
{
    SteamAPI_Shutdown();
}

bool AppDelegate::applicationDidFinishLaunching()
{
    SteamAPI_Init();
    // The progression file's folder comes from the store client, asked once
    // here on the main thread; the worker only reads the cached answer.
    cacheStoreInstallFolder();
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(view_);
    // Always false here: every layout works at a content scale of 1.
    director->enableRetinaDisplay(true);

    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(MultiplayerUpdater::instance(), 0, false);
    director->setAnimationInterval(kAnimationInterval);

    CCScene* scene = CCScene::node();
    if (SplashScreen* splash = SplashScreen::node()) {
        scene->addChild(splash);
    }
    setMenuPointerVisible(false);
    director->runWithScene(scene);
    return true;
}
