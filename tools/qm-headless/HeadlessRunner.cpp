#include "HeadlessRunner.h"

#include "HeadlessAudio.h"
#include "PngWriter.h"

#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmResources.h"
#include "QmSfxPlayer.h"
#include "QmTrace.h"
#include "audio/Qm_AudioMgr.h"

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

std::string resourceFileName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "FILE%03d.DAT", number);
    return name;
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

// The runner drives the VM itself, so it plays each frame's sound requests
// as the game's update does: channels 0-3 in order, then the ended sounds
// are released and the FMOD update runs.
void playSoundRequests(QmGameState& state)
{
    QmSfxPlayer& player = *state.samplePlayer;
    for (SoundRequest& request : state.soundRequests) {
        if (request.command == kSoundStop) {
            player.stopChannel(request.channel);
        } else if (request.command == kSoundPlay && request.name != nullptr) {
            player.playSample(*request.name, request.channel, request.frequency, request.volume, request.loop != 0,
                              request.variant != 0, request.resourceId);
        }
        request.command = kSoundNone;
    }
    player.releaseFinished();
    state.audioManager->setPlayersVolume(1.0f);
    state.audioManager->update();
}

// The game time of one displayed frame: the period pacing waits for, the
// frame's pause slices of 1/50 s scaled by the part and the difficulty.
double framePeriod(const QmEngine& engine)
{
    constexpr double kPauseSlice = 1.0 / 50.0;
    constexpr float kFirstPartFactor = 1.07f;
    double period = engine.pauseSlices * kPauseSlice;
    if (engine.currentPart == 16001) {
        return period * double(kFirstPartFactor);
    }
    if (engine.currentPart == 16007) {
        return period;
    }
    switch (engine.vars[QmEngine::kVarDifficulty]) {
    case 0: return period;
    case 2: return period * 0.8;
    default: return period * 0.85;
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
    std::optional<fs::path> audioFile;
    if (options.audio) {
        audioFile = fs::absolute(*options.audio);
    }
    HeadlessAudio::selectOutput();
    HeadlessAudio audio(audioFile.has_value());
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
    QmGameState& state = QmGameState::instance();
    state.buildCommonSfxTable();
    for (int frame = 1; frame <= options.frames; ++frame) {
        runUntilDisplayed(*game->engine);
        playSoundRequests(state);
        audio.advance(state.audioManager->system(), framePeriod(*game->engine));
        if (options.trace) {
            std::printf("frame %d\n", frame);
        }
        if (dumpFolder && frame % options.every == 0) {
            dumpFrame(*dumpFolder, frame, *game);
        }
    }
    std::fflush(stdout);
    state.stopMusic();
    state.clearSfxTables();
    currentInterface = nullptr;
    setTraceSink(nullptr);
    if (audioFile && !audio.writeWav(*audioFile)) {
        throw DataError("cannot write " + audioFile->string());
    }
}
