// Sound file images (WAV, OGG Vorbis) created from memory and released.
#include "fmod.hpp"
#include "fmod_standin.h"

#include <cstddef>
#include <cstdint>

namespace {

FMOD_SYSTEM* loopbackSystem()
{
    // Runs once: every input shares this system, and nothing here releases it.
    static FMOD_SYSTEM* system = [] {
        FMOD_SYSTEM* made = nullptr;
        FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL);
        FMOD_System_Create(&made);
        FMOD_System_Init(made, 8, FMOD_INIT_NORMAL, nullptr);
        return made;
    }();
    return system;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FMOD_SYSTEM* system = loopbackSystem();
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(size);
    FMOD_SOUND* sound = nullptr;
    static const uint8_t kEmpty = 0;
    // An empty input may come with a null data pointer, so the address of a static byte stands in
    // for it, with a length of 0.
    const char* image = reinterpret_cast<const char*>(size > 0 ? data : &kEmpty);
    if (FMOD_System_CreateSound(system, image, FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_LOOP_OFF, &info, &sound) ==
        FMOD_OK) {
        FMOD_CHANNEL* channel = nullptr;
        FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, false, &channel);
        // Two floats for each of the 64 frames rendered below, 128 in all.
        float out[2 * 64];
        FMOD_Standin_Render(system, out, 64);
        // Released on every successful run, so that sounds don't pile up in the shared system.
        FMOD_Sound_Release(sound);
    }
    return 0;
}
