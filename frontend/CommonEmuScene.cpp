/*
 * Carries a game run between the emulator host and the menu screens. init either opens the menu
 * after an options screen or schedules the start of play; the handler calls for pause, quit and
 * game end likewise leave their work to a scheduled selector. An exit builds its screen first and
 * then hands it to leaveFor, after which leaving_ blocks further exits and late scheduled steps.
 * The settings store carries score, volume and the come-from flags from scene to scene. init makes
 * the scene the current handler, and its exit or destruction gives that role up.
 */
#include "CommonEmuScene.h"
#include "SelectionRing.h"

#include "AchievementRecords.h"
#include "CCApplication.h"
#include "CCUserDefault.h"
#include "EmuSceneLinks.h"
#include "LaunchContext.h"
#include "MenuToolkit.h"
#include "ProgressFiles.h"
#include "ScreenRenderer.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "SimpleAudioEngine.h"
#include "StringsLoader.h"

#include <algorithm>
#include <string>

using namespace cocos2d;

namespace {

CCApplication* application()
{
    return CCApplication::sharedApplication();
}

CocosDenshion::SimpleAudioEngine* audioEngine()
{
    return CocosDenshion::SimpleAudioEngine::sharedEngine();
}

constexpr const char* kMenuDescription = "desc_in_game_menu";
constexpr const char* kVolumeDescription = "desc_sound_volume";
constexpr const char* kDescriptionFont = "Thonburi";

} // namespace

CommonEmuScene::~CommonEmuScene()
{
    // A scene built but never put on stage never runs its exit.
    if (currentEmulatorHandler == this) {
        currentEmulatorHandler = nullptr;
    }
    CC_SAFE_RELEASE(descriptionLabel_);
}

bool CommonEmuScene::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    audioEngine()->stopBackgroundMusic();
    // Frees the textures that only the cache still holds, before the pause menu loads its own
    // pictures.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    volumeLevel_ = settingsStore().getIntegerForKey(SettingsKey::kVolume, 0);
    // Virtual, so it has to run from init and not from the constructor. A description label must
    // exist by the end of it, or setDescription below does nothing.
    buildPauseMenu();
    currentEmulatorHandler = this;
    const bool fromKeyConfig = settingsStore().getBoolForKey(SettingsKey::kComeFromKeyConfig, false);
    const bool fromVideoOptions = settingsStore().getBoolForKey(SettingsKey::kComeFromVideoOptions, false);
    if (fromKeyConfig || fromVideoOptions) {
        // The key configuration wins when both flags are set. The flag acted on is cleared, so
        // that it does not open the next scene on its menu too.
        settingsStore().setBoolForKey(
            fromKeyConfig ? SettingsKey::kComeFromKeyConfig : SettingsKey::kComeFromVideoOptions, false);
        setIsKeypadEnabled(true);
        setIsVisible(true);
        menuOpen_ = true;
        if (!fromKeyConfig) {
            applyVideoOptions();
        }
    } else {
        scheduleOnce(schedule_selector(CommonEmuScene::beginPlayScheduled));
    }
    setDescription(kMenuDescription);
    return true;
}

void CommonEmuScene::applyVideoOptions()
{
    ScreenRenderer& renderer = emuSceneRenderer();
    renderer.selectScanlines(settingsStore().getIntegerForKey(SettingsKey::kScanlinesId, 0));
    // The store keeps the opposite of the renderer's field; with nothing stored, the aspect is
    // kept.
    const bool keepAspect = !settingsStore().getBoolForKey(SettingsKey::kIsLarge, false);
    if (keepAspect != renderer.keepAspect) {
        renderer.keepAspect = keepAspect;
        renderer.rebuildPending = true;
    }
    renderer.setLinearFiltering(settingsStore().getBoolForKey(SettingsKey::kEnableFiltering, false));
}

