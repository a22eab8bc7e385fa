/*
 * Keeps the Win32 last-error value and translates errno values into Win32 codes.
 */
#include "Win32Internal.h"

#include <cerrno>

namespace {

// Each thread has its own value, so a failure on one thread does not overwrite another's.
thread_local DWORD lastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD error)
{
    lastError = error;
}

DWORD win32::errorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EINVAL:
        return ERROR_INVALID_NAME;
    // Unlisted errno values are all reported as access denied.
    default:
        return ERROR_ACCESS_DENIED;
    }
}
