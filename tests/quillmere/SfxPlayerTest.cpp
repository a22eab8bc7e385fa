// The sample player: cached samples and their files, the rate each is played
// at (heard through the loopback), cutting or keeping a channel's sound, the
// 28 slots, the files it refuses, and its block of a save state.
#include "SoundFixture.h"

#include "QmSaveState.h"
#include "audio/AudioPlayer.h"
#include "qmdata/QmDataFiles.h"

#include <cmath>

namespace {

using qmdata::SampleSet;
using qmtest::SoundTest;

using SfxPlayer = SoundTest;

// One tone played at one requested rate. Unless variant is set, the requested rate is first
// multiplied by the ratio of the file's rate; the pitch heard is then toneHz times the resulting
// rate divided by fileRate.
struct RateCase {
    uint32_t fileRate;
    double toneHz;
    float requested;
    bool variant;
    double heardHz;
};

// For the last case, 4971.5 x 2.2176406 gives about 11025, half of the file's 22050, so the 1000
// Hz tone is heard at 500 Hz.
TEST_F(SfxPlayer, EachSampleSoundsAtItsRate)
{
    const RateCase cases[] = {
        {22050, 500.0, 9943.0f, false, 500.0},  // 9943 x 2.2176406 = 22050
        {22050, 500.0, 22050.0f, true, 500.0},  // a variant ignores the ratio
        {44100, 441.0, 9943.0f, false, 441.0},  // 9943 x 4.4352813 = 44100
        {11025, 400.0, 11025.0f, false, 400.0}, // other rates: ratio 1
        {22050, 1000.0, 4971.5f, false, 500.0}, // half the rate, half the pitch
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileRate << " Hz file at " << c.requested << " Hz");
        writeSample("tone", toneWav(c.toneHz, c.fileRate, 1.0));
        // The cases reuse one name for different files, so the cache is emptied first to make
        // cacheSample read the new file.
        player.unloadAll();
        player.cacheSample("tone");
        // After the name come the channel, the requested rate, the volume, the loop flag, the
        // variant flag and the resource id.
        player.playSample("tone", 0, c.requested, 1.0f, false, c.variant, 3);
        // Renders half a second at 44100 frames per second, less than any of the tones lasts, so
        // no silence at the end disturbs the measured pitch.
        EXPECT_NEAR(pitch(render(22050)), c.heardHz, 4.0);
        player.stopAll();
    }
}

// The ratio is chosen by exact file rate: 22049 and 44101 miss by one and get 1.0, like any rate
// without a ratio of its own.
TEST_F(SfxPlayer, RateRatiosFollowTheFileRate)
{
    const std::pair<uint32_t, float> cases[] = {
        {22050, QmSfxPlayer::kRateRatio22050},
        {44100, QmSfxPlayer::kRateRatio44100},
        {22049, 1.0f},
        {44101, 1.0f},
        {11025, 1.0f},
    };
    for (const auto& [rate, ratio] : cases) {
        const std::string name = "rate" + std::to_string(rate);
        writeSample(name, toneWav(100.0, rate, 0.01, 2));
        player.cacheSample(name);
        ASSERT_NE(player.cachedSample(name), nullptr) << rate;
        EXPECT_EQ(player.cachedSample(name)->rateRatio, ratio) << rate;
    }
    // Exact comparison is fine for these floats, because doubling a binary floating-point number
    // does not round it.
    EXPECT_EQ(QmSfxPlayer::kRateRatio44100, 2.0f * QmSfxPlayer::kRateRatio22050);
}

// Both refused calls, one with an uncached name and one with channel 4, must leave no trace line,
// since the trace is compared as a whole. Channels run from 0 to 3.
TEST_F(SfxPlayer, PlayingTracesTheSampleAndAnUncachedNameIsIgnored)
{
    writeSample("file090", toneWav(300.0, 22050, 0.1));
    player.cacheSample("file090");
    player.playSample("file091", 1, 22050.0f, 0.5f, false, true, 91);
    EXPECT_EQ(player.binding(1), QmSfxPlayer::kUnbound);
    player.playSample("file090", 1, 22050.0f, 0.5f, true, true, 90);
    player.playSample("file090", 4, 22050.0f, 0.5f, true, true, 90); // no such channel
    EXPECT_EQ(trace, (std::vector<std::string>{"sample channel 1 file090 frequency 22050 volume 0.500 loop 1"}));
    const SfxSlot& slot = player.slot(player.binding(1));
    EXPECT_EQ(slot.player->volume(), 0.5f);
    EXPECT_TRUE(slot.player->isLoop());
    EXPECT_EQ(slot.resourceId, 90);
}

