/*
 * Drives a progress watcher by writing the current part and the VM variables into an engine,
 * calling update and then reading back achievements and session fields. Most tests are tables of
 * timelines that the fixture's play method runs step by step; the others call update directly to
 * follow deaths, the clearing of triggers and saved data. The watcher remembers earlier updates,
 * so the order of the steps matters and a step with no changes still counts. Variables keep their
 * values from step to step until a step writes them again. Both the session and the persistent
 * state are cleared before each timeline, so that none depends on the one before.
 */
#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmProgressWatcher.h"
#include "QmSaveState.h"
#include "QmTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using W = QmProgressWatcher;

// One update: the part, the variables that change before it, the
// achievements raised by it and block fields expected after it.
struct Step {
    // Written to the engine on each step, even when it is the same as before.
    uint16_t part;
    std::vector<std::pair<uint8_t, int16_t>> vars;
    // Must be in ascending order, because play collects the new achievements by index and compares
    // the whole list. Left empty, it demands that the update raises nothing.
    std::vector<int> raised = {};
    // Only the fields listed here are compared; a step that lists none says nothing about them.
    std::vector<std::pair<W::Field, int32_t>> fields = {};
};

struct Timeline {
    const char* name;
    std::vector<Step> steps;
};

// Owns a game interface only for its engine; the watcher under test is the fixture's own and sees
// the variables through setEngine.
class ProgressWatcher : public ::testing::Test {
protected:
    ProgressWatcher()
        : cd(dir.path()), game(200, 16001, 0, false, QmGameState::instance().gamePath), engine(*game.engine)
    {
        // With every variable at 0, a timeline needs to name only the ones its rule reads.
        engine.vars.fill(0);
        watcher.setEngine(&engine);
    }

    // Runs the steps on a fresh watcher and VM, checking each step.
    void play(const Timeline& timeline)
    {
        SCOPED_TRACE(timeline.name);
        watcher.clearSession();
        watcher.clearPersistent();
        engine.vars.fill(0);
        for (size_t i = 0; i < timeline.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const Step& step = timeline.steps[i];
            engine.currentPart = step.part;
            for (auto [index, value] : step.vars) {
                engine.vars[index] = value;
            }
            // Taken before the update, so an achievement that is already set does not count as
            // raised a second time.
            std::vector<bool> before = flags();
            watcher.update();
            std::vector<int> raised;
            for (int a = 0; a < W::kAchievementCount; ++a) {
                if (watcher.achievement(a) && !before[a]) {
                    raised.push_back(a);
                }
            }
            EXPECT_EQ(raised, step.raised);
            for (auto [field, value] : step.fields) {
                EXPECT_EQ(watcher.field(field), value) << "field " << field;
            }
        }
    }

    // Copies the flags into a plain list that later updates cannot change.
    std::vector<bool> flags() const
    {
        std::vector<bool> set;
        for (int a = 0; a < W::kAchievementCount; ++a) {
            set.push_back(watcher.achievement(a));
        }
        return set;
    }

    // The order matters: the folder must exist before the change of directory, and the game before
    // the reference to its engine is bound.
    qmtest::TempDir dir;
    qmtest::ScopedChdir cd;
    CQmInterface game;
    QmEngine& engine;
    QmProgressWatcher watcher;
};

