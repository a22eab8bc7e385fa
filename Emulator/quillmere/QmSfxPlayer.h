#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AudioPlayer;
class Qm_AudioMgr;

namespace qmsave {
class Reader;
class Writer;
} // namespace qmsave

// One decoded sample, owned by the cache: the complete WAV file image (header
// included, FMOD decodes it) and the factor by which requested frequencies are
// multiplied.
struct SfxSample {
    int32_t size = 0;
    float rateRatio = 1.0f;
    std::vector<uint8_t> image;
    // The sound system refused the image: requests for it play nothing, as
    // for a missing sample (logged once).
    bool refused = false;
};

// One of the player slots. A slot names its sample by its cache name, so
// dropping a sample from the cache never leaves a slot pointing at it.
struct SfxSlot {
    bool free = true;
    bool loop = false;
    int32_t channel = 0;
    int32_t slotIndex = 0;
    std::string sampleName;
    float frequency = 0.0f;
    float volume = 0.0f;
    std::unique_ptr<AudioPlayer> player;
    // The machine's sound resource id of the request, before any remastered
    // substitution; 0 for a slot restored from a save state.
    int32_t resourceId = 0;
};

// Sound resources whose sound plays to its end when its channel gets a new
// request.
extern const std::array<int32_t, 29> noCutSoundIds;

// The game's sound effects: the VM's four sound channels bound to up to 28
// player slots, each playing a cached sample from memory.
class QmSfxPlayer {
public:
    static constexpr int kSlotCount = 28;
    static constexpr int kChannelCount = 4;
    static constexpr int32_t kUnbound = -1;
    // Factors from the classic frequency table to the rate of 22,050 Hz and
    // 44,100 Hz samples.
    static constexpr float kRateRatio22050 = 2.2176406f;
    static constexpr float kRateRatio44100 = 4.4352813f;

    // The owner gives the game path, and its music remastering option, which
    // it keeps for as long as the player lives: samples are read from the
    // remaster's folder or the classic one as the option stands at each load.
    QmSfxPlayer(std::string gamePath, const bool& musicRemastering);
    ~QmSfxPlayer();
    QmSfxPlayer(const QmSfxPlayer&) = delete;
    QmSfxPlayer& operator=(const QmSfxPlayer&) = delete;

    // Ensures the sample of a name is cached: "<name>.wgz", else "<name>B.wgz";
    // a name with neither stays uncached and its requests play nothing.
    void cacheSample(const std::string& name);
    // Plays a cached sample on a channel 0-3; anything else is ignored.
    void playSample(const std::string& name, int32_t channel, float frequency, float volume, bool loop, bool variant,
                    int32_t resourceId);
    // Ends the channel's sound, unless it is a no-cut sound that still plays:
    // that one is only unbound and plays to its end.
    void stopChannel(int32_t channel);
    // Frees the slots of ended sounds whose channel is no longer bound.
    void releaseFinished();
    void stopAll();
    void unloadSample(const std::string& name);
    void unloadAll();

    // Reads a ".wgz" sample file of the game data into `sample`; false when
    // the file is missing or malformed (logged), a WAV of neither one nor two
    // channels included.
    bool loadWgzSample(const std::string& name, SfxSample& sample) const;
    // The file of a sample name, in the remaster's folder or the classic one.
    std::string samplePath(const std::string& name, bool remastered) const;

    // The sample player's block of a save state, made while the game is
    // paused: per channel its slot (-1: none) and the slot's record, then the
    // running flag. checkState walks a block without changing anything (slot,
    // channel, name length, active flag and position inside the sound);
    // readState applies a checked block once the sample tables are rebuilt.
    static constexpr int32_t kMaxSampleNameLength = 51;
    void writeState(qmsave::Writer& out) const;
    bool checkState(qmsave::Reader& in) const;
    void readState(qmsave::Reader& in);
    // The end of a sample's sound in milliseconds, rounded up, so that no
    // position the audio layer reports inside the sound lies beyond it; and
    // the last whole millisecond inside the sound, the latest position a
    // player can be set to (0 for no sound).
    static uint32_t endMilliseconds(const SfxSample& sample);
    static uint32_t lastMilliseconds(const SfxSample& sample);

    Qm_AudioMgr* manager() const { return manager_; }
    const SfxSlot& slot(int index) const { return slots_[size_t(index)]; }
    int32_t binding(int channel) const { return bindings_[size_t(channel)]; }
    const SfxSample* cachedSample(const std::string& name) const;
    size_t cacheSize() const { return cache_.size(); }

    // False while the game is paused.
    bool running = false;

private:
    void freeSlot(SfxSlot& slot);
    SfxSample* cachedSampleToPlay(const std::string& name);
    // True (logged once, the sample marked) when the player holds no sound
    // after loading the sample's image.
    bool refusedBySoundSystem(const std::string& name, SfxSample& sample, const AudioPlayer& player) const;
    int32_t lowestFreeSlot() const;

    std::array<SfxSlot, kSlotCount> slots_;
    std::array<int32_t, kChannelCount> bindings_;
    std::map<std::string, std::unique_ptr<SfxSample>> cache_;
    Qm_AudioMgr* manager_;
    std::string gamePath_;
    const bool& musicRemastering_;
};
