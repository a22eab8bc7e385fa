/*
 * Runs the game's bytecode as 64 cooperative threads and saves and restores the machine. A VM
 * frame starts with the part switch, the thread requests and the input variables; then each active
 * thread gets one turn. A thread that sets frameReady interrupts the VM frame, and the next
 * runThreads call goes on with the thread after it. Part and thread requests made during a turn
 * therefore wait for the next VM frame. A saved block has to pass checkState before readState
 * applies it.
 */
#include "QmEngine.h"

#include "CQmInterface.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "QmResources.h"
#include "QmSaveState.h"
#include "QmTrace.h"
#include "QmVideo.h"

#include <algorithm>
#include <cstdio>

std::array<EngineKeyRecord, kEngineKeyCount> engineKeys{};

namespace {

constexpr uint8_t kLoopingSoundIds[] = {1, 3, 8, 16, 89, 97, 102, 104, 106, 132, 139};

// Indexed by part - kFirstPart, so it needs one row for each part from 16000 to 16009. A row holds
// palette bank, bytecode and polygons: part 16001 takes row 1, whose bytecode is file 24. The last
// two parts share their files.
constexpr PartResources kPartTable[] = {
    {20, 21, 22},    {23, 24, 25},    {26, 27, 28},    {29, 30, 31},    {32, 33, 34},
    {35, 36, 37},    {38, 39, 40},    {41, 42, 43},    {125, 126, 127}, {125, 126, 127},
};

} // namespace

QmEngine::QmEngine(CQmInterface& ownerInterface, int startPart, int startCheckpoint)
    : owner(ownerInterface), resourceFiles(ownerInterface.resources)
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
    // No part counts as running, so the next switchPart loads the requested one even if it is the
    // part that ran before.
    currentPart = 0;
    resourceFiles.loadRawFile(kSharedPolygonsFile, video->sharedPolygons);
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
            resourceFiles.loadRawFile(resourceFileName(resources.bytecode), code);
            resourceFiles.loadRawFile(resourceFileName(resources.paletteBank), video->paletteBank);
            resourceFiles.loadRawFile(resourceFileName(resources.polygons), video->partPolygons);
            currentPart = static_cast<uint16_t>(part);
            // Thread offsets belong to the old bytecode, so all threads and waiting requests are
            // dropped and only thread 0 starts, at offset 0 of the new code. Variables not written
            // here keep their values across parts.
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

// Returns true when a thread produced a frame and false when the VM frame is over. If thread 5
// sets frameReady, resumeThread becomes 6 and the next call skips the setup and goes on there.
// After thread 63 it becomes 64, so the next call runs no thread and returns false.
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
        // One call stack serves all threads and is emptied before each turn, so a thread cannot
        // carry open calls across a yield.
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

// Right wins over left, and up or jump wins over down in the vertical values, while the mask keeps
// both bits. Right, down and action give horizontal 1, vertical 1, mask 5 and mask with action
// 0x85; down with up gives vertical -1 and mask 12.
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

namespace {

template <typename Word, size_t N> void writeWords(qmsave::Writer& out, const std::array<Word, N>& words)
{
    for (Word word : words) {
        if constexpr (sizeof(Word) == 1) {
            out.uint8(static_cast<uint8_t>(word));
        } else {
            out.uint16(static_cast<uint16_t>(word));
        }
    }
}

template <typename Word, size_t N> void readWords(qmsave::Reader& in, std::array<Word, N>& words)
{
    for (Word& word : words) {
        if constexpr (sizeof(Word) == 1) {
            word = static_cast<Word>(in.uint8());
        } else {
            word = static_cast<Word>(in.uint16());
        }
    }
}

constexpr size_t kCallStackBytes = QmEngine::kCallStackSize * 2;

bool isPart(int part)
{
    return part >= QmEngine::kFirstPart && part <= QmEngine::kLastPart;
}

} // namespace

// The field order is shared with checkState and readState, so a change here needs the same change
// in both. The part's files are not stored, only its number.
void QmEngine::writeState(qmsave::Writer& out) const
{
    out.int32(qmsave::kEngineTag);
    out.int16(requestedPart);
    out.uint16(currentPart);
    video->writeState(out);
    writeWords(out, vars);
    writeWords(out, callStack);
    // Stored in bytes: 3 open calls are written as 6, and a full stack of 256 as 512, which
    // checkState still accepts.
    out.uint16(static_cast<uint16_t>(stackPointer * 2));
    writeWords(out, paused);
    writeWords(out, requestedPaused);
    writeWords(out, pc);
    writeWords(out, requestedPc);
    out.int32(pauseSlices);
    out.int32(resumeThread);
    out.uint8(frameReady);
    out.int32(qmsave::kEngineTag);
}

bool QmEngine::checkState(qmsave::Reader& in, int32_t ownerWidth, int32_t ownerHeight, bool highResOnly)
{
    if (!in.tag(qmsave::kEngineTag, "engine")) {
        return false;
    }
    const int requested = static_cast<uint16_t>(in.int16());
    const int current = in.uint16();
    // The current part must be a real one, so a state written before the first switch, with 0
    // there, is refused; a requested part of 0 just means none.
    if (in.ok() && ((requested != 0 && !isPart(requested)) || !isPart(current))) {
        return in.fail("part out of range");
    }
    if (!QmVideo::checkState(in, ownerWidth, ownerHeight, highResOnly)) {
        return false;
    }
    in.skip(kVariableCount * 2 + kCallStackBytes);
    const uint16_t stackPosition = in.uint16();
    if (in.ok() && stackPosition > kCallStackBytes) {
        return in.fail("stack position out of range");
    }
    in.skip(kThreadCount * (1 + 1 + 2 + 2) + 4);
    const int32_t resume = in.int32();
    // 64 is valid: it is what remains after thread 63 produced a frame.
    if (in.ok() && (resume < 0 || resume > kThreadCount)) {
        return in.fail("resume thread out of range");
    }
    in.skip(1);
    return in.tag(qmsave::kEngineTag, "engine");
}

// Makes no checks and would use a bad part, stack position or resume thread as it stands, so
// checkState must have accepted the same block.
void QmEngine::readState(qmsave::Reader& in)
{
    in.skip(4);
    requestedPart = in.int16();
    currentPart = in.uint16();
    const PartResources resources = partResources(currentPart);
    resourceFiles.loadRawFile(resourceFileName(resources.bytecode), code);
    resourceFiles.loadRawFile(resourceFileName(resources.paletteBank), video->paletteBank);
    resourceFiles.loadRawFile(resourceFileName(resources.polygons), video->partPolygons);
    video->readState(in);
    readWords(in, vars);
    readWords(in, callStack);
    stackPointer = in.uint16() / 2;
    readWords(in, paused);
    readWords(in, requestedPaused);
    readWords(in, pc);
    readWords(in, requestedPc);
    pauseSlices = in.int32();
    resumeThread = in.int32();
    frameReady = in.uint8();
    in.skip(4);
}