// Each rule is played to the step that raises its achievement, and several again with one
// condition missing, where the empty lists require that nothing is raised.
TEST_F(ProgressWatcher, AchievementTimelines)
{
    // The rules look for changes, not just values. For the warrior, bit 0x4 of var 0xC1 carried
    // over from part 16003 raises nothing in 16004; it has to drop to 0 and be set again. In the
    // ufo timeline, 0xC1 going from 0 to 0xB sets three bits but raises the shield alone. The next
    // update, with 0xB unchanged, does not make up for the mega shoot, which needs bit 0x2 to go
    // away and return.
    const Timeline timelines[] = {
        {"explorer", {{16003, {{0x67, 101}, {0xE7, 100}}}, {16003, {{0xE7, 232}}, {W::kExplorer}}}},
        {"explorer needs 100 first", {{16003, {{0x67, 101}, {0xE7, 232}}}, {16003, {{0xE7, 100}}}}},
        {"explorer only at 101", {{16003, {{0x67, 100}, {0xE7, 100}}}, {16003, {{0xE7, 232}}}}},
        {"the end", {{16007, {{0x0F, 0}}}, {16007, {{0x0F, 39}}}, {16007, {{0x0F, 40}}, {W::kTheEnd}}}},
        {"survivor", {{16003, {{0x24, 110}}}, {16003, {{0x25, 130}}, {W::kSurvivor}}, {16004, {}}}},
        {"survivor only in 16003", {{16004, {{0x24, 110}, {0x25, 130}}}}},
        {"secret ufo, shield before mega shoot, one per update",
         {{16003, {{0xC1, 0x8 | 0x1}}, {W::kSecretUfo}},
          {16003, {{0xC1, 0}}},
          {16003, {{0xC1, 0x8 | 0x1 | 0x2}}, {W::kFirstShield}},
          {16003, {}},
          {16003, {{0xC1, 0x8}}},
          {16003, {{0xC1, 0x8 | 0x2}}, {W::kFirstMegaShoot}}}},
        {"escape water",
         {{16004, {{0x67, 135}, {0xAF, 170}}}, {16004, {{0xAF, 100}}}, {16004, {{0xAF, 88}}, {W::kEscapeWater}}}},
        {"gladiator", {{16005, {{0x67, 74}}}, {16006, {}, {W::kGladiator}}}},
        {"last battle", {{16006, {{0x67, 75}}}, {16006, {{0xC1, 0x10}}, {W::kLastBattle}}}},
        {"warrior",
         {{16003, {{0xC1, 0x4}}}, {16004, {{0xC1, 0x4}}}, {16004, {{0xC1, 0}}}, {16004, {{0xC1, 0x4}}, {W::kWarrior}}}},
        {"cowboy",
         {{16004, {{0x67, 109}, {0x78, 255}}},
          {16004, {{0x88, 0}, {0x89, 0}}},
          {16004, {{0x88, -1}}},
          {16004, {{0x89, -1}}, {W::kCowboy}}}},
        {"cowboy only at 109",
         {{16004, {{0x67, 109}, {0x78, 255}}}, {16004, {{0x67, 110}}}, {16004, {{0x88, -1}, {0x89, -1}}}}},
    };
    for (const Timeline& timeline : timelines) {
        play(timeline);
    }
}

// A run starts in parts 16004 and 16005 when var 0x2A is 42 and var 0x0F is at least 4. The
// counter value then follows 0x0F, even after 0x2A has changed, until 0x0F is 0 or less.
TEST_F(ProgressWatcher, CounterRunEndsTheUpdateAfterTheCounterRunsOut)
{
    // In the first timeline 0x0F goes 4, 20, 0. The field keeps 20, the last value above 0, while
    // the state moves to 2; one update later that 20 selects the mega shoot and both fields return
    // to 0. The second ends on -3 with 9 as its last value, which selects the shield.
    const Timeline timelines[] = {
        {"value 20: mega shoot",
         {{16004, {{0x2A, 42}, {0x0F, 4}}, {}, {{W::kCounterState, 1}, {W::kCounterValue, 4}}},
          {16004, {{0x2A, 0}, {0x0F, 20}}, {}, {{W::kCounterValue, 20}}},
          {16004, {{0x0F, 0}}, {}, {{W::kCounterState, 2}, {W::kCounterValue, 20}}},
          {16004, {}, {W::kFirstMegaShoot}, {{W::kCounterState, 0}, {W::kCounterValue, 0}}}}},
        {"other value: shield",
         {{16005, {{0x2A, 42}, {0x0F, 9}}}, {16005, {{0x0F, -3}}}, {16005, {}, {W::kFirstShield}}}},
        {"needs 4 to start",
         {{16004, {{0x2A, 42}, {0x0F, 3}}, {}, {{W::kCounterState, 0}}}, {16004, {{0x0F, 0}}}, {16004, {}}}},
        {"not in 16003", {{16003, {{0x2A, 42}, {0x0F, 9}}, {}, {{W::kCounterState, 0}}}}},
    };
    for (const Timeline& timeline : timelines) {
        play(timeline);
    }
}

