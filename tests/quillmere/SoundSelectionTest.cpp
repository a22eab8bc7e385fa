// The sound and music selection: what a sound request queues (tables,
// remastered variants by ambience), the part tables, and the tracks that
// music requests start.
#include "SoundFixture.h"

#include "CQmInterface.h"
#include "QmEngine.h"
#include "audio/AudioPlayer.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using qmtest::SoundTest;

class SoundSelection : public SoundTest {
protected:
    // Runs before the interface member is destroyed and before the base class resets the game
    // state, so neither step can reach a deleted interface through the global pointer.
    ~SoundSelection() override { currentInterface = nullptr; }

    // Makes `part` the VM's current part and builds its sample table.
    void enterPart(int part)
    {
        if (!interface) {
            interface = std::make_unique<CQmInterface>(200, 16001, 0, false, QmGameState::instance().gamePath);
            currentInterface = interface.get();
        }
        interface->engine->currentPart = static_cast<uint16_t>(part);
        state.buildPartSfxTable();
    }

    const SoundRequest& request(int channel) const { return state.soundRequests[size_t(channel)]; }

    std::unique_ptr<CQmInterface> interface;
};

TEST_F(SoundSelection, ClassicSoundsPlayTheirOwnSampleAtTheRequestedFrequency)
{
    // The fixture switches remastering on. It is switched off before the table is built, because
    // building is what loads the samples into the cache.
    state.musicRemastering = false;
    qmdata::writeSample(dir.path(), "file085", qmdata::SampleSet::Classic, toneWav(300.0, 22050, 0.01));
    state.buildCommonSfxTable();
    ASSERT_NE(player.cachedSample("file085"), nullptr);
    state.requestSound(85, 0.5f, 9000.0f, false, 1);
    EXPECT_EQ(request(1).command, kSoundPlay);
    EXPECT_EQ(*request(1).name, "file085");
    EXPECT_EQ(request(1).resourceId, 85);
    EXPECT_EQ(request(1).frequency, 9000.0f);
    EXPECT_EQ(request(1).variant, 0);
    // Neither of these two requests may queue anything. Channel 2 was emptied by the fixture, so
    // it still reads kSoundNone afterwards.
    state.requestSound(85, 0.5f, 9000.0f, false, 4); // no such channel
    state.requestSound(84, 0.5f, 9000.0f, false, 2); // in no table loaded
    EXPECT_EQ(request(2).command, kSoundNone);
}

// The last classic id keeps its requested frequency; the first id past it is a
// variant played at the sample rate.
TEST_F(SoundSelection, OnlyIdsAboveTheLastClassicIdAreVariants)
{
    state.musicRemastering = false;
    const int32_t last = QmGameState::kLastClassicSampleId;
    state.commonSamples[last] = "last classic";
    state.commonSamples[last + 1] = "first variant";
    const std::pair<int32_t, bool> cases[] = {{last, false}, {last + 1, true}};
    for (const auto& [id, variant] : cases) {
        SCOPED_TRACE(id);
        state.requestSound(id, 1.0f, 9000.0f, false, 0);
        ASSERT_EQ(request(0).command, kSoundPlay);
        EXPECT_EQ(request(0).variant, variant ? 1 : 0);
        EXPECT_EQ(request(0).frequency, variant ? 44100.0f : 9000.0f);
    }
}

// One expected choice: {96, 3, "file096-GR-", 3} means that sound 96 under ambience 3 queues
// file096-GR-1, -2 or -3, depending on rand().
struct VariantCase {
    int32_t id;
    int32_t ambience;
    const char* prefix; // of the variant names, numbered from 1
    int choices;        // 1: always the first
};

