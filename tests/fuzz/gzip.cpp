// Fuzz target: arbitrary bytes as a gzip resource file.
#include "QmGameState.h"
#include "QmLog.h"
#include "QmResources.h"
#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

std::filesystem::path& dataRoot()
{
    static std::filesystem::path root;
    return root;
}

void prepareDataFolder()
{
    static char pattern[] = "/tmp/qm-fuzz-gzip-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::abort();
    }
    // The data folder is named in the game path; the working folder stays,
    // so that the fuzzer's own relative paths keep working.
    dataRoot() = pattern;
    QmGameState::instance().gamePath = dataRoot() / "game";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    });
    setLogSink([](const std::string&) {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = (prepareDataFolder(), true);
    (void)prepared;
    qmdata::writeFile(dataRoot() / "game/BGZ/fuzz.bgz", qmdata::Bytes(data, data + size));
    std::vector<uint8_t> content = loadGzipFile("fuzz.bgz");
    // Touch every byte, so that a wrong size would show.
    volatile uint8_t sum = 0;
    for (uint8_t byte : content) {
        sum = static_cast<uint8_t>(sum + byte);
    }
    return 0;
}
