#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qmdata {

using Bytes = std::vector<uint8_t>;

// Writes bytes to a file, creating its folders.
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
void writeFile(const std::filesystem::path& path, const std::string& text);

// The gzip form (RFC 1952) of some bytes, as the ".bgz" and ".wgz" files hold.
Bytes gzip(const Bytes& bytes);

// Big- and little-endian words appended to a byte vector.
void putBigEndian16(Bytes& out, uint16_t value);
void putLittleEndian16(Bytes& out, uint16_t value);
void putLittleEndian32(Bytes& out, uint32_t value);

} // namespace qmdata