void CommonEmuScene::makeDescriptionLabel(const CCPoint& position, float fontSize)
{
    CC_SAFE_RELEASE(descriptionLabel_);
    descriptionLabel_ = CCLabelTTF::labelWithString(StringsLoader::instance()->get(kMenuDescription).c_str(),
                                                    kDescriptionFont, fontSize);
    descriptionLabel_->setPosition(position);
    // The label comes autoreleased; this reference keeps it alive until the destructor or the next
    // call here releases it.
    descriptionLabel_->retain();
}

void CommonEmuScene::setDescription(const char* textKey)
{
    if (descriptionLabel_ != nullptr) {
        descriptionLabel_->setString(StringsLoader::instance()->get(textKey).c_str());
    }
}

void CommonEmuScene::keyDownClicked()
{
    stepInGameMenu(1);
}

void CommonEmuScene::keyUpClicked()
{
    stepInGameMenu(-1);
}

void CommonEmuScene::stepInGameMenu(int32_t step)
{
    // With nothing chosen (0), a step down gives 1, while a step up gives -1 and so wraps to 5.
    // From 5, a step down gives 6 and wraps to 1.
    inGameMenuSelection_ += step;
    if (inGameMenuSelection_ < 1) {
        inGameMenuSelection_ = kInGameMenuItemCount;
    } else if (inGameMenuSelection_ > kInGameMenuItemCount) {
        inGameMenuSelection_ = 1;
    }
    audioEngine()->playEffect(kPreselectSound);
    setDescription(inGameMenuSelection_ == kVolumeMenuItem ? kVolumeDescription : kMenuDescription);
    // Picture indexes and item numbers differ: picture 0 is item 1 and picture 2 is item 5. The
    // settings picture, index 1, belongs to no item here.
    const std::pair<std::size_t, int32_t> shown[] = {{0, kResumeMenuItem}, {2, kQuitMenuItem}};
    for (const auto& [picture, item] : shown) {
        if (CCMenuItemSprite* image = buttonImages_[picture]) {
            if (inGameMenuSelection_ == item) {
                image->selected();
            } else {
                image->unselected();
            }
        }
    }
}

void CommonEmuScene::keyEnterClicked()
{
    switch (inGameMenuSelection_) {
    case kResumeMenuItem:
        closeInGameMenu();
        break;
    case kVolumeMenuItem:
        stepVolume();
        break;
    case kQuitMenuItem:
        quitToMainMenu();
        break;
    default:
        break;
    }
}

void CommonEmuScene::stepVolume()
{
    // Levels 1 to 5 go up by one, so 5 becomes 6 (off). Off itself, the 0 of an unset store and
    // any other value outside the range start again at 1.
    volumeLevel_ = volumeLevel_ >= 1 && volumeLevel_ < kVolumeOff ? volumeLevel_ + 1 : 1;
    // The volume text: the localised "sound volume" and a space as the prefix.
    const std::string prefix = StringsLoader::instance()->get(kVolumeDescription) + " ";
    volumeText_ = volumeLevel_ == kVolumeOff ? prefix + "OFF " : prefix + std::to_string(volumeLevel_) + " ";
    // Level 3 gives about 0.6 and level 5 full volume; off is level 6, which would otherwise give
    // 1.2.
    const float volume = volumeLevel_ == kVolumeOff ? 0.0f : static_cast<float>(volumeLevel_) * kVolumePerLevel;
    audioEngine()->setBackgroundMusicVolume(volume);
    audioEngine()->setEffectsVolume(volume);
    settingsStore().setIntegerForKey(SettingsKey::kVolume, volumeLevel_);
}

void CommonEmuScene::onExit()
{
    // The next scene is built before this one exits and may already be the handler, so the role is
    // cleared only while it is still this scene's.
    if (currentEmulatorHandler == this) {
        currentEmulatorHandler = nullptr;
    }
    // The layer's own exit takes it and its menu out of the keypad and touch
    // dispatchers, which would otherwise keep the scene alive and let a later
    // screen's back key or click reach this menu.
    CCLayer::onExit();
}

void CommonEmuScene::keyBackClicked()
{
    closeInGameMenu();
}