// The values of var 0x67 run from 109 to 237 in steps of 32. The state counts how many have been
// met, and the fifth raises the achievement and sets it back to 0.
TEST_F(ProgressWatcher, FreeFallNeedsTheFiveValuesInARow)
{
    // Makes a step's variable change for var 0x67, the only one these timelines use.
    auto at = [](int16_t v67) { return std::pair<uint8_t, int16_t>{0x67, v67}; };
    // Repeating the value just met keeps the state, while a different one drops it to 0. After
    // 109, 141, 150 the later 173, 205 and 237 count for nothing, and only a new 109 brings the
    // state back to 1.
    const Timeline timelines[] = {
        {"in a row, repeats allowed",
         {{16006, {at(109)}},
          {16006, {at(109)}},
          {16006, {at(141)}},
          {16006, {at(173)}},
          {16006, {at(173)}},
          {16006, {at(205)}, {}, {{W::kFreeFallState, 4}}},
          {16006, {at(237)}, {W::kFreeFall}, {{W::kFreeFallState, 0}}}}},
        {"broken, then restarted",
         {{16006, {at(109)}},
          {16006, {at(141)}},
          {16006, {at(150)}, {}, {{W::kFreeFallState, 0}}},
          {16006, {at(173)}},
          {16006, {at(205)}},
          {16006, {at(237)}},
          {16006, {at(109)}, {}, {{W::kFreeFallState, 1}}},
          {16006, {at(141)}},
          {16006, {at(173)}},
          {16006, {at(205)}},
          {16006, {at(237)}, {W::kFreeFall}}}},
        {"a wrong last value ends it",
         {{16006, {at(109)}},
          {16006, {at(141)}},
          {16006, {at(173)}},
          {16006, {at(205)}},
          {16006, {at(236)}, {}, {{W::kFreeFallState, 0}}},
          {16006, {at(237)}}}},
    };
    for (const Timeline& timeline : timelines) {
        play(timeline);
    }
}

// State 1 needs var 0xF9 at 100 and var 0x01 at 170 in part 16007. It then holds while both move
// on, as with 0 and 50, and becomes 2 when 0x01 reaches 0. Without state 1, a 0 in 0x01 does
// nothing.
TEST_F(ProgressWatcher, EndSequenceNeedsTheScrollAndPositionFirst)
{
    const Timeline timelines[] = {
        {"ends",
         {{16007, {{0xF9, 100}, {0x01, 170}}, {}, {{W::kEndSequenceState, 1}}},
          {16007, {{0xF9, 0}, {0x01, 50}}, {}, {{W::kEndSequenceState, 1}}},
          {16007, {{0x01, 0}}, {}, {{W::kEndSequenceState, 2}}}}},
        {"position 0 alone", {{16007, {{0x01, 0}}, {}, {{W::kEndSequenceState, 0}}}}},
        {"only in 16007", {{16006, {{0xF9, 100}, {0x01, 170}}, {}, {{W::kEndSequenceState, 0}}}}},
    };
    for (const Timeline& timeline : timelines) {
        play(timeline);
    }
}

