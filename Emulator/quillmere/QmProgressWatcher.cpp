/*
 * Watches the game from outside by polling the bytecode's variables in update() and recognising
 * sequences of values as achievements, deaths and tip triggers. Most steps are small state
 * machines that apply to certain game parts and keep their state in session fields, so a sequence
 * can stretch over many updates. setEngine must supply an engine first, otherwise update() does
 * nothing. Death count, achievements and shown tips form a persistent block, saved separately from
 * the session words. These values are relaxed atomics: a reader on another thread gets whole
 * values but can assume no order between them.
 */
#include "QmProgressWatcher.h"

#include "QmEngine.h"
#include "QmSaveState.h"
#include "QmTrace.h"

#include <limits>

namespace {

constexpr int kDeterminationDeaths = 100;
// Free-fall: the progress variable takes these values in a row.
constexpr int16_t kFreeFallSteps[] = {109, 141, 173, 205, 237};
// Index of the final step, 237, which raises the achievement instead of advancing the state.
constexpr int32_t kFreeFallLast = 4;

} // namespace

QmProgressWatcher::QmProgressWatcher()
{
    clearPersistent();
    clearSession();
}

// Caches a pointer into the engine's variable array, so the engine must stay alive until another
// one or null is set. Null detaches the watcher.
void QmProgressWatcher::setEngine(QmEngine* engine)
{
    vm = engine;
    variables = engine != nullptr ? engine->vars.data() : nullptr;
}

// An index out of range answers false, which protects the array access behind it.
bool QmProgressWatcher::achievement(int index) const
{
    return index >= 0 && index < kAchievementCount && achievements[size_t(index)].load(std::memory_order_relaxed) != 0;
}

// Compares with the finds stored by the previous check: going from 0x1 to 0x9 makes 0x8 new and
// leaves 0x1 old. The caller must store the current finds afterwards, or the bit would count as
// new again.
bool QmProgressWatcher::findNewlySet(int16_t bit) const
{
    return (var(QmEngine::kVarFinds) & bit) && !(field(kPreviousC1) & bit);
}

// Safe to repeat on each update while a condition holds: the flag is stored and traced once. The
// index must be a valid achievement, because the early return does not catch others.
void QmProgressWatcher::raise(int index)
{
    if (achievement(index)) {
        return;
    }
    achievements[size_t(index)].store(1, std::memory_order_relaxed);
    qmTrace("achievement %d", index);
}

// The tip name goes to the trace alone; null marks a trigger without one.
void QmProgressWatcher::setTrigger(Field trigger, int32_t value, const char* tip)
{
    setField(trigger, value);
    if (tip != nullptr) {
        qmTrace("tip %s", tip);
    }
}

// The order matters. The pool and climb steps run before the death triggers, which read their
// states, and the previous values are stored last because the steps compare against them.
void QmProgressWatcher::update()
{
    if (vm == nullptr || variables == nullptr) {
        return;
    }
    updateTouchSteering();
    updateLift();
    updateExplorerAndFinds();
    updateCounterRun();
    updateWarrior();
    updateBattlesAndFreeFall();
    updateTheEndAndEndSequence();
    updateSurvivor();
    updatePart16005Run();
    updateCowboyAndEscapeWater();
    updatePoolTrigger();
    updateClimbTrigger();
    updateDeathTriggers();
    updatePoolFlag();
    updateDeathState();
    setField(kPrevious67, var(QmEngine::kVarProgress));
    setField(kPreviousE3, var(QmEngine::kVarDeath));
    // Kept for the death trigger: on a death updateTouchSteering clears the current flag before
    // updateDeathTriggers runs, so only this copy still tells that steering was on.
    setField(kPreviousTouchSteering, field(kTouchSteering));
}

void QmProgressWatcher::updateTouchSteering()
{
    if (vm->currentPart != QmEngine::kPart16004) {
        return;
    }
    const int16_t v18 = var(QmEngine::kVarSteering);
    const int32_t previous = field(kPrevious18);
    const int32_t steering = field(kTouchSteering);
    // Steering ends when the variable rises to an even value: from 250, 252 releases it and 251
    // does not.
    const bool releases = steering == 1 && v18 % 2 == 0 && v18 > previous;
    if (var(QmEngine::kVarProgress) == 111) {
        // Here steering begins with any fall from 290 or more, such as 300 to 299.
        if (steering == 0 && v18 < previous && previous >= 290) {
            setField(kTouchSteering, 1);
        } else if (releases) {
            setField(kTouchSteering, 0);
        }
        setField(kPrevious18, v18);
    } else if (var(QmEngine::kVarProgress) == 237) {
        // At this progress value a fall of exactly 100 is needed, such as 350 to 250.
        if (steering == 0 && v18 == previous - 100) {
            setField(kTouchSteering, 1);
        } else if (releases) {
            setField(kTouchSteering, 0);
        }
        setField(kPrevious18, v18);
    }
    if (var(QmEngine::kVarDeath) == 1) {
        setField(kTouchSteering, 0);
    }
}

