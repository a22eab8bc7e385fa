// The manager: one instance and one system, the player list, master
// volumes and the operations on every registered player.
#include "AudioTestSupport.h"

#include <algorithm>
#include <vector>

namespace {

using audiotest::AudioManager;

// The manager already has a system when the body begins, so the init() below is a repeated one.
// The same pointer afterwards shows that the system was not replaced.
TEST_F(AudioManager, ASecondInitCreatesNothing)
{
    FMOD_SYSTEM* system = manager->system();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(manager->isInitialised());
    manager->init();
    EXPECT_EQ(manager->system(), system);
}

TEST_F(AudioManager, GetInstanceAnswersTheOneInstance)
{
    EXPECT_EQ(Singleton<Qm_AudioMgr>::getInstance(), Qm_AudioMgr::instance());
    EXPECT_EQ(Singleton<Qm_AudioMgr>::getInstance(), manager);
}

TEST(PlayerList, GrowsFromFiveToTenToTwentyKeepingItsOrder)
{
    // A list of its own: the manager's list keeps the capacity it grew to for
    // the rest of the process.
    RefArray<int> list;
    // The list holds the addresses of these items, so the vector gets its full size first and
    // never reallocates. Eleven is the smallest count that reaches the third capacity.
    std::vector<int> items(11);
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_TRUE(list.add(&items[i]));
        // The index is one less than the number of entries: index 4 still fits in 5, index 5 is
        // the sixth entry and needs 10, index 10 is the eleventh and needs 20.
        const uint16_t expected = i < 5 ? 5 : i < 10 ? 10 : 20;
        EXPECT_EQ(list.capacity(), expected) << i + 1 << " entries";
    }
    ASSERT_EQ(list.count(), 11);
    for (uint16_t i = 0; i < 11; ++i)
        EXPECT_EQ(list.at(i), &items[i]) << i;
}

TEST_F(AudioManager, PlayersAreListedInTheOrderOfCreationPastEveryGrowth)
{
    std::vector<AudioPlayer*> created;
    for (int i = 0; i < 41; ++i)
        created.push_back(manager->createPlayer());
    ASSERT_EQ(manager->playerCount(), 41);
    // Just a lower bound, because the list may have grown further in an earlier test of the same
    // process.
    EXPECT_GE(manager->playerCapacity(), 41);
    for (uint16_t i = 0; i < 41; ++i)
        EXPECT_EQ(manager->playerAt(i), created[i]) << i;
}

TEST_F(AudioManager, RemovePlayer)
{
    std::vector<AudioPlayer*> created;
    for (int i = 0; i < 3; ++i)
        created.push_back(manager->createPlayer());
    // Constructing a player with the manager does not register it, createPlayer does: the count
    // stays at 3 and there is nothing to remove.
    Qm_AudioPlayer stranger(manager);
    EXPECT_EQ(manager->removePlayer(&stranger), nullptr);
    EXPECT_EQ(manager->playerCount(), 3);

    EXPECT_EQ(manager->removePlayer(created[1]), created[1]);
    ASSERT_EQ(manager->playerCount(), 2);
    // Removal closes the gap and keeps the order, so the third player moves to index 1. Index 2 is
    // then past the end and answers null, not the old pointer.
    EXPECT_EQ(manager->playerAt(0), created[0]);
    EXPECT_EQ(manager->playerAt(1), created[2]);
    EXPECT_EQ(manager->playerAt(2), nullptr);
    EXPECT_EQ(manager->removePlayer(created[1]), nullptr);
    delete created[1]; // a detached player is deleted harmlessly
    EXPECT_EQ(manager->playerCount(), 2);
}

TEST_F(AudioManager, VolumesAreClamped)
{
    AudioPlayer* player = manager->createPlayer();
    const struct {
        float requested;
        float effective;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
    // volume() answers the player's volume multiplied by the players volume, so these values hold
    // while the latter is 1.
    for (const auto& c : cases) {
        player->setVolume(c.requested);
        EXPECT_EQ(player->volume(), c.effective) << c.requested;
    }
    manager->setVolume(3.0f);
    EXPECT_EQ(manager->volume(), 1.0f);
    manager->setVolume(-1.0f);
    EXPECT_EQ(manager->volume(), 0.0f);
    manager->setVolume(1.0f);
    manager->setPlayersVolume(7.0f);
    EXPECT_EQ(manager->playersVolume(), 1.0f);
}

TEST_F(AudioManager, ThePlayersVolumeScalesWhatIsHeard)
{
    AudioPlayer* player = constantPlayer(1000, 16384); // 0.5
    player->setVolume(0.5f);
    player->play();
    manager->setPlayersVolume(0.5f); // refreshes the player: 0.5 x 0.5
    EXPECT_EQ(player->volume(), 0.25f);
    // The sample 0.5 times the effective volume 0.25 gives 0.125. All the factors are powers of
    // two, so the exact comparison holds.
    EXPECT_EQ(render(1)[0], 0.125f);
}

TEST_F(AudioManager, ReleaseAllStopsUnloadsAndDeletesEveryPlayer)
{
    for (int i = 0; i < 3; ++i)
        constantPlayer(44100)->play();
    manager->releaseAll();
    EXPECT_EQ(manager->playerCount(), 0);
    // Runs to the capacity, since the count is 0 by now and a loop up to it would check nothing.
    for (uint16_t i = 0; i < manager->playerCapacity(); ++i)
        EXPECT_EQ(manager->playerAt(i), nullptr);
    const std::vector<float> out = render(64);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

TEST_F(AudioManager, PauseEveryAndResumePausedReachEveryPlayingPlayer)
{
    AudioPlayer* a = constantPlayer(44100);
    AudioPlayer* b = constantPlayer(44100);
    AudioPlayer* idle = constantPlayer(44100);
    a->play();
    b->play();
    manager->pauseEvery();
    EXPECT_TRUE(a->isPaused());
    EXPECT_TRUE(b->isPaused());
    EXPECT_FALSE(idle->isPaused());
    EXPECT_TRUE(a->isPlaying()) << "a paused channel still plays";
    // Rendering while paused must not move the position on.
    render(100);
    EXPECT_EQ(a->position(), 0u);
    manager->resumePaused();
    EXPECT_FALSE(a->isPaused());
    EXPECT_FALSE(idle->isPlaying());
    // Positions are in milliseconds: 441 frames at 44100 Hz are 10 ms.
    render(441);
    EXPECT_EQ(a->position(), 10u);
    EXPECT_EQ(b->position(), 10u);
    manager->stopAll();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(a->position(), 0u);
}

TEST_F(AudioManager, GroupOperationsDoNotReachADetachedPlayer)
{
    AudioPlayer* detached = constantPlayer(44100);
    ASSERT_EQ(manager->removePlayer(detached), detached);
    detached->play();
    manager->pauseEvery();
    manager->stopAll();
    manager->setPlayersVolume(0.0f);
    EXPECT_TRUE(detached->isPlaying());
    EXPECT_FALSE(detached->isPaused());
    manager->releaseAll();
    EXPECT_TRUE(detached->isPlaying());
    // releaseAll passed this player by, so the test still owns it and has to stop, unload and
    // delete it itself.
    detached->stop();
    detached->unload();
    delete detached;
}

} // namespace
