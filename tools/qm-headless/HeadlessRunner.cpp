#include "HeadlessRunner.h"

#include "HeadlessAudio.h"
#include "HeadlessKeys.h"
#include "PngWriter.h"

#include "CQmInterface.h"
#include "HostInput.h"
#include "QmClock.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmHostServices.h"
#include "QmMainThreadQueue.h"
#include "QmResources.h"
#include "QmTrace.h"
#include "QuillmereGame.h"
#include "audio/Qm_AudioMgr.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* kEnglishTextFile = "game/TXT/Win32/EN.txt";
constexpr const char* kGameCode = "quilme";
constexpr int kSampleRate = 44100;

// Game time: it starts well past 0 (which the game state reads as "never") and
// advances only when the runner says, so every time rule gives the same result
// on every run and machine.
class GameTimeClock : public QmClock {
public:
    double nowSeconds() override { return now_; }
    void sleepMilliseconds(int64_t milliseconds) override { now_ += static_cast<double>(milliseconds) / 1000.0; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_ = 10.0;
};

// Installs a clock for the run and restores the monotonic one at its end.
struct ScopedGameClock {
    explicit ScopedGameClock(QmClock& clock) { setGameClock(&clock); }
    ~ScopedGameClock() { setGameClock(nullptr); }
    ScopedGameClock(const ScopedGameClock&) = delete;
    ScopedGameClock& operator=(const ScopedGameClock&) = delete;
};

// The host's side of the game's end: the program would leave the game there,
// so the run ends after the frame in which the game asked for it.
class HeadlessHostServices : public QmNullHostServices {
public:
    void scheduleSessionEnd() override { sessionEnded = true; }
    bool sessionEnded = false;
};

struct ScopedHostServices {
    explicit ScopedHostServices(QmHostServices& services) { setHostServices(&services); }
    ~ScopedHostServices() { setHostServices(nullptr); }
    ScopedHostServices(const ScopedHostServices&) = delete;
    ScopedHostServices& operator=(const ScopedHostServices&) = delete;
};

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

// Starts the game as the host does: the game object's start, then its
// startLevel; a part given by number starts like a chapter at that part.
QmGameState& startGame(QuillmereGame& game, const HeadlessOptions& options)
{
    QmGameState& state = QmGameState::instance();
    game.start(kGameCode, kSampleRate);
    if (options.chapter) {
        game.startLevel(*options.chapter - 1, -1, -1, options.difficulty);
    } else {
        state.startAt(*options.part, options.checkpoint, options.difficulty);
    }
    if (!currentInterface) {
        throw DataError("the game did not start (\"comeFromVideoOptions\" is set in the settings)");
    }
    return state;
}

// The frame's input as the host makes it: the word becomes the local player's
// record, the two-player frame is composed and recorded, and each record goes
// to its port.
void feedInput(QuillmereGame& game, InputRecorder& recorder, int frame, uint32_t word)
{
    InputSource source;
    source.ready = true;
    source.local.buttons = word;
    uint8_t frameData[2 * sizeof(InputRecord)];
    composeInputFrame(source, frameData);
    recorder.append(frame - 1, frameData);
    InputRecord first;
    InputRecord second;
    std::memcpy(&first, frameData, sizeof first);
    std::memcpy(&second, frameData + sizeof first, sizeof second);
    game.setButtons(1, first.buttons);
    game.setPointer(1, first.x, first.y);
    game.setButtons(2, second.buttons);
    game.setPointer(2, second.x, second.y);
}

// One frame in the host's order, on the one thread of the runner: the work the
// game posted for the main thread, the input of both ports, the game's frame,
// its copy into the frame buffer, then the main thread's report after the
// presented frame.
void runFrame(QuillmereGame& game, QmGameState& state, InputRecorder& recorder, int frame, uint32_t word,
              std::vector<uint8_t>& frameBuffer)
{
    QmMainThreadQueue::instance().runPending();
    feedInput(game, recorder, frame, word);
    game.runFrame(true, 1, 1);
    if (!state.frameShown) {
        throw DataError("no frame shown in " + std::to_string(QmGameState::kMaxVmFramesPerUpdate) + " VM frames");
    }
    game.copyFrame(frameBuffer.data(), game.frameWidth(0));
    game.postFrame();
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
    // Read before entering the root, so that a relative path means what it
    // says on the command line.
    const HeadlessKeys keys = options.keys ? HeadlessKeys::read(*options.keys) : HeadlessKeys();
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

    GameTimeClock clock;
    ScopedGameClock installed(clock);
    HeadlessHostServices host;
    ScopedHostServices hosted(host);
    QuillmereGame game;
    QmGameState& state = startGame(game, options);
    std::vector<uint8_t> frameBuffer(static_cast<size_t>(game.frameWidth(0)) * game.frameHeight(0) *
                                     game.bytesPerPixel());
    if (options.load) {
        // As the load key does: the slot's file is read at the next update.
        const uint8_t slot = static_cast<uint8_t>(*options.load);
        game.loadState(&slot, 0, 0);
    }
    InputRecorder recorder(options.chapter.value_or(-1), options.difficulty,
                           static_cast<int32_t>(2 * sizeof(InputRecord)), false);
    uint32_t lastWord = 0;
    for (int frame = 1; frame <= options.frames; ++frame) {
        const uint32_t word = keys.wordAt(frame);
        if (options.trace && word != lastWord) {
            std::printf("keys %u\n", static_cast<unsigned>(word));
        }
        lastWord = word;
        runFrame(game, state, recorder, frame, word, frameBuffer);
        if (frame == 1 && options.load && state.saveRequest.load().kind != kSaveLoaded) {
            throw DataError("cannot load save slot " + std::to_string(*options.load));
        }
        // The audio of the frame lasts as long as pacing would wait after it.
        const double period = state.framePeriod();
        audio.advance(state.audioManager->system(), period);
        if (options.trace) {
            std::printf("frame %d\n", frame);
        }
        if (dumpFolder && frame % options.every == 0) {
            dumpFrame(*dumpFolder, frame, *currentInterface);
        }
        if (options.saveAt && options.saveAt->frame == frame) {
            // As the save key does: the next update writes the slot's file.
            const uint8_t slot = static_cast<uint8_t>(options.saveAt->slot);
            game.saveState(&slot, nullptr, 0);
        }
        clock.advance(period);
        if (host.sessionEnded) {
            if (options.trace) {
                std::printf("game over\n");
            }
            break;
        }
    }
    // A save asked for after the last frame is written as the next update
    // would write it, before the VM runs again.
    if (state.saveRequest.load().kind == kSaveWrite) {
        state.pause();
        state.saveStateToSlot(state.saveRequest.load().slot);
        state.resume();
    }
    std::fflush(stdout);
    setTraceSink(nullptr);
    if (audioFile && !audio.writeWav(*audioFile)) {
        throw DataError("cannot write " + audioFile->string());
    }
}
