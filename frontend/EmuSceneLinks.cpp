/*
 * Keeps the in-game scene apart from the emulator host, the renderer and the screens it leaves
 * for. Each accessor returns the replacement if one is set, else the process's own object;
 * replacements are not owned and must outlive their use.
 */
#include "EmuSceneLinks.h"

#include "EmulatorHost.h"
#include "ScreenLinks.h"
#include "QmLog.h"
#include "ScreenRenderer.h"

#include <mutex>

namespace {

class ProcessHost : public EmuSceneHost {
public:
    bool restartRequested() override { return EmulatorHost::instance().restartRequested.load(); }
    void requestRestart() override { EmulatorHost::instance().restartRequested.store(true); }
    void pause() override { EmulatorHost::instance().pause(); }
    void startEmulation() override { EmulatorHost::instance().startEmulation(); }
    int32_t difficulty() override
    {
        EmulatorHost& host = EmulatorHost::instance();
        // The start parameters are shared under this mutex, so the value is copied out while it is
        // held.
        std::lock_guard<std::recursive_mutex> lock(host.startRequestMutex);
        return host.startParameters[3];
    }
};

EmuSceneHost* chosenHost = nullptr;
ScreenRenderer* chosenRenderer = nullptr;

} // namespace

EmuSceneHost& emuSceneHost()
{
    static ProcessHost processHost;
    return chosenHost != nullptr ? *chosenHost : processHost;
}

void setEmuSceneHost(EmuSceneHost* host)
{
    chosenHost = host;
}

ScreenRenderer& emuSceneRenderer()
{
    return chosenRenderer != nullptr ? *chosenRenderer : ScreenRenderer::instance();
}

void setEmuSceneRenderer(ScreenRenderer* renderer)
{
    chosenRenderer = renderer;
}

EmuSceneExits& emuSceneExits()
{
    // Only the main menu has a maker at first; the others stay empty until setEmuSceneExits, which
    // replaces all four members together.
    static EmuSceneExits exits{makeMainMenuLayer, {}, {}, {}};
    return exits;
}

void setEmuSceneExits(EmuSceneExits exits)
{
    emuSceneExits() = std::move(exits);
}

cocos2d::CCLayer* makeExitScreen(const EmuSceneScreenMaker& maker, const char* screenName)
{
    cocos2d::CCLayer* layer = maker ? maker() : nullptr;
    if (layer == nullptr) {
        qmLog("the %s screen is not available", screenName);
    }
    return layer;
}

void playEmuSceneClick()
{
    // An empty std::function throws when called, so a missing click sound is skipped.
    if (emuSceneExits().clickSound) {
        emuSceneExits().clickSound();
    }
}
