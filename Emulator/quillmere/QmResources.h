#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The name of resource file number n: "FILE%03d.DAT".
std::string resourceFileName(int number);

// Size limits of gzip resource files: the compressed file must fit the read
// buffer, and the inflated size named by the trailer must be plausible.
constexpr size_t kGzipReadBufferSize = 524288;
constexpr size_t kGzipMinimumFileSize = 18;
constexpr size_t kGzipMaximumInflatedSize = 16u << 20;
// No deflate stream inflates to more than this many times its own size, so a
// larger size in the trailer is rejected before anything is allocated.
constexpr size_t kDeflateMaximumRatio = 1032;

// The resource files of the game under one game path, given by the owner
// (the game interface, which has it from the game state).
class QmResources {
public:
    explicit QmResources(std::string gamePath) : gamePath_(std::move(gamePath)) {}

    const std::string& gamePath() const { return gamePath_; }

    // Every data file of the game lives under the game path, in a sub-folder
    // named after its extension in upper case: "FILE017.DAT" is
    // "<game path>/DAT/FILE017.DAT", "data960x600/960x600_p02.bgz" is
    // "<game path>/BGZ/data960x600/960x600_p02.bgz".
    std::string dataPath(std::string_view name) const;

    // Reads the whole file into dest, at most capacity bytes. A file that
    // cannot be opened leaves dest unchanged and returns false.
    bool loadRawFile(std::string_view name, uint8_t* dest, size_t capacity) const;

    template <size_t N>
    bool loadRawFile(std::string_view name, std::array<uint8_t, N>& dest) const
    {
        return loadRawFile(name, dest.data(), N);
    }

    // Reads a gzip file whole and returns its inflated content. A missing
    // file returns an empty buffer; so does a malformed one (too short or
    // too long, an implausible size in the trailer, a stream that does not
    // inflate to exactly that size), with one log line.
    std::vector<uint8_t> loadGzipFile(std::string_view name) const;

private:
    std::string gamePath_;
};

// The same checks for a file named by its whole path and read into memory of
// its own, for files that may be larger than the read buffer (samples): up to
// kGzipMaximumFileSize bytes. Nothing for a missing or malformed file.
constexpr size_t kGzipMaximumFileSize = kGzipMaximumInflatedSize;
std::optional<std::vector<uint8_t>> loadGzipFileAt(const std::string& path);

// The in-game text table: line i of the language text file holds the text of
// the i-th id of textIdTable.
constexpr size_t kTextLineCapacity = 169;
constexpr size_t kTextLinePieceLength = 1023;
extern const uint16_t textIdTable[];

// Reads the language text file of the menu language index (2 "FR", 3 "IT",
// 4 "DE", 5 "ES", anything else "EN") in "<game path>/TXT/Win32/", the game
// path given by the owner of the table (the game state), into the table: at most 169 lines
// (the rest is ignored) of at most 1,023 characters (longer lines are split),
// each kept with its line feed; a CR before an LF is dropped. A missing file
// gives one line naming it and an empty table (every text reads as "").
void loadTextLines(const std::string& gamePath, int languageIndex);

// Number of lines read, and line i as read (with its line feed).
size_t textLineCount();
const std::string& textLine(size_t index);

// The text of an id: the line at the first position of the id in textIdTable;
// an unknown id, or one whose line was not read, yields "". Its bytes are glyph
// codes 0-255: read them as unsigned char.
const std::string& lookupText(uint16_t id);

// Empties the text table (the game state's teardown; tests).
void clearTextLines();
