/*
 * A run is armed by requestStart and begun by configureAndStart, which starts the level, the
 * recorder and then the worker. Each worker step takes input, runs the game, fills one of two
 * buffers when it renders, and fires the callback due at the new frame number; the main thread
 * picks up the results through presentNewestFrame and takePostedWork. Stopping from either side
 * goes through the atomic `stopped`, and whoever flips it does the clean-up. A worker cannot join
 * itself, so a run that ends there leaves a notice, and the main thread joins the thread after
 * carrying it out.
 */
#include "EmulatorHost.h"

#include "CCApplication.h"
#include "EmulatorHandler.h"
#include "QmLog.h"
#include "QmMainThreadQueue.h"
#include "ScreenMetrics.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

#include <pthread.h>

namespace {

// The host whose worker runs on this thread, if any.
thread_local const EmulatorHost* workerHost = nullptr;

int32_t sampleRateFor(int32_t deviceKind)
{
    return (deviceKind == 3 || deviceKind == 4 || deviceKind == 16) ? 22050 : 44100;
}

double wallClockSeconds()
{
    using namespace std::chrono;
    // Whole seconds and the remainder are converted separately: 2500000 microseconds become 2.0 +
    // 0.5.
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(micros / 1000000) + static_cast<double>(micros % 1000000) / 1000000.0;
}

// The worker carries a name of its own, so that tools (top, /proc, a
// debugger) tell it from the main thread.
constexpr const char* kWorkerThreadName = "qm-emulation";

std::thread launchThread(std::function<void()> body)
{
    return std::thread([body = std::move(body)] {
        // Set from inside the new thread, before the body runs. Linux accepts at most 15
        // characters here; a longer name is refused and the thread keeps its old one.
        pthread_setname_np(pthread_self(), kWorkerThreadName);
        body();
    });
}

} // namespace

EmulatorHost& EmulatorHost::instance()
{
    static EmulatorHost host;
    return host;
}

EmulatorHost::EmulatorHost()
    : launchWorker(launchThread), frameReady_(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    // The metrics must be set up first: the device kind read from them also selects the sample
    // rate.
    initScreenMetrics(ScreenMetrics::kDesignWidth, ScreenMetrics::kDesignHeight);
    config.deviceKind = screenMetrics().deviceKind;
    config.sampleRate = sampleRateFor(config.deviceKind);
}

EmulatorHost::~EmulatorHost()
{
    // The game object may already be gone at process exit: only the thread is
    // stopped here.
    claimStop();
    joinWorker();
    // Closed only after the join, because a running worker signals this event after each frame it
    // writes.
    CloseHandle(frameReady_);
}

void EmulatorHost::loadControlLayouts(TextureCache& cache)
{
    // Their pictures become GL textures, so this waits for a GL context
    // instead of running when the host is built.
    if (controlLayoutsLoaded_) {
        return;
    }
    controlLayoutsLoaded_ = true;
    loadControlsLayouts(defaultLayout, activeLayout, screenMetrics().windowWidth, screenMetrics().windowHeight, cache);
}

void EmulatorHost::attachGame(EmulatorBase* game)
{
    if (game_ != nullptr || game == nullptr) {
        return;
    }
    game_ = game;
    frameAllocationWidth_ = std::max(game->frameWidth(0), 0);
    // Negative sizes from the game count as 0, which gives empty buffers; writeFrame and
    // presentNewestFrame both skip the pixels of an empty buffer.
    const size_t size = static_cast<size_t>(frameAllocationWidth_) *
                        static_cast<size_t>(std::max(game->frameHeight(0), 0)) *
                        static_cast<size_t>(std::max(game->bytesPerPixel(), 0));
    for (FrameBuffer& buffer : buffers) {
        std::lock_guard<std::mutex> lock(buffer.mutex);
        buffer.pixels.assign(size, 0);
        // Starts as presented, so the zeroed pixels are not shown before the worker has written a
        // frame.
        buffer.consumed = true;
    }
    screenWidth = screenMetrics().windowWidth;
    screenHeight = screenMetrics().windowHeight;
    game->start(kGameCode, config.sampleRate);
    controlMode = 0;
}

void EmulatorHost::requestStart()
{
    std::lock_guard<std::recursive_mutex> lock(startRequestMutex);
    inputSource.ready = true;
    inputSource.localPlayer = 1;
    inputSource.recordSize = recordSize;
    inputSourceReady.store(true);
    startParameters.fill(-1);
}