// Var 0xE3 other than 0 marks a death, and the part, var 0x67 and earlier movement choose the
// trigger. Any nonzero value keeps the death going: 0xE3 changing from 1 to 2 leaves the unarmed
// trigger at 1.
TEST_F(ProgressWatcher, DeathTriggersSelectTipsAndClearWhenTheDeathEnds)
{
    // The pool and climb triggers are built up before the death. For the pool, var 0x15 at 217
    // gives 1 and at 170 gives 2, the death makes it 3 and its end 0. The climb reaches 4 through
    // vars 0x0E and 0x03, then 5 on the death.
    const Timeline timelines[] = {
        {"first trap", {{16002, {{0x67, 2}, {0xE3, 1}}, {}, {{W::kFirstTrapTrigger, 1}}}}},
        {"zone 6", {{16002, {{0x67, 6}, {0xE3, 1}}, {}, {{W::kZone6Trigger, 1}, {W::kFirstTrapTrigger, 0}}}}},
        {"pool",
         {{16002, {{0x67, 3}, {0x15, 217}}, {}, {{W::kPoolTrigger, 1}}},
          {16002, {{0x15, 170}}, {}, {{W::kPoolTrigger, 2}}},
          {16002, {{0xE3, 1}}, {}, {{W::kPoolTrigger, 3}}},
          {16002, {{0xE3, 0}}, {}, {{W::kPoolTrigger, 0}}}}},
        {"climb",
         {{16002, {{0x67, 1}, {0x0E, 130}}},
          {16002, {{0x0E, 175}}},
          {16002, {{0x03, 30}}},
          {16002, {{0x03, 0}}, {}, {{W::kClimbTrigger, 4}}},
          {16002, {{0xE3, 1}}, {}, {{W::kClimbTrigger, 5}}}}},
        {"part 16004", {{16004, {{0x67, 40}, {0xE3, 1}}, {}, {{W::kPart16004Trigger, 1}}}}},
        {"armed", {{16003, {{0x67, 4}, {0x0A, 1}, {0xE3, 1}}, {}, {{W::kArmedTrigger, 1}, {W::kUnarmedTrigger, 0}}}}},
        {"unarmed",
         {{16003, {{0x67, 1}, {0xE3, 1}}, {}, {{W::kUnarmedTrigger, 1}}},
          {16003, {{0xE3, 2}}, {}, {{W::kUnarmedTrigger, 1}}},
          {16003, {{0xE3, 0}}, {}, {{W::kUnarmedTrigger, 0}}}}},
        {"unarmed outside the zone", {{16003, {{0x67, 5}, {0xE3, 1}}, {}, {{W::kUnarmedTrigger, 0}}}}},
    };
    for (const Timeline& timeline : timelines) {
        play(timeline);
    }
}

// Each rule of part 16004, played in part 16004 and again with the same
// variables in part 16005: only the first acts.
TEST_F(ProgressWatcher, ThePart16004RulesActOnlyInPart16004)
{
    using Vars = std::vector<std::pair<uint8_t, int16_t>>;
    // One rule with the variable changes that lead to it; unlike a timeline, it is checked only
    // after its last step.
    struct Rule {
        const char* name;
        std::vector<Vars> steps;
        int achievement; // -1: the rule sets a field
        W::Field field;
        int32_t value;
    };
    // Rows with an achievement fill the field and value columns only to complete the initialiser;
    // the check does not read them. An empty step is an update in which no variable changes.
    const Rule rules[] = {
        {"touch steering", {{{0x67, 237}, {0x18, -100}}}, -1, W::kTouchSteering, 1},
        {"lift", {{{0x67, 138}, {0x49, 21}}}, -1, W::kLiftState, 1},
        {"warrior", {{{0xC1, 0x4}}}, W::kWarrior, W::kDeathState, 0},
        {"cowboy", {{{0x67, 109}, {0x78, 255}}, {}, {{0x88, -1}, {0x89, -1}}}, W::kCowboy, W::kDeathState, 0},
        {"escape water", {{{0x67, 135}, {0xAF, 170}}, {{0xAF, 88}}}, W::kEscapeWater, W::kDeathState, 0},
        {"jump tip", {{{0x67, 40}, {0xE3, 1}}}, -1, W::kPart16004Trigger, 1},
        {"steering tip", {{{0x67, 237}, {0x18, -100}}, {}, {{0xE3, 1}}}, -1, W::kSteeringTrigger, 1},
    };
    for (const Rule& rule : rules) {
        for (uint16_t part : {16004, 16005}) {
            SCOPED_TRACE(testing::Message() << rule.name << " in part " << part);
            // Both parts start from a cleared watcher and zeroed variables, so nothing from the
            // run in 16004 can carry over into 16005.
            watcher.clearSession();
            watcher.clearPersistent();
            engine.vars.fill(0);
            engine.currentPart = part;
            for (const Vars& step : rule.steps) {
                for (auto [index, value] : step) {
                    engine.vars[index] = value;
                }
                watcher.update();
            }
            const bool acts = part == 16004;
            if (rule.achievement >= 0) {
                EXPECT_EQ(watcher.achievement(rule.achievement), acts);
            } else {
                // In the other part the field must still hold the 0 that clearSession left there.
                EXPECT_EQ(watcher.field(rule.field), acts ? rule.value : 0);
            }
        }
    }
}

