#pragma once

#include "FmodOutput.h"
#include "fmod.hpp"
#include "fmod_standin.h"

#include <AL/al.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace FMOD {

// One use of one channel. The generation grows each time a sound starts on
// the channel, so a handle outlives neither its sound's end nor the reuse of
// its channel.
struct ChannelHandle {
    uint32_t system = 0;
    uint32_t slot = 0;
    uint64_t generation = 0;
};

// A decoded sound held in one OpenAL buffer of 16-bit stereo frames.
class Sound {
public:
    Sound(ALuint buffer, uint32_t rate, uint32_t frameCount, bool loop)
        : buffer_(buffer), rate_(rate), frameCount_(frameCount), loop_(loop)
    {
    }
    ALuint buffer() const { return buffer_; }
    uint32_t rate() const { return rate_; }
    uint32_t frameCount() const { return frameCount_; }
    bool loop() const { return loop_; }

private:
    ALuint buffer_;
    uint32_t rate_;
    uint32_t frameCount_;
    bool loop_;
};

// The sound system: its output, its channels (one OpenAL source each) and the
// sounds it created.
class System {
public:
    explicit System(uint32_t serial) : serial_(serial) {}
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    uint32_t serial() const { return serial_; }
    bool owns(const Sound* sound) const { return sounds_.count(sound) != 0; }

    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT init(int maxChannels, FMOD_STANDIN_OUTPUT selection);
    FMOD_RESULT update();
    FMOD_RESULT outputKind(FMOD_STANDIN_OUTPUT& kind) const;
    FMOD_RESULT render(float* out, unsigned int frames);

    FMOD_RESULT createSound(const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo,
                            Sound*& sound);
    FMOD_RESULT releaseSound(const Sound* sound);
    FMOD_RESULT playSound(Sound* sound, bool paused, ChannelHandle& handle);

    FMOD_RESULT setPaused(const ChannelHandle& handle, bool paused);
    FMOD_RESULT getPaused(const ChannelHandle& handle, bool& paused);
    FMOD_RESULT stop(const ChannelHandle& handle);
    FMOD_RESULT setMode(const ChannelHandle& handle, FMOD_MODE mode);
    FMOD_RESULT setFrequency(const ChannelHandle& handle, float frequency);
    FMOD_RESULT setVolume(const ChannelHandle& handle, float volume);
    FMOD_RESULT isPlaying(const ChannelHandle& handle, bool& playing);
    FMOD_RESULT getPosition(const ChannelHandle& handle, unsigned int& ms);
    FMOD_RESULT setPosition(const ChannelHandle& handle, unsigned int ms);

private:
    struct Slot {
        ALuint source = 0;
        const Sound* sound = nullptr; // null while the channel is free
        uint64_t generation = 0;
        // Bit i: the sound of generation (generation - 1 - i) was pushed off
        // this channel by the next one, rather than ending or being stopped.
        uint64_t stolenHistory = 0;
        uint64_t startOrder = 0;
    };

    bool initialised() const { return output_ != nullptr; }
    FMOD_RESULT resolve(const ChannelHandle& handle, Slot*& slot);
    bool inUse(Slot& slot);
    void release(Slot& slot);
    Slot& takeSlot();
    ALint sourceState(const Slot& slot) const;
    FMOD_RESULT addSound(const uint8_t* data, size_t size, bool loop, Sound*& sound);

    uint32_t serial_;
    std::unique_ptr<Output> output_;
    std::vector<Slot> slots_;
    std::map<const Sound*, std::unique_ptr<Sound>> sounds_;
    uint64_t playCount_ = 0;
};

// Channel handles as the opaque pointers of the C interface.
FMOD_CHANNEL* encodeChannel(const ChannelHandle& handle);
ChannelHandle decodeChannel(const FMOD_CHANNEL* channel);
// Handles keep this many bits of a system's serial number.
constexpr unsigned kSystemSerialBits = 10;

} // namespace FMOD
