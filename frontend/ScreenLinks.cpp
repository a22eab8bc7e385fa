/*
 * Holds the registered screen factories and sound hooks in one shared set and answers requests for
 * layers and sounds from it. Each setter replaces its entry whole, so the last registration
 * counts. Registered factories run through one helper that logs a null result, while the level
 * select and credits come straight from their own classes.
 */
#include "ScreenLinks.h"

#include "QMCreditsSection.h"
#include "QMMainMenu.h"
#include "QMSelectMode.h"
#include "QmLog.h"

#include <utility>

namespace {

struct Links {
    ScreenFactory mainMenu;
    ScreenFactory emuScene;
    ScreenFactory settings;
    MenuSoundHooks sounds;
};

Links& links()
{
    static Links registered;
    return registered;
}

cocos2d::CCLayer* makeLayer(const ScreenFactory& factory, const char* screen)
{
    // Calling an empty std::function throws, so a missing factory becomes null here and shares the
    // failure path below.
    cocos2d::CCLayer* layer = factory ? factory() : nullptr;
    if (layer == nullptr) {
        qmLog("cannot build the %s", screen);
    }
    return layer;
}

void call(const std::function<void()>& hook)
{
    if (hook) {
        hook();
    }
}

} // namespace

void setMainMenuFactory(ScreenFactory factory)
{
    links().mainMenu = std::move(factory);
}

void setEmuSceneFactory(ScreenFactory factory)
{
    links().emuScene = std::move(factory);
}

void setSettingsFactory(ScreenFactory factory)
{
    links().settings = std::move(factory);
}

cocos2d::CCLayer* makeMainMenuLayer()
{
    // Tested here so that an unregistered main menu falls back without a log line; a registered
    // factory that returns null gets no fallback.
    if (!links().mainMenu) {
        return QMMainMenu::node();
    }
    return makeLayer(links().mainMenu, "main menu");
}

cocos2d::CCLayer* makeEmuSceneLayer()
{
    return makeLayer(links().emuScene, "in-game scene");
}

cocos2d::CCLayer* makeLevelSelectLayer()
{
    return QMSelectMode::node();
}

cocos2d::CCLayer* makeCreditsLayer()
{
    return QMCreditsSection::node();
}

cocos2d::CCLayer* makeSettingsLayer()
{
    return makeLayer(links().settings, "settings screen");
}

void setMenuSoundHooks(MenuSoundHooks hooks)
{
    links().sounds = std::move(hooks);
}

void playClickSound()
{
    call(links().sounds.playClick);
}

void playBackSound()
{
    call(links().sounds.playBack);
}

void stopMenuMusic()
{
    call(links().sounds.stopMenuMusic);
}

void playResetSound()
{
    call(links().sounds.playReset);
}