bool EmulatorHost::resetSession()
{
    {
        // The lock covers only this check. It is released before the overlay lock is taken and
        // before the handler is called.
        std::lock_guard<std::recursive_mutex> lock(startRequestMutex);
        if (!inputSource.ready) {
            return false;
        }
    }
    // Callbacks are keyed by frame number, so restarting the count without clearing them would let
    // an old run's end fire in the new one.
    frame = 0;
    callbacks.clear();
    {
        std::lock_guard<std::mutex> lock(overlayLock);
        overlays.clear();
    }
    restartRequested.store(false);
    if (currentEmulatorHandler != nullptr) {
        currentEmulatorHandler->start();
    }
    return true;
}

void EmulatorHost::startEmulation()
{
    std::array<int32_t, kStartParameterCount> parameters;
    {
        std::lock_guard<std::recursive_mutex> lock(startRequestMutex);
        // Copied out so that the lock is not held while the level starts. The order changes on the
        // way: {-1, -1, 5, 2} becomes chapter 5, p0 and p1 -1, difficulty 2.
        parameters = startParameters;
    }
    configureAndStart(parameters[2], parameters[0], parameters[1], parameters[3]);
}

void EmulatorHost::configureAndStart(int32_t chapterIndex, int32_t p0, int32_t p1, int32_t difficulty)
{
    if (game_ == nullptr) {
        return;
    }
    // A run that ended by itself may leave its worker finishing its last
    // turn; the game is restarted only once that worker is gone.
    if (stopped.load()) {
        joinWorker();
    }
    runMode = RunSession;
    game_->startLevel(chapterIndex, p0, p1, difficulty);
    // Must come before startThread, which refuses to start while `paused` is set.
    paused.store(false);
    recorder = std::make_unique<InputRecorder>(chapterIndex, difficulty, 2 * recordSize, p1 != -1, game_->stateSize());
    // A snapshot buffer is passed only when there is one: a null buffer would
    // ask the game for a save to a slot instead.
    if (!recorder->snapshot.empty()) {
        game_->saveState(nullptr, recorder->snapshot.data(), recorder->snapshotSize);
    }
    startThread();
}

bool EmulatorHost::startThread()
{
    if (game_ == nullptr || !stopped.load() || paused.load()) {
        return false;
    }
    // A worker that ended by itself is still joinable, and assigning a new thread over a joinable
    // std::thread terminates the process.
    joinWorker();
    // Cleared before the launch, because the new thread tests it on entry and would leave at once
    // if it were still set.
    stopped.store(false);
    try {
        worker_ = launchWorker([this] { emulationThreadMain(); });
        started_ = true;
    } catch (const std::system_error& error) {
        stopped.store(true);
        qmLog("cannot start the emulation thread: %s", error.what());
        return false;
    }
    return true;
}

bool EmulatorHost::claimStop()
{
    bool running = false;
    // On failure the exchange overwrites `running` and returns false, so of two threads stopping
    // the same run exactly one gets true.
    return stopped.compare_exchange_strong(running, true);
}

void EmulatorHost::clearLiveInput()
{
    // Both sources are cleared along with the live word; otherwise the next publishButtons would
    // bring the old buttons back.
    keyboardButtons.store(0);
    padButtons.store(0);
    liveButtons.store(0);
    std::lock_guard<std::mutex> lock(touchLock);
    touches.clear();
    trackedTouch = 0;
}

void EmulatorHost::finishStop(bool claimed)
{
    if (claimed) {
        clearLiveInput();
    }
    // Joins even without the claim, so a caller that lost the race still waits for the worker,
    // unless it is the worker itself.
    joinWorker();
    // After the join, so that no step runs on half-cleared input.
    if (claimed && game_ != nullptr) {
        game_->stop();
    }
}

bool EmulatorHost::stopThread()
{
    const bool claimed = claimStop();
    finishStop(claimed);
    return claimed;
}

bool EmulatorHost::onWorkerThread() const
{
    return workerHost == this;
}

