// The game state builds the audio manager on first use: in this suite it
// always renders through the loopback output that only the tests drive, never
// through a sound device, so that what a test hears is the same on every
// machine.
#include "fmod_standin.h"

namespace {

const bool manualOutput = FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL) == FMOD_OK;

} // namespace
