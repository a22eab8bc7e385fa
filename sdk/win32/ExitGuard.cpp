#include "Win32Desktop.h"

#include <csignal>
#include <cstdlib>

#include <atomic>

// While the window system shows a switched display mode, every way out of the
// process gives the desktop its mode back: a normal exit, a fatal signal and
// the loss of the display connection (the GLFW backend's handler calls
// restoreDisplayNow). The handlers stay installed; they act only while armed.

namespace {

std::atomic<win32::Backend*> armed{nullptr};

constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGTERM};
struct sigaction previousActions[sizeof kFatalSignals / sizeof kFatalSignals[0]];

void onFatalSignal(int signal)
{
    win32::restoreDisplayNow();
    for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
        if (kFatalSignals[i] == signal) {
            sigaction(signal, &previousActions[i], nullptr);
        }
    }
    raise(signal);
}

void onExit()
{
    win32::restoreDisplayNow();
}

void installHandlersOnce()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::atexit(onExit);
    for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_NODEFER;
        sigaction(kFatalSignals[i], &action, &previousActions[i]);
        if (previousActions[i].sa_handler == SIG_IGN) {
            sigaction(kFatalSignals[i], &previousActions[i], nullptr); // ignored stays ignored
        }
    }
}

} // namespace

void win32::armDisplayRestore(Backend& backend)
{
    installHandlersOnce();
    armed.store(&backend);
}

void win32::disarmDisplayRestore()
{
    armed.store(nullptr);
}

void win32::restoreDisplayNow()
{
    if (Backend* backend = armed.exchange(nullptr)) {
        backend->emergencyRestore();
    }
}
