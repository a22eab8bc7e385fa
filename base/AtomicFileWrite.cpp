#include "AtomicFileWrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

// Temporary files are "<name>.tmp.XXXXXX"; earlier versions wrote "<name>.tmp".
constexpr const char* kTemporaryInfix = ".tmp";
// Random letters that mkostemp replaces.
constexpr const char* kUniqueSuffix = ".XXXXXX";
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
// A temporary file is in use while its writer holds a lock on it; one that is
// unlocked and older than this is a crashed writer's. (The age covers the
// moment between creating the file and locking it.)
constexpr time_t kStaleSeconds = 10;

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
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable; a folder that cannot be synced still holds
// the complete new file.
void syncFolderOf(const std::string& path)
{
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The process's umask, read without changing it (other threads may be
// creating files); 022 where the system does not tell.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
        }
    }
    return 022;
}

// Whether the user may write the file: its owner needs the owner's write bit
// (also when the process could write it anyway), everyone else what the
// system grants.
bool userMayWrite(const std::string& path, const struct stat& file)
{
    if (file.st_uid == ::geteuid() && (file.st_mode & S_IWUSR) == 0) {
        return false;
    }
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Removes "<name>.tmp" and "<name>.tmp.XXXXXX" beside path that no writer
// holds and that are older than kStaleSeconds.
void removeStaleTemporaries(const std::string& path)
{
    namespace fs = std::filesystem;
    const std::string prefix = fs::path(path).filename().string() + kTemporaryInfix;
    std::error_code error;
    fs::directory_iterator entries(folderOf(path), error);
    if (error) {
        return;
    }
    const time_t now = std::time(nullptr);
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || (name.size() != prefix.size() && name[prefix.size()] != '.')) {
            continue;
        }
        const std::string temporary = entry.path().string();
        int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat file;
        if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && now - file.st_mtime > kStaleSeconds &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(temporary.c_str());
        }
        ::close(fd);
    }
}

} // namespace

int writeFileAtomically(const std::string& path, std::string_view content)
{
    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        return errno;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        return EINVAL;
    }
    if (exists && !userMayWrite(path, old)) {
        return EACCES;
    }
    removeStaleTemporaries(path);

    std::string temporary = path + kTemporaryInfix + kUniqueSuffix;
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    // Held until the file is renamed and closed: it is in use.
    ::flock(fd, LOCK_EX);
    const mode_t mode = exists ? old.st_mode & kPermissionBits : kNewFileMode & ~currentUmask();
    int error = 0;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, content) || ::fsync(fd) != 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
    }
    // The data was synced before the rename: closing changes nothing on disk.
    ::close(fd);
    if (error != 0) {
        return error;
    }
    syncFolderOf(path);
    return 0;
}
