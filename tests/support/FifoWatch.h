#pragma once

#include <sys/stat.h>
#include <sys/time.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace qmtest {

// Whether a call waits in a blocking open: a FIFO without a reader or writer
// on the other end holds such an open for ever. An alarm every
// kFifoWaitSeconds interrupts each such wait (the open then fails with EINTR
// and the call goes on), so a fault shows as a failed check instead of a test
// that never ends.
constexpr unsigned kFifoWaitSeconds = 5;

class FifoWatch {
public:
    // Makes a FIFO at the path (which must not exist).
    static bool make(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

    // Runs the call; true when it was held up until the alarm.
    template <class Call> static bool heldUp(Call&& call)
    {
        struct sigaction interrupt {};
        interrupt.sa_handler = [](int) { rang().store(true); };
        sigemptyset(&interrupt.sa_mask);
        interrupt.sa_flags = 0; // no SA_RESTART: the open returns EINTR
        struct sigaction previous {};
        rang().store(false);
        ::sigaction(SIGALRM, &interrupt, &previous);
        itimerval every{};
        every.it_value.tv_sec = kFifoWaitSeconds;
        every.it_interval.tv_sec = kFifoWaitSeconds;
        ::setitimer(ITIMER_REAL, &every, nullptr);
        call();
        const itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        ::sigaction(SIGALRM, &previous, nullptr);
        return rang().load();
    }

private:
    static std::atomic<bool>& rang()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }
};

} // namespace qmtest
