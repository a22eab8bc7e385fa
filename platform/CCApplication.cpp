#include "CCApplication.h"

#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCKeypadDispatcher.h"
#include "CCLog.h"
#include "CCUserDefault.h"
#include "HostServices.h"
#include "QuitSignals.h"
#include "ShellParts.h"

#include <SDL.h>

#include <algorithm>

namespace {

CCApplication* sharedInstance = nullptr;

int64_t performanceCounter()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

} // namespace

CCApplication::CCApplication() : instance(GetModuleHandleW(nullptr))
{
    sharedInstance = this;
}

CCApplication::~CCApplication()
{
    // An application built later takes over the shared pointer, so the destructor of an earlier
    // one leaves it alone.
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
}

CCApplication* CCApplication::sharedApplication()
{
    return sharedInstance;
}

void CCApplication::enterGameMode()
{
    gameMode = true;
    modeChanged = true;
}

void CCApplication::leaveGameMode()
{
    gameMode = false;
    modeChanged = true;
}

// Sets modeChanged even in menu mode, so the leave step still runs before the program ends: in
// applyModeSwitch if the current turn gets that far, else in shutDown.
void CCApplication::requestQuit()
{
    gameMode = false;
    modeChanged = true;
    running = false;
}

void CCApplication::setAnimationInterval(double seconds)
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    // The product is cut to whole ticks: at 10,000,000 ticks a second, 1/60 s gives 166,666.
    animationInterval = static_cast<int64_t>(static_cast<double>(frequency.QuadPart) * seconds);
}

void CCApplication::setKeyCapture(int32_t button)
{
    // Zero stands for no capture. A second request keeps the first button until clearCapture.
    if (keyCapture == 0) {
        keyCapture = button;
    }
}

void CCApplication::setPadCapture(int32_t button)
{
    if (padCapture == 0) {
        padCapture = button;
    }
}

void CCApplication::clearCapture()
{
    keyCapture = 0;
    padCapture = 0;
}

void CCApplication::installDirectorHooks()
{
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // The director's end writes the settings file.
    director->setEndHook([] { cocos2d::CCUserDefault::sharedUserDefault()->flush(); });
    // Layers register their keypad delegates with the program's dispatcher.
    director->setKeypadRegistry(&cocos2d::keypadRegistry());
    director->setAnimationIntervalHook([](double seconds) {
        // The application is looked up when the hook runs, so an interval set while there is none
        // is ignored.
        if (CCApplication* application = sharedApplication()) {
            application->setAnimationInterval(seconds);
        }
    });
}

int CCApplication::run()
{
    // (The engine's PowerVR control window has no counterpart here.)
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    frequency_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    lastFrame_ = performanceCounter();
    exitCode_ = 0;
    // SIGTERM and SIGINT end the loop as closing the window does.
    QuitSignals quitSignals;
    installDirectorHooks();
    setHostServices(&HostServices::instance());

    if (!initInstance() || !applicationDidFinishLaunching()) {
        return 0;
    }
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    view->centerWindow();
    ShowWindow(view->getHWnd(), SW_SHOW);
    shellParts().initJoysticks();
    running = true;
    // SIGUSR1 logs the loop's counters since the last report (and the end of
    // the loop logs them once more).
    statistics_ = LoopStatistics(monotonicNanoseconds());
    LoopStatistics::installReportSignal();

    while (running) {
        runTurn();
    }
    shutDown();
    return exitCode_;
}

void CCApplication::runTurn()
{
    statistics_.countTurn();
    if (LoopStatistics::takeReportRequest()) {
        cocos2d::CCLog("%s", statistics_.report(monotonicNanoseconds()).c_str());
    }
    keepDisplayAwake();
    shellParts().takePostedWork();

    MSG message{};
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!routeMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return;
    }
    joystickEventSeen_ = false;
    if (routeJoystickEvent()) {
        return;
    }
    applyModeSwitch();
    // A turn that found nothing to do waits for what can come next; one that
    // took a joystick event looks for the next at once.
    if (!draw() && !joystickEventSeen_) {
        waitForWork();
    }
}

