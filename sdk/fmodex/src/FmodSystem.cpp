/*
 * Plays sounds through OpenAL: a sound is decoded whole into one AL buffer, and a channel is a
 * slot with one AL source. playSound binds a buffer to a slot and hands out a handle made of
 * system serial, slot and generation; each call on a channel passes it to resolve, which compares
 * it with the slot's current generation. A slot whose sound has ended is freed only when inUse
 * next looks at it. OpenAL's current context is shared by the process, so this output's context is
 * made current before AL is called.
 */
#include "FmodSystem.h"

#include "FmodDecode.h"

#include <AL/alext.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FMOD {
namespace {

// A channel handle is a number packed into a pointer: the slot in the low 5 bits, enough for 32
// channels, then the system serial, and the generation in all the bits left.
constexpr unsigned kSlotBits = 5;
static_assert((1u << kSlotBits) >= unsigned(FMOD_MAX_CHANNELS), "slot field holds every channel");
constexpr unsigned kGenerationShift = kSlotBits + kSystemSerialBits;
constexpr unsigned kGenerationBits = sizeof(uintptr_t) * CHAR_BIT - kGenerationShift;
// Shifting a 64-bit value by 64 is undefined, hence the separate case.
constexpr uint64_t kGenerationMask =
    kGenerationBits >= 64 ? ~uint64_t(0) : (uint64_t(1) << kGenerationBits) - 1;
// How many past uses a slot remembers, one bit each in stolenHistory.
constexpr unsigned kHistoryBits = 64;

constexpr FMOD_MODE kLoopModes = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL;
constexpr FMOD_MODE kSoundModes = kLoopModes | FMOD_SOFTWARE | FMOD_OPENMEMORY;
constexpr FMOD_MODE kChannelModes = kLoopModes | FMOD_SOFTWARE;
// A caller's record must reach at least to the end of its length field; the reserved bytes after
// it are not needed.
constexpr size_t kExinfoLengthEnd = offsetof(FMOD_CREATESOUNDEXINFO, length) + sizeof(unsigned int);
constexpr size_t kBytesPerFrame = 2 * sizeof(int16_t);
constexpr uint64_t kMsPerSecond = 1000;

// Milliseconds and frames convert with round-half-up both ways, so a
// position read and written back lands on the same millisecond.
uint64_t framesToMs(uint64_t frames, uint32_t rate) { return (frames * kMsPerSecond + rate / 2) / rate; }
// At 22050 Hz, 1 ms is (22050 + 500) / 1000 = 22 frames, and back (22000 + 11025) / 22050 = 1 ms.
uint64_t msToFrames(uint64_t ms, uint32_t rate) { return (ms * rate + kMsPerSecond / 2) / kMsPerSecond; }

// Refuses bits outside the allowed set and both loop bits together; neither loop bit is accepted.
FMOD_RESULT checkLoopBits(FMOD_MODE mode, FMOD_MODE allowed)
{
    if ((mode & ~allowed) != 0 || (mode & kLoopModes) == kLoopModes)
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

// A sound file is opened without blocking and must be a regular file: a FIFO
// or a device in its place is refused at once instead of holding the caller.
FMOD_RESULT readWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // ENOTDIR means that a part of the path is not a directory, so the file cannot exist either.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FMOD_ERR_FILE_NOTFOUND : FMOD_ERR_FILE_BAD;
    struct stat status {};
    FMOD_RESULT result = FMOD_OK;
    // The open descriptor is examined, not the path, so the file checked is the one that is read.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        result = FMOD_ERR_FILE_BAD;
    } else {
        bytes.clear();
        uint8_t chunk[1 << 16];
        // Reads until the end of the file and does not rely on the reported size, which could
        // change meanwhile. A read interrupted by a signal is repeated.
        for (;;) {
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                result = FMOD_ERR_FILE_BAD;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
    }
    close(fd);
    return result;
}

} // namespace