void CommonEmuScene::removeAllChildrenWithCleanup(bool cleanup)
{
    CCLayer::removeAllChildrenWithCleanup(cleanup);
    // These arrays hold plain pointers to items that went with the children. Nulled, they are
    // skipped by the checks in closeInGameMenu and stepInGameMenu.
    buttonImages_ = {};
    textItems_ = {};
    items_ = {};
}

void CommonEmuScene::start()
{
    emuSceneHost().startEmulation();
}

void CommonEmuScene::quit()
{
    scheduleOnce(schedule_selector(CommonEmuScene::quitToMainMenuScheduled));
}

void CommonEmuScene::gameOver()
{
    scheduleOnce(schedule_selector(CommonEmuScene::onGameOverScheduled));
}

void CommonEmuScene::setScore(int32_t score)
{
    // onGameOver reads the score back from the store, so it has to be set before the game-over
    // selector runs.
    settingsStore().setIntegerForKey(SettingsKey::kPlayer1Score, score);
    onScoreChanged();
}

void CommonEmuScene::pause()
{
    setMenuPointerVisible(true);
    scheduleOnce(schedule_selector(CommonEmuScene::openInGameMenuScheduled));
}

void CommonEmuScene::alertAndQuit()
{
    settingsStore().setBoolForKey(SettingsKey::kShowAlertView, true);
    scheduleOnce(schedule_selector(CommonEmuScene::quitToMainMenuScheduled));
}

void CommonEmuScene::beginPlay()
{
    EmuSceneHost& host = emuSceneHost();
    // A run reset earlier in this process left the host running or stopped:
    // the new run starts from a paused host.
    if (!host.restartRequested()) {
        host.pause();
    }
    host.requestRestart();
    setIsVisible(false);
    menuOpen_ = false;
    setMenuPointerVisible(false);
    if (CCApplication* app = application()) {
        app->enterGameMode();
    }
}

void CommonEmuScene::openInGameMenu()
{
    setIsKeypadEnabled(true);
    inGameMenuSelection_ = 0;
    setIsVisible(true);
    menuOpen_ = true;
}

void CommonEmuScene::closeInGameMenu()
{
    inGameMenuSelection_ = 0;
    for (std::size_t picture : {0u, 2u}) {
        if (buttonImages_[picture] != nullptr) {
            buttonImages_[picture]->unselected();
        }
    }
    // Closing does not disable the keypad, so the back key can arrive during play; without this
    // check it would enter game mode again.
    if (menuOpen_) {
        resumeGame();
        menuOpen_ = false;
    }
}

void CommonEmuScene::resumeGame()
{
    setIsVisible(false);
    setMenuPointerVisible(false);
    if (CCApplication* app = application()) {
        app->enterGameMode();
    }
}

void CommonEmuScene::openSettings()
{
    if (leaving_) {
        return;
    }
    // The settings screen reads the flag while it is built.
    settingsStore().setBoolForKey(SettingsKey::kComeFromEmuScene, true);
    CCLayer* screen = makeExitScreen(emuSceneExits().settings, "settings");
    if (screen == nullptr) {
        // No screen was built, so the scene stays with its menu open and the flag must not linger.
        settingsStore().setBoolForKey(SettingsKey::kComeFromEmuScene, false);
        return;
    }
    playEmuSceneClick();
    // The menu is closed on the way out: the host stays stopped, and the
    // settings screen's back starts a new in-game scene that goes on playing.
    menuOpen_ = false;
    setIsKeypadEnabled(false);
    leaveFor(screen);
}

void CommonEmuScene::quitToMainMenu()
{
    if (leaving_) {
        return;
    }
    playEmuSceneClick();
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, true);
    // Left set, this flag would make a later init open the menu instead of starting play.
    settingsStore().setBoolForKey(SettingsKey::kComeFromVideoOptions, false);
    CCLayer* screen = makeExitScreen(emuSceneExits().mainMenu, "main menu");
    if (screen == nullptr) {
        return;
    }
    // The menu is taken down only once the new screen exists; if the maker fails, the scene stays
    // usable.
    removeAllChildrenWithCleanup(true);
    menuOpen_ = false;
    leaveFor(screen);
}

