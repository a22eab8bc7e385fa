/*
 * Runs the Steam interface functions against a fake client held by the fixture. A test fills in
 * the client's fields, installs it and calls SteamAPI_Init; from then until shutdown the accessors
 * return interfaces that read and change that client. Requests put records into the client's
 * pending queue, and SteamAPI_RunCallbacks later hands them to the registered receivers. The tests
 * check both ends: what the interfaces return, and what the client counted or stored.
 */
#include "steam_api.h"
#include "steam_fake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class SteamApiTest : public ::testing::Test {
protected:
    // Runs before the client member is destroyed, so no pointer to it stays installed for the next
    // test. Shutting down a second time, or without a successful Init, has to be harmless, because
    // several tests get here that way.
    void TearDown() override
    {
        SteamAPI_Shutdown();
        steamfake::installClient(nullptr);
    }

    // Fields that should hold from the start, such as loggedOn, are set before this call. A failed
    // assertion here leaves only this helper, not the calling test.
    void connect()
    {
        steamfake::installClient(&client);
        ASSERT_TRUE(SteamAPI_Init());
    }

    steamfake::FakeSteamClient client;
};

// Records every UserStatsReceived it gets.
struct StatsReceiver {
    // Holds copies, so a test can look at the records after the callback has returned.
    std::vector<UserStatsReceived> received;
    void onReceived(UserStatsReceived* record) { received.push_back(*record); }
};

TEST_F(SteamApiTest, WithoutClientInitFailsAndEveryAccessorIsNull)
{
    EXPECT_FALSE(SteamAPI_Init());
    EXPECT_EQ(SteamUtils(), nullptr);
    EXPECT_EQ(SteamApps(), nullptr);
    EXPECT_EQ(SteamUser(), nullptr);
    EXPECT_EQ(SteamUserStats(), nullptr);
    // Nothing is expected of these two calls except that they return when no client was ever
    // connected.
    SteamAPI_RunCallbacks();
    SteamAPI_Shutdown();
}

TEST_F(SteamApiTest, InstalledClientServesItsStateUntilShutdown)
{
    // Installing alone is not enough: the accessors stay null until Init succeeds.
    steamfake::installClient(&client);
    EXPECT_EQ(SteamApps(), nullptr) << "nothing before SteamAPI_Init";
    client.appId = 1234;
    client.gameLanguage = "german";
    client.loggedOn = false;
    ASSERT_TRUE(SteamAPI_Init());
    ASSERT_NE(SteamUtils(), nullptr);
    ASSERT_NE(SteamApps(), nullptr);
    ASSERT_NE(SteamUser(), nullptr);
    ASSERT_NE(SteamUserStats(), nullptr);
    EXPECT_EQ(SteamUtils()->GetAppID(), 1234u);
    EXPECT_STREQ(SteamApps()->GetCurrentGameLanguage(), "german");
    EXPECT_STREQ(SteamApps()->GetAvailableGameLanguages(), "english,french,italian,german,spanish");
    EXPECT_FALSE(SteamUser()->BLoggedOn());

    SteamAPI_Shutdown();
    EXPECT_EQ(SteamUtils(), nullptr);
    EXPECT_EQ(SteamApps(), nullptr);
    EXPECT_EQ(SteamUser(), nullptr);
    EXPECT_EQ(SteamUserStats(), nullptr);
}

// A program may store the interface pointers and use them after shutdown. They must stay callable
// and answer with zero, false or an empty string, without touching the client, which is still
// alive here and holds other values.
TEST_F(SteamApiTest, InterfacesKeptPastShutdownFailSafely)
{
    client.appId = 1234;
    client.installDir = "/games/quillmere";
    client.achievements.push_back({"ACH_1", false, "First", "The first"});
    connect();
    ISteamUtils* utils = SteamUtils();
    ISteamApps* apps = SteamApps();
    ISteamUser* user = SteamUser();
    ISteamUserStats* stats = SteamUserStats();
    SteamAPI_Shutdown();

    EXPECT_EQ(utils->GetAppID(), 0u);
    EXPECT_STREQ(apps->GetCurrentGameLanguage(), "");
    EXPECT_STREQ(apps->GetAvailableGameLanguages(), "");
    // Starts with text in it, so the empty string below proves that the failing call wrote a
    // terminator.
    char folder[64] = "unchanged";
    EXPECT_EQ(apps->GetAppInstallDir(1234, folder, sizeof folder), 0u);
    EXPECT_STREQ(folder, "");
    EXPECT_FALSE(user->BLoggedOn());
    bool achieved = true;
    EXPECT_FALSE(stats->RequestCurrentStats());
    EXPECT_FALSE(stats->GetAchievement("ACH_1", &achieved));
    EXPECT_STREQ(stats->GetAchievementDisplayAttribute("ACH_1", "name"), "");
    EXPECT_FALSE(stats->SetAchievement("ACH_1"));
    EXPECT_FALSE(stats->StoreStats());
    // Both counters rise from zero only, so a sum of 0 means neither request got through to the
    // client.
    EXPECT_EQ(client.statsRequests + client.storeRequests, 0);
    EXPECT_FALSE(client.achievements[0].achieved);
}