TEST_F(SoundSelection, RemasteredVariantsFollowTheAmbienceAndRand)
{
    // The ambience picks EX for 1, IN for 2 and GR for 3 or 9, but only where the sound has such
    // variants: 85 uses IN for 3 as well, and 81 uses EX for both ambiences tried. No sample files
    // are written, so the requests are queued from the tables alone.
    const VariantCase cases[] = {
        {85, 1, "file085-EX-", 2},  {85, 2, "file085-IN-", 2},  {85, 3, "file085-IN-", 2}, {96, 1, "file096-EX-", 3},
        {96, 2, "file096-IN-", 3},  {96, 3, "file096-GR-", 3},  {96, 9, "file096-GR-", 3}, {163, 1, "file163-EX-", 1},
        {163, 2, "file163-IN-", 1}, {163, 3, "file163-GR-", 1}, {81, 1, "file081-EX-", 3}, {81, 3, "file081-EX-", 3},
    };
    state.buildCommonSfxTable();
    // Sound 81 is not in the common table, so its rows need part 16002.
    enterPart(16002);
    for (unsigned seed = 1; seed <= 4; ++seed) {
        for (const VariantCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "sound " << c.id << " ambience " << c.ambience << " seed " << seed);
            state.ambienceKind = c.ambience;
            std::srand(seed);
            // Repeats the choice the request should make. With three variants and a first rand()
            // of 7, 7 % 3 is 1, so the name ends in 2. The generator is then seeded again so that
            // requestSound() draws that same first number; an extra rand() call in between would
            // break the match.
            const int expected = 1 + (c.choices > 1 ? std::rand() % c.choices : 0);
            std::srand(seed);
            state.requestSound(c.id, 1.0f, 8000.0f, false, 0);
            ASSERT_EQ(request(0).command, kSoundPlay);
            EXPECT_EQ(*request(0).name, c.prefix + std::to_string(expected));
            EXPECT_EQ(request(0).resourceId, c.id) << "the id as the machine gave it";
            // The 8000 asked for is replaced by 44100 for a remastered variant, whereas a classic
            // sample keeps the requested frequency.
            EXPECT_EQ(request(0).frequency, 44100.0f);
            EXPECT_EQ(request(0).variant, 1);
        }
    }
}

TEST_F(SoundSelection, PartTablesHoldTheirPartsSoundsOnly)
{
    state.buildCommonSfxTable();
    state.requestSound(81, 1.0f, 8000.0f, false, 3);
    EXPECT_EQ(request(3).command, kSoundNone) << "81 and its variants belong to part 16002";
    enterPart(16001);
    state.requestSound(81, 1.0f, 8000.0f, false, 3);
    EXPECT_EQ(request(3).command, kSoundNone);
    // Although remastering is on, 177 has no variants and keeps its plain name.
    state.requestSound(177, 1.0f, 8000.0f, true, 3);
    EXPECT_EQ(*request(3).name, "file177");
    EXPECT_EQ(state.partSamples.size(), 20u);
    enterPart(16002);
    EXPECT_EQ(state.partSamples.size(), 35u);
    // Entering a part replaces the previous part's table instead of adding to it, so 177 from part
    // 16001 is gone.
    EXPECT_EQ(state.partSamples.count(177), 0u);
    enterPart(16009);
    // A part without sounds of its own ends up with an empty table, not with the one left by part
    // 16002. The common table keeps its 38 entries through all the changes.
    EXPECT_TRUE(state.partSamples.empty());
    EXPECT_EQ(state.commonSamples.size(), 38u);
}

TEST_F(SoundSelection, APartsSamplesAreCachedOnEntryAndDroppedOnLeaving)
{
    qmdata::writeSample(dir.path(), "file081-EX-2", qmdata::SampleSet::Remastered, toneWav(300.0, 44100, 0.01));
    enterPart(16002);
    ASSERT_NE(player.cachedSample("file081-EX-2"), nullptr);
    // With the files gone, the sample can only still be there if entering the same part again
    // neither dropped nor reloaded it.
    std::filesystem::remove_all(dir / "game");
    enterPart(16002);
    EXPECT_NE(player.cachedSample("file081-EX-2"), nullptr) << "re-entering the part reloads nothing";
    enterPart(16003);
    EXPECT_EQ(player.cachedSample("file081-EX-2"), nullptr);
}