void EmulatorHost::joinWorker()
{
    // On the worker this returns with `started_` still set, which leaves the join to a later call
    // from another thread.
    if (onWorkerThread() || !started_) {
        return;
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    started_ = false;
}

void EmulatorHost::pause()
{
    if (paused.exchange(true)) {
        return;
    }
    // False means the run was already stopped, as when endRunFromWorker claimed it just before
    // calling here. The input and the game's stop are then still to be done.
    if (!stopThread()) {
        clearLiveInput();
        if (game_ != nullptr) {
            game_->stop();
        }
    }
    for (FrameBuffer& buffer : buffers) {
        std::lock_guard<std::mutex> lock(buffer.mutex);
        // Keeps a frame written before the pause from being presented after it.
        buffer.consumed = true;
    }
    if (game_ != nullptr) {
        game_->pauseHook();
    }
}

void EmulatorHost::requestPause()
{
    if (runMode != RunSession && runMode != RunReplay) {
        return;
    }
    if (!claimStop()) {
        return;
    }
    finishStop(true);
    leaveGameMode();
    if (currentEmulatorHandler != nullptr) {
        currentEmulatorHandler->pause();
    }
}

void EmulatorHost::leaveGameMode()
{
    if (CCApplication* application = CCApplication::sharedApplication()) {
        application->leaveGameMode();
    }
}

void EmulatorHost::scheduleSessionEnd()
{
    if (runMode == RunReplay) {
        // The key is an absolute frame number: a call made while `frame` is 100 ends a replay when
        // the count reaches 105, and a session at 110.
        callbacks[frame + kReplayEndDelay] = &EmulatorHost::onReplayEnd;
    } else {
        callbacks[frame + kSessionEndDelay] = &EmulatorHost::onSessionEnd;
    }
}

void EmulatorHost::onSessionEnd()
{
    endRunFromWorker(Notice::GameOver, &EmulatorHost::onSessionEnd);
}

void EmulatorHost::onReplayEnd()
{
    endRunFromWorker(Notice::Quit, &EmulatorHost::onReplayEnd);
}

void EmulatorHost::onInputInterrupt()
{
    endRunFromWorker(Notice::InputInterrupted, &EmulatorHost::onInputInterrupt);
}

void EmulatorHost::onInputInterruptAlt()
{
    endRunFromWorker(Notice::InputInterruptedAlt, &EmulatorHost::onInputInterruptAlt);
}

void EmulatorHost::endRunFromWorker(Notice notice, FrameCallback callback)
{
    if (!claimStop()) {
        // The player's pause stopped the run first and gets its pause menu;
        // the end follows at the first step after the resume.
        callbacks[frame + 1] = callback;
        return;
    }
    pause();
    // The flag is stored before the notice, so a main thread that takes the notice also reads the
    // flag belonging to it.
    postedInterruptFlag_.store(interruptPending);
    postedNotice_.store(notice);
}

void EmulatorHost::notifyGameOver()
{
    leaveGameMode();
    if (currentEmulatorHandler != nullptr) {
        currentEmulatorHandler->gameOver();
    }
}

void EmulatorHost::carryOut(Notice notice, bool interruptFlag)
{
    if (notice == Notice::GameOver) {
        notifyGameOver();
        return;
    }
    leaveGameMode();
    if (currentEmulatorHandler == nullptr) {
        return;
    }
    if (notice == Notice::Quit) {
        currentEmulatorHandler->quit();
    } else if (notice == Notice::InputInterrupted) {
        currentEmulatorHandler->inputInterrupted(interruptFlag);
    } else if (notice == Notice::InputInterruptedAlt) {
        currentEmulatorHandler->inputInterruptedAlt(interruptFlag);
    }
}

void EmulatorHost::takePostedWork()
{
    // The exchange empties the slot as it reads it, so a notice is carried out once.
    const Notice notice = postedNotice_.exchange(Notice::None);
    if (notice != Notice::None) {
        carryOut(notice, postedInterruptFlag_.load());
        joinWorker();
    }
    QmMainThreadQueue::instance().runPending();
}

bool EmulatorHost::presentNewestFrame(const FramePresenter& present)
{
    // The worker fills buffer framesWritten & 1 next, so the newest is the other one: after 5
    // frames it is 4 & 1 = 0, while the worker goes on to 1. Before the first frame this gives
    // buffer 1, still marked as presented.
    const int32_t index = (framesWritten.load() - 1) & 1;
    FrameBuffer& buffer = buffers[index];
    std::lock_guard<std::mutex> lock(buffer.mutex);
    if (buffer.consumed) {
        return false;
    }
    buffer.consumed = true;
    shown = index;
    presentedWrittenAt_ = buffer.writtenAt;
    if (buffer.pixels.empty()) {
        return false;
    }
    // Runs under the buffer's lock, so a slow presenter holds up the worker once it comes round to
    // this buffer again.
    present(buffer.pixels.data(), buffer.width, buffer.height);
    return true;
}

void EmulatorHost::emulationThreadMain()
{
    workerHost = this;
    const int rate = static_cast<int>(game_->framesPerSecond());
    const double startTime = wallClockSeconds();
    if (!stopped.load()) {
        int iteration = 0;
        do {
            if (!stepEmulation()) {
                game_->idle();
            }
            ++iteration;
            game_->paceFrame(rate, iteration, startTime);
        } while (!stopped.load());
    }
    // The loop tests `stopped` only between steps, so the last step is complete by the time the
    // game is paused here.
    game_->pause();
    game_->idle();
    workerHost = nullptr;
}

bool EmulatorHost::stepEmulation()
{
    if (!takeInput()) {
        return false;
    }
    if (config.frameSkipping) {
        // With skipping on, every second step renders: `render_` starts true, so the first step is
        // skipped and the second one writes a frame.
        render_ = !render_;
    }
    if (blankFrames.load() == 0) {
        game_->runFrame(render_, 1, 1);
    }
    if (render_) {
        writeFrame();
    }
    // Counted down only after writeFrame, which reads the same counter to decide on black. Blank
    // steps still advance `frame`, so scheduled callbacks come due during them too.
    if (blankFrames.load() > 0) {
        blankFrames.fetch_sub(1);
    }
    ++frame;
    runDueCallback();
    return true;
}

bool EmulatorHost::takeInput()
{
    if (runMode == RunSession) {
        {
            std::lock_guard<std::recursive_mutex> lock(startRequestMutex);
            if (!inputSourceReady.load() || !inputSource.ready) {
                return false;
            }
        }
        // Blank steps do not poll; they compose and record the previous snapshot again.
        if (blankFrames.load() == 0) {
            pollInput();
        }
        uint8_t frameData[2 * sizeof(InputRecord)];
        {
            std::lock_guard<std::recursive_mutex> lock(startRequestMutex);
            inputSource.local = snapshot;
            composeInputFrame(frameData);
        }
        if (recorder) {
            recorder->append(frame, frameData);
        }
        feedPorts(frameData);
        return true;
    }
    pollInput();
    if (runMode == RunReplay && recorder) {
        // When the recorder has nothing for this frame, no recorded input is fed and the step
        // still runs.
        if (const uint8_t* recorded = recorder->frameAt(frame)) {
            feedPorts(recorded);
        }
    }
    return true;
}

void EmulatorHost::feedPorts(const uint8_t* frameData)
{
    InputRecord first;
    InputRecord second;
    // Copied rather than cast, because a byte pointer does not guarantee the alignment of an
    // InputRecord.
    std::memcpy(&first, frameData, sizeof first);
    std::memcpy(&second, frameData + sizeof first, sizeof second);
    feedPort(1, first);
    feedPort(2, second);
}

void EmulatorHost::writeFrame()
{
    {
        FrameBuffer& buffer = buffers[framesWritten.load() & 1];
        std::lock_guard<std::mutex> lock(buffer.mutex);
        buffer.width = game_->frameWidth(1);
        buffer.height = game_->frameHeight(1);
        if (blankFrames.load() > 0) {
            std::fill(buffer.pixels.begin(), buffer.pixels.end(), 0);
        } else if (!buffer.pixels.empty()) {
            game_->copyFrame(buffer.pixels.data(), frameAllocationWidth_);
        }
        buffer.consumed = false;
        buffer.writtenAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        // Counted before the lock is released: a presentation turn that saw
        // this frame's pixels then also sees the count, and never picks the
        // older buffer afterwards.
        framesWritten.fetch_add(1);
    }
    // A main loop that waits for the next frame wakes now.
    SetEvent(frameReady_);
}

void EmulatorHost::runDueCallback()
{
    const auto due = callbacks.find(frame);
    if (due == callbacks.end()) {
        return;
    }
    // The entry stays in the map, but `frame` only grows during a run, so it is not found a second
    // time.
    const FrameCallback callback = due->second;
    (this->*callback)();
}