// The update in which var 0xE3 goes back to 0 clears all eight death
// triggers, whatever the death would have chosen, and changes nothing else.
TEST_F(ProgressWatcher, TheEndOfADeathClearsEveryDeathTriggerAndNothingElse)
{
    const W::Field triggers[] = {W::kFirstTrapTrigger, W::kZone6Trigger,      W::kClimbTrigger,
                                 W::kPoolTrigger,      W::kSteeringTrigger,   W::kPart16004Trigger,
                                 W::kArmedTrigger,     W::kUnarmedTrigger};
    engine.currentPart = 16002;
    engine.vars[0x67] = 6; // a zone-6 death, were var 0xE3 1
    // Gives each session word its own nonzero value, word 3 getting 103 for example, so that any
    // stray write shows up in the comparison.
    for (int word = 0; word < W::kSessionWords; ++word) {
        watcher.setField(static_cast<W::Field>(word), 100 + word);
    }
    // The remembered values are made to match the variables, because an update refreshes them and
    // would otherwise change more words. The exception is var 0xE3, remembered as 1 while the
    // variable is 0: that difference is the end of a death.
    watcher.setField(W::kDeathState, W::kNoDeath);
    watcher.setField(W::kPrevious67, 6);
    watcher.setField(W::kPreviousE3, 1);
    watcher.setField(W::kPreviousTouchSteering, watcher.field(W::kTouchSteering));
    // The expected block is the state before the update with nine words set to 0: the eight
    // triggers and the remembered 0xE3.
    std::vector<int32_t> expected;
    for (int word = 0; word < W::kSessionWords; ++word) {
        expected.push_back(watcher.field(static_cast<W::Field>(word)));
    }
    for (W::Field trigger : triggers) {
        expected[size_t(trigger)] = 0;
    }
    expected[size_t(W::kPreviousE3)] = 0;

    watcher.update();
    std::vector<int32_t> after;
    for (int word = 0; word < W::kSessionWords; ++word) {
        after.push_back(watcher.field(static_cast<W::Field>(word)));
    }
    EXPECT_EQ(after, expected);
}

// Var 0xE3 stays 1 for three updates. The first reports the beginning and the other two a death in
// progress, so the count must stay at 1.
TEST_F(ProgressWatcher, DeathCountsOnceAndLastsUntilTheVariableClears)
{
    engine.currentPart = 16002;
    // A nonzero value to be cleared: the updates of a death are expected to leave 0 in this
    // variable.
    engine.vars[0xE0] = 7;
    engine.vars[0xE3] = 1;
    const int32_t states[] = {W::kDeathBegan, W::kDeathInProgress, W::kDeathInProgress};
    for (int32_t state : states) {
        watcher.update();
        EXPECT_EQ(watcher.deathState(), state);
    }
    EXPECT_EQ(watcher.deathCount.load(), 1);
    EXPECT_TRUE((watcher.firstDeathSeen.load() != 0));
    EXPECT_EQ(engine.vars[0xE0], 0);
    engine.vars[0xE3] = 0;
    watcher.update();
    EXPECT_EQ(watcher.deathState(), W::kNoDeath);
}

