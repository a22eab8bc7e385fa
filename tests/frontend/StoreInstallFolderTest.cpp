/*
 * Checks that cacheStoreInstallFolder() returns the folder the store client reports and moves the
 * progression path of QmGameState there, with the game folder as the fallback.
 */
#include "StoreInstallFolder.h"
#include "QmGameState.h"
#include "TempDir.h"
#include "steam_api.h"
#include "steam_fake.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The progression file follows the client's install folder once it is cached,
// and the game folder without a client.
TEST(StoreInstallFolder, TheProgressionFileLivesWhereTheClientInstalledTheGame)
{
    qmtest::TempDir install;
    steamfake::FakeSteamClient client;
    client.installDir = install.path().string();
    steamfake::installClient(&client);
    ASSERT_TRUE(SteamAPI_Init());
    QmGameState& state = QmGameState::instance();
    EXPECT_EQ(cacheStoreInstallFolder(), install.path().string());
    EXPECT_EQ(state.progressionPath(), (install / "progression.dat").string());

    // An empty answer from a running client must replace the cached folder, not leave the earlier
    // path in place.
    client.installDir.clear();
    EXPECT_EQ(cacheStoreInstallFolder(), "");
    EXPECT_EQ(state.progressionPath(), QmGameState::gameFolder() + "/progression.dat");

    SteamAPI_Shutdown();
    steamfake::installClient(nullptr);
    // The fake names a folder again, so the empty result below can only come from the client being
    // gone.
    client.installDir = install.path().string();
    EXPECT_EQ(cacheStoreInstallFolder(), "");
    EXPECT_EQ(state.progressionPath(), QmGameState::gameFolder() + "/progression.dat");
}

} // namespace
