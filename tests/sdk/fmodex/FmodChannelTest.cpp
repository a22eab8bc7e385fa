// Channel handles: what each operation answers in each state of its channel,
// channel stealing, and the release of a sound that is playing.
#include "FmodTestSupport.h"

#include <functional>
#include <string>

namespace {

using fmodtest::LoopbackSystem;

// The ways a channel can get on after it was started. Ended, Stopped and Released are reached
// differently but answer alike; Stolen has an error of its own.
enum class State { Playing, Paused, Ended, Stopped, Stolen, Released };

struct StateCase {
    const char* name;
    State state;
    // The answer of every operation in this state; no operation has an exception. A paused channel
    // still counts as playing.
    FMOD_RESULT expected;
    bool isPlaying;
    bool isPaused;
};

const StateCase kStates[] = {
    {"playing", State::Playing, FMOD_OK, true, false},
    {"paused", State::Paused, FMOD_OK, true, true},
    {"ended", State::Ended, FMOD_ERR_INVALID_HANDLE, false, false},
    {"stopped", State::Stopped, FMOD_ERR_INVALID_HANDLE, false, false},
    {"stolen", State::Stolen, FMOD_ERR_CHANNEL_STOLEN, false, false},
    {"released", State::Released, FMOD_ERR_INVALID_HANDLE, false, false},
};

struct Operation {
    const char* name;
    // Output values are dropped inside the calls, as this table is about result codes; the flags
    // have their own test.
    std::function<FMOD_RESULT(FMOD_CHANNEL*)> call;
};

const Operation kOperations[] = {
    {"SetPaused(true)", [](FMOD_CHANNEL* c) { return FMOD_Channel_SetPaused(c, true); }},
    {"SetPaused(false)", [](FMOD_CHANNEL* c) { return FMOD_Channel_SetPaused(c, false); }},
    {"GetPaused",
     [](FMOD_CHANNEL* c) {
         FMOD_BOOL paused = 0;
         return FMOD_Channel_GetPaused(c, &paused);
     }},
    {"IsPlaying",
     [](FMOD_CHANNEL* c) {
         FMOD_BOOL playing = 0;
         return FMOD_Channel_IsPlaying(c, &playing);
     }},
    {"Stop", [](FMOD_CHANNEL* c) { return FMOD_Channel_Stop(c); }},
    {"SetMode(loop)", [](FMOD_CHANNEL* c) { return FMOD_Channel_SetMode(c, FMOD_LOOP_NORMAL); }},
    {"SetMode(off)", [](FMOD_CHANNEL* c) { return FMOD_Channel_SetMode(c, FMOD_LOOP_OFF); }},
    {"SetFrequency", [](FMOD_CHANNEL* c) { return FMOD_Channel_SetFrequency(c, 22050.0f); }},
    {"SetVolume", [](FMOD_CHANNEL* c) { return FMOD_Channel_SetVolume(c, 0.5f); }},
    {"GetPosition",
     [](FMOD_CHANNEL* c) {
         unsigned ms = 0;
         return FMOD_Channel_GetPosition(c, &ms, FMOD_TIMEUNIT_MS);
     }},
    {"SetPosition", [](FMOD_CHANNEL* c) { return FMOD_Channel_SetPosition(c, 10, FMOD_TIMEUNIT_MS); }},
};

class ChannelStates : public LoopbackSystem {
protected:
    // A channel brought into the state; the other seven channels are busy
    // with a long looping sound, so a new sound steals the oldest channel.
    FMOD_CHANNEL* channelIn(State state)
    {
        // 4410 frames last 0.1 s, short enough to be rendered to the end for the Ended state.
        FMOD_SOUND* sound = toneSound(4410);
        FMOD_CHANNEL* channel = play(sound);
        switch (state) {
        case State::Playing:
            break;
        case State::Paused:
            // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
            EXPECT_EQ(FMOD_Channel_SetPaused(channel, true), FMOD_OK);
            break;
        case State::Ended:
            // 64 frames more than the sound has, so that the end is surely passed.
            render(4410 + 64);
            break;
        case State::Stopped:
            EXPECT_EQ(FMOD_Channel_Stop(channel), FMOD_OK);
            break;
        case State::Stolen: {
            // Seven of the eight plays take the free channels and the last steals the oldest, the
            // channel under test. The sound loops because one that ended would free its channel.
            FMOD_SOUND* busy = toneSound(44100, 44100, true);
            for (int i = 0; i < 8; ++i)
                play(busy);
            break;
        }
        case State::Released:
            EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
            break;
        }
        // The handle is returned even where it no longer refers to a live channel; that is what
        // the callers probe.
        return channel;
    }
};

TEST_F(ChannelStates, EveryOperationAnswersByTheStateOfItsChannel)
{
    for (const StateCase& state : kStates) {
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(state.name) + " / " + op.name);
            FMOD_CHANNEL* channel = channelIn(state.state);
            EXPECT_EQ(op.call(channel), state.expected);
            // Operations such as Stop change the channel, and Stolen fills the whole system, so
            // nothing may carry over to the next pair. SetUp also leaves a system in place after
            // the last one.
            FMOD_System_Release(system);
            SetUp(); // a fresh system for each pair
        }
    }
}

