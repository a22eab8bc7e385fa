#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Save-state files: "SAVE_%02d.DAT" in the game folder, one complete snapshot
// of a running game. Every value is little-endian and the fields follow each
// other without gaps. Each block is framed by the same 32-bit tag before and
// after; a file is read whole and checked (size, tags, ranges) before anything
// of the running game changes, and the apply pass then skips the tags.
namespace qmsave {

constexpr int32_t kInterfaceTag = 0x12505;
constexpr int32_t kInterfaceStateTag = 0x179827;
constexpr int32_t kEngineTag = 0x94FD3C;
constexpr int32_t kVideoTag = 0x4A4A12;
constexpr int32_t kWatcherTag = 0x14AB1;
constexpr int32_t kSfxPlayerTag = 0x353FB0;

constexpr int kSlotCount = 10;
// A save of the largest render size is under 5 MB; anything far larger is
// not read at all.
constexpr size_t kMaxFileSize = 16u << 20;

// kNotRegular: a FIFO, a device or a folder in the file's place, never read.
enum class FileRead { kMissing, kRead, kUnreadable, kNotRegular };

// Reads a whole regular file, but never more than limit + 1 bytes (so that a
// caller can tell a file that is too large); the file is opened without
// blocking and checked before a byte is read.
FileRead readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes);

// "SAVE_%02d.DAT" for a slot.
std::string slotFileName(int slot);

// Appends little-endian values to a byte string.
class Writer {
public:
    void int32(int32_t value) { uint32(static_cast<uint32_t>(value)); }
    void uint32(uint32_t value);
    void int16(int16_t value) { uint16(static_cast<uint16_t>(value)); }
    void uint16(uint16_t value);
    void uint8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void float32(float value);
    void raw(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads little-endian values from a buffer, never past its end: a read past
// the end gives 0 and marks the reader failed, as does fail(). The first
// reason given is kept for the log line.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    int32_t int32() { return static_cast<int32_t>(uint32()); }
    uint32_t uint32();
    int16_t int16() { return static_cast<int16_t>(uint16()); }
    uint16_t uint16();
    uint8_t uint8();
    float float32();
    // The next size bytes, or null (and failed) when fewer are left.
    const uint8_t* bytes(size_t size);
    void skip(size_t size) { bytes(size); }
    // Reads a tag; one that differs from the expected value fails the reader.
    bool tag(int32_t expected, const char* block);

    // Marks the reader failed with a reason; returns false for use in checks.
    bool fail(const char* reason);
    bool ok() const { return error_ == nullptr; }
    const char* error() const { return error_; }
    size_t remaining() const { return size_ - offset_; }
    size_t offset() const { return offset_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    const char* error_ = nullptr;
};

} // namespace qmsave
