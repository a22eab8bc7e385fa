#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// Files that the program reads from the user's folders and from its data
// folder are opened without blocking and checked, on the opened file itself,
// to be regular files before a byte is read or written: a FIFO, a device or a
// folder in a file's place never holds the program up and is never read.

enum class FileOpen {
    kOpened,     // a regular file, open
    kMissing,    // nothing at the path (or a folder of it is missing)
    kCannotOpen, // there, but it cannot be opened (permissions, ...)
    kNotRegular, // a FIFO, a device, a folder, ...: left alone
    kReadFailed, // opened, but a read failed
};

// A file descriptor that closes itself.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

struct OpenedFile {
    FileOpen result = FileOpen::kMissing;
    // errno of a failed open or read, 0 otherwise.
    int error = 0;
    FileDescriptor file;
};

// Opens path with the flags (O_RDONLY by default; O_WRONLY | O_CREAT |
// O_APPEND creates a missing file with mode 0666 less the umask), always
// without blocking and close-on-exec, and requires a regular file. An open
// that fails on a FIFO without a reader or on a folder still tells kNotRegular.
OpenedFile openRegularFile(const std::string& path, int flags = 0);

// Reads at most limit bytes of a regular file into bytes (a larger file gives
// its first limit bytes: a caller that asks for one byte more than it accepts
// can tell a file that is too large). bytes is emptied unless kOpened.
FileOpen readRegularFile(const std::string& path, size_t limit, std::string& bytes, int* error = nullptr);

struct StdioFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using StdioFile = std::unique_ptr<std::FILE, StdioFileCloser>;

// A regular file opened for reading in byte mode as a C stream; null for
// anything else, with the reason in result when it is given.
StdioFile openRegularStream(const std::string& path, FileOpen* result = nullptr);

// The words for a result that log lines use: "missing", "not a regular file", ...
const char* describeFileOpen(FileOpen result);