FMOD_CHANNEL* encodeChannel(const ChannelHandle& handle)
{
    // Slot 3 of system 2 has the low bits 2 << 5 | 3 = 67, with the generation above them. A live
    // generation is never 0, so a live handle is never a null pointer.
    const uintptr_t value = (uintptr_t(handle.generation & kGenerationMask) << kGenerationShift) |
                            (uintptr_t(handle.system) << kSlotBits) | uintptr_t(handle.slot);
    return reinterpret_cast<FMOD_CHANNEL*>(value);
}

ChannelHandle decodeChannel(const FMOD_CHANNEL* channel)
{
    // The pointer is only taken apart, never followed, so any value can be decoded; resolve
    // decides whether it names a channel.
    const uintptr_t value = reinterpret_cast<uintptr_t>(channel);
    ChannelHandle handle;
    handle.slot = uint32_t(value & ((1u << kSlotBits) - 1));
    handle.system = uint32_t((value >> kSlotBits) & ((1u << kSystemSerialBits) - 1));
    handle.generation = uint64_t(value >> kGenerationShift);
    return handle;
}

System::~System()
{
    if (!initialised())
        return;
    // Order matters: sources let go of their buffers first, because OpenAL does not delete a
    // buffer still attached to a source, and the output goes last because the deletions need its
    // context.
    output_->makeCurrent();
    for (Slot& slot : slots_) {
        release(slot);
        alDeleteSources(1, &slot.source);
    }
    for (auto& entry : sounds_) {
        const ALuint buffer = entry.second->buffer();
        alDeleteBuffers(1, &buffer);
    }
    sounds_.clear();
    output_.reset();
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE)
{
    // The output is OpenAL's: any requested type is accepted.
    return initialised() ? FMOD_ERR_INITIALIZED : FMOD_OK;
}

FMOD_RESULT System::init(int maxChannels, FMOD_STANDIN_OUTPUT selection)
{
    if (initialised())
        return FMOD_ERR_INITIALIZED;
    if (maxChannels < 1 || maxChannels > FMOD_MAX_CHANNELS)
        return FMOD_ERR_INVALID_PARAM;
    std::unique_ptr<Output> output = Output::open(selection);
    if (output == nullptr)
        return FMOD_ERR_OUTPUT_INIT;
    output->makeCurrent();
    // Without a distance model, a source's gain does not depend on where it is.
    alDistanceModel(AL_NONE);
    // Built in a local vector and moved into the members only when every source exists, so a
    // failed init leaves the system as it was.
    std::vector<Slot> slots(static_cast<size_t>(maxChannels));
    for (Slot& slot : slots) {
        alGenSources(1, &slot.source);
        if (alGetError() != AL_NO_ERROR) {
            // Slots not reached yet still hold source 0 and are skipped. The output closes on
            // return, after its sources are gone.
            for (Slot& made : slots)
                if (made.source != 0)
                    alDeleteSources(1, &made.source);
            return FMOD_ERR_OUTPUT_INIT;
        }
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
        // Left and right go straight to their speakers, without OpenAL's virtual speaker
        // processing.
        alSourcei(slot.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    slots_ = std::move(slots);
    output_ = std::move(output);
    return FMOD_OK;
}

FMOD_RESULT System::update()
{
    if (!initialised())
        return FMOD_ERR_UNINITIALIZED;
    output_->makeCurrent();
    for (Slot& slot : slots_)
        inUse(slot); // frees the channels whose sound has ended
    return FMOD_OK;
}

FMOD_RESULT System::outputKind(FMOD_STANDIN_OUTPUT& kind) const
{
    if (!initialised())
        return FMOD_ERR_UNINITIALIZED;
    kind = output_->kind();
    return FMOD_OK;
}

FMOD_RESULT System::render(float* out, unsigned int frames)
{
    if (!initialised())
        return FMOD_ERR_UNINITIALIZED;
    return output_->render(out, frames);
}

FMOD_RESULT System::createSound(const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo,
                                Sound*& sound)
{
    if (!initialised())
        return FMOD_ERR_UNINITIALIZED;
    if (nameOrData == nullptr || checkLoopBits(mode, kSoundModes) != FMOD_OK)
        return FMOD_ERR_INVALID_PARAM;
    const bool loop = (mode & FMOD_LOOP_NORMAL) != 0;
    if ((mode & FMOD_OPENMEMORY) != 0) {
        // exinfo is required here because the byte count is known only from it. A negative cbsize
        // fails the test as well.
        if (exinfo == nullptr || exinfo->cbsize < int(kExinfoLengthEnd))
            return FMOD_ERR_INVALID_PARAM;
        return addSound(reinterpret_cast<const uint8_t*>(nameOrData), exinfo->length, loop, sound);
    }
    std::vector<uint8_t> bytes;
    const FMOD_RESULT result = readWholeFile(nameOrData, bytes);
    if (result != FMOD_OK)
        return result;
    return addSound(bytes.data(), bytes.size(), loop, sound);
}

FMOD_RESULT System::addSound(const uint8_t* data, size_t size, bool loop, Sound*& sound)
{
    DecodedSound decoded;
    const FMOD_RESULT result = decodeSoundFile(data, size, decoded);
    if (result != FMOD_OK)
        return result;
    // OpenAL takes the byte size as a signed int, so at 4 bytes a frame 536870911 frames is the
    // most that fits. The narrower casts below rely on this.
    if (decoded.frameCount() > size_t(INT_MAX) / kBytesPerFrame)
        return FMOD_ERR_MEMORY;
    output_->makeCurrent();
    ALuint buffer = 0;
    // Clears any earlier error, so the check below reports only on these two calls.
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_STEREO16, decoded.frames.data(),
                 ALsizei(decoded.frameCount() * kBytesPerFrame), ALsizei(decoded.rate));
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return FMOD_ERR_MEMORY;
    }
    auto made = std::make_unique<Sound>(buffer, decoded.rate, uint32_t(decoded.frameCount()), loop);
    // Read before the move empties "made". The map owns the sound, and the caller's pointer is a
    // handle that is good until releaseSound.
    sound = made.get();
    sounds_.emplace(sound, std::move(made));
    return FMOD_OK;
}

