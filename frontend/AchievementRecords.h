#pragma once

#include <cstdint>
#include <vector>

constexpr int kAchievementCount = 13;
// The last achievement follows by itself once all the others are unlocked.
constexpr int kLastAchievementIndex = kAchievementCount - 1;

// One achievement: index i is bit i of the "achievements" file, flag i of the
// game core and entry i of the store's table.
struct AchievementRecord {
    const char* key;             // strings key of the title, "qm_achNN"
    int32_t index;               // 0-12
    const char* storeIdentifier; // product identifier, unused on this platform
    int32_t points;              // 50
    const char* spareA;          // "0", unused
    const char* spareB;          // "0", unused
    bool locked;
    bool newlyUnlocked;
};

// The thirteen records in index order; empty until buildAchievementRecords.
std::vector<AchievementRecord*>& achievementRecords();

// Reads "achievements" and (re)builds the thirteen records from it.
void buildAchievementRecords();

// Unlocks the record for good: the store (when its statistics have arrived)
// and the "achievements" file. An unlocked record is left alone.
void unlockAchievement(AchievementRecord* record);

void clearNewlyUnlocked();
