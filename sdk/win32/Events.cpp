// Event objects, the wake-up of a waiting main thread and
// MsgWaitForMultipleObjects.
#include "Win32Desktop.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct EventObject {
    std::atomic<bool> signaled{false};
    bool manualReset = false;
};

// The live events by handle. Never destroyed: a process-wide object may
// close its event during the exit's static destruction.
struct EventTable {
    std::mutex mutex;
    std::map<HANDLE, std::unique_ptr<EventObject>> events;
};

EventTable& eventTable()
{
    static EventTable* const table = new EventTable;
    return *table;
}

// The backend that SetEvent wakes; never destroyed, for the same reason.
struct WakeTarget {
    std::mutex mutex;
    win32::Backend* backend = nullptr;
};

WakeTarget& wakeTarget()
{
    static WakeTarget* const target = new WakeTarget;
    return *target;
}

// Runs `use` on the event of a handle under the table's lock; FALSE with
// ERROR_INVALID_HANDLE for anything else.
template <typename Use>
BOOL withEvent(HANDLE handle, Use&& use)
{
    EventTable& table = eventTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.events.find(handle);
    if (found == table.events.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    use(*found->second);
    return TRUE;
}

// Index of the first set event (taking an auto-reset one), count when none
// is set, or WAIT_FAILED for a handle that is no event.
DWORD takeSetEvent(DWORD count, const HANDLE* handles)
{
    for (DWORD i = 0; i < count; ++i) {
        bool set = false;
        if (!withEvent(handles[i], [&](EventObject& event) {
                set = event.manualReset ? event.signaled.load() : event.signaled.exchange(false);
            })) {
            return WAIT_FAILED;
        }
        if (set) {
            return i;
        }
    }
    return count;
}

bool messageQueued()
{
    win32::Desktop& state = win32::desktop();
    state.pumpEvents();
    return !state.queue.empty() || state.quitPending;
}

} // namespace

void win32::setWakeTarget(Backend* backend)
{
    std::lock_guard<std::mutex> lock(wakeTarget().mutex);
    wakeTarget().backend = backend;
}

void win32::wakeWaitingThread()
{
    std::lock_guard<std::mutex> lock(wakeTarget().mutex);
    if (wakeTarget().backend != nullptr) {
        wakeTarget().backend->wake();
    }
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (name != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto event = std::make_unique<EventObject>();
    event->manualReset = manualReset != FALSE;
    event->signaled.store(initialState != FALSE);
    HANDLE handle = event.get();
    EventTable& table = eventTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.events.emplace(handle, std::move(event));
    return handle;
}

BOOL SetEvent(HANDLE handle)
{
    if (!withEvent(handle, [](EventObject& event) { event.signaled.store(true); })) {
        return FALSE;
    }
    win32::wakeWaitingThread();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
    return withEvent(handle, [](EventObject& event) { event.signaled.store(false); });
}

BOOL CloseHandle(HANDLE handle)
{
    EventTable& table = eventTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.events.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask)
{
    if (waitAll != FALSE || (count > 0 && handles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Looked at before and after the one wait: whatever arrives meanwhile
    // (an event set, input) ends the window system's wait.
    auto ready = [&]() -> DWORD {
        DWORD set = takeSetEvent(count, handles);
        if (set != count) {
            return set;
        }
        return wakeMask != 0 && messageQueued() ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
    };
    DWORD result = ready();
    if (result != WAIT_TIMEOUT || milliseconds == 0) {
        return result;
    }
    win32::Desktop& state = win32::desktop();
    if (state.isOpen()) {
        state.backend().waitEvents(milliseconds == INFINITE ? -1.0 : milliseconds / 1000.0);
    } else {
        win32::clockSleep(milliseconds == INFINITE ? 0 : milliseconds);
    }
    return ready();
}
