#pragma once

#include <array>
#include <cstdint>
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
    void setChapterReached(int chapter);
    void saveProgression();

    std::string gamePath;
    std::array<SoundRequest, kSoundChannelCount> soundRequests{};
    int32_t lastChapter = 1;
    std::array<uint32_t, 2> chapterBits{};
    int32_t ambienceKind = 1;
    int32_t musicId = -1;
    int32_t progressionWrites = 0;

private:
    QmGameState();
};