// Recognises the lift variable changing to 22 while progress is 138. State 0 first needs to see
// another value, so finding 22 already there does not count. The flag goes up on the update after
// state 2 is reached.
void QmProgressWatcher::updateLift()
{
    const bool inPart = vm->currentPart == QmEngine::kPart16004;
    switch (field(kLiftState)) {
    case 0:
        if (inPart && var(QmEngine::kVarLift) != 22 && var(QmEngine::kVarProgress) == 138) {
            setField(kLiftState, 1);
        }
        break;
    case 1:
        if (inPart && var(QmEngine::kVarLift) == 22 && var(QmEngine::kVarProgress) == 138) {
            setField(kLiftState, 2);
        }
        break;
    case 2:
        setField(kLiftFlag, 1);
        // The lift phase is over when the part changes, when progress is 135 with the water
        // variable at 88, or on a death.
        if (!inPart || (var(QmEngine::kVarProgress) == 135 && var(QmEngine::kVarEscapeWater) == 88) ||
            var(QmEngine::kVarDeath) == 1) {
            setField(kLiftState, 0);
            setField(kLiftFlag, 0);
        }
        break;
    default:
        break;
    }
}

void QmProgressWatcher::updateExplorerAndFinds()
{
    if (vm->currentPart != QmEngine::kPart16003) {
        return;
    }
    // Needs 100 and later 232 in the explorer variable, both seen at progress 101. Other progress
    // values in between leave the state as it is.
    if (!achievement(kExplorer) && var(QmEngine::kVarProgress) == 101) {
        if (field(kExplorerState) == 0 && var(QmEngine::kVarExplorer) == 100) {
            setField(kExplorerState, 1);
        } else if (field(kExplorerState) == 1 && var(QmEngine::kVarExplorer) == 232) {
            setField(kExplorerState, 0);
            raise(kExplorer);
        }
    }
    if (findNewlySet(0x8) && !achievement(kSecretUfo)) {
        raise(kSecretUfo);
    } else if (findNewlySet(0x1) && !achievement(kFirstShield)) {
        raise(kFirstShield);
    } else if (findNewlySet(0x2) && !achievement(kFirstMegaShoot)) {
        raise(kFirstMegaShoot);
    }
    // Stored after the checks, so a find that stays set is new for one update only.
    setField(kPreviousC1, var(QmEngine::kVarFinds));
}

void QmProgressWatcher::updateCounterRun()
{
    if (vm->currentPart <= QmEngine::kPart16003) {
        return;
    }
    switch (field(kCounterState)) {
    case 0:
        // The run begins when the counter is at least 4 with the start variable at 42. From then
        // on the last positive value is remembered, because the counter has dropped to zero by the
        // time the result is judged.
        if (var(QmEngine::kVarCounterStart) == 42 && var(QmEngine::kVarCounter) >= 4) {
            setField(kCounterState, 1);
            setField(kCounterValue, var(QmEngine::kVarCounter));
        }
        break;
    case 1:
        if (var(QmEngine::kVarCounter) > 0) {
            setField(kCounterValue, var(QmEngine::kVarCounter));
        } else {
            setField(kCounterState, 2);
        }
        break;
    case 2:
        // Reached one update after the counter ran out. Values such as 18, 19, 20, 0 leave 20 and
        // give the mega shot; any other last value gives the shield.
        raise(field(kCounterValue) == 20 ? kFirstMegaShoot : kFirstShield);
        setField(kCounterState, 0);
        setField(kCounterValue, 0);
        break;
    default:
        break;
    }
}

void QmProgressWatcher::updateWarrior()
{
    if (vm->currentPart != QmEngine::kPart16004) {
        return;
    }
    if (findNewlySet(0x4)) {
        raise(kWarrior);
    }
    setField(kPreviousC1, var(QmEngine::kVarFinds));
}

