// What the loopback device hears: exact samples for known sounds, copies of
// memory images, frequency, volume, looping and positions.
#include "FmodTestSupport.h"

#include <cstring>
#include <memory>

namespace {

using fmodtest::LoopbackSystem;

// 16-bit full scale is 32768, so 8192 at volume 1 is 0.25. Dividing by a power of two is exact in
// float, as is halving, which is why the tests can compare for equality.
float expectedSample(int16_t value, float volume) { return float(value) / 32768.0f * volume; }

struct Layout {
    const char* name;
    uint16_t channels;
    uint16_t bits;
};

const Layout kLayouts[] = {{"mono 8", 1, 8}, {"mono 16", 1, 16}, {"stereo 8", 2, 8}, {"stereo 16", 2, 16}};

TEST_F(LoopbackSystem, AKnownWavAtAKnownFrequencyAndVolumeGivesTheExpectedSamples)
{
    constexpr size_t kFrames = 600;
    constexpr float kVolume = 0.5f;
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        std::vector<int16_t> samples(kFrames * layout.channels);
        // The values are multiples of 256 from -32000 to 31744, so storing them in 8 bits loses
        // nothing. Sample 1 is (131 - 125) * 256 = 1536.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t((int(i * 131 % 250) - 125) * 256); // exact in 8 bits too
        // 22050 Hz played at 44100 Hz on the 44100 Hz mix: one source frame per output frame.
        FMOD_SOUND* sound = memorySound(qmdata::wavFile(layout.channels, layout.bits, 22050, samples));
        FMOD_CHANNEL* channel = play(sound);
        // The frequency must be set before anything is rendered: at the sound's own 22050 Hz each
        // source frame would span two output frames and the comparison by index would fail.
        ASSERT_EQ(FMOD_Channel_SetFrequency(channel, 44100.0f), FMOD_OK);
        ASSERT_EQ(FMOD_Channel_SetVolume(channel, kVolume), FMOD_OK);
        const std::vector<float> out = render(kFrames + 100);
        for (size_t i = 0; i < kFrames; ++i) {
            const int16_t left = samples[i * layout.channels];
            // Output is always stereo; for mono this is the same sample as left, so both sides
            // must carry it.
            const int16_t right = samples[i * layout.channels + layout.channels - 1];
            ASSERT_EQ(out[2 * i], expectedSample(left, kVolume)) << "frame " << i;
            ASSERT_EQ(out[2 * i + 1], expectedSample(right, kVolume)) << "frame " << i;
        }
        // The 100 frames rendered beyond the sound must be exact silence, with no repeated or
        // leftover samples.
        for (size_t i = kFrames * 2; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0.0f) << "after the end, sample " << i;
        EXPECT_EQ(playing(channel), FMOD_ERR_INVALID_HANDLE);
        FMOD_Sound_Release(sound);
    }
}

TEST_F(LoopbackSystem, MemoryIsCopiedAtCreation)
{
    const std::vector<int16_t> samples = ramp(300);
    const qmdata::Bytes image = qmdata::wavFile(1, 16, 44100, samples);
    auto buffer = std::make_unique<uint8_t[]>(image.size());
    std::memcpy(buffer.get(), image.data(), image.size());
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = unsigned(image.size());
    FMOD_SOUND* sound = nullptr;
    ASSERT_EQ(FMOD_System_CreateSound(system, reinterpret_cast<const char*>(buffer.get()),
                                      FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_LOOP_OFF, &info, &sound),
              FMOD_OK);
    // Overwritten, then freed: a sound that still pointed into the buffer would play the filler or
    // read freed memory instead of the ramp.
    std::memset(buffer.get(), 0x5A, image.size());
    buffer.reset();
    play(sound);
    const std::vector<float> out = render(300);
    for (size_t i = 0; i < 300; ++i)
        ASSERT_EQ(out[2 * i], expectedSample(samples[i], 1.0f)) << i;
}

