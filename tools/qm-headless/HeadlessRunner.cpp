#include "HeadlessRunner.h"

#include "PngWriter.h"

#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmResources.h"
#include "QmTrace.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int kRenderHeight = 800;
constexpr int kLanguageEnglish = 1;
constexpr const char* kEnglishTextFile = "game/TXT/Win32/EN.txt";
// A run stops with an error when this many VM frames in a row show nothing,
// so that data without a display update cannot hang the runner.
constexpr int kMaxVmFramesWithoutDisplay = 1000;

void requireReadableFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw DataError("cannot read " + path.string());
    }
}

// The part's bytecode and the English texts must be there; the other files
// fall back as the game does when they are missing.
void checkData(int part)
{
    requireReadableFile(fs::path("game/DAT") / resourceFileName(QmEngine::partResources(part).bytecode));
    requireReadableFile(kEnglishTextFile);
}

void writeTextFileAtomically(const fs::path& path, const std::string& text)
{
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            throw DataError("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        throw DataError("cannot write " + path.string() + ": " + error.message());
    }
}

// Runs VM frames until one shows a frame.
void runUntilDisplayed(QmEngine& engine)
{
    int emptyVmFrames = 0;
    while (!engine.runThreads()) {
        if (++emptyVmFrames >= kMaxVmFramesWithoutDisplay) {
            throw DataError("no frame shown in " + std::to_string(kMaxVmFramesWithoutDisplay) + " VM frames");
        }
    }
}

void writePng(const fs::path& path, const std::vector<uint8_t>& pixels, int width, int height)
{
    if (!writeRgbaPng(path, pixels.data(), width, height)) {
        throw DataError("cannot write " + path.string());
    }
}

std::string dumpName(const char* prefix, int frame, const char* extension)
{
    char name[48];
    std::snprintf(name, sizeof name, "%s_%05d.%s", prefix, frame, extension);
    return name;
}

} // namespace

void dumpFrame(const fs::path& folder, int frame, CQmInterface& game)
{
    std::string text;
    for (int16_t value : game.engine->vars) {
        text += std::to_string(value);
        text += '\n';
    }
    writeTextFileAtomically(folder / dumpName("vars", frame, "txt"), text);

    game.convertFrame();
    game.convertClassicFrame();
    writePng(folder / dumpName("frame", frame, "png"), game.frame, game.width, game.height);
    writePng(folder / dumpName("classic", frame, "png"), game.classicFrame, QmVideo::kClassicWidth,
             QmVideo::kClassicHeight);
}

void runHeadless(const HeadlessOptions& options)
{
    std::optional<fs::path> dumpFolder;
    if (options.dump) {
        dumpFolder = fs::absolute(*options.dump);
        std::error_code error;
        fs::create_directories(*dumpFolder, error);
        if (error || !fs::is_directory(*dumpFolder)) {
            throw DataError("cannot create " + dumpFolder->string());
        }
    }
    std::error_code error;
    fs::current_path(options.root, error);
    if (error) {
        throw DataError("cannot enter " + options.root.string() + ": " + error.message());
    }
    checkData(*options.part);
    if (options.trace) {
        setTraceSink([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    }

    loadTextLines(kLanguageEnglish);
    auto game = std::make_unique<CQmInterfaceEx>(kRenderHeight, *options.part, options.checkpoint, false);
    currentInterface = game.get();
    for (int frame = 1; frame <= options.frames; ++frame) {
        runUntilDisplayed(*game->engine);
        if (options.trace) {
            std::printf("frame %d\n", frame);
        }
        if (dumpFolder && frame % options.every == 0) {
            dumpFrame(*dumpFolder, frame, *game);
        }
    }
    std::fflush(stdout);
    setTraceSink(nullptr);
}
