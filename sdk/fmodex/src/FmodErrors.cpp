/*
 * Maps a result code to a fixed English sentence. The strings are literals, so the returned
 * pointer stays valid for the life of the process and must not be freed. It keeps no state and can
 * be called from any thread without the library's lock.
 */
#include "fmod_errors.h"

const char* FMOD_ErrorString(FMOD_RESULT result)
{
    // There is no default label: a code without a case leaves the switch and gets the fallback
    // sentence, so the result is never null.
    switch (result) {
    case FMOD_OK:
        return "No errors.";
    case FMOD_ERR_FILE_BAD:
        return "The file is damaged or could not be read.";
    case FMOD_ERR_FILE_NOTFOUND:
        return "The file could not be found.";
    case FMOD_ERR_FORMAT:
        return "The sound format is not supported.";
    case FMOD_ERR_INITIALIZED:
        return "The system is already initialised.";
    case FMOD_ERR_UNINITIALIZED:
        return "The system is not initialised yet.";
    case FMOD_ERR_INVALID_PARAM:
        return "An invalid parameter was passed.";
    case FMOD_ERR_INVALID_POSITION:
        return "The position lies outside the sound.";
    case FMOD_ERR_MEMORY:
        return "Not enough memory or resources.";
    case FMOD_ERR_OUTPUT_INIT:
        return "The sound output could not be opened.";
    case FMOD_ERR_UNSUPPORTED:
        return "The operation is not supported by this output.";
    case FMOD_ERR_CHANNEL_STOLEN:
        return "The channel was reused by another sound.";
    case FMOD_ERR_INVALID_HANDLE:
        return "The handle is invalid or its channel has ended.";
    }
    return "Unknown error.";
}