TEST_F(SteamApiTest, CallbacksReachReceiversOnlyInsideRunCallbacks)
{
    connect();
    StatsReceiver receiver;
    // Constructing the object registers it; no separate call is needed before the record arrives.
    CCallback<StatsReceiver, UserStatsReceived> callback(&receiver, &StatsReceiver::onReceived);

    ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
    EXPECT_EQ(client.statsRequests, 1);
    EXPECT_TRUE(receiver.received.empty()) << "queued, not delivered";

    SteamAPI_RunCallbacks();
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].gameId, client.appId);
    EXPECT_EQ(receiver.received[0].result, k_EResultOK);
    EXPECT_EQ(receiver.received[0].userId, client.userId);

    // The queue was emptied by the first run, so a second one has nothing left to deliver.
    SteamAPI_RunCallbacks();
    EXPECT_EQ(receiver.received.size(), 1u) << "each record is delivered once";
}

TEST_F(SteamApiTest, RecordsGoOnlyToReceiversOfTheirIdentifier)
{
    connect();
    StatsReceiver receiver;
    CCallback<StatsReceiver, UserStatsReceived> callback(&receiver, &StatsReceiver::onReceived);
    // The count lives outside the receiver, which only holds a pointer to it.
    int stored = 0;
    struct StoredReceiver {
        int* count;
        void onStored(UserStatsStored*) { ++*count; }
    } storedReceiver{&stored};
    CCallback<StoredReceiver, UserStatsStored> storedCallback(&storedReceiver, &StoredReceiver::onStored);

    // Puts two kinds of record in the queue: the answer to StoreStats and, on the next line, one
    // that nobody has registered for. Only the first finds a receiver, and the statistics receiver
    // sees neither.
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    client.queueCallback(UserAchievementStored{client.appId, "QM_ACH_EXPLORER"});
    SteamAPI_RunCallbacks();
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(receiver.received.empty());
}

TEST_F(SteamApiTest, UnregisteredReceiverGetsNothing)
{
    connect();
    StatsReceiver receiver;
    {
        // The record is queued while the receiver is registered, but the object goes out of scope
        // before the run. Who gets a record is therefore decided at delivery, not at queueing.
        CCallback<StatsReceiver, UserStatsReceived> callback(&receiver, &StatsReceiver::onReceived);
        client.queueCallback(UserStatsReceived{client.appId, k_EResultOK, client.userId});
    }
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(receiver.received.empty());
}

// A receiver that unregisters a second one and asks for more statistics while
// it runs: the second one is skipped, and the new answer waits for the next run.
TEST_F(SteamApiTest, ReceiverMayChangeRegistrationsWhileRunning)
{
    connect();
    StatsReceiver second;
    // Held by a unique_ptr so that the other receiver can destroy it in the middle of a run.
    auto secondCallback =
        std::make_unique<CCallback<StatsReceiver, UserStatsReceived>>(&second, &StatsReceiver::onReceived);
    struct First {
        std::unique_ptr<CCallback<StatsReceiver, UserStatsReceived>>* other;
        int runs = 0;
        void onReceived(UserStatsReceived*)
        {
            ++runs;
            // Destroys the second registration on the first record; on the next one the pointer is
            // already empty and the reset does nothing.
            other->reset();
            SteamUserStats()->RequestCurrentStats();
        }
    } first{&secondCallback};
    // Registered after the second one, so it runs after it in the first round.
    CCallback<First, UserStatsReceived> firstCallback(&first, &First::onReceived);
    // Both objects registered themselves when they were constructed. Registering again must not
    // double the deliveries, or the counts below would be higher.
    SteamAPI_RegisterCallback(secondCallback.get(), UserStatsReceived::kCallbackId);
    SteamAPI_RegisterCallback(&firstCallback, UserStatsReceived::kCallbackId);

    client.queueCallback(UserStatsReceived{client.appId, k_EResultOK, client.userId});
    client.queueCallback(UserStatsReceived{client.appId, k_EResultOK, client.userId});
    // The first record reaches the second receiver and then this one, which removes it and makes a
    // request. The next record reaches this one alone and makes another. That gives 1 record, 2
    // runs and 2 waiting answers; if new answers were delivered in the same run, it would never
    // end.
    SteamAPI_RunCallbacks();
    EXPECT_EQ(second.received.size(), 1u) << "reached before it was unregistered";
    EXPECT_EQ(first.runs, 2);
    EXPECT_EQ(client.pending.size(), 2u) << "answers to requests made inside the run wait";
    SteamAPI_RunCallbacks();
    // The two waiting answers bring the runs from 2 to 4.
    EXPECT_EQ(first.runs, 4);
}

