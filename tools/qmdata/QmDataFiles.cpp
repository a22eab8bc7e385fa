/*
 * Writes bytes to disk, packs them as gzip in one pass and appends integers in a byte order that
 * does not depend on the host. The text form of writeFile copies the characters into bytes and
 * calls the other form.
 */
#include "qmdata/QmDataFiles.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace qmdata {

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // A bare file name has an empty parent path, so there is no folder to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This one check covers a failed open as well as a failed write, since both leave the stream
    // in a failed state.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    writeFile(path, Bytes(text.begin(), text.end()));
}

Bytes gzip(const Bytes& bytes)
{
    z_stream stream{};
    // 31 is 15, a 32 KiB window, plus 16, which asks zlib for a gzip header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // The output is sized for the worst case up front, so a single deflate call with Z_FINISH can
    // complete.
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
    stream.next_in = const_cast<uint8_t*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked after deflateEnd, so the zlib state is released on failure too.
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

void putBigEndian16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void putLittleEndian16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putLittleEndian32(Bytes& out, uint32_t value)
{
    // Lowest byte first: 0x12345678 is appended as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

} // namespace qmdata
