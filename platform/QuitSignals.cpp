#include "QuitSignals.h"

#include <atomic>

namespace {

// Set by the handler on whichever thread the signal reaches: a lock-free
// atomic store is all a signal handler may do here.
std::atomic<bool> caught{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void onQuitSignal(int)
{
    caught.store(true);
}

} // namespace

QuitSignals::QuitSignals()
{
    caught.store(false);
    for (size_t i = 0; i < kCount; ++i) {
        struct sigaction current {};
        sigaction(kSignals[i], nullptr, &current);
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        // Blocking calls of other threads go on rather than fail with EINTR.
        action.sa_flags = SA_RESTART;
        installed_[i] = sigaction(kSignals[i], &action, &previous_[i]) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    for (size_t i = 0; i < kCount; ++i) {
        if (!installed_[i]) {
            continue;
        }
        installed_[i] = false;
        struct sigaction current {};
        sigaction(kSignals[i], nullptr, &current);
        // A handler installed after these (which calls them in turn) stays.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == onQuitSignal) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
}

bool QuitSignals::takeCaught()
{
    return caught.exchange(false);
}
