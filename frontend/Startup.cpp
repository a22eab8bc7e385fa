#include "Startup.h"

#include "AchievementsScreen.h"
#include "AppDelegate.h"
#include "CCEGLView.h"
#include "CCGLRenderer.h"
#include "CCLog.h"
#include "EmuSceneLinks.h"
#include "HostServices.h"
#include "LaunchContext.h"
#include "LayerCleanup.h"
#include "MenuToolkit.h"
#include "OneShotScheduler.h"
#include "QMControlsSettings.h"
#include "QMEmuScene.h"
#include "QMSettings.h"
#include "QmLog.h"
#include "ScreenLinks.h"
#include "ScreenMetrics.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "StartupSettings.h"
#include "StringsLoader.h"

#include "CCUserDefault.h"

using cocos2d::CCEGLView;

namespace {

constexpr const wchar_t* kWindowTitle = L"Quillmere: Brightwell";

// The menus move, show and hide the view's pointer; the game core's texts
// and title size come from the menu strings and the toolkit.
void connectFrontEnd(CCEGLView* view)
{
    // The engine's log lines go to the program's one log channel.
    cocos2d::CCLogSetSink([](const std::string& line) { qmLog("%s", line.c_str()); });
    setEmuSceneFactory([] { return static_cast<cocos2d::CCLayer*>(QMEmuScene::node()); });
    emuSceneExits().clickSound = [] { playClickSound(); };
    // A game end with something new shows the results screen; its back key
    // plays the menus' back sound.
    emuSceneExits().results = [] { return static_cast<cocos2d::CCLayer*>(AchievementsScreen::node()); };
    AchievementsScreen::setSoundPlayer([](const char*) { playBackSound(); });
    setMenuPointer({[view](int x, int y) { view->setCursorPos(static_cast<float>(x), static_cast<float>(y)); },
                    [view] { view->showCursor(); }, [view] { view->hideCursor(); }});
    HostServices::instance().setMenuTextSource(
        [](const std::string& key) { return StringsLoader::instance()->get(key); }, [] { return titleFontSize(); });
    // The settings screen, opened from the main menu and the pause menu and
    // back from the controls screen.
    const ScreenFactory settingsScreen = [] { return static_cast<cocos2d::CCLayer*>(QMSettings::node()); };
    setSettingsFactory(settingsScreen);
    emuSceneExits().settings = settingsScreen;
    controlsLinks().settings = settingsScreen;
    controlsLinks().backSound = playBackSound;
}

} // namespace

int quillmereMain(const std::function<void()>& beforeLoop)
{
    // The engine parts the program changes, before anything is scheduled.
    installOneShotScheduler();
    installLayerCleanup();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    AppDelegate app(view);
    // The first use of the store loads the settings file.
    view->setFullScreenRequested(settingsStore().getBoolForKey(SettingsKey::kFullScreen, true));
    initStartupScreenMetrics(settleWindowSize(primaryMonitorSize()));
    LaunchContext::instance().launchName = LaunchContext::kQuillmereLaunchName;
    connectFrontEnd(view);

    const ScreenMetrics& metrics = screenMetrics();
    if (!view->Create(kWindowTitle, metrics.windowWidth, metrics.windowHeight)) {
        setMenuPointer({});
        view->release();
        return -1;
    }
    // The menus draw on the window's GL context from now on; without GL 2.0
    // they keep the renderer that draws nothing.
    if (!cocos2d::CCGLRenderer::install()) {
        qmLog("no OpenGL 2.0: the menus are not drawn");
    }
    if (beforeLoop) {
        beforeLoop();
    }
    const int result = CCApplication::sharedApplication()->run();
    setMenuPointer({});
    // The main menu's back key ends the director, whose purge released the
    // view already; otherwise the window goes now.
    if (CCEGLView* remaining = CCEGLView::existingView()) {
        remaining->release();
    }
    return result;
}
