// A player: play, pause and resume on one channel, frequency, loop, ended
// sounds, files, and files that cannot be loaded.
#include "AudioTestSupport.h"
#include "QmLog.h"
#include "TempDir.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using audiotest::AudioManager;

TEST_F(AudioManager, PlayOnAPausedPlayerResumesTheSameChannel)
{
    AudioPlayer* player = constantPlayer(44100, 8192); // 0.25
    player->play();
    render(441);
    player->pause();
    ASSERT_TRUE(player->isPaused());
    player->play();
    EXPECT_FALSE(player->isPaused());
    EXPECT_EQ(player->position(), 10u) << "continues where it paused";
    // The amplitude 8192 is 0.25 of full scale. A second channel started by play() would add its
    // own 0.25 and give 0.5.
    EXPECT_EQ(render(1)[0], 0.25f) << "one copy, not two";
}

TEST_F(AudioManager, WithoutAFrequencyTheSoundKeepsItsOwnRate)
{
    // 441 frames at 22050 Hz last 882 frames of the 44100 Hz mix...
    AudioPlayer* own = constantPlayer(441, 8192, 22050);
    // The value -1 stands for no frequency set.
    EXPECT_EQ(own->frequency(), -1.0f);
    own->play();
    // ...and at a set frequency of 44100 Hz, 441 frames.
    AudioPlayer* fast = constantPlayer(441, 8192, 22050);
    fast->setFrequency(44100.0f);
    fast->play();
    // The checks keep a few frames clear of the exact end. After 433 frames the fast sound still
    // has 8 to go; after 449 it is over, while the other has 433 of its 882 left. The last 441
    // make 890, past that end too.
    render(441 - 8);
    EXPECT_TRUE(fast->isPlaying());
    render(16);
    EXPECT_FALSE(fast->isPlaying());
    EXPECT_TRUE(own->isPlaying());
    render(441);
    EXPECT_FALSE(own->isPlaying());
}

TEST_F(AudioManager, ALoopingPlayerKeepsPlayingUntilTheLoopIsCleared)
{
    AudioPlayer* player = constantPlayer(441);
    player->setLoop(true);
    player->play();
    render(441 * 4);
    EXPECT_TRUE(player->isPlaying());
    // Clearing the loop acts on the channel that is already playing: it finishes the round it is
    // in, at most 441 frames, and the 8 extra take it past the end.
    player->setLoop(false);
    render(441 + 8);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioManager, AnEndedSoundCanBeStoppedAndUnloaded)
{
    AudioPlayer* player = constantPlayer(441);
    player->play();
    render(441 + 64);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPaused());
    // An ended sound answers position 0, not its length.
    EXPECT_EQ(player->position(), 0u);
    player->stop(); // the channel is forgotten without being stopped
    EXPECT_EQ(player->position(), 0u);
    player->play(); // starts again from the beginning
    EXPECT_TRUE(player->isPlaying());
    // Plays to the end again, with no stop() this time, so that unload() meets a channel that
    // ended by itself.
    render(441 + 64);
    player->unload(); // the ended channel is not stopped: nothing fails
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioManager, AStolenChannelCountsAsNotPlaying)
{
    AudioPlayer* first = constantPlayer(44100);
    first->play();
    // Together with the first player this starts one sound more than kMaxChannels, so a channel
    // has to be taken from a sound that still plays, and the first one loses its own.
    for (int i = 0; i < Qm_AudioMgr::kMaxChannels; ++i)
        constantPlayer(44100)->play();
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(first->isPaused());
    // The player still has to accept stop() and unload() after losing its channel; an error that
    // ended the process here would fail the test.
    first->stop();
    first->unload();
}

TEST_F(AudioManager, PositionSurvivesPauseAndSeek)
{
    AudioPlayer* player = constantPlayer(44100);
    player->play();
    player->pause();
    // The seek is made while paused and has to last through the resume: 321 ms plus 4410 frames at
    // 44100 Hz, which are 100 ms, gives 421.
    player->setPosition(321);
    EXPECT_EQ(player->position(), 321u);
    player->play();
    render(4410);
    EXPECT_EQ(player->position(), 421u);
}

TEST_F(AudioManager, APlayerLoadsAnOggFile)
{
    qmtest::TempDir dir;
    // Two interleaved channels, so 8820 values are 4410 frames, or 100 ms. The renders below stop
    // 16 frames before that end and then 16 frames after it.
    std::vector<float> samples(2 * 4410);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.3 * std::sin(double(i) * 0.05));
    const auto path = dir / "music.ogg";
    qmdata::writeFile(path, qmdata::oggFile(2, 44100, samples));
    AudioPlayer* player = manager->createPlayerWithFile(path.c_str(), 0);
    EXPECT_EQ(static_cast<Qm_AudioPlayer*>(player)->path(), path.string());
    player->setFrequency(44100.0f);
    player->play();
    render(4410 - 16);
    EXPECT_TRUE(player->isPlaying());
    render(32);
    EXPECT_FALSE(player->isPlaying());
    player->unload();
    EXPECT_EQ(static_cast<Qm_AudioPlayer*>(player)->path(), "");
}

