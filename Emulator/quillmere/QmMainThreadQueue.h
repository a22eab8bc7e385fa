#pragma once

#include <functional>
#include <mutex>
#include <vector>

// Work the emulation worker asks of the main thread (settings writes, renderer
// updates, the end of a game run). The worker posts; the main thread runs what
// is pending at the start of its next turn, before it presents a frame, so
// only the main thread touches the settings store, the renderer and the scenes.
class QmMainThreadQueue {
public:
    using Work = std::function<void()>;

    static QmMainThreadQueue& instance();

    void post(Work work);
    // Runs every piece posted before this call, in posting order; work posted
    // while they run waits for the next call. Returns how many ran.
    int runPending();
    void clear();

private:
    std::mutex mutex_;
    std::vector<Work> pending_;
};