TEST_F(LoopbackSystem, FrequencyIsInAbsoluteHertz)
{
    // 441 frames at 44100 Hz last 10 ms at their own rate, 40 ms at 11025 Hz.
    struct Case {
        float hz;
        // Output frames at 44100 Hz: 441 * 44100 / 11025 = 1764, and 441 / 2 = 220.5, rounded up
        // to 221.
        unsigned lastsFrames;
    };
    for (const Case& c : {Case{44100.0f, 441}, Case{11025.0f, 1764}, Case{88200.0f, 221}}) {
        SCOPED_TRACE(c.hz);
        FMOD_SOUND* sound = toneSound(441);
        FMOD_CHANNEL* channel = play(sound);
        ASSERT_EQ(FMOD_Channel_SetFrequency(channel, c.hz), FMOD_OK);
        // Stops 8 frames before the expected end; the next render goes 8 beyond it, so the length
        // is pinned to within 8 frames.
        render(c.lastsFrames - 8);
        EXPECT_EQ(playing(channel), FMOD_OK);
        render(16);
        EXPECT_EQ(playing(channel), FMOD_ERR_INVALID_HANDLE);
        FMOD_Sound_Release(sound);
    }
}

TEST_F(LoopbackSystem, FrequencyMustBePositive)
{
    FMOD_CHANNEL* channel = play(toneSound(441));
    EXPECT_EQ(FMOD_Channel_SetFrequency(channel, 0.0f), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMOD_Channel_SetFrequency(channel, -1.0f), FMOD_ERR_INVALID_PARAM);
}

TEST_F(LoopbackSystem, VolumeIsClampedToZeroToOne)
{
    const std::vector<int16_t> samples(64, 8192);
    for (float volume : {1.5f, -0.2f}) {
        FMOD_SOUND* sound = memorySound(qmdata::wavFile(1, 16, 44100, samples));
        FMOD_CHANNEL* channel = play(sound);
        // A volume out of range is accepted and clamped, unlike a frequency that is not positive,
        // which is an error.
        ASSERT_EQ(FMOD_Channel_SetVolume(channel, volume), FMOD_OK);
        // 8192 is 0.25 of full scale. 1.5 must act as 1, giving 0.25 and not 0.375; -0.2 must give
        // silence and not an inverted signal.
        EXPECT_EQ(render(1)[0], volume > 1.0f ? 0.25f : 0.0f) << volume;
        FMOD_Sound_Release(sound);
    }
}

TEST_F(LoopbackSystem, PositionRoundTripsInMilliseconds)
{
    for (uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u}) {
        FMOD_SOUND* sound = toneSound(rate * 2, rate); // two seconds
        FMOD_CHANNEL* channel = play(sound);
        ASSERT_EQ(FMOD_Channel_SetPaused(channel, true), FMOD_OK);
        // Rates such as 11025 Hz have no whole number of frames per millisecond. 1 ms is 11.025
        // frames, and frame 11 is 0.998 ms, so rounding down both ways would read back 0. 1999 is
        // the last whole millisecond of the sound.
        for (unsigned ms : {0u, 1u, 7u, 123u, 999u, 1999u}) {
            ASSERT_EQ(FMOD_Channel_SetPosition(channel, ms, FMOD_TIMEUNIT_MS), FMOD_OK);
            unsigned read = 0;
            ASSERT_EQ(FMOD_Channel_GetPosition(channel, &read, FMOD_TIMEUNIT_MS), FMOD_OK);
            EXPECT_EQ(read, ms) << rate << " Hz";
        }
        // A position read while playing and written back reads the same.
        ASSERT_EQ(FMOD_Channel_SetPosition(channel, 0, FMOD_TIMEUNIT_MS), FMOD_OK);
        ASSERT_EQ(FMOD_Channel_SetPaused(channel, false), FMOD_OK);
        // 1237 output frames are about 28.05 ms, so the channel stands between two whole
        // milliseconds when it is read.
        render(1237);
        unsigned now = 0, again = 0;
        ASSERT_EQ(FMOD_Channel_GetPosition(channel, &now, FMOD_TIMEUNIT_MS), FMOD_OK);
        ASSERT_EQ(FMOD_Channel_SetPosition(channel, now, FMOD_TIMEUNIT_MS), FMOD_OK);
        ASSERT_EQ(FMOD_Channel_GetPosition(channel, &again, FMOD_TIMEUNIT_MS), FMOD_OK);
        EXPECT_EQ(again, now) << rate << " Hz";
        // The length itself is already out of range: valid positions run from 0 to 1999 ms.
        EXPECT_EQ(FMOD_Channel_SetPosition(channel, 2000, FMOD_TIMEUNIT_MS), FMOD_ERR_INVALID_POSITION);
        FMOD_Sound_Release(sound);
    }
}