TEST_F(AudioManager, DestroyPlayerStopsUnloadsAndDetaches)
{
    AudioPlayer* player = constantPlayer(44100);
    player->play();
    // Despite its name this does not free the player: the checks below still use it, and the test
    // deletes it at the end.
    manager->destroyPlayer(player);
    EXPECT_EQ(manager->playerCount(), 0);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(render(1)[0], 0.0f);
    delete player;
}

TEST_F(AudioManager, APlayerDeletedWhileItHoldsASoundReleasesItAndItsChannelStops)
{
    AudioPlayer* player = constantPlayer(44100);
    player->play();
    // Makes sure the sound is heard first; otherwise the silence checked after the delete would
    // prove nothing.
    ASSERT_EQ(render(1)[0], 0.25f);
    delete player;
    EXPECT_EQ(manager->playerCount(), 0);
    EXPECT_EQ(render(1)[0], 0.0f) << "the released sound's channel stops";
}

// A sound file that cannot be opened or decoded gives one log line with
// FMOD's error and the file's name; the player holds no sound, and playing,
// pausing, seeking and stopping it do nothing.
TEST_F(AudioManager, AFileThatCannotBeLoadedIsLoggedAndThePlayerStaysSilent)
{
    qmtest::TempDir dir;
    const qmdata::Bytes ogg = qmdata::oggFile(2, 44100, std::vector<float>(2 * 44100, 0.25f));
    const std::vector<std::pair<std::string, std::optional<qmdata::Bytes>>> files = {
        {"missing.ogg", std::nullopt},
        {"half.ogg", qmdata::Bytes(ogg.begin(), ogg.begin() + long(ogg.size() / 2))},
        {"headers.ogg", qmdata::Bytes(ogg.begin(), ogg.begin() + 200)},
        {"empty.ogg", qmdata::Bytes()},
        {"noise.ogg", qmdata::Bytes(3000, 0x4F)}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        if (bytes)
            qmdata::writeFile(path, *bytes);
        std::vector<std::string> log;
        setLogSink([&log](const std::string& line) { log.push_back(line); });
        AudioPlayer* player = manager->createPlayerWithFile(path.c_str(), 0);
        player->setFrequency(44100.0f);
        player->setLoop(true);
        player->play();
        player->pause();
        player->setPosition(100);
        player->play();
        manager->update();
        setLogSink(nullptr);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind("FMOD error! (", 0), 0u) << log[0];
        EXPECT_NE(log[0].find(path.string()), std::string::npos) << log[0];
        EXPECT_FALSE(static_cast<Qm_AudioPlayer*>(player)->hasSound());
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->position(), 0u);
        EXPECT_EQ(render(64)[0], 0.0f);
        manager->destroyPlayer(player);
        delete player;
    }
}

TEST_F(AudioManager, ARefusedMemoryImageLeavesThePlayerSilentForItsCallerToName)
{
    qmdata::WavFormat format;
    format.bitsPerSample = 24;
    const qmdata::Bytes image = qmdata::wavFile(format, qmdata::Bytes(30));
    std::vector<std::string> log;
    setLogSink([&log](const std::string& line) { log.push_back(line); });
    auto* player = static_cast<Qm_AudioPlayer*>(manager->createPlayer());
    player->loadFromMemory(image.data(), int(image.size()));
    player->play();
    setLogSink(nullptr);
    EXPECT_FALSE(player->hasSound());
    EXPECT_NE(player->loadResult(), FMOD_OK);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(log.empty());
    constantPlayer(441)->play(); // the next image plays as usual
    EXPECT_EQ(render(1)[0], 0.25f);
}

// A fresh process with the automatic output, as the program runs: on a
// machine without a sound device a WAV from memory and an OGG file play and
// end in wall-clock time, with nobody calling update.
TEST(AudioOutput, SoundsPlayAndEndOnTheAutomaticOutput)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // In the threadsafe style the child runs the test binary again and comes through these lines
    // itself, so it writes its own OGG file and builds its own WAV image before the statement
    // below.
    qmtest::TempDir dir;
    const auto oggPath = dir / "short.ogg";
    qmdata::writeFile(oggPath, qmdata::oggFile(1, 22050, std::vector<float>(2205, 0.0f)));
    const qmdata::Bytes wav = qmdata::wavFile(1, 8, 11025, std::vector<int16_t>(220, 0));
    // The OGG lasts 100 ms and the WAV about 20 ms, so the 10 s deadline just keeps a stuck output
    // from hanging the test. Whether both sounds started is noted before the wait, as a sound that
    // never started would also look ended. The child exits with 0 if both started and both ended,
    // else with 1.
    EXPECT_EXIT(
        {
            FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_AUTO);
            Qm_AudioMgr* manager = Qm_AudioMgr::instance();
            manager->init();
            AudioPlayer* music = manager->createPlayerWithFile(oggPath.c_str(), 0);
            AudioPlayer* sample = manager->createPlayer();
            sample->loadFromMemory(wav.data(), int(wav.size()));
            music->play();
            sample->play();
            const bool started = music->isPlaying() && sample->isPlaying();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while ((music->isPlaying() || sample->isPlaying()) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::exit(started && !music->isPlaying() && !sample->isPlaying() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
