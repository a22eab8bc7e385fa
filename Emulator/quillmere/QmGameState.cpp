/*
 * Runs the game's life cycle and its frame loop on one shared state object. Starting a chapter
 * wipes the old session, reads the progression back, builds a new interface with its VM and gives
 * that VM to the watcher. After that, each update takes any save or load request first, runs the
 * VM until it shows a frame, then passes on the sounds that were queued. Converting, copying and
 * pacing the frame are separate steps; the pace comes from the pause slices that the update took
 * from the VM. An update does nothing until the game is running, an interface is published and the
 * initial pause has been lifted by resume.
 */
#include "QmGameState.h"

#include "CCUserDefault.h"
#include "CQmInterface.h"
#include "QmClock.h"
#include "QmEngine.h"
#include "QmHostServices.h"
#include "QmLog.h"
#include "QmMainThreadQueue.h"
#include "QmResources.h"
#include "QmSfxPlayer.h"
#include "QmTrace.h"
#include "ScreenMetrics.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "audio/AudioPlayer.h"
#include "audio/Qm_AudioMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kDefaultResolutionWidth = 800;
constexpr int32_t kDefaultResolutionHeight = 600;
constexpr int32_t kDefaultDifficulty = 1;
constexpr const char* kSlotFileFormat = "SAVE_%02d.DAT";

} // namespace

// Levels are one above the value applyDifficulty writes to the VM, so settings 0, 1 and 2 arrive
// there unchanged, and any other value, such as 7, becomes level 2 and arrives as 1.
int32_t difficultyLevel(int32_t difficulty)
{
    switch (difficulty) {
    case 0:
        return 1;
    case 2:
        return 3;
    default:
        return 2;
    }
}

// The state is a function-local static: it is built by the first call, even if several threads
// race for it, and destroyed at process exit.
QmGameState& QmGameState::instance()
{
    static QmGameState state;
    return state;
}

QmGameState::QmGameState()
{
    // The touch list and the sample tables start empty; the watcher holds its
    // check word and zero blocks; no interface runs yet.
    //
    // The text table and the audio manager are built here, before the state
    // itself is complete, so that both outlive it at process exit.
    clearTextLines();
    textLineCount = 0;
    gamePath = std::string(".") + "/" + "game";
    frameClock = 0.0;
    frameDeadline = 0.0;
    gameStarted = false;
    running = false;
    paused = true;
    audioManager = Qm_AudioMgr::instance();
    for (int channel = 0; channel < kSoundChannelCount; ++channel) {
        soundRequests[channel] = SoundRequest{};
        // drainSoundRequests passes on the channel stored in the request, not the array index, so
        // the two have to agree from the start.
        soundRequests[channel].channel = channel;
    }
    // Holds the address of the global pointer, not the player itself, so later reads through it
    // see whichever player is current, or null.
    musicPlayerHolder = &musicPlayer;
    introTipTime = 0.0;
    deathNoticeTime.store(0.0);
    overlayTextures.fill(nullptr);
    introTipShown = false;
    saveRequest.store(SaveRequest{});
}

// The flag is set before the steps run, so a call that re-enters from one of them returns at once.
// The public entry points that need settings, window or audio call this first; repeated calls cost
// only the check.
void QmGameState::completeConstruction()
{
    if (constructed_) {
        return;
    }
    constructed_ = true;
    loadTextLines(gamePath, hostServices().menuLanguage());
    textLineCount = static_cast<int32_t>(::textLineCount());
    originalGraphics = !settingsStore().getBoolForKey(SettingsKey::kHighResolution, true);
    QmHostServices::WinSize window = hostServices().getWinSize();
    windowWidth = window.width;
    windowHeight = window.height;
    setFrameSizeFor(originalGraphics);
    startAudio();
    musicRemastering = settingsStore().getBoolForKey(SettingsKey::kMusicRemastering, true);
}

// The sample player's existence is the once-only guard. The device is initialised before the
// player is built.
QmSfxPlayer& QmGameState::startAudio()
{
    if (!samplePlayer) {
        audioManager->init();
        samplePlayer = std::make_unique<QmSfxPlayer>(gamePath, musicRemastering);
    }
    return *samplePlayer;
}

QmGameState::~QmGameState()
{
    clearTextLines();
    destroyMusicPlayer();
    musicId = -1;
    ambienceKind = 2;
    clearSfxTables();
    if (samplePlayer) {
        samplePlayer->unloadAll();
        samplePlayer.reset();
    }
    deleteOverlayTextures();
    {
        std::lock_guard<std::mutex> lock(touchMutex);
        touches.clear();
    }
    // The published pointer does not own the interface. It is cleared before the owner frees the
    // object, and only when it points to this one, so an interface published by someone else is
    // left alone.
    if (currentInterface == gameInterface.get()) {
        currentInterface = nullptr;
    }
    gameInterface.reset();
}

