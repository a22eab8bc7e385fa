#pragma once

#include <array>
#include <cstdint>
#include <string>

// The small progress files of the current directory: "achievements" (16 bytes,
// a bit per unlocked achievement), "highscores" (eight 32-bit scores) and the
// empty "missionunlock". Little-endian, no header.

constexpr int kAchievementWords = 4;
constexpr int kHighScoreCount = 8;

// Images of the first two files.
extern std::array<uint32_t, kAchievementWords> achievementBits;
extern std::array<int32_t, kHighScoreCount> highScores;

// The path of a progress file: its bare name, in the current directory.
std::string saveFilePath(const std::string& name);

// Reads "achievements" into achievementBits; bytes past a short file keep
// their value, a missing file zeroes the image.
void loadAchievementBits();
// Writes achievementBits, together with the bits already in the file and the
// bit of every unlocked achievement record, so that no write ever clears an
// unlocked achievement. The file is replaced atomically; false on failure.
bool saveAchievementBits();

// Read and write "highscores"; a failed read leaves the image unchanged.
void loadHighScores();
bool saveHighScores();

// Creates the file when it is missing, leaving an existing one as it is.
void touchSaveFile(const std::string& name);
