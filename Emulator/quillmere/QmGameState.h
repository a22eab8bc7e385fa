#pragma once

#include "QmProgressWatcher.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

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

// The game core's central state object, one per process.
//
// For now it holds what the VM and the interface reach: the game path, the
// four sound requests, and the sound, music and progression calls, whose
// bodies only keep what was asked (and trace it) until the sound selection,
// the game state proper and the progression file exist.
class QmGameState {
public:
    static QmGameState& instance();

    // Queues a play request on a channel; a channel outside 0-3 is ignored.
    void requestSound(int32_t resourceId, float volume, float frequency, bool loop, int32_t channel);
    void requestMusic(int16_t musicId);
    void stopMusic();
    void buildPartSfxTable();

    std::string gamePath;
    std::array<SoundRequest, kSoundChannelCount> soundRequests{};
    int32_t lastChapter = 1;
    std::array<uint32_t, 2> chapterBits{};
    int32_t ambienceKind = 1;
    int32_t musicId = -1;

    // ---- Progress watcher, save states and the progression file ----
    enum SaveRequest : int32_t { kNoRequest = 0, kSaveRequested = 1, kLoadRequested = 2, kStateLoaded = 3 };

    // "progression.dat": chapter bits, last chapter and the watcher's
    // persistent part (QmProgression.cpp).
    void loadProgression();
    void saveProgression();
    void setChapterReached(int chapter);
    void resetProgression();
    std::string progressionPath() const;
    // The store client's install folder, looked up once on the main thread by
    // the front end; empty when there is no client. The progression file lives
    // there when it is set, else in the game folder.
    void setStoreInstallFolder(std::string folder);

    // Save slots "SAVE_%02d.DAT" in the game folder (QmSaveState.cpp).
    void saveStateToSlot(int slot);
    void writeStateFile(const std::string& name);
    bool loadStateFromSlot(const std::string& name);
    // The folder of save slots (and of the progression file without a store
    // client), made when missing; empty when it cannot be found or made.
    static std::string gameFolder();

    QmProgressWatcher watcher;
    bool gameStarted = false;
    bool musicRemastering = true;
    int32_t loadedStateChapter = 1;
    std::atomic<int32_t> saveSlot{-1};
    std::atomic<int32_t> saveRequest{kNoRequest};
    // The slot loaded last; 0 also stands for none, so slot 0 is never
    // reloaded after a death.
    int32_t rememberedSlot = 0;

private:
    std::mutex progressionMutex_;
    std::string storeInstallFolder_;
    // Set when "progression.dat" exists but is short or bad: it is then kept
    // as it is for the rest of the run (a reset still replaces it).
    bool progressionRejected_ = false;
    // ---- end of progress, save states and progression ----

private:
    QmGameState();
};