void QmGameState::setFrameSizeFor(bool classic)
{
    currentFrameSize.store(classic ? classicSize : highResolutionSize);
}

void QmGameState::init(const std::string& code, int32_t rate)
{
    completeConstruction();
    // resetGame passes gameCode itself as the argument; substr builds a separate string before the
    // assignment, so that works. A shorter code is kept whole.
    gameCode = code.substr(0, kGameCodeLength);
    volume = 1.0f;
    sampleRate = rate;
    framesPerSecond = kFramesPerSecond;
    // Puts the chapter record back to its defaults, so whoever needs the saved progression has to
    // read it after init, as startAt does.
    lastChapter = 1;
    loadedStateChapter = 1;
    ambienceKind = 1;
    overlayOpacity = 1.0f;
    highResolutionOnly = false;
    musicId = -1;
    chapterBits = {0, 0};
}

void QmGameState::readProgression()
{
    loadProgression();
    lastChapter = std::clamp(lastChapter, kFirstChapter, kLastChapter);
}

bool QmGameState::beginRunning()
{
    completeConstruction();
    if (running) {
        return false;
    }
    readProgression();
    running = true;
    if (originalGraphics) {
        hostServices().setLinearFiltering(false);
    }
    return true;
}

void QmGameState::startGame(int32_t chapterIndex, int32_t difficulty)
{
    completeConstruction();
    if (settingsStore().getBoolForKey(SettingsKey::kComeFromVideoOptions, false)) {
        // Back from the settings screen: the running game goes on.
        hostServices().requestPause();
        return;
    }
    // The table is one entry ahead of the index: index -1 selects entry 0 and index 0 selects
    // entry 1. An index of -5 gives -4, which is logged and clamped to entry 0.
    int32_t entry = chapterIndex + 1;
    if (entry < 0 || entry >= kChapterCount) {
        qmLog("chapter index %d does not exist; starting chapter %d", chapterIndex,
              std::clamp(entry, 0, kChapterCount - 1));
        entry = std::clamp(entry, 0, kChapterCount - 1);
    }
    startAt(checkpointTable[static_cast<size_t>(entry)].part, checkpointTable[static_cast<size_t>(entry)].position,
            difficulty);
}

// The part and checkpoint are stored first because createInterface reads them, and resetGame
// leaves them alone. The order after that matters: resetGame clears gameStarted and the chapter
// record, so both are set again after it, and the VM variables and difficulty can be written only
// once the new interface exists.
void QmGameState::startAt(int32_t part, int32_t checkpoint, int32_t difficulty)
{
    completeConstruction();
    startPart = part;
    startCheckpoint = checkpoint;
    resetGame();
    readProgression();
    gameStarted = true;
    createInterface();

    QmEngine& vm = *gameInterface->engine;
    watcher.setEngine(&vm);

    musicRemastering = settingsStore().getBoolForKey(SettingsKey::kMusicRemastering, true);
    vm.vars[QmEngine::kVarMusicRemastered] = musicRemastering ? 1 : 0;
    buildCommonSfxTable();
    applyDifficulty(difficultyLevel(difficulty));
    hostServices().setBlankFrames(kBlankFramesAtStart);
}

// A level outside 1-3, or a call without an interface, changes nothing. The VM's variable counts
// from 0, and framePeriod reads the same variable to choose the pace, so this also sets the game
// speed.
void QmGameState::applyDifficulty(int32_t level)
{
    if (level < 1 || level > 3 || !currentInterface) {
        return;
    }
    currentInterface->engine->vars[QmEngine::kVarDifficulty] = static_cast<int16_t>(level - 1);
}

void QmGameState::createInterface()
{
    if (currentInterface == gameInterface.get()) {
        currentInterface = nullptr;
    }
    auto created =
        std::make_unique<CQmInterfaceEx>(kRenderHeight, startPart, startCheckpoint, highResolutionOnly, gamePath);
    created->chapterBits = {0, 0};
    created->currentChapter = -1;
    created->reachChapter(0);
    created->reachChapter(1);
    // The new interface is complete before this assignment destroys the old one. The published
    // pointer was cleared above, so it does not refer to the freed object in between.
    gameInterface = std::move(created);
    currentInterface = gameInterface.get();
    gameInterface->resize(gameInterface->height, gameInterface->width);
}