// A sound on the channel and whether it outlives the next request. It plays on if its resource id
// is one of those that may (81 and 175 here), it does not loop and it has not ended yet.
struct CutCase {
    int32_t resourceId;
    bool loop;
    unsigned framesBefore; // of the first sound, which lasts 441 frames
    bool playsOn;
};

TEST_F(SfxPlayer, ANewRequestCutsTheChannelsSoundUnlessItMayPlayOn)
{
    writeSample("first", toneWav(300.0, 44100, 0.01));
    writeSample("second", toneWav(600.0, 44100, 1.0));
    player.cacheSample("first");
    player.cacheSample("second");
    const CutCase cases[] = {
        {81, false, 100, true}, {175, false, 100, true}, {81, true, 100, false},
        {8, false, 100, false}, {81, false, 600, false}, // ended: nothing to play on
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "resource " << c.resourceId << " loop " << c.loop << " after "
                                        << c.framesBefore);
        player.playSample("first", 2, 44100.0f, 1.0f, c.loop, true, c.resourceId);
        render(c.framesBefore);
        player.playSample("second", 2, 44100.0f, 1.0f, false, true, 5);
        // The first sound always lands in slot 0. If it plays on, the second has to take slot 1;
        // if it is cut, slot 0 is free again and is reused.
        EXPECT_EQ(player.binding(2), c.playsOn ? 1 : 0);
        EXPECT_EQ(player.slot(1).free, !c.playsOn);
        EXPECT_EQ(player.slot(player.binding(2)).sampleName, "second");
        if (c.playsOn) {
            EXPECT_TRUE(player.slot(0).player->isPlaying()) << "the first sound sounds on, unbound";
        }
        // Empties the slots, so that the next case starts from slot 0 again and the slot numbers
        // above hold.
        player.stopAll();
    }
}

// The four sounds fill slots 0 to 3 in order. Slot 0 loses its channel to the long sound but is
// not cut, because 81 may play on; the other three stay bound to channels 0, 1 and 3.
TEST_F(SfxPlayer, EndedSoundsAreReleasedOnceTheirChannelIsUnbound)
{
    writeSample("short", toneWav(300.0, 44100, 0.01));
    writeSample("long", toneWav(300.0, 44100, 1.0));
    player.cacheSample("short");
    player.cacheSample("long");
    player.playSample("short", 0, 44100.0f, 1.0f, false, true, 81); // no-cut, will be unbound
    player.playSample("long", 0, 44100.0f, 1.0f, false, true, 5);
    player.playSample("short", 1, 44100.0f, 1.0f, false, true, 6); // ends, stays bound
    player.playSample("short", 3, 44100.0f, 1.0f, true, true, 6);  // loops
    // A tenth of a second: long past the end of the short sound's 441 frames, well before the end
    // of the long one's 44100.
    render(4410);
    player.releaseFinished();
    EXPECT_TRUE(player.slot(0).free) << "ended and unbound";
    EXPECT_FALSE(player.slot(1).free) << "still playing";
    EXPECT_FALSE(player.slot(2).free) << "ended, but its channel is bound";
    EXPECT_FALSE(player.slot(3).free) << "looping";
    player.stopChannel(1);
    EXPECT_TRUE(player.slot(2).free);
    player.stopChannel(0);
    player.stopChannel(0); // unbound: nothing
    EXPECT_TRUE(player.slot(1).free);
    // The looping sound in slot 3 is the one left, so releasing a slot must also remove its player
    // from the audio manager.
    EXPECT_EQ(state.audioManager->playerCount(), 1);
}

// Channel 0 fills all slots but one, because each new request leaves the previous sound playing
// unbound. Channel 3 then takes the last slot, and from there a request succeeds only if it can
// cut its own channel's sound.
TEST_F(SfxPlayer, WhenAllSlotsAreBusyOnlyTheChannelsOwnSlotCanBeTaken)
{
    writeSample("tone", toneWav(300.0, 44100, 1.0));
    player.cacheSample("tone");
    for (int i = 0; i < QmSfxPlayer::kSlotCount - 1; ++i) {
        player.playSample("tone", 0, 44100.0f, 1.0f, false, true, 81); // each plays on, unbound
    }
    player.playSample("tone", 3, 44100.0f, 1.0f, true, true, 8);
    EXPECT_EQ(player.binding(3), QmSfxPlayer::kSlotCount - 1);
    player.playSample("tone", 3, 44100.0f, 1.0f, false, true, 9);
    EXPECT_EQ(player.binding(3), QmSfxPlayer::kSlotCount - 1) << "its own looping sound was cut, its slot reused";
    player.playSample("tone", 1, 44100.0f, 1.0f, false, true, 9);
    EXPECT_EQ(player.binding(1), QmSfxPlayer::kUnbound) << "dropped";
    player.playSample("tone", 0, 44100.0f, 1.0f, false, true, 9);
    // The old sound is unbound before a slot is looked for, so the channel ends up with no sound
    // bound although its last one is still heard.
    EXPECT_EQ(player.binding(0), QmSfxPlayer::kUnbound) << "its sound plays on, so no slot was freed";
    EXPECT_EQ(state.audioManager->playerCount(), QmSfxPlayer::kSlotCount);
}