TEST_F(SoundSelection, TheCommonTableIsBuiltOnceUntilTheTablesAreCleared)
{
    qmdata::writeSample(dir.path(), "file099", qmdata::SampleSet::Remastered, toneWav(300.0, 44100, 0.01));
    state.buildCommonSfxTable();
    // Only one of the common sounds has a file, so the cache holds one sample although the table
    // lists more.
    ASSERT_EQ(player.cacheSize(), 1u);
    // A second build that read the files again would find nothing, so the unchanged count shows
    // that it returned early. Only clearSfxTables() resets samplesPreloaded and empties the cache.
    std::filesystem::remove_all(dir / "game");
    state.buildCommonSfxTable();
    EXPECT_EQ(player.cacheSize(), 1u);
    state.clearSfxTables();
    EXPECT_EQ(player.cacheSize(), 0u);
    EXPECT_TRUE(state.commonSamples.empty());
    EXPECT_FALSE(state.samplesPreloaded);
}

// Every track a music request can start, each a short tone of its own.
class MusicSelection : public SoundSelection {
protected:
    // The tracks must exist before any request, because a request for a missing track ends the
    // process.
    MusicSelection()
    {
        for (const char* name : {"Intro_Brightwell", "original/intro", "original/ending"}) {
            writeTrack(name);
        }
        for (int id = QmGameState::kFirstAmbience; id <= QmGameState::kLastAmbience; ++id) {
            writeTrack("amb" + std::to_string(id));
        }
    }

    void writeTrack(const std::string& name)
    {
        // 4410 samples at 44100 Hz last a tenth of a second, so a few thousand rendered frames are
        // enough to reach the end or a loop.
        qmdata::writeMusic(dir.path(), name, qmdata::oggFile(1, 44100, qmdata::toneSamples(440.0, 44100, 4410)));
    }