void QmProgressWatcher::updateBattlesAndFreeFall()
{
    if (vm->currentPart != QmEngine::kPart16006) {
        return;
    }
    const int16_t v67 = var(QmEngine::kVarProgress);
    if (v67 == 75 && (var(QmEngine::kVarFinds) & 0x10)) {
        raise(kLastBattle);
    }
    // Looks at changes of progress only, so a value that lasts several updates does not break the
    // sequence. A wrong value returns to state 0 and is not tried as a new first step: after 109,
    // 141, 109 the state is 0, not 1.
    if (!achievement(kFreeFall) && v67 != field(kPrevious67)) {
        const int32_t state = field(kFreeFallState);
        if (state == kFreeFallLast) {
            if (v67 == kFreeFallSteps[kFreeFallLast]) {
                raise(kFreeFall);
            }
            // The last step resets the state whether it matched or not.
            setField(kFreeFallState, 0);
        } else if (state >= 0 && state < kFreeFallLast) {
            setField(kFreeFallState, v67 == kFreeFallSteps[state] ? state + 1 : 0);
        }
    }
    // Worked out afresh on each update in this part, so it drops back to 0 as soon as one of the
    // three conditions fails.
    setField(kTouchZone,
             v67 == 202 && var(QmEngine::kVarPlayerX) > 320 && (var(QmEngine::kVarTouchZoneBits) & 0x10) ? 1 : 0);
    if (v67 == 74) {
        raise(kGladiator);
    }
}

void QmProgressWatcher::updateTheEndAndEndSequence()
{
    if (vm->currentPart != QmEngine::kPart16007) {
        return;
    }
    if (!achievement(kTheEnd)) {
        // The counter must be seen at 0 before 40 or more counts, so a high value left over on
        // entry does not raise the achievement.
        if (field(kTheEndState) == 0 && var(QmEngine::kVarCounter) == 0) {
            setField(kTheEndState, 1);
        } else if (field(kTheEndState) == 1 && var(QmEngine::kVarCounter) >= 40) {
            setField(kTheEndState, 0);
            raise(kTheEnd);
        }
    }
    // State 1 marks the position (scroll 100, player x 170), and state 2 follows when player x
    // becomes 0. State 2 then stays unless that position comes up again.
    if (var(QmEngine::kVarScroll) == 100 && var(QmEngine::kVarPlayerX) == 170) {
        setField(kEndSequenceState, 1);
    } else if (field(kEndSequenceState) == 1 && var(QmEngine::kVarPlayerX) == 0) {
        setField(kEndSequenceState, 2);
    }
}

void QmProgressWatcher::updateSurvivor()
{
    if (vm->currentPart == QmEngine::kPart16003 && var(QmEngine::kVarSurvivorFirst) == 110 &&
        var(QmEngine::kVarSurvivorSecond) == 130) {
        raise(kSurvivor);
    }
}

void QmProgressWatcher::updatePart16005Run()
{
    if (vm->currentPart != QmEngine::kPart16005) {
        return;
    }
    // Waits for 32 and then 0. This step does not leave state 2 again, so the result holds until
    // the session field is reset.
    if (field(kPart16005State) == 0 && var(QmEngine::kVarPart16005Run) == 32) {
        setField(kPart16005State, 1);
    } else if (field(kPart16005State) == 1 && var(QmEngine::kVarPart16005Run) == 0) {
        setField(kPart16005State, 2);
    }
}

void QmProgressWatcher::updateCowboyAndEscapeWater()
{
    if (vm->currentPart != QmEngine::kPart16004) {
        return;
    }
    // Three stages at progress 109: start variable 255, then both others 0, then both -1. The
    // variables are signed, so a bytecode word of 0xFFFF compares as -1.
    if (!achievement(kCowboy) && var(QmEngine::kVarProgress) == 109) {
        const int32_t state = field(kCowboyState);
        if (state == 0 && var(QmEngine::kVarCowboyStart) == 255) {
            setField(kCowboyState, 1);
        } else if (state == 1 && var(QmEngine::kVarCowboyFirst) == 0 && var(QmEngine::kVarCowboySecond) == 0) {
            setField(kCowboyState, 2);
        } else if (state == 2 && var(QmEngine::kVarCowboyFirst) == -1 && var(QmEngine::kVarCowboySecond) == -1) {
            setField(kCowboyState, 0);
            raise(kCowboy);
        }
    }
    if (!achievement(kEscapeWater) && var(QmEngine::kVarProgress) == 135) {
        if (field(kEscapeWaterState) == 0 && var(QmEngine::kVarEscapeWater) == 170) {
            setField(kEscapeWaterState, 1);
        } else if (field(kEscapeWaterState) == 1 && var(QmEngine::kVarEscapeWater) == 88) {
            setField(kEscapeWaterState, 0);
            raise(kEscapeWater);
        }
    }
}

