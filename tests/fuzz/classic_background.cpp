// Fuzz target: arbitrary bytes as the inflated content of a classic
// background ("file%03d.bgz"), loaded onto page 0 of both page sets.
#include "CQmInterface.h"
#include "FuzzDataFolder.h"
#include "QmEngine.h"
#include "QmVideo.h"
#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <memory>

namespace {

constexpr int16_t kBackgroundId = 67;
// A render size other than the classic one, so that the picture is scaled.
constexpr int kRenderHeight = 480;

QmVideo& video()
{
    static const std::unique_ptr<CQmInterface> game = [] {
        fuzzDataFolder("classic_background");
        return std::make_unique<CQmInterface>(kRenderHeight, 16001, 0, false, QmGameState::instance().gamePath);
    }();
    return *game->engine->video;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QmVideo& target = video();
    qmdata::writeFile(fuzzDataFolder("classic_background") / "game/BGZ/file067.bgz",
                      qmdata::gzip(qmdata::Bytes(data, data + size)));
    target.loadBackground(kBackgroundId);
    return 0;
}
