#pragma once

#include "QmEngine.h"
#include "QmHostServices.h"
#include "QmProgressWatcher.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AudioPlayer;
class CQmInterfaceEx;
class Qm_AudioMgr;
class QmSfxPlayer;
struct Texture;

// One request per VM sound channel 0-3, written by the VM and the sound
// selection and drained once per frame.
enum SoundCommand : int32_t { kSoundNone = 0, kSoundStop = 1, kSoundPlay = 2 };

struct SoundRequest {
    int32_t command = kSoundNone;
    int32_t channel = 0;
    const std::string* name = nullptr;
    int32_t resourceId = 0;
    float volume = 0.0f;
    float frequency = 0.0f;
    uint8_t loop = 0;
    uint8_t variant = 0;
};

constexpr int kSoundChannelCount = 4;

// A touch point of the touch mapping (the host has its own, simpler one).
struct QmTouchPoint {
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t currentX = 0;
    int32_t currentY = 0;
    double startTime = 0.0;
    int32_t phase = 0;
    int32_t controlCode = 0;
};

// The size of the frame handed to the host; read and written as one value.
struct FrameSize {
    int32_t width;
    int32_t height;
};

inline bool operator==(FrameSize a, FrameSize b)
{
    return a.width == b.width && a.height == b.height;
}

// A save or load request with its slot, as one value: the main thread stores
// both at once, and the worker clears only the request it took.
enum SaveRequestKind : int32_t { kSaveNone = 0, kSaveWrite = 1, kSaveLoad = 2, kSaveLoaded = 3 };

struct SaveRequest {
    int32_t slot = -1; // -1: none
    int32_t kind = kSaveNone;
};

inline bool operator==(SaveRequest a, SaveRequest b)
{
    return a.slot == b.slot && a.kind == b.kind;
}

// The process-wide music player (null when no track plays), and its release
// at process exit.
extern AudioPlayer* musicPlayer;
void destroyMusicPlayer();

// The game core's central state object, one per process: it owns the game
// interface, the sample player, the sample tables, the sound requests, the
// input state, the progress watcher, the save request and the progression
// record, and runs the per-frame update, the frame conversion and copy and the
// frame pacing.
//
// The record is built on first use. The steps of construction that reach
// outside the core (the in-game texts, the settings, the window size, the audio
// device and the sample player) run once, at the first init or applyOptions,
// so that the VM and the tools that use only the record need no data folder,
// settings file or sound device.
class QmGameState {
public:
    static constexpr int32_t kHighResolutionWidth = 1280;
    static constexpr int32_t kHighResolutionHeight = 800;
    static constexpr int32_t kClassicWidth = 320;
    static constexpr int32_t kClassicHeight = 200;
    static constexpr int32_t kRenderHeight = 800;
    static constexpr float kFramesPerSecond = 30.0f;
    static constexpr int32_t kNoSampleTablePart = QmEngine::kPart16000;
    static constexpr int32_t kIntroPart = QmEngine::kPart16001;
    static constexpr int32_t kEndPart = QmEngine::kPart16007;
    static constexpr int32_t kFirstChapter = 1;
    static constexpr int32_t kLastChapter = 35;
    static constexpr int32_t kBlankFramesAtStart = 4;
    static constexpr int32_t kGameCodeLength = 15;
    // Pause slices per second of the classic engine.
    static constexpr double kPauseSlicesPerSecond = 50.0;
    // The intro part runs slower, by a factor kept in single precision.
    static constexpr double kIntroPaceFactor = static_cast<double>(1.07f);
    static constexpr double kHardPaceFactor = 0.8;
    static constexpr double kNormalPaceFactor = 0.85;
    // Input stays blocked this long after a new tip appeared on a death.
    static constexpr double kDeathInputBlockSeconds = 2.0;
    // An update that runs this many VM frames without a display update gives
    // up for this frame, so that bytecode that never shows a frame cannot hang
    // the worker.
    static constexpr int kMaxVmFramesPerUpdate = 1000;

    static QmGameState& instance();
    ~QmGameState();
    QmGameState(const QmGameState&) = delete;
    QmGameState& operator=(const QmGameState&) = delete;

