// Fuzz target: arbitrary bytes as the language text file, read into the text
// table; then every text is drawn at a few places on both page sets.
#include "CQmInterface.h"
#include "FuzzDataFolder.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmResources.h"
#include "QmVideo.h"
#include "qmdata/BmpWriter.h"
#include "qmdata/QmDataFiles.h"
#include "qmdata/TextFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>

namespace {

// A render size whose scale is no whole number, so that glyph steps round.
constexpr int kRenderHeight = 720;
constexpr int kEnglish = 1;

QmVideo& video()
{
    static const std::unique_ptr<CQmInterface> game = [] {
        // Fonts whose glyphs have ink in every other column.
        const std::filesystem::path gameFolder = fuzzDataFolder("text_file") / "game";
        auto ink = [](uint8_t, int x, int) { return x % 2 == 0; };
        qmdata::writeBgz(gameFolder, "Font.bgz", qmdata::fontImage(32, 32, ink));
        qmdata::writeBgz(gameFolder, "Font_small.bgz", qmdata::fontImage(8, 8, ink));
        return std::make_unique<CQmInterface>(kRenderHeight, 16001, 0, false, QmGameState::instance().gamePath);
    }();
    return *game->engine->video;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QmVideo& target = video();
    qmdata::writeFile(qmdata::textFilePath(fuzzDataFolder("text_file"), "EN"), qmdata::Bytes(data, data + size));
    loadTextLines(QmGameState::instance().gamePath, kEnglish);
    const uint8_t places[][2] = {{0, 0}, {1, 100}, {39, 192}, {40, 199}, {255, 255}};
    for (size_t i = 0; textIdTable[i] != 0; ++i) {
        const uint8_t* place = places[i % std::size(places)];
        target.drawString(textIdTable[i], place[0], place[1], static_cast<uint8_t>(i));
    }
    return 0;
}