// The published pointer is cleared before the interface is destroyed, and the watcher then drops
// its pointer to the VM that went with it. Pending sounds and any waiting save or load request are
// dropped too, so nothing asked of the old game reaches the next one.
void QmGameState::resetGame()
{
    if (currentInterface == gameInterface.get()) {
        currentInterface = nullptr;
    }
    gameInterface.reset();
    frameClock = 0.0;
    gameStarted = false;
    watcher.clearSession();
    // The watcher's VM went with the interface.
    watcher.setEngine(nullptr);
    if (*musicPlayerHolder) {
        destroyMusicPlayer();
        musicId = -1;
        ambienceKind = 2;
    }
    for (SoundRequest& request : soundRequests) {
        request.command = kSoundNone;
    }
    clearSfxTables();
    sampleTablePart = kNoSampleTablePart;
    saveRequest.store(SaveRequest{});
    init(gameCode, sampleRate);
}

void QmGameState::applyOptions()
{
    completeConstruction();
    QmHostServices& host = hostServices();
    QmHostServices::WinSize window = host.getWinSize();
    windowWidth = window.width;
    windowHeight = window.height;

    int32_t height = settingsStore().getIntegerForKey(SettingsKey::kResolutionHeight, kDefaultResolutionHeight);
    int32_t width = settingsStore().getIntegerForKey(SettingsKey::kResolutionWidth, kDefaultResolutionWidth);
    // Both sides say "classic picture", so the toggle runs only when the state and the setting
    // disagree. It has to come before frameSize is read below, which then gives the new size.
    if (originalGraphics != !settingsStore().getBoolForKey(SettingsKey::kHighResolution, true)) {
        toggleHighResolution();
    }
    bool sizeChanged = false;
    if (static_cast<float>(width) != windowWidth || static_cast<float>(height) != windowHeight) {
        screenMetrics().windowWidth = width;
        screenMetrics().windowHeight = height;
        FrameSize size = frameSize();
        host.setSourceSize(size.width, size.height);
        sizeChanged = true;
    }
    bool fullScreen = settingsStore().getBoolForKey(SettingsKey::kFullScreen, true);
    bool fullScreenChanged = host.isFullScreen() != fullScreen;
    if (fullScreenChanged) {
        host.setFullScreenRequested(true);
    }
    if (fullScreenChanged || sizeChanged) {
        host.resize(width, height);
        // The size is read back from the host, because the window may not have taken exactly the
        // size asked for.
        window = host.getWinSize();
        windowWidth = window.width;
        windowHeight = window.height;
    }
    if (currentInterface && gameStarted) {
        applyDifficulty(
            difficultyLevel(settingsStore().getIntegerForKey(SettingsKey::kDifficulty, kDefaultDifficulty)));
    }
}

void QmGameState::toggleHighResolution()
{
    bool highResolution = originalGraphics; // the value after the toggle
    originalGraphics = !originalGraphics;
    setFrameSizeFor(originalGraphics);
    // Size and flag are copied into the posted job, which can run after this function has returned
    // and so must not depend on its locals.
    FrameSize size = frameSize();
    // The settings store and the renderer belong to the main thread.
    QmMainThreadQueue::instance().post([highResolution, size] {
        settingsStore().setBoolForKey(SettingsKey::kHighResolution, highResolution);
        hostServices().setLinearFiltering(highResolution);
        hostServices().setSourceSize(size.width, size.height);
    });
}

void QmGameState::pause()
{
    if (paused) {
        return;
    }
    paused = true;
    audioManager->pauseEvery();
    if (samplePlayer) {
        samplePlayer->running = false;
    }
}

void QmGameState::resume()
{
    if (!paused) {
        return;
    }
    paused = false;
    // Restarts the clock at the present. Otherwise the pacing deadline would lie as far back as
    // the pause was long, and paceFrame would run frames without sleeping to make up for it.
    resetFrameClock();
    audioManager->resumePaused();
    if (samplePlayer) {
        samplePlayer->running = true;
    }
}

void QmGameState::resetFrameClock()
{
    frameClock = nowSeconds();
    frameDeadline = frameClock;
}

// There is one place for a request, so a newer one replaces an older one not yet taken. The
// release store pairs with the acquire load in handleSaveRequest.
void QmGameState::postSaveRequest(SaveRequestKind kind, int32_t slot)
{
    saveRequest.store(SaveRequest{slot, kind}, std::memory_order_release);
}