FMOD_RESULT System::releaseSound(const Sound* sound)
{
    // Looked up by address, so an unknown or already released pointer is refused without being
    // read.
    auto found = sounds_.find(sound);
    if (found == sounds_.end())
        return FMOD_ERR_INVALID_HANDLE;
    output_->makeCurrent();
    // Channels that play the sound are stopped first, since its buffer cannot be deleted while
    // attached. Their old handles then answer FMOD_ERR_INVALID_HANDLE.
    for (Slot& slot : slots_)
        if (slot.sound == sound)
            release(slot);
    const ALuint buffer = sound->buffer();
    alDeleteBuffers(1, &buffer);
    sounds_.erase(found);
    return FMOD_OK;
}

FMOD_RESULT System::playSound(Sound* sound, bool paused, ChannelHandle& handle)
{
    if (!initialised())
        return FMOD_ERR_UNINITIALIZED;
    if (!owns(sound))
        return FMOD_ERR_INVALID_PARAM;
    output_->makeCurrent();
    Slot& slot = takeSlot();
    // takeSlot returns a free slot with no sound, so a sound still there means that it is being
    // pushed off. This must be read before release clears it.
    const bool stolen = slot.sound != nullptr;
    release(slot);
    // Bit 0 tells whether the use just before this one was stolen, and older answers move up one
    // bit with each start.
    slot.stolenHistory = (slot.stolenHistory << 1) | (stolen ? 1u : 0u);
    // A new generation makes every handle to the slot's earlier uses stale.
    slot.generation = (slot.generation + 1) & kGenerationMask;
    if (slot.generation == 0)
        slot.generation = 1; // zero never names a live channel
    slot.sound = sound;
    slot.startOrder = ++playCount_;
    alSourcei(slot.source, AL_BUFFER, ALint(sound->buffer()));
    alSourcei(slot.source, AL_LOOPING, sound->loop() ? AL_TRUE : AL_FALSE);
    // The source keeps the pitch and gain of its last sound, so both are reset.
    alSourcef(slot.source, AL_PITCH, 1.0f);
    alSourcef(slot.source, AL_GAIN, 1.0f);
    // A sound that starts paused is played first, because OpenAL pauses only a playing source.
    // Left stopped, it would look ended and inUse would free the slot.
    alSourcePlay(slot.source);
    if (paused)
        alSourcePause(slot.source);
    handle.system = serial_;
    handle.slot = uint32_t(&slot - slots_.data());
    handle.generation = slot.generation;
    return FMOD_OK;
}