// The achievement depends on the count reaching exactly 100, not on being past it.
TEST_F(ProgressWatcher, DeterminationAtTheHundredthDeathOnly)
{
    struct Case {
        int32_t startCount;
        int deaths;
        bool raised;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The count stops at its largest value.
    const Case cases[] = {{98, 1, false}, {98, 2, true}, {100, 1, false}, {150, 3, false}, {kMax - 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.startCount << ", " << c.deaths << " deaths");
        watcher.clearPersistent();
        watcher.clearSession();
        watcher.deathCount = c.startCount;
        // One death takes three updates: the second must not count it again, and the third, with
        // the variable back at 0, lets the next 1 count as a new death.
        for (int death = 0; death < c.deaths; ++death) {
            engine.vars[0xE3] = 1;
            watcher.update();
            watcher.update();
            engine.vars[0xE3] = 0;
            watcher.update();
        }
        // The sum is made in 64 bits, since adding 2 to kMax - 1 would overflow an int32_t.
        EXPECT_EQ(watcher.deathCount.load(), int32_t(std::min<int64_t>(int64_t{c.startCount} + c.deaths, kMax)));
        EXPECT_EQ(watcher.achievement(W::kDetermination), c.raised);
    }
}

TEST_F(ProgressWatcher, TraceNamesAchievementsDeathsAndTips)
{
    std::vector<std::string> lines;
    // The sink refers to a local list, so it has to be removed before the test returns.
    setTraceSink([&](const std::string& line) { lines.push_back(line); });
    play({"",
          {{16003, {{0xC1, 0x8}}, {W::kSecretUfo}},
           {16003, {{0x67, 2}, {0x0A, 1}, {0xE3, 1}}},
           {16003, {{0xC1, 0x9}}, {W::kFirstShield}}}});
    setTraceSink(nullptr);
    // The second step logs two lines, the tip ahead of the death, and the achievements appear by
    // their index.
    EXPECT_EQ(lines, (std::vector<std::string>{"achievement 3", "tip shield", "death 1", "achievement 4"}));
}

// Saves both blocks, reads them into a second watcher and compares, with values in each that
// differ from a cleared watcher.
TEST_F(ProgressWatcher, SessionAndPersistentPartsRoundTrip)
{
    // The death begins in the first step and is still going in the second, so the saved death
    // state is 2, in progress.
    play({"", {{16002, {{0x67, 3}, {0x15, 217}, {0xE3, 1}}}, {16003, {{0xC1, 0x8}}, {W::kSecretUfo}}}});
    watcher.tipShown[5] = 1;
    qmsave::Writer session, persistent;
    watcher.writeSession(session);
    watcher.writePersistent(persistent);
    ASSERT_EQ(session.bytes().size(), W::kSessionSize);
    ASSERT_EQ(persistent.bytes().size(), W::kPersistentSize);
    // The block opens with its check word and the death state.
    EXPECT_EQ(session.bytes().substr(0, 8), std::string("\xB1\x4A\x01\x00\x02\x00\x00\x00", 8));

    // This watcher is given no engine, as it only reads and writes blocks and is never updated.
    QmProgressWatcher copy;
    // A reader takes a pointer and a size, so the writers have to stay alive and unchanged while
    // their bytes are read.
    qmsave::Reader sessionIn(reinterpret_cast<const uint8_t*>(session.bytes().data()), session.bytes().size());
    qmsave::Reader persistentIn(reinterpret_cast<const uint8_t*>(persistent.bytes().data()), persistent.bytes().size());
    copy.readSession(sessionIn);
    copy.readPersistent(persistentIn);
    EXPECT_EQ(copy.deathState(), W::kDeathInProgress);
    EXPECT_EQ(copy.field(W::kPoolTrigger), 1);
    EXPECT_EQ(copy.deathCount.load(), 1);
    EXPECT_TRUE(copy.achievement(W::kSecretUfo));
    EXPECT_TRUE((copy.tipShown[5].load() != 0));
    EXPECT_TRUE((copy.firstDeathSeen.load() != 0));
    // Writing the copy out again compares the whole session block, including the fields not
    // checked by name above.
    qmsave::Writer again;
    copy.writeSession(again);
    EXPECT_EQ(again.bytes(), session.bytes());
}

} // namespace