void QmGameState::update()
{
    if (!running || paused || !currentInterface) {
        return;
    }
    // Requests are handled before the VM runs, so a state loaded here is what this same update
    // goes on to play.
    handleSaveRequest();
    handleDeath();
    if (frameClock == 0.0) {
        frameClock = nowSeconds();
    }
    QmEngine& vm = *currentInterface->engine;
    runVmUntilDisplayed();
    watcher.update();
    // Copied after the VM ran, so that framePeriod paces the frame just shown and not the one
    // before.
    pauseSlices = vm.pauseSlices;
    drainSoundRequests();
    samplePlayer->releaseFinished();
    volume = 1.0f;
    audioManager->setPlayersVolume(1.0f);
    audioManager->update();
    touchStep();
    if (watcher.deathState() == 1) {
        clearInput();
    }
    if (endOfGameReached()) {
        hostServices().scheduleSessionEnd();
        QmMainThreadQueue::instance().post(
            [] { settingsStore().setBoolForKey(SettingsKey::kComeFromVideoOptions, false); });
    }
}

// The worker clears only the request it took: one that the main thread stored
// meanwhile stays for the next update.
void QmGameState::handleSaveRequest()
{
    const SaveRequest taken = saveRequest.load(std::memory_order_acquire);
    if (taken.kind == kSaveWrite && taken.slot >= 0) {
        pause();
        saveStateToSlot(taken.slot);
        // A failed exchange overwrites its expected value, so it works on a copy of the request.
        SaveRequest expected = taken;
        saveRequest.compare_exchange_strong(expected, SaveRequest{});
        resume();
    } else if (taken.kind == kSaveLoad) {
        int32_t slot = taken.slot;
        // Slot -1 asks for the remembered slot, and is resolved only when no death is in progress.
        if (watcher.deathState() == 0 && slot == -1 && rememberedSlot >= 0) {
            slot = rememberedSlot;
        }
        // The request stays stored here, so a reload asked for during a death is tried again at
        // each update until the death is over.
        if (slot < 0) {
            return;
        }
        pause();
        char name[256];
        std::snprintf(name, sizeof name, kSlotFileFormat, slot);
        bool loaded = loadStateFromSlot(name);
        SaveRequest expected = taken;
        if (loaded) {
            // The loaded mark keeps the reload cycle going. After slot 3 loads, the request is
            // {-1, kSaveLoaded}; a death turns it into {-1, kSaveLoad}; once the death ends, slot
            // -1 resolves to 3 and the state is loaded again. A failed load clears the request and
            // leaves the remembered slot as it was.
            saveRequest.compare_exchange_strong(expected, SaveRequest{-1, kSaveLoaded});
            clearInput();
            rememberedSlot = slot;
        } else {
            saveRequest.compare_exchange_strong(expected, SaveRequest{});
        }
        resume();
    }
}

void QmGameState::handleDeath()
{
    if (watcher.deathState() == 0) {
        return;
    }
    // With a notice at 10.0 s, input is cleared at 11.5 s and let through from 12.0 s. The early
    // return also holds back the reload below until the block has passed.
    if (nowSeconds() - deathNoticeTime.load() < kDeathInputBlockSeconds) {
        clearInput();
        return;
    }
    SaveRequest taken = saveRequest.load(std::memory_order_acquire);
    if (taken.kind == kSaveLoaded) {
        // Reload the remembered slot once the death is over.
        saveRequest.compare_exchange_strong(taken, SaveRequest{taken.slot, kSaveLoad});
    }
}

bool QmGameState::runVmUntilDisplayed()
{
    QmEngine& vm = *currentInterface->engine;
    for (int vmFrames = 0; vmFrames < kMaxVmFramesPerUpdate; ++vmFrames) {
        if (vm.runThreads()) {
            frameShown = true;
            return true;
        }
    }
    // frameShown still holds the result of the previous update, so a stuck game is logged once and
    // not at every update; the next frame shown arms the message again.
    if (frameShown) {
        qmLog("no frame shown in %d VM frames; the game is stuck in part %u", kMaxVmFramesPerUpdate, vm.currentPart);
    }
    frameShown = false;
    return false;
}

void QmGameState::drainSoundRequests()
{
    for (SoundRequest& request : soundRequests) {
        if (request.command == kSoundStop) {
            samplePlayer->stopChannel(request.channel);
        } else if (request.command == kSoundPlay && request.name) {
            samplePlayer->playSample(*request.name, request.channel, request.frequency, request.volume,
                                     request.loop != 0, request.variant != 0, request.resourceId);
        }
        // Cleared whether or not the request was carried out, so a sound is not started again next
        // frame and a play request without a name is dropped.
        request.command = kSoundNone;
    }
}

