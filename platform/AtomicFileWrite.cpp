/*
 * Writes a temporary file completely, syncs it and only then renames it over the target, so a
 * reader of the path finds either the old content or the new. The folder is synced last.
 */
#include "AtomicFileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool writeAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may accept fewer bytes than asked; the rest goes out in the next round.
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced still holds
// the complete new file.
void syncFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    // "save/a.xml" gives "save", "/a.xml" gives "/" and "a.xml" gives ".".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int writeFileAtomically(const std::string& path, std::string_view content)
{
    std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    // errno is saved before close can overwrite it; an error from close counts only when nothing
    // failed earlier.
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    syncFolderOf(path);
    return 0;
}
