// Feeds arbitrary bytes as the inflated content of ".bgz" pictures: a
// high-resolution background with its "_t" and "_p" palettes, and the same
// bytes as Heads and font bitmaps, which are then drawn.
#include "CQmInterface.h"
#include "FuzzDataFolder.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmVideo.h"
#include "qmdata/BmpWriter.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBackgroundId = 3001;
// The smallest render size keeps each run short.
constexpr int kRenderWidth = 320;
constexpr int kRenderHeight = 200;

struct Sandbox {
    std::filesystem::path folder;
    std::unique_ptr<CQmInterface> interface;

    Sandbox()
    {
        folder = fuzzDataFolder("bmp");
        interface = std::make_unique<CQmInterface>(kRenderHeight, 16001, 0, false, QmGameState::instance().gamePath);
    }
    ~Sandbox()
    {
        interface.reset();
    }
};

Sandbox& sandbox()
{
    static Sandbox instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QmVideo& video = *sandbox().interface->engine->video;
    qmdata::Bytes file = qmdata::gzip(qmdata::Bytes(data, data + size));
    for (char kind : {'e', 't', 'p'}) {
        qmdata::writeFile(sandbox().folder / "game/BGZ" /
                              qmdata::backgroundName(kRenderWidth, kRenderHeight, kind, kBackgroundId),
                          file);
    }
    video.loadHiResBackground(kBackgroundId, video.hiResWorkPage());
    video.engine.currentPart = size % 2 == 0 ? 16001 : 16002;
    video.bgPalettePending = 1;
    video.updateDisplay(QmVideo::kPageBack);

    std::string name = qmdata::backgroundName(kRenderWidth, kRenderHeight, 'e', kBackgroundId);
    video.heads = video.readBmp(name);
    video.font = video.readBmp(name);
    video.smallFont = video.font;
    const int16_t positions[][2] = {{0, 0}, {100, 100}, {318, 199}, {-3, -6}, {330, 210}};
    for (const auto& p : positions) {
        video.drawHeadsOverlay(p[0], p[1], p[0] % 2 == 0);
        video.drawChar(static_cast<uint8_t>(size), p[0] / 8, p[1], 1);
    }
    return 0;
}