// The end sequence being done is not enough: while the last track still plays, the answer stays
// false, and update asks again next frame.
bool QmGameState::endOfGameReached() const
{
    const QmEngine* vm = watcher.vm;
    if (!vm || vm->currentPart != kEndPart || watcher.endSequenceState() != 2) {
        return false;
    }
    const AudioPlayer* music = musicPlayerHolder ? *musicPlayerHolder : nullptr;
    return !music || !music->isPlaying();
}

void QmGameState::presentFrame()
{
    if (!running || paused || !currentInterface) {
        return;
    }
    double now = nowSeconds();
    if (frameClock + 1.0 / framesPerSecond <= now) {
        // Set to the present, not moved on by one interval, so a late frame does not cause a burst
        // of conversions afterwards.
        frameClock = now;
        currentInterface->convertFrame();
    }
}

// rowWidth counts pixels of 4 bytes, and the destination must have room for the copied rows at
// that width. A classic 320x200 frame with a rowWidth of 512 copies 1280 bytes per row and steps
// 2048 bytes in the destination.
void QmGameState::copyFrame(uint8_t* destination, int32_t rowWidth)
{
    FrameSize size = frameSize();
    if (!firstCopyDone_) {
        firstCopyDone_ = true;
        QmMainThreadQueue::instance().post([size] { hostServices().setSourceSize(size.width, size.height); });
    }
    const CQmInterface* game = currentInterface;
    if (!game || !destination) {
        return;
    }
    const std::vector<uint8_t>& source = originalGraphics ? game->classicFrame : game->frame;
    int32_t sourceWidth = originalGraphics ? kClassicWidth : game->width;
    int32_t sourceHeight = originalGraphics ? kClassicHeight : game->height;
    // A source buffer smaller than its stated size is not read at all; the destination then keeps
    // what it held.
    if (source.size() < static_cast<size_t>(sourceWidth) * sourceHeight * 4) {
        return;
    }
    // The frame size can change with a toggle while the interface keeps its own dimensions, so the
    // copy is limited to what the frame size, the source and the destination row all cover.
    int32_t width = std::min({size.width, sourceWidth, rowWidth});
    int32_t height = std::min(size.height, sourceHeight);
    for (int32_t row = 0; row < height; ++row) {
        std::memcpy(destination + static_cast<size_t>(row) * rowWidth * 4,
                    source.data() + static_cast<size_t>(row) * sourceWidth * 4, static_cast<size_t>(width) * 4);
    }
}

// Five pause slices make 0.1 s. That becomes about 0.107 s in the intro, stays 0.1 s in the end
// part and at difficulty 0, and is 0.085 s at difficulty 1 and 0.08 s at 2. Without an interface
// no factor applies.
double QmGameState::framePeriod() const
{
    double period = pauseSlices > 0 ? pauseSlices / kPauseSlicesPerSecond : 0.0;
    const CQmInterface* game = currentInterface;
    if (!game) {
        return period;
    }
    const QmEngine& vm = *game->engine;
    if (vm.currentPart == kIntroPart) {
        return period * kIntroPaceFactor;
    }
    if (vm.currentPart == kEndPart) {
        return period;
    }
    switch (vm.vars[QmEngine::kVarDifficulty]) {
    case 0:
        return period;
    case 2:
        return period * kHardPaceFactor;
    default:
        return period * kNormalPaceFactor;
    }
}

// Sleeps to the deadline, at most one period at a time, so that a clock that
// jumps cannot hold the worker; a worker that fell behind runs frames without
// sleeping until it has caught up.
void QmGameState::paceFrame()
{
    QmClock& clock = gameClock();
    if (!pacingStarted_) {
        pacingStarted_ = true;
        frameDeadline = clock.nowSeconds();
    }
    double period = framePeriod();
    // With a deadline of 10.0, a period of 0.1 and the clock at 10.03, the worker sleeps 0.07 s.
    // At 10.25 the result is negative and it does not sleep.
    double remaining = std::min(frameDeadline + period - clock.nowSeconds(), period);
    if (remaining > 0.0) {
        // The time is cut down to whole milliseconds, so 0.0667 s sleeps 66 ms.
        clock.sleepMilliseconds(static_cast<int64_t>(remaining * 1000000.0) / 1000);
    }
    // The deadline moves by the period and not from the time of waking, so rounding and late
    // wake-ups do not add up over many frames.
    frameDeadline += period;
}
