#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr mode_t kNewFileMode = 0666;
// The first read's buffer when the file's size says nothing (0 or unknown).
constexpr size_t kFirstChunk = 4096;

// Why an open failed: something that is there but no regular file (a FIFO
// without a reader refuses a non-blocking write open; a folder refuses any
// write open) is told apart from a missing or forbidden file.
FileOpen classifyFailedOpen(const std::string& path, int error)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return FileOpen::kNotRegular;
    }
    return error == ENOENT || error == ENOTDIR ? FileOpen::kMissing : FileOpen::kCannotOpen;
}

} // namespace

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.release();
    }
    return *this;
}

OpenedFile openRegularFile(const std::string& path, int flags)
{
    OpenedFile opened;
    FileDescriptor file(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, kNewFileMode));
    if (file.get() < 0) {
        opened.error = errno;
        opened.result = classifyFailedOpen(path, opened.error);
        return opened;
    }
    struct stat status;
    if (::fstat(file.get(), &status) != 0) {
        opened.error = errno;
        opened.result = FileOpen::kCannotOpen;
        return opened;
    }
    if (!S_ISREG(status.st_mode)) {
        opened.result = FileOpen::kNotRegular;
        return opened;
    }
    opened.result = FileOpen::kOpened;
    opened.file = std::move(file);
    return opened;
}

FileOpen readRegularFile(const std::string& path, size_t limit, std::string& bytes, int* error)
{
    bytes.clear();
    OpenedFile opened = openRegularFile(path);
    if (error) {
        *error = opened.error;
    }
    if (opened.result != FileOpen::kOpened) {
        return opened.result;
    }
    // The size is only a hint: the file is read to its end or to the limit.
    struct stat status;
    size_t hint = ::fstat(opened.file.get(), &status) == 0 && status.st_size > 0
                      ? static_cast<size_t>(status.st_size) + 1
                      : kFirstChunk;
    bytes.resize(std::min(hint, limit));
    size_t filled = 0;
    while (filled < limit) {
        if (filled == bytes.size()) {
            bytes.resize(std::min(std::max(bytes.size(), kFirstChunk) * 2, limit));
        }
        ssize_t got = ::read(opened.file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (error) {
                *error = errno;
            }
            bytes.clear();
            return FileOpen::kReadFailed;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return FileOpen::kOpened;
}

StdioFile openRegularStream(const std::string& path, FileOpen* result)
{
    OpenedFile opened = openRegularFile(path);
    if (result) {
        *result = opened.result;
    }
    if (opened.result != FileOpen::kOpened) {
        return nullptr;
    }
    // Blocking again: reads of a regular file never wait, and stdio treats
    // EAGAIN as an error.
    int fd = opened.file.get();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    StdioFile stream(::fdopen(fd, "rb"));
    if (stream) {
        opened.file.release();
    } else if (result) {
        *result = FileOpen::kCannotOpen;
    }
    return stream;
}

const char* describeFileOpen(FileOpen result)
{
    switch (result) {
    case FileOpen::kOpened:
        return "opened";
    case FileOpen::kMissing:
        return "missing";
    case FileOpen::kCannotOpen:
        return "cannot be opened";
    case FileOpen::kNotRegular:
        return "not a regular file";
    case FileOpen::kReadFailed:
        return "cannot be read";
    }
    return "cannot be opened";
}