TEST_F(LoopbackSystem, PositionAdvancesWithRenderedTimeAndHoldsWhilePaused)
{
    FMOD_CHANNEL* channel = play(toneSound(44100));
    render(4410);
    unsigned ms = 0;
    ASSERT_EQ(FMOD_Channel_GetPosition(channel, &ms, FMOD_TIMEUNIT_MS), FMOD_OK);
    EXPECT_EQ(ms, 100u);
    ASSERT_EQ(FMOD_Channel_SetPaused(channel, true), FMOD_OK);
    // Another 100 ms of output passes, but the paused channel must not move; after resuming, 441
    // frames add just 10 ms.
    render(4410);
    ASSERT_EQ(FMOD_Channel_GetPosition(channel, &ms, FMOD_TIMEUNIT_MS), FMOD_OK);
    EXPECT_EQ(ms, 100u);
    ASSERT_EQ(FMOD_Channel_SetPaused(channel, false), FMOD_OK);
    render(441);
    ASSERT_EQ(FMOD_Channel_GetPosition(channel, &ms, FMOD_TIMEUNIT_MS), FMOD_OK);
    EXPECT_EQ(ms, 110u);
}

TEST_F(LoopbackSystem, ASeekedPausedSoundResumesFromThere)
{
    const std::vector<int16_t> samples = ramp(4410);
    FMOD_CHANNEL* channel = play(memorySound(qmdata::wavFile(1, 16, 44100, samples)));
    ASSERT_EQ(FMOD_Channel_SetPaused(channel, true), FMOD_OK);
    ASSERT_EQ(FMOD_Channel_SetPosition(channel, 50, FMOD_TIMEUNIT_MS), FMOD_OK); // frame 2205
    ASSERT_EQ(FMOD_Channel_SetPaused(channel, false), FMOD_OK);
    // The first output frame must already be the sought one: neither the start of the sound nor a
    // gap may be heard after resuming.
    const std::vector<float> out = render(4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(out[2 * i], expectedSample(samples[2205 + i], 1.0f)) << i;
}

TEST_F(LoopbackSystem, LoopModeComesFromTheSoundAndTheChannelCanChangeIt)
{
    FMOD_CHANNEL* looping = play(toneSound(441, 44100, true));
    FMOD_CHANNEL* once = play(toneSound(441));
    // The sound was made without looping; the mode set here overrides that for this one channel.
    ASSERT_EQ(FMOD_Channel_SetMode(once, FMOD_LOOP_NORMAL), FMOD_OK);
    render(441 * 3);
    EXPECT_EQ(playing(looping), FMOD_OK);
    EXPECT_EQ(playing(once), FMOD_OK);
    // The channel finishes its current pass and then ends. It stands at a loop boundary after
    // three whole lengths, so one more length and a margin of 8 frames cover the rest.
    ASSERT_EQ(FMOD_Channel_SetMode(looping, FMOD_LOOP_OFF), FMOD_OK);
    render(441 + 8);
    EXPECT_EQ(playing(looping), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(playing(once), FMOD_OK);
    // The two flags contradict each other, so the call is refused instead of one of them winning.
    EXPECT_EQ(FMOD_Channel_SetMode(once, FMOD_LOOP_OFF | FMOD_LOOP_NORMAL), FMOD_ERR_INVALID_PARAM);
}

} // namespace