    // Options, start and reset (main thread).
    void applyOptions();
    void init(const std::string& code, int32_t rate);
    bool beginRunning();
    void startGame(int32_t chapterIndex, int32_t difficulty);
    // The start of a chapter from its part and checkpoint, without the check
    // for a return from the settings screen; startGame ends here, and tools
    // start any part with it.
    void startAt(int32_t part, int32_t checkpoint, int32_t difficulty);
    void toggleHighResolution();
    void applyDifficulty(int32_t level);
    void createInterface();
    void resetGame();

    // Pause and the frame clock.
    void pause();
    void resume();
    void resetFrameClock();

    // One game frame and its frame (worker).
    void update();
    void presentFrame();
    void copyFrame(uint8_t* destination, int32_t rowWidth);
    void paceFrame();
    // The pacing period of the frame the VM has just shown, in seconds.
    double framePeriod() const;

    FrameSize frameSize() const { return currentFrameSize.load(); }
    // Stores a save (kSaveWrite) or load (kSaveLoad) request with its slot
    // (main thread); the worker carries it out at its next update.
    void postSaveRequest(SaveRequestKind kind, int32_t slot);

    // Sound and music selection. Sample ids above kLastClassicSampleId are
    // remastered variants.
    static constexpr int32_t kLastClassicSampleId = 10000;
    static constexpr int16_t kMusicStop = 5000;
    static constexpr int16_t kMusicIntro = 7;
    static constexpr int16_t kMusicEnding = 138;
    static constexpr int16_t kFirstAmbience = 5001;
    static constexpr int16_t kLastAmbience = 5011;

    // Queues a play request on a channel; a channel outside 0-3 is ignored.
    void requestSound(int32_t resourceId, float volume, float frequency, bool loop, int32_t channel);
    void requestMusic(int16_t musicId);
    // The track a music request plays: its name under "OGG/" and whether it
    // loops; none for an id that plays nothing with the current remastering.
    struct MusicTrack {
        std::string name;
        bool loop;
    };
    std::optional<MusicTrack> musicTrack(int16_t musicId) const;
    void stopMusic();
    void playMusicNamed(const std::string& name, bool loop);
    void playOggMusic(const std::string& name, bool loop);
    void buildCommonSfxTable();
    void buildPartSfxTable();
    void unloadPartSfxTable();
    void clearSfxTables();
    // Starts the audio device and builds the sample player, once; the first
    // init, applyOptions, beginRunning or startGame does it, and so does the
    // first sample cached or track played before any of them.
    QmSfxPlayer& startAudio();

    // Game input, tips and overlays.
    void keyDown(int32_t key);
    void keyUp(int32_t key);
    void clearInput();
    // The touch mapping: fills the button word from the touch list (which
    // nothing fills in this program).
    void touchToInput(uint32_t& bits);
    // The update's touch step: keeps the player's last two x positions in the
    // watcher's block and, while the pad runs, clears a standing player's input.
    void touchStep();
    void deleteOverlayTextures();
    // Main thread, after each presented frame: during a death, the tip picture
    // of its cause for a touch player, else the continue caption; true when
    // it drew (the host then draws none of its own overlays).
    bool drawOverlay();
    void drawContinueText();
    // Main thread: the on-screen controls' opacity fades to 0.35.
    void drawControlsOverlay();

    // "progression.dat": chapter bits, last chapter and the watcher's
    // persistent part (QmProgression.cpp).
    // Saving and resetting answer whether the file was written; a failure is
    // logged.
    void loadProgression();
    bool saveProgression();
    void setChapterReached(int chapter);
    bool resetProgression();
    std::string progressionPath() const;
    // The store client's install folder, looked up once on the main thread by
    // the front end; empty when there is no client. The progression file lives
    // there when it is set, else in the game folder.
    void setStoreInstallFolder(std::string folder);

    // Save slots "SAVE_%02d.DAT" in the game folder (QmSaveState.cpp).
    void saveStateToSlot(int32_t slot);
    void writeStateFile(const std::string& name);
    bool loadStateFromSlot(const std::string& name);
    // The running game as the bytes of a save state, and the load of a save
    // state from bytes (the slot file's load reads the file whole and hands
    // it over): the bytes are checked whole before anything changes; false
    // when they fail a check (logged, naming the source) or no game runs.
    std::string stateBytes() const;
    bool loadState(const uint8_t* data, size_t size, const std::string& source);
    // The folder of save slots (and of the progression file without a store
    // client), made when missing; empty when it cannot be found or made.
    static std::string gameFolder();

