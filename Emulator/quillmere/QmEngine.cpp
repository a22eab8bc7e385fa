#include "QmEngine.h"

#include "CQmInterface.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "QmResources.h"
#include "QmTrace.h"
#include "QmVideo.h"

#include <algorithm>
#include <cstdio>

std::array<EngineKeyRecord, kEngineKeyCount> engineKeys{};

namespace {

constexpr uint8_t kLoopingSoundIds[] = {1, 3, 8, 16, 89, 97, 102, 104, 106, 132, 139};

constexpr PartResources kPartTable[] = {
    {20, 21, 22},    {23, 24, 25},    {26, 27, 28},    {29, 30, 31},    {32, 33, 34},
    {35, 36, 37},    {38, 39, 40},    {41, 42, 43},    {125, 126, 127}, {125, 126, 127},
};

} // namespace

QmEngine::QmEngine(CQmInterface& ownerInterface, int startPart, int startCheckpoint) : owner(ownerInterface)
{
    video = std::make_unique<QmVideo>(*this);
    for (uint8_t id : kLoopingSoundIds) {
        loopingSoundFlags[id] = 1;
    }
    reset(startPart, startCheckpoint);
    frameReady = 0;
}

QmEngine::~QmEngine() = default;

void QmEngine::reset(int startPart, int startCheckpoint)
{
    video->clearPages();
    pc.fill(0);
    requestedPc.fill(0);
    paused.fill(0);
    requestedPaused.fill(0);
    vars.fill(0);
    requestedPart = static_cast<int16_t>(startPart);
    currentPart = 0;
    loadRawFile(kSharedPolygonsFile, video->sharedPolygons);
    pauseSlices = 0;
    resumeThread = 0;
    if (startCheckpoint != 0) {
        vars[kVarCheckpoint] = static_cast<int16_t>(startCheckpoint);
    }
}

PartResources QmEngine::partResources(int part)
{
    if (part < kFirstPart || part > kLastPart) {
        return {0, 0, 0};
    }
    return kPartTable[part - kFirstPart];
}

void QmEngine::stopChannel(int channel)
{
    SoundRequest& request = QmGameState::instance().soundRequests[channel];
    request.command = kSoundStop;
    request.channel = channel;
}

void QmEngine::stopChannels()
{
    for (int channel = 0; channel < kSoundChannelCount; ++channel) {
        stopChannel(channel);
    }
}

void QmEngine::switchPart()
{
    int part = static_cast<uint16_t>(requestedPart);
    if (requestedPart != 0 && part != currentPart) {
        if (part < kFirstPart || part > kLastPart) {
            qmLog("part %d does not exist, request ignored", part);
            requestedPart = 0;
        } else {
            video->fadeMode = QmVideo::kFadeNone;
            QmGameState::instance().stopMusic();
            stopChannels();
            video->alternation = 0;
            PartResources resources = partResources(part);
            vars[kVarPartSwitchMark] = 0x4444;
            vars[kVarResetAtPartSwitch] = 0;
            loadRawFile(resourceFileName(resources.bytecode), code);
            loadRawFile(resourceFileName(resources.paletteBank), video->paletteBank);
            loadRawFile(resourceFileName(resources.polygons), video->partPolygons);
            currentPart = static_cast<uint16_t>(part);
            pc.fill(kNoThread);
            requestedPc.fill(kNoThread);
            paused.fill(0);
            requestedPaused.fill(0);
            pc[0] = 0;
            requestedPart = 0;
            QmGameState::instance().buildPartSfxTable();
            vars[kVarResetAtPartSwitchOrDeath] = 0;
            qmTrace("part %d", part);
        }
    }
    owner.trackCheckpoint(currentPart, vars[kVarCheckpoint]);
}

bool QmEngine::runThreads()
{
    if (resumeThread == 0) {
        switchPart();
        for (int t = 0; t < kThreadCount; ++t) {
            paused[t] = requestedPaused[t];
            if (requestedPc[t] != kNoThread) {
                pc[t] = requestedPc[t] == kEndThread ? kNoThread : requestedPc[t];
                requestedPc[t] = kNoThread;
            }
        }
        updateInput();
    }
    for (int t = resumeThread; t < kThreadCount; ++t) {
        stackPointer = 0;
        if (paused[t] != 0 || pc[t] == kNoThread) {
            continue;
        }
        pc[t] = executeThread(pc[t]);
        if (frameReady != 0) {
            resumeThread = t + 1;
            frameReady = 0;
            return true;
        }
    }
    resumeThread = 0;
    return false;
}

void QmEngine::updateInput()
{
    auto held = [](EngineKey key) { return engineKeys[key].held != 0; };
    int16_t horizontal = 0, vertical = 0, jumpOrDown = 0, mask = 0, action = 0;
    if (held(kKeyRight)) {
        horizontal = 1;
        mask = 1;
    } else if (held(kKeyLeft)) {
        horizontal = -1;
        mask = 2;
    }
    if (held(kKeyDown)) {
        mask |= 4;
        vertical = 1;
    }
    jumpOrDown = vertical;
    if (held(kKeyUp) || held(kKeyJump)) {
        jumpOrDown = -1;
        mask |= 8;
        vertical = -1;
    }
    int16_t maskAction = mask;
    if (held(kKeyAction)) {
        action = 1;
        maskAction |= 0x80;
    }
    vars[kVarInputAction] = action;
    vars[kVarInputVertical] = vertical;
    vars[kVarInputHorizontal] = horizontal;
    vars[kVarInputMask] = mask;
    vars[kVarInputMaskAction] = maskAction;
    vars[kVarInputJumpOrDown] = jumpOrDown;
}
