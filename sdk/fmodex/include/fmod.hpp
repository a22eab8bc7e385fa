#pragma once

// The FMOD Ex interface of this program: the C calls, flags and result codes
// the audio manager and its players use, implemented on OpenAL Soft (mixing,
// resampling, output devices) and libvorbisfile (OGG Vorbis decoding).
//
// Handles are opaque. A system owns its sounds and its channels; a channel
// handle names one use of a channel, so once that sound has ended, been
// stopped or been pushed off the channel by another sound, calls on the old
// handle answer FMOD_ERR_INVALID_HANDLE or FMOD_ERR_CHANNEL_STOLEN.

#include <cstdint>

namespace FMOD {
class System;
class Sound;
class Channel;
} // namespace FMOD

typedef FMOD::System FMOD_SYSTEM;
typedef FMOD::Sound FMOD_SOUND;
typedef FMOD::Channel FMOD_CHANNEL;

typedef int FMOD_BOOL;

enum FMOD_RESULT {
    FMOD_OK = 0,
    FMOD_ERR_FILE_BAD = 1,
    FMOD_ERR_FILE_NOTFOUND = 2,
    FMOD_ERR_FORMAT = 3,
    FMOD_ERR_INITIALIZED = 4,
    FMOD_ERR_UNINITIALIZED = 5,
    FMOD_ERR_INVALID_PARAM = 6,
    FMOD_ERR_INVALID_POSITION = 7,
    FMOD_ERR_MEMORY = 8,
    FMOD_ERR_OUTPUT_INIT = 9,
    FMOD_ERR_UNSUPPORTED = 10,
    FMOD_ERR_CHANNEL_STOLEN = 11,
    FMOD_ERR_INVALID_HANDLE = 36,
};

// Sound and channel modes.
typedef unsigned int FMOD_MODE;
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x00000001;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x00000002;
constexpr FMOD_MODE FMOD_SOFTWARE = 0x00000040;
constexpr FMOD_MODE FMOD_OPENMEMORY = 0x00000800;

// Output types; every one is accepted and the output is chosen by the system.
enum FMOD_OUTPUTTYPE {
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_DSOUND = 6,
};

typedef unsigned int FMOD_INITFLAGS;
constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0;

enum FMOD_CHANNELINDEX {
    FMOD_CHANNEL_FREE = -1, // any free channel; the oldest one when all are busy
};

typedef unsigned int FMOD_TIMEUNIT;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 0x00000001;

// Extra information for FMOD_System_CreateSound. With FMOD_OPENMEMORY the
// data argument points at a complete sound file of `length` bytes, which is
// decoded (and so copied) before the call returns.
struct FMOD_CREATESOUNDEXINFO {
    int cbsize;          // size of this record in bytes
    unsigned int length; // byte length of the memory image
    unsigned char reserved[128];
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 136, "the record is 136 bytes");

// The largest channel count FMOD_System_Init accepts.
constexpr int FMOD_MAX_CHANNELS = 32;

FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system);
FMOD_RESULT FMOD_System_SetOutput(FMOD_SYSTEM* system, FMOD_OUTPUTTYPE output);
FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM* system, int maxChannels, FMOD_INITFLAGS flags,
                             void* extraDriverData);
FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* system);
FMOD_RESULT FMOD_System_Release(FMOD_SYSTEM* system);
FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM* system, const char* nameOrData, FMOD_MODE mode,
                                    FMOD_CREATESOUNDEXINFO* exinfo, FMOD_SOUND** sound);
FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* system, FMOD_CHANNELINDEX channelId,
                                  FMOD_SOUND* sound, FMOD_BOOL paused, FMOD_CHANNEL** channel);

FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound);

FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* channel, FMOD_BOOL paused);
FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* channel, FMOD_BOOL* paused);
FMOD_RESULT FMOD_Channel_Stop(FMOD_CHANNEL* channel);
FMOD_RESULT FMOD_Channel_SetMode(FMOD_CHANNEL* channel, FMOD_MODE mode);
FMOD_RESULT FMOD_Channel_SetFrequency(FMOD_CHANNEL* channel, float frequency);
FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* channel, float volume);
FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* channel, FMOD_BOOL* isPlaying);
FMOD_RESULT FMOD_Channel_GetPosition(FMOD_CHANNEL* channel, unsigned int* position,
                                     FMOD_TIMEUNIT unit);
FMOD_RESULT FMOD_Channel_SetPosition(FMOD_CHANNEL* channel, unsigned int position,
                                     FMOD_TIMEUNIT unit);