    int32_t textLineCount = 0;
    std::mutex touchMutex;
    std::map<int64_t, QmTouchPoint> touches;
    uint32_t touchDirectionBits = 0;
    uint32_t touchResultBits = 0;
    uint8_t touchButtonA = 0;
    uint8_t touchButtonB = 0;
    // The on-screen pad's mode: 1 none, 2 down, 4 left, 8 right, 16 and 32
    // running left and right.
    uint32_t touchMode = 1;
    std::array<uint8_t, 4> touchFlags{};
    std::string gameCode;
    std::string gamePath;
    float volume = 1.0f;
    int32_t sampleRate = 0;
    bool musicRemastering = true;
    std::atomic<FrameSize> currentFrameSize{FrameSize{kClassicWidth, kClassicHeight}};
    FrameSize highResolutionSize{kHighResolutionWidth, kHighResolutionHeight};
    FrameSize classicSize{kClassicWidth, kClassicHeight};
    float windowWidth = 0.0f;
    float windowHeight = 0.0f;
    bool originalGraphics = true;
    bool highResolutionOnly = false;
    float framesPerSecond = kFramesPerSecond;
    float overlayOpacity = 1.0f;
    bool running = false;
    bool paused = true;
    bool samplesPreloaded = false;
    int32_t startPart = 0;
    int32_t startCheckpoint = 0;
    int32_t lastChapter = 1;
    int32_t loadedStateChapter = 1;
    int32_t sampleTablePart = kNoSampleTablePart;
    std::array<uint32_t, 2> chapterBits{};
    int32_t ambienceKind = 1;
    int32_t musicId = -1;
    double frameClock = 0.0;
    double frameDeadline = 0.0;
    std::atomic<SaveRequest> saveRequest{SaveRequest{}};
    std::map<int32_t, std::string> commonSamples;
    std::map<int32_t, std::string> partSamples;
    AudioPlayer** musicPlayerHolder = nullptr;
    std::array<SoundRequest, kSoundChannelCount> soundRequests{};
    int32_t pauseSlices = 0;
    bool gameStarted = false;
    QmProgressWatcher watcher;
    std::array<Texture*, 5> overlayTextures{};
    std::array<int32_t, 4> actionButtonRect{};
    bool introTipShown = false;
    double introTipTime = 0.0;
    std::atomic<double> deathNoticeTime{0.0};
    // The tip picture of the current death (main thread).
    std::unique_ptr<QmHudPicture> tipPicture;
    // The continue caption, made again only when its text, font or size
    // changes (main thread).
    std::unique_ptr<QmHudPicture> continueCaption;
    std::string continueCaptionKey;
    Qm_AudioMgr* audioManager = nullptr;
    std::unique_ptr<QmSfxPlayer> samplePlayer;

    // The interface of the running game (published as currentInterface).
    std::unique_ptr<CQmInterfaceEx> gameInterface;
    // The slot of the last good load, reloaded after a death; -1 = none.
    int32_t rememberedSlot = -1;
    // Whether the last update's VM showed a frame.
    bool frameShown = true;

private:
    QmGameState();

    void completeConstruction();
    // Reads the progression file and brings lastChapter into 1-35.
    void readProgression();
    void handleSaveRequest();
    void handleDeath();
    bool runVmUntilDisplayed();
    void drainSoundRequests();
    bool endOfGameReached() const;
    void setFrameSizeFor(bool classic);
    // clearInput's work on the touch state; the touch mutex is held.
    void clearTouchState();
    bool touchIntro(uint32_t& bits, double now);

    // The 46 bytes of the progression file for the record as it stands.
    std::vector<uint8_t> progressionImage() const;

    std::mutex progressionMutex_;
    std::string storeInstallFolder_;
    // Set when "progression.dat" exists but cannot be read, or is damaged and
    // could not be copied aside: it is then left as it is for the rest of the
    // run (a reset still replaces it).
    bool progressionKeptAsIs_ = false;
    // Set once a damaged file was copied to "progression.dat.bad", until the
    // progression is written again, so that each damaged file is kept once.
    bool damagedProgressionKept_ = false;

    bool constructed_ = false;
    bool pacingStarted_ = false;
    bool firstCopyDone_ = false;
};

// The difficulty level of a settings or start difficulty: 0 -> 1, 2 -> 3, any
// other value -> 2.
int32_t difficultyLevel(int32_t difficulty);
