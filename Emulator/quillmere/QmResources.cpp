#include "QmResources.h"

#include "QmLog.h"
#include "RegularFile.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace {

using File = StdioFile;

// Data files are opened without blocking and only when they are regular
// files: a FIFO or a folder in a data file's place counts as missing.
File openFile(const std::string& path) { return openRegularStream(path); }

// zlib window bits for a gzip stream (header and trailer expected).
constexpr int kGzipWindowBits = 31;

// Compressed files are read into this one buffer and never allocated.
std::array<uint8_t, kGzipReadBufferSize> gzipReadBuffer;

std::vector<std::string>& textLines()
{
    static std::vector<std::string> lines;
    return lines;
}

uint32_t readLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

const char* languageFileName(int languageIndex)
{
    switch (languageIndex) {
    case 2: return "FR.txt";
    case 3: return "IT.txt";
    case 4: return "DE.txt";
    case 5: return "ES.txt";
    default: return "EN.txt";
    }
}

// Inflates one whole gzip stream; true when it ends exactly after
// out.size() bytes.
bool inflateGzip(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
        return false;
    }
    size_t expected = out.size();
    // One spare byte tells a stream that inflates to more than its trailer
    // says from one that fits exactly.
    out.resize(expected + 1);
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = inflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    inflateEnd(&stream);
    out.resize(expected);
    return result == Z_STREAM_END && produced == expected;
}

// Reads one line of the language text file as text mode reads it on the
// original platform: at most kTextLinePieceLength characters, ending after a
// line feed, a carriage return before a line feed dropped. False at the end.
bool readTextPiece(std::FILE* file, std::string& piece)
{
    piece.clear();
    int c;
    while (piece.size() < kTextLinePieceLength && (c = std::fgetc(file)) != EOF) {
        if (c == '\r') {
            int next = std::fgetc(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        piece += static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    if (piece.empty()) {
        return false;
    }
    // Each line is kept as a zero-terminated string: a zero byte ends it.
    piece.resize(std::char_traits<char>::length(piece.c_str()));
    return true;
}

} // namespace

const uint16_t textIdTable[] = {
    1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 33, 34, 35, 36,
    37, 38, 39, 40, 41, 42, 43, 44, 49, 50, 51, 52, 53, 54, 55, 56, 57, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
    72, 75, 76, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 316, 317, 318, 319, 320, 321,
    322, 323, 324, 600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 611, 612, 613, 385, 386, 387, 388, 389, 390, 391,
    392, 400, 401, 402, 403, 404, 403, 500, 501, 502, 503, 504, 505, 506, 900, 901, 902, 903, 350, 380, 381, 351, 378,
    379, 352, 356, 355, 375, 373, 353, 374, 354, 377, 357, 376, 358, 359, 360, 364, 365, 366, 367, 368, 361, 370, 383,
    371, 382, 372, 362, 363, 0};

std::string QmResources::dataPath(std::string_view name) const
{
    std::string extension;
    size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        for (char c : name.substr(dot + 1, 3)) {
            extension += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    std::string path = gamePath_;
    path += '/';
    path += extension;
    path += '/';
    path += name;
    return path;
}

std::string resourceFileName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "FILE%03d.DAT", number);
    return name;
}

bool QmResources::loadRawFile(std::string_view name, uint8_t* dest, size_t capacity) const
{
    File file = openFile(dataPath(name));
    if (!file) {
        return false;
    }
    std::fread(dest, 1, capacity, file.get());
    return true;
}

namespace {

// The checks every gzip file gets: a plausible length, a plausible inflated
// size in its trailer, and a stream that inflates to exactly that size.
std::optional<std::vector<uint8_t>> inflateGzipFile(const std::string& path, const uint8_t* data, size_t size,
                                                    bool tooLong)
{
    if (tooLong || size < kGzipMinimumFileSize) {
        qmLog("%s: gzip file of unusable length, ignored", path.c_str());
        return std::nullopt;
    }
    uint32_t inflatedSize = readLittleEndian32(data + size - 4);
    if (inflatedSize > kGzipMaximumInflatedSize || inflatedSize > size * kDeflateMaximumRatio) {
        // A cut file ends in bytes of the stream, not in its size: a size
        // no stream of this length gives means the file is truncated or
        // damaged more often than that it is really that large.
        qmLog("%s: truncated or corrupt gzip file (its last bytes name %u inflated bytes), ignored", path.c_str(),
              inflatedSize);
        return std::nullopt;
    }
    std::vector<uint8_t> content(inflatedSize);
    if (!inflateGzip(data, size, content)) {
        qmLog("%s: truncated or corrupt gzip data, ignored", path.c_str());
        return std::nullopt;
    }
    return content;
}

} // namespace

std::vector<uint8_t> QmResources::loadGzipFile(std::string_view name) const
{
    std::string path = dataPath(name);
    File file = openFile(path);
    if (!file) {
        return {};
    }
    // One byte more than the buffer holds tells a file over the limit.
    static std::array<uint8_t, 1> overflow;
    size_t size = std::fread(gzipReadBuffer.data(), 1, gzipReadBuffer.size(), file.get());
    bool tooLong = size == gzipReadBuffer.size() && std::fread(overflow.data(), 1, 1, file.get()) == 1;
    file.reset();
    return inflateGzipFile(path, gzipReadBuffer.data(), size, tooLong).value_or(std::vector<uint8_t>{});
}

std::optional<std::vector<uint8_t>> loadGzipFileAt(const std::string& path)
{
    File file = openFile(path);
    if (!file) {
        return std::nullopt;
    }
    std::vector<uint8_t> data;
    std::array<uint8_t, 65536> chunk;
    size_t read;
    while (data.size() <= kGzipMaximumFileSize && (read = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0) {
        data.insert(data.end(), chunk.begin(), chunk.begin() + read);
    }
    file.reset();
    bool tooLong = data.size() > kGzipMaximumFileSize;
    return inflateGzipFile(path, data.data(), data.size(), tooLong);
}

void loadTextLines(const std::string& gamePath, int languageIndex)
{
    std::string path = gamePath + "/TXT/Win32/" + languageFileName(languageIndex);
    std::vector<std::string>& lines = textLines();
    lines.clear();
    File file = openFile(path);
    if (!file) {
        // The game goes on without in-game texts: every id reads as empty.
        qmLog("cannot open file %s", path.c_str());
        return;
    }
    std::string piece;
    while (lines.size() < kTextLineCapacity && readTextPiece(file.get(), piece)) {
        lines.push_back(piece);
    }
}

size_t textLineCount() { return textLines().size(); }

const std::string& textLine(size_t index) { return textLines().at(index); }

const std::string& lookupText(uint16_t id)
{
    static const std::string empty;
    if (id == 0) {
        return empty;
    }
    for (size_t i = 0; textIdTable[i] != 0; ++i) {
        if (textIdTable[i] == id) {
            return i < textLines().size() ? textLines()[i] : empty;
        }
    }
    return empty;
}

void clearTextLines() { textLines().clear(); }
