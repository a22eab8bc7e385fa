// The C entry points: one process-wide lock around every call, handle
// checks, then the owning system does the work.
#include "FmodSystem.h"
#include "fmod.hpp"
#include "fmod_standin.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

using FMOD::ChannelHandle;

// The state every entry point shares. Its other three fields are read and changed only while lock
// is held. The map owns the systems; callers hold plain pointers that are looked up here on each
// call.
struct Registry {
    std::mutex lock;
    std::map<uint32_t, std::unique_ptr<FMOD::System>> systems; // by serial number
    uint32_t lastSerial = 0;
    FMOD_STANDIN_OUTPUT selection = FMOD_STANDIN_OUTPUT_AUTO;
};

// Never destroyed: systems may be released from other objects' destructors
// at process exit, in any order.
Registry& registry()
{
    // A function-local static is built once even when several threads make the first call
    // together, so the lock inside it exists before anyone needs it.
    static Registry* const instance = new Registry;
    return *instance;
}

// Runs body under the process-wide lock and turns a failed allocation into FMOD_ERR_MEMORY; other
// exceptions pass through. The mutex is not recursive, so body must not call locked or a public
// entry point again.
template <typename Body> FMOD_RESULT locked(Body body)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return FMOD_ERR_MEMORY;
    }
}

// Compares addresses and does not read through the caller's pointer, so a null or unknown handle
// just matches nothing. The lock must be held.
FMOD::System* findSystem(const FMOD_SYSTEM* system)
{
    for (auto& entry : registry().systems)
        if (entry.second.get() == system)
            return entry.second.get();
    return nullptr;
}

// A sound handle does not say which system made it, so each system is asked in turn.
FMOD::System* findOwner(const FMOD_SOUND* sound)
{
    for (auto& entry : registry().systems)
        if (entry.second->owns(sound))
            return entry.second.get();
    return nullptr;
}

// Serials run from 1 to kSerialLimit - 1 and then wrap to 1; 0 is kept to report that all are
// taken. Counting on from the last serial, rather than taking the lowest free one, delays reuse,
// so channel handles of a released system do not soon match a new one.
uint32_t nextSerial()
{
    constexpr uint32_t kSerialLimit = 1u << FMOD::kSystemSerialBits;
    Registry& r = registry();
    for (uint32_t tries = 0; tries < kSerialLimit; ++tries) {
        r.lastSerial = r.lastSerial + 1 < kSerialLimit ? r.lastSerial + 1 : 1;
        if (r.systems.count(r.lastSerial) == 0)
            return r.lastSerial;
    }
    return 0;
}

// Finds the system by the serial number packed in the handle. The handle is only decoded, not
// dereferenced; op still has to check slot and generation, which System::resolve does.
template <typename Op> FMOD_RESULT onChannel(const FMOD_CHANNEL* channel, Op op)
{
    return locked([&] {
        if (channel == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        const ChannelHandle handle = FMOD::decodeChannel(channel);
        auto found = registry().systems.find(handle.system);
        if (found == registry().systems.end())
            return FMOD_ERR_INVALID_HANDLE;
        return op(*found->second, handle);
    });
}

// Op runs with the lock held and only for a system that is in the registry.
template <typename Op> FMOD_RESULT onSystem(const FMOD_SYSTEM* system, Op op)
{
    return locked([&] {
        FMOD::System* found = findSystem(system);
        return found == nullptr ? FMOD_ERR_INVALID_HANDLE : op(*found);
    });
}

} // namespace

FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return locked([&] {
        const uint32_t serial = nextSerial();
        if (serial == 0)
            return FMOD_ERR_MEMORY;
        // The caller gets a plain pointer while the registry keeps ownership. The pointer has to
        // be read before the move empties made.
        auto made = std::make_unique<FMOD::System>(serial);
        *system = made.get();
        registry().systems.emplace(serial, std::move(made));
        return FMOD_OK;
    });
}

FMOD_RESULT FMOD_System_SetOutput(FMOD_SYSTEM* system, FMOD_OUTPUTTYPE output)
{
    return onSystem(system, [&](FMOD::System& s) { return s.setOutput(output); });
}

// The output selection is read here, under the lock, so a later FMOD_Standin_SelectOutput does not
// change a system that is already initialised. The last argument is ignored.
FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM* system, int maxChannels, FMOD_INITFLAGS flags, void*)
{
    if (flags != FMOD_INIT_NORMAL)
        return FMOD_ERR_INVALID_PARAM;
    return onSystem(system, [&](FMOD::System& s) { return s.init(maxChannels, registry().selection); });
}

FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* system)
{
    return onSystem(system, [](FMOD::System& s) { return s.update(); });
}

