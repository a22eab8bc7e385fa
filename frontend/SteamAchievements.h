#pragma once

#include "CCObject.h"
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
// every use, so nothing it holds outlives the client. An engine object, so
// that the director's scheduler can run it every frame.
class CSteamAchievements : public cocos2d::CCObject {
public:
    CSteamAchievements();
    ~CSteamAchievements() override = default;

    // Per frame: delivers the store's callbacks.
    void update(cocos2d::ccTime dt) override;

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

// Start-up: when the store's utilities are there, makes the one bridge and
// schedules it for the engine's per-frame update (priority 0). The bridge
// lives for the rest of the process. Returns it, or null without the client.
CSteamAchievements* startSteamAchievements();

// Copies at most maxBytes bytes of a UTF-8 text and a terminator into the
// destination, cut at a character boundary.
void copyUtf8Cut(char* destination, const char* source, std::size_t maxBytes);
