#pragma once

#include "fmod.hpp"

// An English sentence for a result code.
const char* FMOD_ErrorString(FMOD_RESULT result);