TEST_F(SteamApiTest, NotLoggedOnGetsNoStatistics)
{
    client.loggedOn = false;
    // Being logged off does not stop Init; only the request is refused, and it leaves no record in
    // the queue.
    connect();
    EXPECT_FALSE(SteamUserStats()->RequestCurrentStats());
    EXPECT_TRUE(client.pending.empty());
}

TEST_F(SteamApiTest, AchievementsReadAndSet)
{
    client.achievements = {{"QM_ACH_EXPLORER", false, "Explorer", "Find every room."},
                           {"QM_ACH_COWBOY", true, "Cowboy", "Ride on."}};
    connect();
    ISteamUserStats* stats = SteamUserStats();
    // Starts as the opposite of the expected answer, so a getter that returned true without
    // writing the flag would be caught.
    bool achieved = true;
    ASSERT_TRUE(stats->GetAchievement("QM_ACH_EXPLORER", &achieved));
    EXPECT_FALSE(achieved);
    ASSERT_TRUE(stats->GetAchievement("QM_ACH_COWBOY", &achieved));
    EXPECT_TRUE(achieved);
    EXPECT_FALSE(stats->GetAchievement("QM_ACH_UNKNOWN", &achieved));

    EXPECT_TRUE(stats->SetAchievement("QM_ACH_EXPLORER"));
    EXPECT_FALSE(stats->SetAchievement("QM_ACH_UNKNOWN"));
    ASSERT_TRUE(stats->GetAchievement("QM_ACH_EXPLORER", &achieved));
    EXPECT_TRUE(achieved);
    // Only the successful call is noted; the unknown name leaves no trace. The change is visible
    // through GetAchievement at once, before StoreStats.
    EXPECT_EQ(client.achievementsSet, std::vector<std::string>{"QM_ACH_EXPLORER"});
    EXPECT_TRUE(stats->StoreStats());
    EXPECT_EQ(client.storeRequests, 1);
}

TEST_F(SteamApiTest, DisplayAttributesAreAlwaysStrings)
{
    client.achievements = {{"QM_ACH_EXPLORER", false, "Explorer", "Find every room."}};
    connect();
    ISteamUserStats* stats = SteamUserStats();
    EXPECT_STREQ(stats->GetAchievementDisplayAttribute("QM_ACH_EXPLORER", "name"), "Explorer");
    EXPECT_STREQ(stats->GetAchievementDisplayAttribute("QM_ACH_EXPLORER", "desc"), "Find every room.");
    // EXPECT_STREQ tells a null pointer from an empty string, so an unknown attribute, an unknown
    // achievement and null arguments must each give a real, empty string.
    EXPECT_STREQ(stats->GetAchievementDisplayAttribute("QM_ACH_EXPLORER", "hidden"), "");
    EXPECT_STREQ(stats->GetAchievementDisplayAttribute("QM_ACH_UNKNOWN", "name"), "");
    EXPECT_STREQ(stats->GetAchievementDisplayAttribute(nullptr, nullptr), "");
}

TEST_F(SteamApiTest, InstallFolderIsCutToTheBufferAndTerminated)
{
    client.appId = 77;
    client.installDir = "/games/quillmere";
    connect();
    ISteamApps* apps = SteamApps();

    char folder[256];
    // The returned size counts the terminator: 16 characters plus 1 is 17.
    EXPECT_EQ(apps->GetAppInstallDir(77, folder, sizeof folder), client.installDir.size() + 1);
    EXPECT_STREQ(folder, "/games/quillmere");

    // Seven bytes hold the six characters of "/games" and the terminator; the result is the number
    // of bytes written, not the full length needed.
    char small[7];
    // Filled with a letter so that the terminator must come from the call and not from memory that
    // happened to be zero.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(apps->GetAppInstallDir(77, small, sizeof small), 7u);
    EXPECT_STREQ(small, "/games");

    std::memset(folder, 'x', sizeof folder);
    EXPECT_EQ(apps->GetAppInstallDir(78, folder, sizeof folder), 0u) << "another application";
    EXPECT_STREQ(folder, "");
    // With no room even for a terminator the result is 0, although the application is the right
    // one.
    EXPECT_EQ(apps->GetAppInstallDir(77, folder, 0), 0u);
}

} // namespace
