/*
 * Keeps the achievement records in static storage, hands out a list of pointers to them and
 * mirrors their unlocked state in a saved bit set. buildAchievementRecords fills the list from the
 * loaded bits and has to run before an unlock can bring the last achievement with it. An unlock
 * changes the record first, then tells Steam if it is there, then saves the bits.
 */
#include "AchievementRecords.h"

#include "ProgressFiles.h"
#include "SteamAchievements.h"

#include <array>

namespace {

constexpr int32_t kAchievementPoints = 50;

constexpr std::array<const char*, kAchievementCount> kKeys = {
    "qm_ach00", "qm_ach01", "qm_ach02", "qm_ach03", "qm_ach04", "qm_ach05", "qm_ach06",
    "qm_ach07", "qm_ach08", "qm_ach09", "qm_ach10", "qm_ach11", "qm_ach12",
};

// Same order as kKeys, but numbered from 1: index 0 pairs qm_ach00 with the identifier ending in
// ach01.
constexpr std::array<const char*, kAchievementCount> kStoreIdentifiers = {
    "com.quillmere.brightwell.ach01", "com.quillmere.brightwell.ach02", "com.quillmere.brightwell.ach03",
    "com.quillmere.brightwell.ach04", "com.quillmere.brightwell.ach05", "com.quillmere.brightwell.ach06",
    "com.quillmere.brightwell.ach07", "com.quillmere.brightwell.ach08", "com.quillmere.brightwell.ach09",
    "com.quillmere.brightwell.ach10", "com.quillmere.brightwell.ach11", "com.quillmere.brightwell.ach12",
    "com.quillmere.brightwell.ach13",
};

// The records live for the whole process; the list only points at them.
std::array<AchievementRecord, kAchievementCount>& recordStorage()
{
    static std::array<AchievementRecord, kAchievementCount> records{};
    return records;
}

bool bitSet(int index)
{
    return (achievementBits[index / 32] >> (index % 32)) & 1u;
}

bool allButLastUnlocked()
{
    // An empty list also gives true, so unlockAchievement checks the list's size first.
    for (const AchievementRecord* record : achievementRecords()) {
        if (record->index != kLastAchievementIndex && record->locked) {
            return false;
        }
    }
    return true;
}

void unlockOne(AchievementRecord* record)
{
    record->locked = false;
    record->newlyUnlocked = true;
    if (steamAchievements != nullptr) {
        steamAchievements->storeUnlock(record->index);
    }
    // Loaded again so that the save keeps the bits already stored; index 5 then adds 1u << 5,
    // which is 32, to element 0.
    loadAchievementBits();
    achievementBits[record->index / 32] |= 1u << (record->index % 32);
    saveAchievementBits();
}

} // namespace

std::vector<AchievementRecord*>& achievementRecords()
{
    static std::vector<AchievementRecord*> records;
    return records;
}

void buildAchievementRecords()
{
    std::vector<AchievementRecord*>& records = achievementRecords();
    records.clear();
    for (int index = 0; index < kAchievementCount; ++index) {
        loadAchievementBits();
        AchievementRecord& record = recordStorage()[index];
        // A rebuild overwrites the same storage, so older pointers stay valid but newlyUnlocked
        // falls back to false.
        record = AchievementRecord{kKeys[index], index, kStoreIdentifiers[index], kAchievementPoints,
                                   "0",          "0",   !bitSet(index),           false};
        records.push_back(&record);
    }
}

void unlockAchievement(AchievementRecord* record)
{
    if (record == nullptr || !record->locked) {
        return;
    }
    unlockOne(record);
    std::vector<AchievementRecord*>& records = achievementRecords();
    // unlockOne has already cleared this record's locked flag, so the twelfth ordinary unlock
    // passes the test.
    if (records.size() == kAchievementCount && records[kLastAchievementIndex]->locked && allButLastUnlocked()) {
        unlockOne(records[kLastAchievementIndex]);
    }
}

void clearNewlyUnlocked()
{
    for (AchievementRecord* record : achievementRecords()) {
        record->newlyUnlocked = false;
    }
}
