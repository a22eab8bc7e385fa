#pragma once

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>

class CQmInterface;
class QmResources;
class QmVideo;

namespace qmsave {
class Reader;
class Writer;
} // namespace qmsave

// The three resource files of a part: "FILE%03d.DAT" with each number.
struct PartResources {
    int paletteBank;
    int bytecode;
    int polygons;
};

// The six keys of the classic game, in the order of engineKeys.
enum EngineKey { kKeyLeft = 0, kKeyRight, kKeyUp, kKeyDown, kKeyAction, kKeyJump, kEngineKeyCount };

// One key record: the first byte is non-zero while the key is held. Written on
// the worker and, when the host stops the game, on the main thread; atomic so
// that either may write it.
struct EngineKeyRecord {
    std::atomic<uint8_t> held{0};

    EngineKeyRecord() = default;
    EngineKeyRecord(const EngineKeyRecord& other) : held(other.held.load()) {}
    EngineKeyRecord& operator=(const EngineKeyRecord& other)
    {
        held.store(other.held.load());
        return *this;
    }
};

// Process-wide key records, written by the game state's key handling and read
// by QmEngine::updateInput.
extern std::array<EngineKeyRecord, kEngineKeyCount> engineKeys;

// The classic game's virtual machine: 256 signed 16-bit variables, the current
// part's bytecode and 64 cooperative threads. Owned by the game interface; owns
// the video.
class QmEngine {
public:
    static constexpr int kThreadCount = 64;
    static constexpr int kVariableCount = 256;
    static constexpr int kCodeSize = 70000;
    static constexpr int kCallStackSize = 256;
    static constexpr int kSoundIdCount = 200;
    static constexpr uint16_t kNoThread = 0xFFFF;  // pc of an inactive thread; requestedPc: no request
    static constexpr uint16_t kEndThread = 0xFFFE; // requestedPc: end the thread at the next VM frame
    // The parts of the game, each with its three resource files.
    enum Part : uint16_t {
        kPart16000 = 16000,
        kPart16001 = 16001, // the intro
        kPart16002 = 16002,
        kPart16003 = 16003,
        kPart16004 = 16004,
        kPart16005 = 16005,
        kPart16006 = 16006,
        kPart16007 = 16007, // the ending
        kPart16008 = 16008,
        kPart16009 = 16009,
    };
    static constexpr int kFirstPart = kPart16000;
    static constexpr int kLastPart = kPart16009;
    static constexpr const char* kSharedPolygonsFile = "FILE017.DAT";
    // Work one turn of a thread (one executeThread call) may do, so that bad
    // bytecode cannot hang the worker: every instruction costs one unit and
    // drawing costs by the rows it walks (QmVideo::spendRows). A turn that
    // runs out ends its thread alone; every other thread has its own budget.
    static constexpr int64_t kThreadWorkBudget = 2000000;
    // What is left outside a turn: drawing called directly is not limited.
    static constexpr int64_t kUnlimitedWork = INT64_MAX / 2;

    // Variables with a fixed role: the engine's and the game state's, then
    // those that the palette effects, the tips, the touch mapping and the
    // progress watcher read (the watcher tests them as numbers; their names
    // say which of its checks reads them).
    enum Variable : uint8_t {
        kVarCheckpoint = 0x00,
        kVarPlayerX = 0x01,
        kVarPlayerY = 0x02,
        kVarClimbEnd = 0x03,
        kVarTouchZoneBits = 0x04,
        kVarArmed = 0x0A,
        kVarClimbStart = 0x0E,
        kVarCounter = 0x0F,
        kVarPool = 0x15,
        kVarSteering = 0x18,
        kVarSurvivorFirst = 0x24,
        kVarSurvivorSecond = 0x25,
        kVarCounterStart = 0x2A,
        kVarPart16005Run = 0x2B,
        kVarPartSwitchMark = 0x3C,
        kVarLift = 0x49,
        kVarProgress = 0x67,
        kVarCowboyStart = 0x78,
        kVarCowboyFirst = 0x88,
        kVarCowboySecond = 0x89,
        kVarEscapeWater = 0xAF,
        kVarDifficulty = 0xBF,
        kVarFinds = 0xC1,
        kVarResetAtPartSwitch = 0xDB,
        kVarMusicRemastered = 0xDE,
        kVarResetAtPartSwitchOrDeath = 0xE0,
        kVarDeath = 0xE3,
        kVarInputJumpOrDown = 0xE5,
        kVarExplorer = 0xE7,
        kVarScroll = 0xF9,
        kVarInputAction = 0xFA,
        kVarInputVertical = 0xFB,
        kVarInputHorizontal = 0xFC,
        kVarInputMask = 0xFD,
        kVarInputMaskAction = 0xFE,
        kVarPauseSlices = 0xFF,
    };

    QmEngine(CQmInterface& owner, int startPart, int startCheckpoint);
    ~QmEngine();
    QmEngine(const QmEngine&) = delete;
    QmEngine& operator=(const QmEngine&) = delete;

    void reset(int startPart, int startCheckpoint);
    bool runThreads();
    void switchPart();
    static PartResources partResources(int part);
    // A stop request on one sound channel (0-3), and on all four.
    static void stopChannel(int channel);
    static void stopChannels();
    void updateInput();

    // The engine's block of a save state (with the video's block inside).
    // checkState walks a block without changing anything; readState applies a
    // checked block and reads the current part's files again.
    void writeState(qmsave::Writer& out) const;
    void readState(qmsave::Reader& in);
    static bool checkState(qmsave::Reader& in, int32_t ownerWidth, int32_t ownerHeight, bool highResOnly);

    // Runs one thread from pc until it yields (returns the offset after the
    // yield) or ends (returns kNoThread).
    uint16_t executeThread(uint16_t pc);

    CQmInterface& owner;
    // The resource files of the game, the owner's.
    const QmResources& resourceFiles;
    std::unique_ptr<QmVideo> video;
    int16_t requestedPart = 0;
    uint16_t currentPart = 0;
    std::array<int16_t, kVariableCount> vars{};
    std::array<uint8_t, kCodeSize> code{};
    int stackPointer = 0;
    std::array<uint8_t, kThreadCount> paused{};
    std::array<uint8_t, kThreadCount> requestedPaused{};
    std::array<uint16_t, kThreadCount> pc{};
    std::array<uint16_t, kThreadCount> requestedPc{};
    std::array<uint16_t, kCallStackSize> callStack{};
    int32_t pauseSlices = 0;
    int32_t resumeThread = 0;
    uint8_t frameReady = 0;
    std::array<uint8_t, kSoundIdCount> loopingSoundFlags{};

    // Charges units of work to the running turn; false once its budget is
    // spent (the turn then ends at its next instruction).
    bool spendWork(int64_t units)
    {
        workLeft -= units;
        return workLeft >= 0;
    }

    // The work budget of each turn (kThreadWorkBudget; tools that run
    // untrusted bytecode may lower it), and what the running turn has left.
    int64_t threadWorkLimit = kThreadWorkBudget;
    int64_t workLeft = kUnlimitedWork;
};
