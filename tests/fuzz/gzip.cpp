// Fuzz target: arbitrary bytes as a gzip resource file.
#include "FuzzDataFolder.h"
#include "QmResources.h"
#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qmdata::writeFile(fuzzDataFolder("gzip") / "game/BGZ/fuzz.bgz", qmdata::Bytes(data, data + size));
    std::vector<uint8_t> content = QmResources(QmGameState::instance().gamePath).loadGzipFile("fuzz.bgz");
    // Touch every byte, so that a wrong size would show.
    volatile uint8_t sum = 0;
    for (uint8_t byte : content) {
        sum = static_cast<uint8_t>(sum + byte);
    }
    return 0;
}
