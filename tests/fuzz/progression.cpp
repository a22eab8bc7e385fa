// Fuzz target: arbitrary bytes as "progression.dat", read by the game state,
// written back and read again.
#include "FuzzDataFolder.h"
#include "QmGameState.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The progression file's path in a home of the fuzzer's own.
const fs::path& progressionPath()
{
    static const fs::path path = [] {
        fuzzHome("progression");
        fs::create_directories(QmGameState::gameFolder());
        return fs::path(QmGameState::gameFolder()) / "progression.dat";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& path = progressionPath();
    QmGameState& state = QmGameState::instance();
    // Every input starts from a fresh progression.
    state.resetProgression();
    std::error_code ignored;
    fs::remove_all(path.parent_path(), ignored);
    fs::create_directories(path.parent_path());
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    state.loadProgression();
    state.setChapterReached(static_cast<int>(size % 40));
    state.saveProgression();
    state.loadProgression();
    return 0;
}
