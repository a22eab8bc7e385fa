#include "ProgressFiles.h"

#include "AchievementRecords.h"
#include "AtomicFileWrite.h"
#include "QmLog.h"
#include "RegularFile.h"

#include <fcntl.h>

#include <cstring>
#include <string_view>

std::array<uint32_t, kAchievementWords> achievementBits{};
std::array<int32_t, kHighScoreCount> highScores{};

namespace {

constexpr const char* kAchievementsFile = "achievements";
constexpr const char* kHighScoresFile = "highscores";

// The little-endian bytes of a word array, and back. The file format is
// little-endian whatever the machine's byte order.
template <class Word, std::size_t N> std::string toBytes(const std::array<Word, N>& words)
{
    std::string bytes;
    for (Word word : words) {
        const auto value = static_cast<uint32_t>(word);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    }
    return bytes;
}

// Reads up to the image's size from the file; the bytes read replace those of
// the image, the rest keep their value. Returns the count read, -1 when the
// file cannot be opened or read (a FIFO or a folder in its place is not
// opened for reading at all).
template <class Word, std::size_t N> long readInto(const char* name, std::array<Word, N>& words)
{
    unsigned char bytes[N * 4];
    std::string read;
    if (readRegularFile(saveFilePath(name), sizeof bytes, read) != FileOpen::kOpened) {
        return -1;
    }
    const std::string current = toBytes(words);
    std::memcpy(bytes, current.data(), sizeof bytes);
    const std::size_t count = read.size();
    std::memcpy(bytes, read.data(), count);
    for (std::size_t i = 0; i < N; ++i) {
        const unsigned char* b = bytes + i * 4;
        words[i] =
            static_cast<Word>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    return static_cast<long>(count);
}

bool writeWords(const char* name, const std::string& bytes, const char* failureMessage)
{
    if (writeFileAtomically(saveFilePath(name), bytes) != 0) {
        qmLog(failureMessage, name);
        return false;
    }
    return true;
}

} // namespace

std::string saveFilePath(const std::string& name)
{
    return name;
}

void loadAchievementBits()
{
    if (readInto(kAchievementsFile, achievementBits) < 0) {
        qmLog("cannot open file %s", kAchievementsFile);
        achievementBits.fill(0);
    }
}

bool saveAchievementBits()
{
    // What the file holds now stays set: a short or failed read of it earlier
    // must not turn into cleared achievements here.
    std::array<uint32_t, kAchievementWords> stored{};
    readInto(kAchievementsFile, stored);
    for (int word = 0; word < kAchievementWords; ++word) {
        achievementBits[word] |= stored[word];
    }
    for (const AchievementRecord* record : achievementRecords()) {
        if (!record->locked) {
            achievementBits[record->index / 32] |= 1u << (record->index % 32);
        }
    }
    return writeWords(kAchievementsFile, toBytes(achievementBits), "cannot open file %s");
}

void loadHighScores()
{
    if (readInto(kHighScoresFile, highScores) < 0) {
        qmLog("can not open file %s", kHighScoresFile);
    }
}

bool saveHighScores()
{
    return writeWords(kHighScoresFile, toBytes(highScores), "can not open file %s");
}

void touchSaveFile(const std::string& name)
{
    const std::string path = saveFilePath(name);
    qmLog("saveFile, path = %s", path.c_str());
    // Opened for appending without blocking: a FIFO in the file's place is
    // left alone instead of waiting for a reader.
    if (openRegularFile(path, O_WRONLY | O_CREAT | O_APPEND).result != FileOpen::kOpened) {
        qmLog("can not create file %s", path.c_str());
    }
}
