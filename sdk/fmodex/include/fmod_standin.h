#pragma once

// Calls of this FMOD Ex implementation that the real library does not have:
// the choice of output and explicit rendering, for tests.

#include "fmod.hpp"

enum FMOD_STANDIN_OUTPUT {
    // The default OpenAL device; when none opens, the loopback device
    // rendered at wall-clock pace, so sounds still end in time.
    FMOD_STANDIN_OUTPUT_AUTO = 0,
    // The loopback device rendered at wall-clock pace, never a real device.
    FMOD_STANDIN_OUTPUT_LOOPBACK_CLOCK = 1,
    // The loopback device, rendered only by FMOD_Standin_Render: time for
    // sounds passes exactly as many samples as the caller renders.
    FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL = 2,
    // Reported by FMOD_Standin_GetOutput when a real device is in use.
    FMOD_STANDIN_OUTPUT_DEVICE = 3,
};

// Sample rate of the loopback device, in Hz.
constexpr int FMOD_STANDIN_MIXRATE = 44100;

// Chooses the output of every system initialised from now on (process-wide;
// FMOD_STANDIN_OUTPUT_AUTO at start).
FMOD_RESULT FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT output);

// The output an initialised system uses.
FMOD_RESULT FMOD_Standin_GetOutput(FMOD_SYSTEM* system, FMOD_STANDIN_OUTPUT* output);

// Mixes `frames` stereo frames of 32-bit float samples (left, right) into
// `out` on a system whose output is FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL.
FMOD_RESULT FMOD_Standin_Render(FMOD_SYSTEM* system, float* out, unsigned int frames);