    // Keeps only the trace lines that begin with one of the two prefixes, in their original order,
    // so tests can compare whole sequences of starts and stops.
    std::vector<std::string> musicLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : trace) {
            if (line.rfind("music started ", 0) == 0 || line.rfind("music stopped ", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

// What one request should leave behind, starting from no music, musicId -1 and ambience 1.
struct MusicCase {
    int16_t id;
    bool remastering;
    const char* started; // null: nothing starts
    int32_t musicId;
    int32_t ambience;
};

TEST_F(MusicSelection, EachRequestStartsItsTrack)
{
    // Ids 5003 and 138 start a track under one remastering setting only, and 5012 lies past the
    // last track. 5000 starts nothing but still sets the ambience to 2.
    const MusicCase cases[] = {
        {7, true, "Intro_Brightwell loop 0", 7, 1},
        {7, false, "original/intro loop 0", 7, 1},
        {138, true, nullptr, -1, 1},
        {138, false, "original/ending loop 0", 138, 1},
        {5001, true, "amb5001 loop 1", 5001, 2},
        {5005, true, "amb5005 loop 1", 5005, 1},
        {5006, true, "amb5006 loop 1", 5006, 3},
        {5010, true, "amb5010 loop 1", 5010, 2},
        {5011, true, "amb5011 loop 0", 5011, 2},
        {5003, false, nullptr, -1, 1},
        {12, true, nullptr, -1, 1},
        {5012, true, nullptr, -1, 1},
        {5000, true, nullptr, -1, 2},
    };
    for (const MusicCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "music " << c.id << " remastering " << c.remastering);
        // Stopping the previous case's track writes a trace line, so the trace is cleared after
        // the reset, not before it. The reset also turns the ambience back to 1.
        reset();
        trace.clear();
        // Gives the cases that start nothing a known id to compare with.
        state.musicId = -1;
        state.musicRemastering = c.remastering;
        state.requestMusic(c.id);
        const auto expected = c.started ? std::vector<std::string>{std::string("music started ") + c.started}
                                        : std::vector<std::string>{};
        EXPECT_EQ(musicLines(), expected);
        EXPECT_EQ(musicPlayer != nullptr, c.started != nullptr);
        EXPECT_EQ(state.musicId, c.musicId);
        EXPECT_EQ(state.ambienceKind, c.ambience);
    }
}

TEST_F(MusicSelection, ARepeatedRequestKeepsTheTrackAndAStopDropsIt)
{
    state.requestMusic(5002);
    AudioPlayer* first = musicPlayer;
    render(441);
    state.requestMusic(5002);
    EXPECT_EQ(musicPlayer, first);
    state.requestMusic(5006);
    // 5000 acts as a stop: the track ends, its player is removed and the ambience becomes 2.
    state.requestMusic(5000);
    EXPECT_EQ(musicPlayer, nullptr);
    EXPECT_EQ(state.ambienceKind, 2);
    EXPECT_EQ(musicLines(), (std::vector<std::string>{"music started amb5002 loop 1", "music stopped amb5002",
                                                      "music started amb5006 loop 1", "music stopped amb5006"}));
    EXPECT_EQ(state.audioManager->playerCount(), 0);
}

TEST_F(MusicSelection, AmbienceTracksLoopAndTheLastPlaysOnce)
{
    state.requestMusic(5011);
    // Goes 2000 frames past the tone's 4410 samples, so a track that does not loop has ended.
    render(4410 + 2000);
    EXPECT_FALSE(musicPlayer->isPlaying());
    state.requestMusic(5001);
    const std::vector<float> mix = render(4410 * 3);
    EXPECT_TRUE(musicPlayer->isPlaying());
    // The last 4410 floats are 2205 stereo frames. At 44100 frames a second they hold about 22
    // periods of 440 Hz, and one crossing more or less shifts the result by 20 Hz, hence the
    // tolerance. Silence would give 0.
    EXPECT_NEAR(pitch(std::vector<float>(mix.end() - 4410, mix.end())), 440.0, 20.0) << "heard after two loops";
}

TEST_F(MusicSelection, ClearingTheTablesNeverLeavesTheHolderOnADeletedPlayer)
{
    state.requestMusic(7);
    // Clearing the sound tables also ends the music, so the global pointer has to be emptied along
    // with the player it refers to.
    state.clearSfxTables();
    EXPECT_EQ(musicPlayer, nullptr);
    EXPECT_EQ(state.audioManager->playerCount(), 0);
}

// A track that is missing, cut in half or not an OGG file gives one log line
// naming it; the game goes on without it, and the music id and the ambience
// follow the request as for a track that plays.
TEST_F(MusicSelection, ATrackThatCannotBeOpenedOrDecodedIsLoggedAndTheGameGoesOnWithoutIt)
{
    const std::string name = "amb5006";
    const std::filesystem::path path = qmdata::musicPath(dir.path(), name);
    const qmdata::Bytes whole = qmdata::oggFile(1, 44100, qmdata::toneSamples(440.0, 44100, 4410));
    const qmdata::Bytes half(whole.begin(), whole.begin() + long(whole.size() / 2));
    const std::vector<std::pair<const char*, std::optional<qmdata::Bytes>>> damages = {
        {"missing", std::nullopt}, {"cut in half", half}, {"not an OGG file", qmdata::Bytes(4096, 'x')}};
    for (const auto& [damage, bytes] : damages) {
        SCOPED_TRACE(damage);
        reset();
        log.clear();
        std::filesystem::remove(path);
        if (bytes) {
            qmdata::writeFile(path, *bytes);
        }
        state.requestMusic(5006);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("OGG/amb5006.ogg"), std::string::npos) << log[0];
        EXPECT_EQ(state.musicId, 5006);
        EXPECT_EQ(state.ambienceKind, 3);
        ASSERT_NE(musicPlayer, nullptr);
        EXPECT_FALSE(musicPlayer->isPlaying());
        state.audioManager->pauseEvery();
        state.audioManager->resumePaused();
        state.audioManager->update();
        EXPECT_EQ(state.audioManager->playersVolume(), 1.0f);
        state.requestMusic(5006); // the same id again: nothing, and no second line
        state.requestMusic(5001); // a track that plays replaces the silent one
        EXPECT_TRUE(musicPlayer->isPlaying());
        EXPECT_EQ(log.size(), 1u);
    }
}

} // namespace