void CommonEmuScene::onGameOver()
{
    if (leaving_) {
        return;
    }
    const int32_t score = settingsStore().getIntegerForKey(SettingsKey::kPlayer1Score, 0);
    if (settingsStore().getBoolForKey(SettingsKey::kIsHighScoreEnabled, false)) {
        recordHighScore(score);
    }
    // Has to follow recordHighScore, which may have set this flag a moment ago. Newly unlocked
    // achievements are enough on their own.
    bool showResults = settingsStore().getBoolForKey(SettingsKey::kIsNewHighScore, false) || hasResultsToShow();
    if (LaunchContext::instance().launchName == LaunchContext::kQuillmereLaunchName) {
        showResults = false;
    }
    if (!showResults) {
        settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, true);
    }
    CCLayer* screen = showResults ? makeExitScreen(emuSceneExits().results, "achievements")
                                  : makeExitScreen(emuSceneExits().mainMenu, "main menu");
    if (screen == nullptr) {
        return;
    }
    removeAllChildrenWithCleanup(true);
    leaveFor(screen);
}

void CommonEmuScene::recordHighScore(int32_t score)
{
    loadHighScores();
    // The difficulty comes from the host's start request; anything outside
    // the table has no entry.
    const int32_t difficulty = emuSceneHost().difficulty();
    if (difficulty < 0 || difficulty >= kHighScoreCount) {
        return;
    }
    const auto entry = static_cast<std::size_t>(difficulty);
    // A tie is no record: with 5000 stored, a score of 5000 changes nothing and 5001 replaces it.
    if (score <= highScores[entry]) {
        return;
    }
    settingsStore().setBoolForKey(SettingsKey::kIsNewHighScore, true);
    settingsStore().setIntegerForKey(SettingsKey::kNewHighScore, score);
    loadHighScores();
    highScores[entry] = score;
    saveHighScores();
}

bool CommonEmuScene::hasResultsToShow()
{
    const std::vector<AchievementRecord*>& records = achievementRecords();
    return std::any_of(records.begin(), records.end(),
                       [](const AchievementRecord* record) { return record->newlyUnlocked; });
}

void CommonEmuScene::onResumeButton(CCObject*)
{
    closeInGameMenu();
}

void CommonEmuScene::onSettingsButton(CCObject*)
{
    openSettings();
}

// Despite its name this is a menu selector that quits at once; the deferred way is
// quitToMainMenuScheduled.
void CommonEmuScene::onQuitScheduled(CCObject*)
{
    quitToMainMenu();
}

void CommonEmuScene::moveSelection(int32_t step)
{
    selected_ = SelectionRing{kSelectableCount, {}}.moved(selected_, step);
    warpCursorToNode(items_[static_cast<std::size_t>(selected_)]);
}

void CommonEmuScene::scheduleOnce(SEL_SCHEDULE member)
{
    // Goes to the scheduler directly with an interval of 0 and not paused, so the call does not
    // wait for the layer to be on stage.
    CCScheduler::sharedScheduler()->scheduleSelector(member, this, 0, false, false);
}

void CommonEmuScene::leaveFor(CCLayer* layer)
{
    // Set before the switch, because this scene can still receive ticks and input until the
    // director replaces it.
    leaving_ = true;
    changeScene(layer, true);
}

void CommonEmuScene::beginPlayScheduled(ccTime)
{
    // A start or pause scheduled before an exit can come due after it, and would then enter game
    // mode or reopen the menu while the new screen is on its way. The quit and game-over bodies
    // make this check themselves, since buttons and keys also reach quitToMainMenu directly.
    if (!leaving_) {
        beginPlay();
    }
}

void CommonEmuScene::openInGameMenuScheduled(ccTime)
{
    if (!leaving_) {
        openInGameMenu();
    }
}

void CommonEmuScene::quitToMainMenuScheduled(ccTime)
{
    quitToMainMenu();
}

void CommonEmuScene::onGameOverScheduled(ccTime)
{
    onGameOver();
}