ALint System::sourceState(const Slot& slot) const
{
    // If the query fails, the state stays at stopped and the slot counts as free.
    ALint state = AL_STOPPED;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    return state;
}

// True while the slot's sound plays or is paused; a sound that has ended
// leaves its channel free.
bool System::inUse(Slot& slot)
{
    if (slot.sound == nullptr)
        return false;
    const ALint state = sourceState(slot);
    if (state == AL_PLAYING || state == AL_PAUSED)
        return true;
    release(slot);
    return false;
}

void System::release(Slot& slot)
{
    if (slot.sound == nullptr)
        return;
    // Stopped before the buffer is taken off, which OpenAL refuses on a playing or paused source.
    // The generation stays, so the next playSound still moves on from it.
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    slot.sound = nullptr;
}

// A free channel, else the one whose sound started first.
System::Slot& System::takeSlot()
{
    // Paused channels count as busy and can be taken too. With start orders 7, 4 and 9 all in use,
    // the slot with 4 is returned, its sound still attached.
    Slot* oldest = &slots_.front();
    for (Slot& slot : slots_) {
        if (!inUse(slot))
            return slot;
        if (slot.startOrder < oldest->startOrder)
            oldest = &slot;
    }
    return *oldest;
}

FMOD_RESULT System::resolve(const ChannelHandle& handle, Slot*& slot)
{
    // A decoded slot can be as high as 31 even when fewer channels were made, so it is checked
    // before indexing.
    if (!initialised() || handle.slot >= slots_.size() || handle.generation == 0)
        return FMOD_ERR_INVALID_HANDLE;
    output_->makeCurrent();
    Slot& candidate = slots_[handle.slot];
    if (handle.generation != candidate.generation) {
        // The age is the number of starts since the handle was made, and bit age - 1 tells how
        // that use ended. A handle of generation 5 on a slot now at 7 has age 2, so bit 1 says
        // whether generation 6 stole the channel. Beyond 64 starts the answer is no longer known
        // and the handle is merely invalid.
        const uint64_t age = (candidate.generation - handle.generation) & kGenerationMask;
        const bool stolen = age >= 1 && age <= kHistoryBits && ((candidate.stolenHistory >> (age - 1)) & 1u);
        return stolen ? FMOD_ERR_CHANNEL_STOLEN : FMOD_ERR_INVALID_HANDLE;
    }
    if (!inUse(candidate))
        return FMOD_ERR_INVALID_HANDLE;
    slot = &candidate;
    return FMOD_OK;
}

FMOD_RESULT System::setPaused(const ChannelHandle& handle, bool paused)
{
    Slot* slot = nullptr;
    const FMOD_RESULT result = resolve(handle, slot);
    if (result != FMOD_OK)
        return result;
    // Resuming touches only a paused source, because alSourcePlay on a playing one would start it
    // again from the beginning.
    if (paused)
        alSourcePause(slot->source);
    else if (sourceState(*slot) == AL_PAUSED)
        alSourcePlay(slot->source);
    return FMOD_OK;
}

FMOD_RESULT System::getPaused(const ChannelHandle& handle, bool& paused)
{
    // Set first, so the caller gets false when the handle fails.
    paused = false;
    Slot* slot = nullptr;
    const FMOD_RESULT result = resolve(handle, slot);
    if (result == FMOD_OK)
        paused = sourceState(*slot) == AL_PAUSED;
    return result;
}

