#pragma once

#include "ControlsLayout.h"
#include "EmulatorBase.h"
#include "FrameBuffer.h"
#include "HostInput.h"
#include "OverlayImage.h"
#include "windows.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// How the worker gets each frame's input and what ends a run.
enum HostRunMode : int32_t {
    RunLiveInterrupt = 0,
    RunSession = 1,
    RunReplay = 2,
    RunLiveInterruptAlt = 3,
};

// Settings of the host, filled when it is built.
struct EmulatorConfig {
    int32_t deviceKind = 0;
    int32_t sampleRate = 44100;
    int32_t filterIndex = 0;
    bool linearFiltering = true;
    bool frameSkipping = false;
};

// Runs the game object on one worker thread and hands finished frames to the
// main thread through two frame buffers. Owns the start request of a game run
// and the start, pause, resume, restart and end protocols between the game,
// the application's game mode and the scene that hosts the game.
//
// Threads: everything here runs on the main thread except
// `emulationThreadMain`, `stepEmulation`, the input polling and the frame
// callbacks (`onSessionEnd` ...), which run on the worker. The worker never
// waits for the main thread; what it needs of it is posted and carried out by
// `takePostedWork`. No operation holds two locks at once.
class EmulatorHost {
public:
    static constexpr const char* kGameCode = "quilme";
    static constexpr int32_t kRecordSize = sizeof(InputRecord);
    static constexpr int32_t kSessionEndDelay = 10;
    static constexpr int32_t kReplayEndDelay = 5;
    static constexpr int32_t kInterruptDelay = 10;
    static constexpr int32_t kStartParameterCount = 4;

    using FrameCallback = void (EmulatorHost::*)();
    // Receives a presented frame: its rows packed at `width` pixels.
    using FramePresenter = std::function<void(const uint8_t* pixels, int32_t width, int32_t height)>;
    // Creates the worker thread running `body`; throws std::system_error when
    // no thread can be created. Replaceable so that the failure can be tested.
    using WorkerLauncher = std::function<std::thread(std::function<void()> body)>;

    // The host of the process, built on first use.
    static EmulatorHost& instance();

    EmulatorHost();
    // Stops and joins a worker that still runs.
    ~EmulatorHost();
    EmulatorHost(const EmulatorHost&) = delete;
    EmulatorHost& operator=(const EmulatorHost&) = delete;

    // Stores the game object (once; later calls do nothing), allocates both
    // frame buffers for its largest frame and starts it.
    void attachGame(EmulatorBase* game);
    EmulatorBase* game() const { return game_; }

    // The level select asks for a game run: the input source becomes ready and
    // the four start parameters are -1 until it writes values 2 (chapter
    // index) and 3 (difficulty) under `startRequestMutex`.
    void requestStart();
    // Resets the game run and asks the handler to start it; false, changing
    // nothing, before the first start request.
    bool resetSession();
    // The scene starts play with the four start parameters.
    void startEmulation();
    void configureAndStart(int32_t chapterIndex, int32_t p0, int32_t p1, int32_t difficulty);

    // Starts a worker, only when stopped and not paused; false when refused or
    // when no thread could be created (the host then stays stopped).
    bool startThread();
    // Stops the worker and, on the main thread, joins it. True when this call
    // did the stopping (input cleared, the game's `stop` after the join).
    bool stopThread();
    // Suspends the game run (once): stops and joins the worker, clears the
    // input, marks both buffers presented. Only `configureAndStart` resumes.
    void pause();
    // The player's pause: when a worker runs, stops it, leaves game mode and
    // tells the handler. Nothing when already stopped, so a game end that
    // stopped the run first keeps its notice.
    void requestPause();

    // Worker, during a frame: the game has ended; the run ends 10 steps later.
    void scheduleSessionEnd();
    // Main thread, from the posted notice: leave game mode, tell the handler.
    void notifyGameOver();
    // Main thread, at the start of each loop turn: carries out the worker's
    // posted notice (joining the finished worker), then the game core's own
    // requests of the main thread.
    void takePostedWork();
    // Frames shown black and not run; the game sets 4 when a chapter starts.
    void setBlankFrames(int32_t count) { blankFrames.store(count); }

    // Main thread, presentation turn: when the newest completed buffer has not
    // been presented yet, marks it presented and hands its pixels and size to
    // `present` while its lock is held. False when there is no new frame, and
    // `present` is not called.
    bool presentNewestFrame(const FramePresenter& present);

    // The worker thread's entry: steps and paces until stopped.
    void emulationThreadMain();
    // One worker step; false when no step was taken (no start request yet).
    bool stepEmulation();

    // Frame callbacks, run by the worker after the step that reaches their
    // frame number.
    void onSessionEnd();
    void onReplayEnd();
    void onInputInterrupt();
    void onInputInterruptAlt();

