#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class AudioPlayer;
class Qm_AudioMgr;
class QmSfxPlayer;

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

// The process-wide music player, null when no track plays.
extern AudioPlayer* musicPlayer;
// Destroys the music player, if one exists (process exit).
void destroyMusicPlayer();

// The game core's central state object, one per process.
//
// For now it holds what the VM and the interface reach: the game path, the
// four sound requests, the sound and music selection, and the progression
// calls, whose bodies only keep what was asked until the game state proper and
// the progression file exist.
class QmGameState {
public:
    static QmGameState& instance();

    // ---- Sound and music selection (QmSoundSelection.cpp) ----
    // Sample ids above this one are remastered variants; the part of the
    // loaded sample table when none is loaded.
    static constexpr int32_t kLastClassicSampleId = 10000;
    static constexpr int32_t kNoSampleTablePart = 16000;
    static constexpr int16_t kMusicStop = 5000;
    static constexpr int16_t kMusicIntro = 7;
    static constexpr int16_t kMusicEnding = 138;
    static constexpr int16_t kFirstAmbience = 5001;
    static constexpr int16_t kLastAmbience = 5011;

    // Queues a play request on a channel; a channel outside 0-3 is ignored.
    void requestSound(int32_t resourceId, float volume, float frequency, bool loop, int32_t channel);
    void requestMusic(int16_t musicId);
    void stopMusic();
    void playMusicNamed(const std::string& name, bool loop);
    void playOggMusic(const std::string& name, bool loop);
    void buildCommonSfxTable();
    void buildPartSfxTable();
    void unloadPartSfxTable();
    void clearSfxTables();

    std::map<int32_t, std::string> commonSamples;
    std::map<int32_t, std::string> partSamples;
    bool samplesPreloaded = false;
    int32_t sampleTablePart = kNoSampleTablePart;
    AudioPlayer** musicPlayerHolder = &musicPlayer;
    float volume = 1.0f;
    int32_t sampleRate = 44100;
    bool musicRemastering = true;
    Qm_AudioMgr* audioManager = nullptr;
    std::unique_ptr<QmSfxPlayer> samplePlayer;
    // ---- end of the sound and music selection ----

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
    ~QmGameState();
};