// A sample file put in the folder of one sound set, the remastering setting in force, and whether
// asking for "file085" must find it.
struct FileCase {
    const char* file;
    SampleSet set;
    bool remastering;
    bool cached;
};

TEST_F(SfxPlayer, SamplesAreReadFromTheFolderOfTheSoundSetOrUnderTheirNameWithB)
{
    const FileCase cases[] = {
        {"file085", SampleSet::Remastered, true, true},    {"file085", SampleSet::Classic, false, true},
        {"file085", SampleSet::Classic, true, false},      {"file085", SampleSet::Remastered, false, false},
        {"file085B", SampleSet::Remastered, true, true},   {"file085B", SampleSet::Classic, false, true},
        {"file085BB", SampleSet::Remastered, true, false}, {"file08", SampleSet::Remastered, true, false},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " remastering " << c.remastering);
        // Each case has a folder of its own holding a single file, so a sample can't be found
        // through a file left by an earlier case.
        qmtest::TempDir folder;
        qmtest::ScopedChdir into(folder.path());
        qmdata::writeSample(folder.path(), c.file, c.set, toneWav(300.0, 22050, 0.01));
        state.musicRemastering = c.remastering;
        player.unloadAll();
        player.cacheSample("file085");
        EXPECT_EQ(player.cachedSample("file085") != nullptr, c.cached);
    }
    // A file that isn't there is not logged, unlike one that is there but can't be read.
    EXPECT_TRUE(log.empty());
}

TEST_F(SfxPlayer, AMalformedFileLeavesTheSampleAbsentWithOneLogLine)
{
    const qmdata::Bytes wav = toneWav(300.0, 22050, 0.05);
    qmdata::Bytes truncated = qmdata::wgzFile(wav);
    truncated.resize(truncated.size() / 2);
    qmdata::Bytes wrongSize = qmdata::wgzFile(wav);
    // A gzip file ends with its unpacked size in four bytes, lowest first. Flipping the lowest bit
    // of the first one makes the stated size wrong by one.
    wrongSize[wrongSize.size() - 4] ^= 1;
    qmdata::Bytes hugeSize = qmdata::wgzFile(wav);
    // The last byte is the highest of the stated size, so 0x7F there claims about 2 GB for a very
    // small file.
    hugeSize[hugeSize.size() - 1] = 0x7F;
    qmdata::Bytes noFmt = wav;
    // The RIFF header takes 12 bytes, so offset 12 is the first letter of "fmt ". With its 8-byte
    // chunk header and 16 bytes of content, the next chunk, "data", begins at 12 + 8 + 16 = 36.
    noFmt[12] = 'x';
    qmdata::Bytes noData = wav;
    noData[36] = 'x';
    const qmdata::Bytes fmtCut(wav.begin(), wav.begin() + 12 + 8 + 4); // "fmt " without its rate
    const qmdata::Bytes files[] = {truncated,
                                   wrongSize,
                                   hugeSize,
                                   wav,                     // not gzip at all
                                   qmdata::Bytes(10, 0x1F), // too short
                                   qmdata::wgzFile(noFmt),
                                   qmdata::wgzFile(noData),
                                   qmdata::wgzFile(fmtCut),
                                   qmdata::wgzFile({})};
    for (const qmdata::Bytes& file : files) {
        // Clearing the log for each file makes the check below count that file's lines alone:
        // exactly one, neither silence nor a message from every stage that fails.
        log.clear();
        qmdata::writeFile(qmdata::samplePath(dir.path(), "file086", SampleSet::Remastered), file);
        player.unloadAll();
        player.cacheSample("file086");
        EXPECT_EQ(player.cachedSample("file086"), nullptr);
        EXPECT_EQ(log.size(), 1u);
    }
}

TEST_F(SfxPlayer, ASampleOfNeitherOneNorTwoChannelsCountsAsMissing)
{
    for (uint16_t channels : {uint16_t(0), uint16_t(3), uint16_t(6)}) {
        SCOPED_TRACE(channels);
        log.clear();
        qmdata::WavFormat format;
        format.channels = channels;
        writeSample("file087", qmdata::wavFile(format, qmdata::Bytes(60)));
        player.unloadAll();
        player.cacheSample("file087");
        EXPECT_EQ(player.cachedSample("file087"), nullptr);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("WGZ/file087.wgz"), std::string::npos) << log[0];
        player.playSample("file087", 0, 44100.0f, 1.0f, false, true, 87);
        EXPECT_EQ(player.binding(0), QmSfxPlayer::kUnbound);
    }
}