void QmProgressWatcher::updatePoolTrigger()
{
    if (vm->currentPart != QmEngine::kPart16002 || !varIn(QmEngine::kVarProgress, 3, 4)) {
        return;
    }
    // The pool variable must show 217 and later 170. State 2 alone gives no tip; a death in that
    // state turns it into 3.
    if (field(kPoolTrigger) == 0 && var(QmEngine::kVarPool) == 217) {
        setField(kPoolTrigger, 1);
    } else if (field(kPoolTrigger) == 1 && var(QmEngine::kVarPool) == 170) {
        setField(kPoolTrigger, 2);
    }
}

void QmProgressWatcher::updateClimbTrigger()
{
    if (vm->currentPart != QmEngine::kPart16002 || !varIn(QmEngine::kVarProgress, 1, 5)) {
        return;
    }
    // Follows four values in order: 130 and 175 in the start variable, then 30 and 0 in the end
    // variable. A death at state 4 then leads to the run tip.
    const int32_t climb = field(kClimbTrigger);
    if (climb == 0 && var(QmEngine::kVarClimbStart) == 130) {
        setField(kClimbTrigger, 1);
    } else if (climb == 1 && var(QmEngine::kVarClimbStart) == 175) {
        setField(kClimbTrigger, 2);
    } else if (climb == 2 && var(QmEngine::kVarClimbEnd) == 30) {
        setField(kClimbTrigger, 3);
    } else if (climb == 3 && var(QmEngine::kVarClimbEnd) == 0) {
        setField(kClimbTrigger, 4);
    }
}

void QmProgressWatcher::updateDeathTriggers()
{
    const int16_t e3 = var(QmEngine::kVarDeath);
    // Acts on changes of the death variable only, so a death lasting many updates sets its trigger
    // once.
    if (e3 == field(kPreviousE3)) {
        return;
    }
    if (e3 == 0) {
        // Back to life: the triggers are cleared, including half-finished pool and climb
        // sequences, which must start over.
        for (Field trigger : {kFirstTrapTrigger, kZone6Trigger, kClimbTrigger, kPoolTrigger, kSteeringTrigger,
                              kPart16004Trigger, kArmedTrigger, kUnarmedTrigger}) {
            setField(trigger, 0);
        }
        return;
    }
    if (e3 != 1) {
        return;
    }
    const uint16_t part = vm->currentPart;
    const int16_t v67 = var(QmEngine::kVarProgress);
    if (part == QmEngine::kPart16002) {
        if (v67 == 6) {
            // The first match wins. The pool case stands before the climb case because their
            // progress ranges overlap, so a finished pool sequence takes precedence.
            setTrigger(kZone6Trigger, 1, nullptr);
        } else if (varIn(QmEngine::kVarProgress, 3, 4) && field(kPoolTrigger) == 2) {
            setTrigger(kPoolTrigger, 3, "kick");
        } else if (varIn(QmEngine::kVarProgress, 1, 5) && field(kClimbTrigger) == 4) {
            setTrigger(kClimbTrigger, 5, "run");
        } else if (v67 == 2 && field(kClimbTrigger) == 0) {
            setTrigger(kFirstTrapTrigger, 1, "walk");
        }
    } else if (part == QmEngine::kPart16004) {
        if (v67 == 40) {
            setTrigger(kPart16004Trigger, 1, "jump");
        } else if (field(kPreviousTouchSteering) == 1) {
            setTrigger(kSteeringTrigger, 1, nullptr);
        }
    } else if (part == QmEngine::kPart16003 && varIn(QmEngine::kVarProgress, 1, 4)) {
        if (var(QmEngine::kVarArmed) == 0) {
            setTrigger(kUnarmedTrigger, 1, "down");
        } else {
            setTrigger(kArmedTrigger, 1, "shield");
        }
    }
}

