#pragma once

#include <csignal>

// SIGTERM (a logout, a service manager, kill) and SIGINT (Ctrl+C in a
// terminal) end the program as closing its window does, for as long as the
// application loop runs. SDL 1.2 turns them into its quit event only when its
// event part starts and finds no other handler installed, and the display-mode
// guard of a full-screen window installs its own before that; so the loop
// installs these whatever started first, and hands a caught signal on as
// SDL's quit event.

class QuitSignals {
public:
    // Installs the handlers; a signal the process was started to ignore (a
    // background job's SIGINT) stays ignored.
    QuitSignals();
    // Puts the earlier handlers back where these are still installed.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // True once after one or more signals were caught.
    static bool takeCaught();

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT};
    static constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];

    struct sigaction previous_[kCount] = {};
    bool installed_[kCount] = {};
};
