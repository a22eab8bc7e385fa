/*
 * Creates a directory by converting the wide path to a native one and calling mkdir; each failure
 * returns FALSE and leaves a Win32 last-error code.
 */
#include "Win32Internal.h"

#include <sys/stat.h>

#include <cerrno>

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    if (path == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::optional<std::string> native = win32::nativePath(path);
    if (!native) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (::mkdir(native->c_str(), 0777) != 0) {
        SetLastError(win32::errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