FMOD_RESULT FMOD_System_Release(FMOD_SYSTEM* system)
{
    return locked([&] {
        FMOD::System* found = findSystem(system);
        if (found == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        // Erasing the entry runs the System destructor while the lock is still held, so its OpenAL
        // calls cannot mix with those of another entry point.
        registry().systems.erase(found->serial());
        return FMOD_OK;
    });
}

FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM* system, const char* nameOrData, FMOD_MODE mode,
                                    FMOD_CREATESOUNDEXINFO* exinfo, FMOD_SOUND** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return onSystem(system, [&](FMOD::System& s) {
        // Stays null when createSound returns an error, so the caller's pointer is then cleared.
        // An unknown system never reaches this point and leaves that pointer as it was.
        FMOD::Sound* made = nullptr;
        const FMOD_RESULT result = s.createSound(nameOrData, mode, exinfo, made);
        *sound = made;
        return result;
    });
}

FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* system, FMOD_CHANNELINDEX channelId, FMOD_SOUND* sound,
                                  FMOD_BOOL paused, FMOD_CHANNEL** channel)
{
    // Callers cannot pick a channel by number; the system chooses one itself.
    if (channelId != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    return onSystem(system, [&](FMOD::System& s) {
        ChannelHandle handle;
        const FMOD_RESULT result = s.playSound(sound, paused != 0, handle);
        // The caller may pass null for channel when the sound needs no further control.
        if (channel != nullptr)
            *channel = result == FMOD_OK ? FMOD::encodeChannel(handle) : nullptr;
        return result;
    });
}

FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound)
{
    return locked([&] {
        FMOD::System* owner = findOwner(sound);
        return owner == nullptr ? FMOD_ERR_INVALID_HANDLE : owner->releaseSound(sound);
    });
}

FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* channel, FMOD_BOOL paused)
{
    return onChannel(channel, [&](FMOD::System& s, const ChannelHandle& h) { return s.setPaused(h, paused != 0); });
}

FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* channel, FMOD_BOOL* paused)
{
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // A handle refused by getPaused still writes 0, because value starts as false.
    return onChannel(channel, [&](FMOD::System& s, const ChannelHandle& h) {
        bool value = false;
        const FMOD_RESULT result = s.getPaused(h, value);
        *paused = value ? 1 : 0;
        return result;
    });
}

FMOD_RESULT FMOD_Channel_Stop(FMOD_CHANNEL* channel)
{
    return onChannel(channel, [](FMOD::System& s, const ChannelHandle& h) { return s.stop(h); });
}

FMOD_RESULT FMOD_Channel_SetMode(FMOD_CHANNEL* channel, FMOD_MODE mode)
{
    return onChannel(channel, [&](FMOD::System& s, const ChannelHandle& h) { return s.setMode(h, mode); });
}

FMOD_RESULT FMOD_Channel_SetFrequency(FMOD_CHANNEL* channel, float frequency)
{
    return onChannel(channel,
                     [&](FMOD::System& s, const ChannelHandle& h) { return s.setFrequency(h, frequency); });
}

FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* channel, float volume)
{
    return onChannel(channel, [&](FMOD::System& s, const ChannelHandle& h) { return s.setVolume(h, volume); });
}

// The result is cleared before the lookup, so a null handle or one of a released system also reads
// as not playing.
FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* channel, FMOD_BOOL* isPlaying)
{
    if (isPlaying == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *isPlaying = 0;
    return onChannel(channel, [&](FMOD::System& s, const ChannelHandle& h) {
        bool value = false;
        const FMOD_RESULT result = s.isPlaying(h, value);
        *isPlaying = value ? 1 : 0;
        return result;
    });
}

FMOD_RESULT FMOD_Channel_GetPosition(FMOD_CHANNEL* channel, unsigned int* position, FMOD_TIMEUNIT unit)
{
    if (position == nullptr || unit != FMOD_TIMEUNIT_MS)
        return FMOD_ERR_INVALID_PARAM;
    // The caller's position is written only when the channel resolves.
    return onChannel(channel, [&](FMOD::System& s, const ChannelHandle& h) { return s.getPosition(h, *position); });
}

FMOD_RESULT FMOD_Channel_SetPosition(FMOD_CHANNEL* channel, unsigned int position, FMOD_TIMEUNIT unit)
{
    if (unit != FMOD_TIMEUNIT_MS)
        return FMOD_ERR_INVALID_PARAM;
    return onChannel(channel, [&](FMOD::System& s, const ChannelHandle& h) { return s.setPosition(h, position); });
}

FMOD_RESULT FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT output)
{
    // FMOD_STANDIN_OUTPUT_DEVICE only reports what is in use and cannot be requested.
    if (output != FMOD_STANDIN_OUTPUT_AUTO && output != FMOD_STANDIN_OUTPUT_LOOPBACK_CLOCK &&
        output != FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL)
        return FMOD_ERR_INVALID_PARAM;
    return locked([&] {
        registry().selection = output;
        return FMOD_OK;
    });
}

FMOD_RESULT FMOD_Standin_GetOutput(FMOD_SYSTEM* system, FMOD_STANDIN_OUTPUT* output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return onSystem(system, [&](FMOD::System& s) { return s.outputKind(*output); });
}

FMOD_RESULT FMOD_Standin_Render(FMOD_SYSTEM* system, float* out, unsigned int frames)
{
    // The lock is held for the whole mix, so other entry points wait until all frames are
    // rendered.
    return onSystem(system, [&](FMOD::System& s) { return s.render(out, frames); });
}
