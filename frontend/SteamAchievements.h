#pragma once

#include "steam_api.h"

#include <array>
#include <cstdint>

// One achievement as the store knows it.
struct SteamAchievementEntry {
    int32_t id;
    const char* apiName;
    char name[128];
    char description[256];
    bool achieved;
    int32_t icon;
};

// The store's thirteen achievements, in index order.
extern std::array<SteamAchievementEntry, 13> steamAchievementTable;

// Mirrors the achievement records to the store's user statistics. Exists only
// when the store client is present; it asks the client for its interfaces at
// every use, so nothing it holds outlives the client.
class CSteamAchievements {
public:
    CSteamAchievements();
    virtual ~CSteamAchievements() = default;
    CSteamAchievements(const CSteamAchievements&) = delete;
    CSteamAchievements& operator=(const CSteamAchievements&) = delete;

    // Per frame: delivers the store's callbacks.
    virtual void update(float dt);

    // The user's statistics arrived: both sides are brought to the union of
    // what each has unlocked.
    void onUserStatsReceived(UserStatsReceived* data);
    void onUserStatsStored(UserStatsStored*) {}
    void onAchievementStored(UserAchievementStored*) {}

    // Sets the achievement on the store and stores the statistics, once the
    // statistics have arrived.
    void storeUnlock(int index);

    bool statsReceived() const { return statsReceived_; }

private:
    uint64_t gameId_ = 0;
    SteamAchievementEntry* table_ = nullptr;
    int32_t count_ = 0;
    bool statsReceived_ = false;
    CCallback<CSteamAchievements, UserStatsReceived> received_;
    CCallback<CSteamAchievements, UserStatsStored> stored_;
    CCallback<CSteamAchievements, UserAchievementStored> achievementStored_;
};

// The one bridge, null without the store client.
extern CSteamAchievements* steamAchievements;

// Copies at most maxBytes bytes of a UTF-8 text and a terminator into the
// destination, cut at a character boundary.
void copyUtf8Cut(char* destination, const char* source, std::size_t maxBytes);
