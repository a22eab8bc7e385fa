#pragma once

#include <array>
#include <atomic>
#include <cstdint>

class QmEngine;

// Watches the VM from outside for achievements, deaths, tips and the ending.
// For now it holds its record (the persistent part, the per-play block and the
// VM it watches) and evaluates nothing.
class QmProgressWatcher {
public:
    static constexpr int32_t kCheckWord = 0x14AB1;
    static constexpr int kAchievementCount = 13;
    static constexpr int kTipFlagCount = 10;
    static constexpr int kSessionWords = 64; // the 256-byte per-play block

    // Words of the per-play block, by byte offset / 4.
    enum SessionWord : int {
        kDeathState = 0,
        kEndSequenceState = 132 / 4,
    };

    // One evaluation, after the VM's display update (worker).
    void update();
    // Zeroes the per-play block (a game reset).
    void clearSession();
    // Zeroes the persistent part (a progression reset).
    void clearPersistent();

    int32_t deathState() const { return session[kDeathState].load(); }
    int32_t endSequenceState() const { return session[kEndSequenceState].load(); }

    int32_t deathCount = 0;
    std::array<std::atomic<uint8_t>, kAchievementCount> achievements{};
    uint8_t spareA = 0;
    uint8_t firstDeathSeen = 0;
    uint8_t spareB = 0;
    std::array<std::atomic<uint8_t>, kTipFlagCount> tipShown{};
    std::array<uint8_t, 4> spareC{};
    std::array<std::atomic<int32_t>, kSessionWords> session{};
    QmEngine* vm = nullptr;
    int16_t* variables = nullptr;
    int32_t checkWord = kCheckWord;
};
