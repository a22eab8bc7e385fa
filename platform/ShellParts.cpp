/*
 * Connects the shell's calls to the process's own objects, mostly by passing each one straight to
 * a singleton or a free function. Callers reach these methods through shellParts(), which follows
 * one registered pointer that setShellParts can redirect. The binding captures also check that an
 * application exists, and the SDL poll puts a caught quit signal ahead of SDL's own events.
 */
#include "ShellParts.h"

#include "BindingCapture.h"
#include "CCApplication.h"
#include "CCDirector.h"
#include "CCKeypadDispatcher.h"
#include "EmulatorHost.h"
#include "GameInput.h"
#include "Joysticks.h"
#include "KeyHandlerTable.h"
#include "QmMainThreadQueue.h"
#include "QuitSignals.h"
#include "ScreenRenderer.h"

namespace {
ProgramShellParts programParts;
// Starts at the program's own parts, so shellParts() works without any earlier setShellParts call.
ShellParts* registeredParts = &programParts;
} // namespace

void ProgramShellParts::takePostedWork()
{
    EmulatorHost::instance().takePostedWork();
}

void ProgramShellParts::runGameCoreRequests()
{
    QmMainThreadQueue::instance().runPending();
}

void ProgramShellParts::onEnterGameMode()
{
    ScreenRenderer::instance().onEnterGameMode();
}

void ProgramShellParts::onLeaveGameMode()
{
    ScreenRenderer::instance().onLeaveGameMode();
}

bool ProgramShellParts::drawEmulatorFrame()
{
    return ScreenRenderer::instance().drawEmulatorFrame();
}

void ProgramShellParts::onGLContextLost()
{
    ScreenRenderer::instance().onGLContextLost();
}

HANDLE ProgramShellParts::frameReadyEvent()
{
    return EmulatorHost::instance().frameReadyEvent();
}

int64_t ProgramShellParts::presentedFrameWrittenAt()
{
    return EmulatorHost::instance().presentedWrittenAt();
}

void ProgramShellParts::directorMainLoop()
{
    cocos2d::CCDirector::sharedDirector()->mainLoop();
}

void ProgramShellParts::directorEnd()
{
    cocos2d::CCDirector::sharedDirector()->end();
}

// The leading :: selects the free function of the same name; without it the method would call
// itself without end. The same holds for the other methods here that share a name with their
// target.
void ProgramShellParts::handleGameWindowMessage(const MSG& message)
{
    ::handleGameWindowMessage(message);
}

bool ProgramShellParts::captureKeyboardBinding(const MSG& message)
{
    CCApplication* application = CCApplication::sharedApplication();
    // The null test must come first, as both captures are members of the application. With no
    // application the message counts as not consumed.
    return application != nullptr && captureMenuKey(message, application->keyCapture, application->padCapture);
}

void ProgramShellParts::handleKeyMessage(const MSG& message, bool gameMode)
{
    keyHandlerTable().handleMessage(message, gameMode);
}

void ProgramShellParts::releaseHeldKeys()
{
    ::releaseHeldKeys();
}

void ProgramShellParts::initJoysticks()
{
    ::initJoysticks();
}

void ProgramShellParts::shutdownJoysticks()
{
    ::shutdownJoysticks();
}

bool ProgramShellParts::pollSdlEvent(SDL_Event& event)
{
    // A caught SIGTERM or SIGINT comes as the quit event SDL makes of them.
    if (QuitSignals::takeCaught()) {
        // Several signals caught before this poll give a single quit event, because takeCaught
        // clears the flag. SDL is not polled in this call, so its waiting events come with later
        // ones.
        event = SDL_Event{};
        event.type = SDL_QUIT;
        return true;
    }
    return ::pollSdlEvent(event);
}

bool ProgramShellParts::capturePadBinding(const SDL_Event& event)
{
    CCApplication* application = CCApplication::sharedApplication();
    return application != nullptr && ::capturePadBinding(event, application->padCapture);
}

void ProgramShellParts::dispatchJoystickEvent(const SDL_Event& event, bool gameMode)
{
    ::dispatchJoystickEvent(event, gameMode);
}

void ProgramShellParts::dispatchKeypadMessage(int message)
{
    cocos2d::CCKeypadDispatcher::sharedDispatcher()->dispatchKeypadMSG(message);
}

void setShellParts(ShellParts* parts)
{
    // Only the pointer is kept, so a registered object must stay alive until another one, or null,
    // is set.
    registeredParts = parts ? parts : &programParts;
}

ShellParts& shellParts()
{
    return *registeredParts;
}
