/*
 * Collects work under a mutex and runs it in batches on the thread that calls runPending.
 */
#include "QmMainThreadQueue.h"

#include <utility>

QmMainThreadQueue& QmMainThreadQueue::instance()
{
    static QmMainThreadQueue queue;
    return queue;
}

void QmMainThreadQueue::post(Work work)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(work));
}

int QmMainThreadQueue::runPending()
{
    // The batch runs outside the lock, since work that posts more would otherwise block on the
    // mutex.
    std::vector<Work> taken;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken.swap(pending_);
    }
    for (Work& work : taken) {
        work();
    }
    return static_cast<int>(taken.size());
}

void QmMainThreadQueue::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
}