TEST_F(ChannelStates, PlayingAndPausedFlagsByState)
{
    for (const StateCase& state : kStates) {
        SCOPED_TRACE(state.name);
        FMOD_CHANNEL* channel = channelIn(state.state);
        // Neither 0 nor 1: if a call on a dead handle left its output untouched, the 7 would read
        // as true and fail the check.
        FMOD_BOOL playing = 7, paused = 7;
        FMOD_Channel_IsPlaying(channel, &playing);
        FMOD_Channel_GetPaused(channel, &paused);
        EXPECT_EQ(playing != 0, state.isPlaying);
        EXPECT_EQ(paused != 0, state.isPaused);
        FMOD_System_Release(system);
        SetUp();
    }
}

TEST_F(LoopbackSystem, TheNinthSoundStealsTheOldestChannelAndPlayNeverFails)
{
    FMOD_SOUND* sound = toneSound(44100, 44100, true);
    std::vector<FMOD_CHANNEL*> channels;
    // With eight channels, the ninth play takes the channel of handle 0 and the tenth that of
    // handle 1. Handles 2 to 9 are the eight that remain.
    for (int i = 0; i < 10; ++i) {
        channels.push_back(play(sound));
        ASSERT_NE(channels.back(), nullptr);
    }
    EXPECT_EQ(playing(channels[0]), FMOD_ERR_CHANNEL_STOLEN);
    EXPECT_EQ(playing(channels[1]), FMOD_ERR_CHANNEL_STOLEN);
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(playing(channels[size_t(i)]), FMOD_OK) << i;
}

TEST_F(LoopbackSystem, AFreeChannelIsTakenBeforeAnyIsStolen)
{
    FMOD_SOUND* busy = toneSound(44100, 44100, true);
    std::vector<FMOD_CHANNEL*> channels;
    for (int i = 0; i < 8; ++i)
        channels.push_back(play(busy));
    // Frees a channel from the middle: if the next play stole the oldest instead, handle 0 would
    // fail in the loop below.
    ASSERT_EQ(FMOD_Channel_Stop(channels[3]), FMOD_OK);
    FMOD_CHANNEL* next = play(busy);
    for (int i = 0; i < 8; ++i) {
        if (i != 3) {
            EXPECT_EQ(playing(channels[size_t(i)]), FMOD_OK) << i;
        }
    }
    // The old handle must not come alive again with the new sound, nor report stealing, since its
    // channel was given up first.
    EXPECT_EQ(playing(channels[3]), FMOD_ERR_INVALID_HANDLE); // stopped, then reused
    EXPECT_EQ(playing(next), FMOD_OK);
}

TEST_F(LoopbackSystem, ReleasingASoundSilencesEveryChannelPlayingIt)
{
    FMOD_SOUND* sound = toneSound(4410);
    FMOD_SOUND* other = toneSound(4410);
    FMOD_CHANNEL* a = play(sound);
    FMOD_CHANNEL* b = play(sound);
    FMOD_CHANNEL* kept = play(other);
    // Muted but still playing, so the render below must be exactly zero unless a channel of the
    // released sound is still heard.
    ASSERT_EQ(FMOD_Channel_SetVolume(kept, 0.0f), FMOD_OK);
    ASSERT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
    EXPECT_EQ(playing(a), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing(b), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing(kept), FMOD_OK);
    for (float sample : render(256))
        EXPECT_EQ(sample, 0.0f);
    // A second release is answered with an error, so a released sound's handle is still recognised
    // as dead.
    EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_ERR_INVALID_HANDLE);
}

TEST_F(LoopbackSystem, HandlesOfAReleasedSystemAreInvalid)
{
    FMOD_CHANNEL* channel = play(toneSound(4410));
    FMOD_System_Release(system);
    EXPECT_EQ(playing(channel), FMOD_ERR_INVALID_HANDLE);
    // The new system might reuse the old one's memory or channel numbers; the stale handle must be
    // refused even so.
    SetUp();
    EXPECT_EQ(playing(channel), FMOD_ERR_INVALID_HANDLE); // a new system does not adopt it
}

} // namespace
