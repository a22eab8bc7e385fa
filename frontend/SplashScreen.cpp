/*
 * Does the start-up work in init, then queues the splash pictures as timed actions, so that init
 * returns before any of them shows. The actions carry the control flow from there: the one that
 * ends the last turn calls onSplashFinished, which attaches the game object and changes to the
 * main menu. That callback is queued even when pictures fail to load.
 */
#include "SplashScreen.h"

#include "AchievementRecords.h"
#include "EmulatorHost.h"
#include "HostServices.h"
#include "ProgressFiles.h"
#include "ScreenLinks.h"
#include "QuillmereGame.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "SimpleAudioEngine.h"
#include "StartupSettings.h"
#include "SteamAchievements.h"
#include "StringsLoader.h"

#include "CCUserDefault.h"

#include <vector>

using namespace cocos2d;

namespace {

constexpr const char* kPreloadedEffects[] = {"game/OGG/menu_option_click.ogg", "quilme_preselect.mp3"};
constexpr const char* kProgressFiles[] = {"achievements", "highscores", "missionunlock"};

// The program's game object, over the game state (built here on first use,
// with the audio manager); made once and never deleted.
EmulatorBase* makeQuillmereGame()
{
    // The static pointer makes a second call return the same game instead of building another.
    static QuillmereGame* game = new QuillmereGame();
    return game;
}

SplashScreen::GameFactory& gameFactory()
{
    static SplashScreen::GameFactory factory = makeQuillmereGame;
    return factory;
}

// The splash picture's fade in, hold and fade out after `delay` seconds, then
// `last` when there is one.
CCSequence* splashTurn(float delay, CCFiniteTimeAction* last)
{
    std::vector<CCFiniteTimeAction*> steps;
    // The first picture has a delay of 0 and starts with its fade in.
    if (delay > 0.0f) {
        steps.push_back(CCDelayTime::actionWithDuration(delay));
    }
    steps.push_back(CCFadeIn::actionWithDuration(SplashScreen::kFadeSeconds));
    steps.push_back(CCDelayTime::actionWithDuration(SplashScreen::kHoldSeconds));
    steps.push_back(CCFadeOut::actionWithDuration(SplashScreen::kFadeSeconds));
    if (last != nullptr) {
        steps.push_back(last);
    }
    return CCSequence::actionsWithArray(steps);
}

} // namespace

void SplashScreen::setGameFactory(GameFactory factory)
{
    // An empty factory brings back the default, so onSplashFinished always has a function to call.
    gameFactory() = factory ? std::move(factory) : GameFactory(makeQuillmereGame);
}

bool SplashScreen::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    writeTransientFlags();
    for (const char* effect : kPreloadedEffects) {
        CocosDenshion::SimpleAudioEngine::sharedEngine()->preloadEffect(effect);
    }
    for (const char* name : kProgressFiles) {
        touchSaveFile(name);
    }
    writeFirstRunBindings();
    // Must come before the language is read for the host services below, which would otherwise get
    // the value from before loading.
    loadStartupLanguage(*StringsLoader::instance());
    // The in-game texts follow the menu language.
    HostServices::instance().setMenuLanguage(StringsLoader::instance()->language());
    buildAchievementRecords();
    startSteamAchievements();
    showSplashPictures();
    settingsStore().setBoolForKey(SettingsKey::kEnableFiltering, true);
    applyVolumeLevel(settleVolumeLevel());
    return true;
}

void SplashScreen::showSplashPictures()
{
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    CCSprite* sprites[kSplashCount] = {};
    float scale = 1.0f;
    bool scaleKnown = false;
    for (int i = 0; i < kSplashCount; ++i) {
        sprites[i] = spriteForScreen(kSplashPictures[i]);
        if (sprites[i] == nullptr) {
            // A picture that fails to load leaves a null slot; the others keep their own turns, so
            // its time passes blank.
            continue;
        }
        sprites[i]->setPosition(ccp(window.width / 2, window.height / 2));
        // All pictures are on the layer from the start, so each stays transparent until its fade
        // in; otherwise a later one would cover those before it.
        sprites[i]->setOpacity(0);
        addChild(sprites[i], 0);
        // The first picture that loads sets one scale for all of them.
        if (!scaleKnown) {
            // The whole picture shows: the smaller of the two ratios.
            const CCSize size = sprites[i]->boundingBox().size;
            const float byWidth = window.width / size.width;
            const float byHeight = window.height / size.height;
            // For example, a 1920x1200 picture in a 1280x720 window has ratios of about 0.67 and
            // 0.6; 0.6 is taken and the picture shows at 1152x720.
            scale = byHeight > byWidth ? byWidth : byHeight;
            scaleKnown = true;
        }
    }
    for (CCSprite* sprite : sprites) {
        if (sprite != nullptr && scale != 1.0f) {
            sprite->setScale(scale);
        }
    }
    for (int i = 0; i < kSplashCount; ++i) {
        const bool last = i == kSplashCount - 1;
        CCFiniteTimeAction* finish =
            last ? CCCallFuncN::actionWithTarget(this, callfuncN_selector(SplashScreen::onSplashFinished)) : nullptr;
        if (sprites[i] != nullptr) {
            // The turns start at 0, 2.5 and 5 s, each as the one before has faded out. The last
            // ends at 7.5 s, which is also the plain delay used below when its picture is missing.
            sprites[i]->runAction(splashTurn(static_cast<float>(i) * kTurnSeconds, finish));
        } else if (last) {
            // Without the last picture the main menu still follows on time.
            runAction(CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(kSplashSeconds), finish));
        }
    }
}

void SplashScreen::onSplashFinished(CCNode*)
{
    EmulatorHost::instance().attachGame(gameFactory()());
    changeScene(makeMainMenuLayer(), true);
}
