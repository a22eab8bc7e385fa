#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

class QmEngine;

namespace qmsave {
class Reader;
class Writer;
} // namespace qmsave

// Watches the VM from outside, after every display update: raises one-shot
// achievement flags, counts deaths, keeps the per-death triggers that select a
// tip picture and follows the ending sequence. The persistent part (death
// count, achievement, first-death and tip flags) lives in the progression
// file; the 256-byte per-play block lives in save states.
//
// The worker alone runs update(); the main thread reads the flags, the death
// state and the triggers and sets tip shown flags, so all of them are atomic.
class QmProgressWatcher {
public:
    static constexpr int32_t kCheckWord = 0x14AB1;
    static constexpr int kAchievementCount = 13;
    static constexpr int kTipFlagCount = 10;
    static constexpr size_t kFlagByteCount = 30;
    static constexpr size_t kPersistentSize = 4 + kFlagByteCount;
    static constexpr size_t kBlockSize = 256;
    static constexpr size_t kSessionSize = 4 + kBlockSize + 4;

    enum Achievement : int {
        kExplorer = 0,
        kTheEnd = 1,
        kSurvivor = 2,
        kSecretUfo = 3,
        kFirstShield = 4,
        kFirstMegaShoot = 5,
        kEscapeWater = 6,
        kGladiator = 7,
        kLastBattle = 8,
        kWarrior = 9,
        kDetermination = 10,
        kFreeFall = 11,
        kCowboy = 12,
    };

    // The int32 fields of the per-play block, by their index (byte offset / 4).
    enum Field : int {
        kDeathState = 0,
        kCounterValue = 2,
        kCounterState = 3,
        kExplorerState = 5,
        kTheEndState = 7,
        kCowboyState = 8,
        kEscapeWaterState = 9,
        kPreviousC1 = 10,
        kLiftFlag = 11,
        kLiftState = 12,
        kTouchSteering = 13,
        kPrevious18 = 14,
        kPart16005State = 15,
        kLastVar01 = 17,
        kLastVar01Before = 18,
        kTouchZone = 19,
        kPrevious67 = 20,
        kFreeFallState = 21,
        kZone6Trigger = 22,
        kFirstTrapTrigger = 23,
        kPoolTrigger = 24,
        kClimbTrigger = 25,
        kPreviousE3 = 26,
        kPart16004Trigger = 27,
        kArmedTrigger = 28,
        kUnarmedTrigger = 29,
        kSteeringTrigger = 30,
        kPreviousTouchSteering = 31,
        kPoolFlag = 32,
        kEndSequenceState = 33,
    };
    static constexpr int kSessionWords = static_cast<int>(kBlockSize / 4);

    enum DeathState : int32_t { kNoDeath = 0, kDeathBegan = 1, kDeathInProgress = 2 };

    QmProgressWatcher();
    QmProgressWatcher(const QmProgressWatcher&) = delete;
    QmProgressWatcher& operator=(const QmProgressWatcher&) = delete;

    // Points the watcher at a VM and its variables (null: update does nothing).
    void setEngine(QmEngine* engine);

    // One evaluation, after the VM's display update.
    void update();

    // Persistent part: death count, then the 30 flag bytes.
    void writePersistent(qmsave::Writer& out) const;
    void readPersistent(qmsave::Reader& in);
    void clearPersistent();

    // Per-play block framed by the check word (264 bytes); reading skips both
    // check words.
    void writeSession(qmsave::Writer& out) const;
    void readSession(qmsave::Reader& in);
    void clearSession();

    int32_t field(Field f) const { return session[f].load(std::memory_order_relaxed); }
    void setField(Field f, int32_t value) { session[f].store(value, std::memory_order_relaxed); }
    int32_t deathState() const { return field(kDeathState); }
    int32_t endSequenceState() const { return field(kEndSequenceState); }
    bool achievement(int index) const;

    // The record, in its order: the persistent part (death count and the 30
    // flag bytes: achievements, spare, first death, spare, tips, spares), the
    // per-play block, the VM watched and the check word.
    std::atomic<int32_t> deathCount{0};
    std::array<std::atomic<uint8_t>, kAchievementCount> achievements{};
    uint8_t spareA = 0;
    std::atomic<uint8_t> firstDeathSeen{0};
    uint8_t spareB = 0;
    std::array<std::atomic<uint8_t>, kTipFlagCount> tipShown{};
    std::array<uint8_t, 4> spareC{};
    std::array<std::atomic<int32_t>, kSessionWords> session{};
    QmEngine* vm = nullptr;
    int16_t* variables = nullptr;
    int32_t checkWord = kCheckWord;

private:
    int16_t var(uint8_t index) const { return variables[index]; }
    bool varIn(uint8_t index, int low, int high) const { return var(index) >= low && var(index) <= high; }
    // Bit newly set in the finds variable (var 0xC1) since the previous value
    // kept in the block.
    bool findNewlySet(int16_t bit) const;
    void raise(int index);

    // The checks of one update, in their order. Each is named after what it
    // watches: explorer (achievement 0) and the finds of var 0xC1 in part
    // 16003 (3, 4, 5), the counter run of later parts (4, 5), the warrior
    // (9), the last battle, free fall and gladiator with the touch zone of
    // part 16006 (8, 11, 7), the end (1) and the end sequence of part 16007,
    // the survivor (2), the run of var 0x2B in part 16005, the cowboy and the
    // escape from the water in part 16004 (12, 6), the tip triggers and the
    // death state.
    void updateTouchSteering();
    void updateLift();
    void updateExplorerAndFinds();
    void updateCounterRun();
    void updateWarrior();
    void updateBattlesAndFreeFall();
    void updateTheEndAndEndSequence();
    void updateSurvivor();
    void updatePart16005Run();
    void updateCowboyAndEscapeWater();
    void updatePoolTrigger();
    void updateClimbTrigger();
    void updateDeathTriggers();
    void updatePoolFlag();
    void updateDeathState();
    void setTrigger(Field trigger, int32_t value, const char* tip);
};