// Sets the flag while the player is alive in the pool zone and the action mask is exactly 0x80 or
// 0x84. Nothing in this step clears it.
void QmProgressWatcher::updatePoolFlag()
{
    const int16_t fe = var(QmEngine::kVarInputMaskAction);
    if (vm->currentPart == QmEngine::kPart16002 && varIn(QmEngine::kVarProgress, 3, 4) &&
        var(QmEngine::kVarDeath) == 0 && (fe == 0x80 || fe == 0x84)) {
        setField(kPoolFlag, 1);
    }
}

// Counts a death once, however long it lasts: after counting, the variable must return to 0 before
// another death can count. Values 1, 1, 1, 0 add one. kDeathBegan lasts for a single update.
void QmProgressWatcher::updateDeathState()
{
    switch (field(kDeathState)) {
    case kNoDeath:
        if (var(QmEngine::kVarDeath) == 1) {
            // The count stops at its largest value rather than wrapping.
            const int32_t before = deathCount.load(std::memory_order_relaxed);
            const int32_t count = before == std::numeric_limits<int32_t>::max() ? before : before + 1;
            deathCount.store(count, std::memory_order_relaxed);
            setField(kDeathState, kDeathBegan);
            firstDeathSeen.store(1, std::memory_order_relaxed);
            qmTrace("death %d", count);
            // Equality is enough, since the count rises by one at a time.
            if (count == kDeterminationDeaths) {
                raise(kDetermination);
            }
            // Writes into the engine's own variables, so the bytecode sees this reset.
            variables[QmEngine::kVarResetAtPartSwitchOrDeath] = 0;
        }
        break;
    case kDeathBegan:
        setField(kDeathState, kDeathInProgress);
        break;
    case kDeathInProgress:
        if (var(QmEngine::kVarDeath) == 0) {
            setField(kDeathState, kNoDeath);
        }
        break;
    default:
        break;
    }
}

// The order and widths here are the save format, and readPersistent must mirror them. The spare
// bytes carry no meaning in this code but hold their places in the layout.
void QmProgressWatcher::writePersistent(qmsave::Writer& out) const
{
    out.int32(deathCount.load(std::memory_order_relaxed));
    for (const std::atomic<uint8_t>& flag : achievements) {
        out.uint8(flag.load(std::memory_order_relaxed));
    }
    out.uint8(spareA);
    out.uint8(firstDeathSeen.load(std::memory_order_relaxed));
    out.uint8(spareB);
    for (const std::atomic<uint8_t>& flag : tipShown) {
        out.uint8(flag.load(std::memory_order_relaxed));
    }
    for (uint8_t spare : spareC) {
        out.uint8(spare);
    }
}

void QmProgressWatcher::readPersistent(qmsave::Reader& in)
{
    deathCount.store(in.int32(), std::memory_order_relaxed);
    for (std::atomic<uint8_t>& flag : achievements) {
        flag.store(in.uint8(), std::memory_order_relaxed);
    }
    spareA = in.uint8();
    firstDeathSeen.store(in.uint8(), std::memory_order_relaxed);
    spareB = in.uint8();
    for (std::atomic<uint8_t>& flag : tipShown) {
        flag.store(in.uint8(), std::memory_order_relaxed);
    }
    for (uint8_t& spare : spareC) {
        spare = in.uint8();
    }
}

void QmProgressWatcher::clearPersistent()
{
    deathCount.store(0, std::memory_order_relaxed);
    for (std::atomic<uint8_t>& flag : achievements) {
        flag.store(0, std::memory_order_relaxed);
    }
    firstDeathSeen.store(0, std::memory_order_relaxed);
    for (std::atomic<uint8_t>& flag : tipShown) {
        flag.store(0, std::memory_order_relaxed);
    }
}

// The check word is written before and after the session words; readSession skips four bytes at
// both places to stay aligned.
void QmProgressWatcher::writeSession(qmsave::Writer& out) const
{
    out.int32(checkWord);
    for (const std::atomic<int32_t>& word : session) {
        out.int32(word.load(std::memory_order_relaxed));
    }
    out.int32(checkWord);
}

void QmProgressWatcher::readSession(qmsave::Reader& in)
{
    in.skip(4);
    for (std::atomic<int32_t>& word : session) {
        word.store(in.int32(), std::memory_order_relaxed);
    }
    in.skip(4);
}

// Zero is the starting state of the state machines, so clearing the words also abandons sequences
// in progress.
void QmProgressWatcher::clearSession()
{
    for (std::atomic<int32_t>& word : session) {
        word.store(0, std::memory_order_relaxed);
    }
}
