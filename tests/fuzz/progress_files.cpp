// Fuzz target: arbitrary bytes as the "achievements" (first byte even) or the
// "highscores" file (first byte odd) of the working folder; the records are
// built from it, one achievement is unlocked or the scores are written back,
// and the files are read again.
#include "AchievementRecords.h"
#include "FuzzDataFolder.h"
#include "ProgressFiles.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The progress files live in the working folder: each input changes into the
// fuzzer's own folder and back, so that relative corpus paths keep working.
class InFuzzFolder {
public:
    InFuzzFolder() : previous_(fs::current_path()) { fs::current_path(fuzzDataFolder("progress_files")); }
    ~InFuzzFolder()
    {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    InFuzzFolder(const InFuzzFolder&) = delete;
    InFuzzFolder& operator=(const InFuzzFolder&) = delete;

private:
    fs::path previous_;
};

void writeInput(const char* name, const uint8_t* data, size_t size)
{
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    InFuzzFolder folder;
    std::error_code ignored;
    fs::remove("achievements", ignored);
    fs::remove("highscores", ignored);
    achievementBits.fill(0);
    highScores.fill(0);
    const uint8_t choice = data[0];
    if ((choice & 1) == 0) {
        writeInput("achievements", data + 1, size - 1);
        touchSaveFile("achievements");
        buildAchievementRecords();
        unlockAchievement(achievementRecords()[(choice >> 1) % achievementRecords().size()]);
        loadAchievementBits();
    } else {
        writeInput("highscores", data + 1, size - 1);
        touchSaveFile("highscores");
        loadHighScores();
        saveHighScores();
        loadHighScores();
    }
    return 0;
}
