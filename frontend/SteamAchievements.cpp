/*
 * Keeps the local achievement records and Steam's statistics in step. The constructor requests the
 * statistics, update() pumps Steam's callbacks each frame, and through them onUserStatsReceived
 * fills the shared table with texts and states and merges it with the records. From then on
 * storeUnlock passes single unlocks to Steam. Table entries and records are paired by position
 * alone.
 */
#include "SteamAchievements.h"

#include "AchievementRecords.h"
#include "CCScheduler.h"

#include <cstring>

namespace {

// Name and description start zero-filled, so they read as empty texts until the statistics arrive.
SteamAchievementEntry entry(int32_t id, const char* apiName)
{
    return SteamAchievementEntry{id, apiName, {}, {}, false, 0};
}

bool isContinuationByte(unsigned char byte)
{
    // UTF-8 continuation bytes have the form 10xxxxxx; lead bytes and ASCII never do.
    return (byte & 0xC0) == 0x80;
}

} // namespace

// The position in this table must match the position in achievementRecords() and the index given
// to storeUnlock; reordering one side would unlock the wrong achievement.
std::array<SteamAchievementEntry, 13> steamAchievementTable = {
    entry(0, "QM_ACH_EXPLORER"),     entry(1, "QM_ACH_THE_END"),        entry(2, "QM_ACH_SURVIVOR"),
    entry(3, "QM_ACH_SECRET_UFO"),   entry(4, "QM_ACH_1ST_SHIELD"),     entry(5, "QM_ACH_1ST_MEGA_SHOOT"),
    entry(6, "QM_ACH_ESCAPE_WATER"), entry(7, "QM_ACH_GLADIATOR"),      entry(8, "QM_ACH_LAST_BATTLE"),
    entry(9, "QM_ACH_WARRIOR"),      entry(10, "QM_ACH_DETERMINATION"), entry(11, "QM_ACH_FREE_FALL"),
    entry(12, "QM_ACH_COWBOY"),
};

CSteamAchievements* steamAchievements = nullptr;

// The destination needs room for maxBytes + 1 bytes because of the terminator, which is why
// callers pass the array size less one.
void copyUtf8Cut(char* destination, const char* source, std::size_t maxBytes)
{
    std::size_t length = std::strlen(source);
    // For the bytes 61 C3 A9 and a limit of 2, source[2] is the continuation byte A9, so the
    // length drops to 1; source[1] is the lead byte C3, which ends the loop and leaves just 61.
    if (length > maxBytes) {
        length = maxBytes;
        // Step back over a character that the cut would split.
        while (length > 0 && isContinuationByte(static_cast<unsigned char>(source[length]))) {
            --length;
        }
    }
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

CSteamAchievements::CSteamAchievements()
    : table_(steamAchievementTable.data()), count_(static_cast<int32_t>(steamAchievementTable.size())),
      received_(this, &CSteamAchievements::onUserStatsReceived), stored_(this, &CSteamAchievements::onUserStatsStored),
      achievementStored_(this, &CSteamAchievements::onAchievementStored)
{
    if (ISteamUtils* utils = SteamUtils()) {
        gameId_ = utils->GetAppID();
    }
    ISteamUserStats* stats = SteamUserStats();
    ISteamUser* user = SteamUser();
    if (stats != nullptr && user != nullptr && user->BLoggedOn()) {
        stats->RequestCurrentStats();
    }
}

CSteamAchievements* startSteamAchievements()
{
    if (steamAchievements == nullptr && SteamUtils() != nullptr) {
        steamAchievements = new CSteamAchievements();
        cocos2d::CCScheduler::sharedScheduler()->scheduleUpdateForTarget(steamAchievements, 0, false);
    }
    return steamAchievements;
}

void CSteamAchievements::update(cocos2d::ccTime)
{
    SteamAPI_RunCallbacks();
}

void CSteamAchievements::onUserStatsReceived(UserStatsReceived* data)
{
    ISteamUserStats* stats = SteamUserStats();
    // Results for another application or failed requests are dropped before statsReceived_ is set,
    // so storeUnlock stays shut.
    if (data == nullptr || stats == nullptr || data->gameId != gameId_ || data->result != k_EResultOK) {
        return;
    }
    statsReceived_ = true;
    std::vector<AchievementRecord*>& records = achievementRecords();
    for (int32_t i = 0; i < count_; ++i) {
        SteamAchievementEntry& achievement = table_[i];
        stats->GetAchievement(achievement.apiName, &achievement.achieved);
        copyUtf8Cut(achievement.name, stats->GetAchievementDisplayAttribute(achievement.apiName, "name"),
                    sizeof achievement.name - 1);
        copyUtf8Cut(achievement.description, stats->GetAchievementDisplayAttribute(achievement.apiName, "desc"),
                    sizeof achievement.description - 1);
        // An entry without a matching record still gets its texts and state, but takes no part in
        // the merge.
        if (static_cast<std::size_t>(i) >= records.size()) {
            continue;
        }
        AchievementRecord* record = records[i];
        if (!record->locked && !achievement.achieved) {
            stats->SetAchievement(achievement.apiName);
            stats->StoreStats();
        } else if (record->locked && achievement.achieved) {
            unlockAchievement(record);
        }
    }
}

void CSteamAchievements::storeUnlock(int index)
{
    ISteamUserStats* stats = SteamUserStats();
    // An unlock that comes before the statistics is not queued here; onUserStatsReceived sends it
    // later if its record is unlocked by then.
    if (!statsReceived_ || stats == nullptr || index < 0 || index >= count_) {
        return;
    }
    stats->SetAchievement(table_[index].apiName);
    stats->StoreStats();
}