    // Input path, on the worker: the step's snapshot of the live word and the
    // touch map.
    void pollInput();
    // The two-player frame (2 x recordSize bytes) from the input source.
    void composeInputFrame(uint8_t* frameData) const;
    void feedPort(int32_t port, const InputRecord& record);

    // Touch 1 of the touch map, from the mouse in control mode 2; main thread.
    void touchBegan(int32_t x, int32_t y);
    void touchMoved(int32_t x, int32_t y);
    void touchEnded();

    // Main thread, once a GL context exists (the renderer's first GL set-up,
    // before the first worker starts): the two control layouts for the
    // window size of the screen metrics, their pictures made as textures.
    // Only the first call loads; the layouts never change afterwards.
    void loadControlLayouts(TextureCache& cache = textureCache());
    bool controlLayoutsLoaded() const { return controlLayoutsLoaded_; }

    // On-screen control layouts; the touch d-pad of control mode 1 reads the
    // active one's "dpad" item.
    ControlsLayout defaultLayout;
    ControlsLayout activeLayout;
    EmulatorConfig config;
    int32_t recordSize = kRecordSize;
    int32_t controlMode = 1;
    std::atomic<bool> inputSeen{false};
    InputRecord snapshot;
    std::atomic<uint32_t> liveButtons{0};
    // The live word's two sources, written on the main thread: the keys held
    // on the keyboard (and mouse buttons) and the joystick's state. Each is
    // changed without disturbing the other; the live word is their union.
    std::atomic<uint32_t> keyboardButtons{0};
    std::atomic<uint32_t> padButtons{0};
    // Stores the union of the two sources into the live word (one store).
    void publishButtons() { liveButtons.store(keyboardButtons.load() | padButtons.load()); }
    std::mutex touchLock;
    std::map<int32_t, TouchPoint> touches;
    // The touch whose position is the pointer; 0 = none.
    int32_t trackedTouch = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    // No worker may run.
    std::atomic<bool> stopped{true};
    // The game run is suspended; `startThread` refuses while it is set.
    std::atomic<bool> paused{true};
    bool interruptPending = false;
    int32_t runMode = RunSession;
    // The worker's own while it runs; reset only while none runs.
    int32_t frame = 0;
    std::map<int32_t, FrameCallback> callbacks;
    std::mutex overlayLock;
    std::map<int32_t, OverlayImage> overlays;
    std::atomic<int32_t> blankFrames{0};
    std::unique_ptr<InputRecorder> recorder;
    std::array<FrameBuffer, 2> buffers;
    // Frames completed into the buffers; the worker writes buffer
    // framesWritten & 1 next.
    std::atomic<int32_t> framesWritten{0};
    // The buffer presented last.
    int32_t shown = 0;
    // An auto-reset event set after every frame the worker writes: the main
    // loop waits for it in game mode.
    HANDLE frameReadyEvent() const { return frameReady_; }
    // When the frame presented last was written (monotonic nanoseconds).
    int64_t presentedWrittenAt() const { return presentedWrittenAt_; }

    // The start request (recursive: the handler's start, called from
    // `resetSession`, reads the parameters again).
    std::recursive_mutex startRequestMutex;
    InputSource inputSource;
    std::array<int32_t, kStartParameterCount> startParameters{-1, -1, -1, -1};
    std::atomic<bool> inputSourceReady{false};
    // Set by the scene when play begins; the next presentation turn resets the
    // game run.
    std::atomic<bool> restartRequested{true};

    WorkerLauncher launchWorker;

private:
    // What a frame callback leaves for the main thread.
    enum class Notice : int32_t { None, GameOver, Quit, InputInterrupted, InputInterruptedAlt };

    // The one change of `stopped` from false to true: whoever wins it decides
    // how the run stops.
    bool claimStop();
    void finishStop(bool claimed);
    void clearLiveInput();
    // Joins a started worker, once, and never from the worker itself.
    void joinWorker();
    bool onWorkerThread() const;
    bool takeInput();
    // Worker: in the run modes that end at input, the run ends 10 frames on.
    void scheduleInputInterrupt();
    void trackPointer(int32_t id, const TouchPoint& touch);
    void feedPorts(const uint8_t* frameData);
    void writeFrame();
    void runDueCallback();
    void endRunFromWorker(Notice notice, FrameCallback callback);
    void carryOut(Notice notice, bool interruptFlag);
    static void leaveGameMode();

    bool render_ = true;
    int64_t presentedWrittenAt_ = 0;
    HANDLE frameReady_ = nullptr;
    bool controlLayoutsLoaded_ = false;
    int32_t frameAllocationWidth_ = 0;
    std::thread worker_;
    bool started_ = false;
    EmulatorBase* game_ = nullptr;
    std::atomic<Notice> postedNotice_{Notice::None};
    std::atomic<bool> postedInterruptFlag_{false};
    // A touch began on the main thread in a run mode that ends at input.
    std::atomic<bool> touchInterruptRequested_{false};
};