void CCApplication::keepDisplayAwake()
{
    int64_t now = performanceCounter() / frequency_;
    // The first turn starts the clock; against a stamp of 0 a long-running counter would inject a
    // move at once.
    if (!sleepGuardStarted_) {
        sleepGuardStarted_ = true;
        sleepGuardStamp_ = now;
    }
    if (now - sleepGuardStamp_ > kSleepGuardSeconds) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = 0;
        input.mi.dy = 0;
        input.mi.mouseData = 0;
        // Without the absolute flag the move is relative, so 0,0 counts as input but leaves the
        // pointer where it is.
        input.mi.dwFlags = MOUSEEVENTF_MOVE;
        input.mi.time = 0;
        input.mi.dwExtraInfo = static_cast<ULONG_PTR>(GetMessageExtraInfo());
        SendInput(1, &input, sizeof input);
        sleepGuardStamp_ = now;
    }
}

bool CCApplication::routeMessage(MSG& message)
{
    ShellParts& parts = shellParts();
    if (gameMode) {
        parts.handleGameWindowMessage(message);
    } else if (isCapturing() && parts.captureKeyboardBinding(message)) {
        return true;
    }
    parts.handleKeyMessage(message, gameMode);
    if (message.message == WM_QUIT) {
        running = false;
        exitCode_ = static_cast<int>(message.wParam);
        return true;
    }
    return false;
}

bool CCApplication::routeJoystickEvent()
{
    ShellParts& parts = shellParts();
    SDL_Event event{};
    if (!parts.pollSdlEvent(event)) {
        return false;
    }
    joystickEventSeen_ = true;
    if (gameMode) {
        parts.dispatchJoystickEvent(event, true);
        return true;
    }
    if (padCapture == 0 || !parts.capturePadBinding(event)) {
        parts.dispatchJoystickEvent(event, false);
    }
    return false;
}

// Only the final gameMode counts: entering and leaving again before an idle turn runs just the
// leave step.
void CCApplication::applyModeSwitch()
{
    if (!modeChanged) {
        return;
    }
    if (gameMode) {
        shellParts().onEnterGameMode();
    } else {
        shellParts().onLeaveGameMode();
    }
    modeChanged = false;
}

bool CCApplication::draw()
{
    if (gameMode) {
        if (!shellParts().drawEmulatorFrame()) {
            return false;
        }
        cocos2d::CCEGLView::sharedOpenGLView()->swapBuffers();
        statistics_.countPresentedFrame(shellParts().presentedFrameWrittenAt(), monotonicNanoseconds());
        return true;
    }
    int64_t now = performanceCounter();
    if (now - lastFrame_ <= animationInterval) {
        return false;
    }
    lastFrame_ = now;
    shellParts().directorMainLoop();
    statistics_.countPresentedFrame(0, 0);
    return true;
}

void CCApplication::waitForWork()
{
    HANDLE frameReady = nullptr;
    DWORD timeout = kMaxWaitMilliseconds;
    if (gameMode) {
        // The worker sets the event after each frame it writes.
        frameReady = shellParts().frameReadyEvent();
    } else {
        // The next director frame is due once more than the interval has
        // passed since the last one started. The wait ends at the last whole
        // millisecond before that; the rest of it is yielded turn by turn, so
        // that frames keep the interval.
        int64_t ticks = lastFrame_ + animationInterval + 1 - performanceCounter();
        int64_t milliseconds = std::max<int64_t>(ticks, 0) * 1000 / frequency_;
        timeout = static_cast<DWORD>(std::min<int64_t>(milliseconds, kMaxWaitMilliseconds));
    }
    if (timeout == 0) {
        Sleep(0);
        return;
    }
    MsgWaitForMultipleObjects(frameReady != nullptr ? 1 : 0, &frameReady, FALSE, timeout, QS_ALLINPUT);
}

void CCApplication::shutDown()
{
    cocos2d::CCLog("%s", statistics_.report(monotonicNanoseconds()).c_str());
    ShellParts& parts = shellParts();
    parts.directorEnd();
    if (gameMode || modeChanged) {
        parts.onLeaveGameMode();
        gameMode = false;
        modeChanged = false;
    }
    // What the game core posted before its worker was joined (settings writes
    // among it) is carried out, and the settings are written again with it.
    parts.runGameCoreRequests();
    cocos2d::CCUserDefault::sharedUserDefault()->flush();
    parts.shutdownJoysticks();
}