// An image that passes the loader's checks but that the sound system refuses
// (24-bit samples) plays nothing: one line naming the file at the first
// request, none at the later ones.
TEST_F(SfxPlayer, ASampleTheSoundSystemRefusesIsLoggedOnceAndPlaysNothing)
{
    qmdata::WavFormat format;
    format.bitsPerSample = 24;
    writeSample("file089", qmdata::wavFile(format, qmdata::Bytes(300)));
    player.cacheSample("file089");
    ASSERT_NE(player.cachedSample("file089"), nullptr);
    for (int request = 0; request < 3; ++request) {
        player.playSample("file089", 1, 44100.0f, 1.0f, false, true, 89);
        EXPECT_EQ(player.binding(1), QmSfxPlayer::kUnbound);
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("WGZ/file089.wgz"), std::string::npos) << log[0];
    for (int slot = 0; slot < QmSfxPlayer::kSlotCount; ++slot) {
        EXPECT_TRUE(player.slot(slot).free) << slot;
    }
}

TEST_F(SfxPlayer, UnloadingDropsTheSampleButNotTheSoundThatPlaysIt)
{
    writeSample("file088", toneWav(500.0, 44100, 1.0));
    player.cacheSample("file088");
    player.playSample("file088", 0, 44100.0f, 1.0f, false, true, 88);
    // The slot goes on using the sample data after its cache entry is gone, so the data must live
    // as long as a sound plays it; the pitch measured below confirms that it is still intact.
    player.unloadSample("file088");
    EXPECT_EQ(player.cacheSize(), 0u);
    EXPECT_EQ(player.slot(0).sampleName, "file088");
    EXPECT_NEAR(pitch(render(22050)), 500.0, 4.0);
    // Resource 88 is not expected to play on, so a cached name would have cut the sound. The name
    // has to be looked up before the channel is touched, or a failed request would silence it.
    player.playSample("file088", 0, 44100.0f, 1.0f, false, true, 88);
    EXPECT_FALSE(player.slot(0).free) << "an uncached name plays nothing and cuts nothing";
}

// The sample player's block of a save, written while paused, read into a
// fresh player as a load does once the tables are rebuilt.
class SfxPlayerStates : public SoundTest {
protected:
    SfxPlayerStates()
    {
        writeSample("gone", toneWav(300.0, 44100, 1.0));
        writeSample("kept", toneWav(600.0, 44100, 1.0));
        player.cacheSample("gone");
        player.cacheSample("kept");
        player.playSample("gone", 0, 44100.0f, 0.5f, true, true, 8);
        player.playSample("kept", 2, 44100.0f, 0.75f, true, true, 9);
        render(4410);
        state.audioManager->pauseEvery();
        saved = block(player);
    }

    static std::string block(const QmSfxPlayer& from)
    {
        qmsave::Writer out;
        from.writeState(out);
        return out.bytes();
    }

    static void read(QmSfxPlayer& into, const std::string& bytes)
    {
        qmsave::Reader in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(into.checkState(in));
        qmsave::Reader again(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        into.readState(again);
        EXPECT_TRUE(again.ok());
        EXPECT_EQ(again.remaining(), 0u);
    }

    std::string saved;
};

TEST_F(SfxPlayerStates, ALoadedSlotKeepsItsSampleSoTheNextSaveIsTheSame)
{
    QmSfxPlayer loaded(state.gamePath, state.musicRemastering);
    loaded.cacheSample("gone");
    loaded.cacheSample("kept");
    read(loaded, saved);
    EXPECT_EQ(block(loaded), saved);
    EXPECT_TRUE(log.empty());
}

TEST_F(SfxPlayerStates, AMissingSampleLeavesItsChannelSilentAndLoadsTheOthers)
{
    QmSfxPlayer loaded(state.gamePath, state.musicRemastering);
    loaded.cacheSample("kept");
    read(loaded, saved);
    EXPECT_EQ(loaded.binding(0), QmSfxPlayer::kUnbound);
    ASSERT_EQ(loaded.binding(2), 1);
    const SfxSlot& slot = loaded.slot(1);
    EXPECT_EQ(slot.sampleName, "kept");
    ASSERT_TRUE(slot.player);
    EXPECT_TRUE(slot.player->isPaused());
    EXPECT_EQ(slot.player->volume(), 0.75f);
    EXPECT_TRUE(loaded.slot(0).free);
    EXPECT_FALSE(loaded.slot(0).player);
    EXPECT_EQ(log, (std::vector<std::string>{"sample gone of the save state is not there; its channel stays silent"}));
}

} // namespace