FMOD_RESULT System::stop(const ChannelHandle& handle)
{
    Slot* slot = nullptr;
    const FMOD_RESULT result = resolve(handle, slot);
    if (result == FMOD_OK)
        release(*slot);
    return result;
}

FMOD_RESULT System::setMode(const ChannelHandle& handle, FMOD_MODE mode)
{
    if (checkLoopBits(mode, kChannelModes) != FMOD_OK)
        return FMOD_ERR_INVALID_PARAM;
    Slot* slot = nullptr;
    const FMOD_RESULT result = resolve(handle, slot);
    if (result != FMOD_OK)
        return result;
    // Changes this channel only, not the sound's own setting. With neither loop bit the looping
    // stays as it was.
    if ((mode & FMOD_LOOP_NORMAL) != 0)
        alSourcei(slot->source, AL_LOOPING, AL_TRUE);
    else if ((mode & FMOD_LOOP_OFF) != 0)
        alSourcei(slot->source, AL_LOOPING, AL_FALSE);
    return FMOD_OK;
}

// The frequency is the playback rate in Hz: 44100 on a 22050 Hz sound gives pitch 2, twice as fast
// and an octave higher.
FMOD_RESULT System::setFrequency(const ChannelHandle& handle, float frequency)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(frequency > 0.0f) || !std::isfinite(frequency))
        return FMOD_ERR_INVALID_PARAM;
    Slot* slot = nullptr;
    const FMOD_RESULT result = resolve(handle, slot);
    if (result != FMOD_OK)
        return result;
    // Playing at the sound's own rate is pitch 1; OpenAL resamples the rest.
    alSourcef(slot->source, AL_PITCH, frequency / float(slot->sound->rate()));
    return FMOD_OK;
}

FMOD_RESULT System::setVolume(const ChannelHandle& handle, float volume)
{
    Slot* slot = nullptr;
    const FMOD_RESULT result = resolve(handle, slot);
    if (result != FMOD_OK)
        return result;
    // Clamped to 0 .. 1, so 1.5 plays at 1; NaN fails both comparisons and gives silence.
    const float gain = volume > 1.0f ? 1.0f : (volume > 0.0f ? volume : 0.0f);
    alSourcef(slot->source, AL_GAIN, gain);
    return FMOD_OK;
}

FMOD_RESULT System::isPlaying(const ChannelHandle& handle, bool& playing)
{
    Slot* slot = nullptr;
    const FMOD_RESULT result = resolve(handle, slot);
    playing = result == FMOD_OK; // a paused channel is still playing
    return result;
}

FMOD_RESULT System::getPosition(const ChannelHandle& handle, unsigned int& ms)
{
    Slot* slot = nullptr;
    const FMOD_RESULT result = resolve(handle, slot);
    if (result != FMOD_OK)
        return result;
    ALint frames = 0;
    // The offset counts frames, not single samples of a side: 22050 at 44100 Hz is 500 ms.
    alGetSourcei(slot->source, AL_SAMPLE_OFFSET, &frames);
    ms = unsigned(framesToMs(uint64_t(frames < 0 ? 0 : frames), slot->sound->rate()));
    return FMOD_OK;
}

FMOD_RESULT System::setPosition(const ChannelHandle& handle, unsigned int ms)
{
    Slot* slot = nullptr;
    const FMOD_RESULT result = resolve(handle, slot);
    if (result != FMOD_OK)
        return result;
    const uint64_t frames = msToFrames(ms, slot->sound->rate());
    // The end itself is out of range: a one-second sound at 44100 Hz accepts 999 ms, frame 44056,
    // but refuses 1000 ms, frame 44100. The refusal leaves the channel where it was.
    if (frames >= slot->sound->frameCount())
        return FMOD_ERR_INVALID_POSITION;
    alSourcei(slot->source, AL_SAMPLE_OFFSET, ALint(frames));
    return FMOD_OK;
}

} // namespace FMOD
