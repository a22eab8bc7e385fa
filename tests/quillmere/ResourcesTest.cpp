/*
 * Checks how game files are found and read: path building, raw reads, gzip loading with its size
 * limits and damaged inputs, and the table that maps text ids to lines. The fixtures move into a
 * temporary folder, because the game path is relative, and write their input there before a loader
 * runs. Gzip tests compare the returned bytes, where an empty result stands for a missing or
 * refused file. Text tests go through a line table that lives outside the fixture, so a load in
 * one test would otherwise be visible in the next.
 */
#include "QmResources.h"

#include "QmGameState.h"
#include "QmLog.h"

#include "TempDir.h"
#include "qmdata/QmDataFiles.h"
#include "qmdata/TextFileWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using qmdata::Bytes;

// The resource files under the game state's game path.
QmResources gameResources()
{
    return QmResources(QmGameState::instance().gamePath);
}

TEST(DataPath, ExtensionBecomesTheUpperCaseFolderAndTheNameKeepsItsCase)
{
    EXPECT_EQ(gameResources().dataPath("FILE017.DAT"), "./game/DAT/FILE017.DAT");
    EXPECT_EQ(gameResources().dataPath("file003.bgz"), "./game/BGZ/file003.bgz");
    EXPECT_EQ(gameResources().dataPath("data960x600/960x600_p02.bgz"), "./game/BGZ/data960x600/960x600_p02.bgz");
}

TEST(LoadRawFile, MissingFileLeavesTheDestinationAndLongFileIsCut)
{
    qmtest::TempDir dir;
    qmtest::ScopedChdir cd(dir.path());
    // Filled with a value that is not zero, so that a failed read which cleared or partly wrote
    // the array would show.
    std::array<uint8_t, 4> dest{9, 9, 9, 9};
    EXPECT_FALSE(gameResources().loadRawFile("FILE001.DAT", dest));
    EXPECT_EQ(dest, (std::array<uint8_t, 4>{9, 9, 9, 9}));

    std::filesystem::create_directories("game/DAT");
    std::ofstream("game/DAT/FILE001.DAT", std::ios::binary) << "abcdefgh";
    EXPECT_TRUE(gameResources().loadRawFile("FILE001.DAT", dest));
    EXPECT_EQ(dest, (std::array<uint8_t, 4>{'a', 'b', 'c', 'd'}));
}

class GzipFile : public ::testing::Test {
protected:
    // cd_ is built from dir's path. Members are constructed in declaration order, so dir must stay
    // declared above cd_.
    GzipFile() : cd_(dir.path()) {}

    void write(const Bytes& bytes) { qmdata::writeFile(dir / "game/BGZ/test.bgz", bytes); }

    static Bytes content(size_t size)
    {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i) {
            // The i / 251 term shifts the pattern by one every 251 bytes, so it does not simply
            // repeat every 256. For i = 251 the sum is 1757 + 1 = 1758, stored as 222.
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
        }
        return bytes;
    }

    // A gzip stream of stored blocks whose compressed size is exactly size.
    static Bytes storedGzipOfSize(size_t size)
    {
        // Headers of the gzip wrapper and of the stored blocks add to the input length, so the
        // fitting length is found by trial among the 200 sizes below the target. A size under 200
        // would wrap the subtraction and skip the loop.
        for (size_t n = size - 200; n < size; ++n) {
            z_stream stream{};
            // Level 0 stores without compressing, and 31 window bits are 15 plus 16, which asks
            // zlib for a gzip wrapper.
            deflateInit2(&stream, 0, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
            Bytes in = content(n);
            Bytes out(deflateBound(&stream, n) + 64);
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(n);
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, Z_FINISH);
            out.resize(stream.total_out);
            deflateEnd(&stream);
            if (out.size() == size) {
                return out;
            }
        }
        // No length fitted. The callers assert the size first, so this cannot pass for a refused
        // file.
        return {};
    }

    qmtest::TempDir dir;

private:
    qmtest::ScopedChdir cd_;
};

TEST_F(GzipFile, InflatesAWholeFile)
{
    write(qmdata::gzip(content(5000)));
    EXPECT_EQ(gameResources().loadGzipFile("test.bgz"), content(5000));
}

TEST_F(GzipFile, HighlyCompressedContentLoads)
{
    // Zeros compress close to the deflate limit and still load.
    Bytes zeros(8u << 20, 0);
    write(qmdata::gzip(zeros));
    EXPECT_EQ(gameResources().loadGzipFile("test.bgz").size(), zeros.size());
}

TEST_F(GzipFile, MissingFileIsEmpty)
{
    EXPECT_TRUE(gameResources().loadGzipFile("test.bgz").empty());
}

TEST_F(GzipFile, CompressedSizeLimitIsInclusive)
{
    // One byte separates the two halves of this test: a file of exactly kGzipReadBufferSize loads,
    // the next larger one comes back empty.
    Bytes atLimit = storedGzipOfSize(kGzipReadBufferSize);
    ASSERT_EQ(atLimit.size(), kGzipReadBufferSize);
    write(atLimit);
    EXPECT_FALSE(gameResources().loadGzipFile("test.bgz").empty());

    Bytes overLimit = storedGzipOfSize(kGzipReadBufferSize + 1);
    ASSERT_EQ(overLimit.size(), kGzipReadBufferSize + 1);
    write(overLimit);
    EXPECT_TRUE(gameResources().loadGzipFile("test.bgz").empty());
}

// Malformed files are treated as missing, with one log line; where given,
// the line says this.
struct Malformation {
    // Also becomes the suffix of the test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    void (*apply)(Bytes&);
    const char* logged = nullptr;
};

// A zlib stream (not gzip) of the same content, followed by its size as a
// gzip trailer would hold it.
void zlibWithSizeTrailer(Bytes& b)
{
    // Same formula as GzipFile::content, which is protected and so out of reach for a free
    // function.
    Bytes content(5000);
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    b.assign(length, 0);
    compress2(b.data(), &length, content.data(), static_cast<uLong>(content.size()), Z_BEST_COMPRESSION);
    b.resize(length);
    // Least significant byte first, as gzip does it: 5000 is 0x1388, giving 88 13 00 00. With the
    // size right, only the wrapper around the data is wrong.
    for (int shift = 0; shift < 32; shift += 8) {
        b.push_back(static_cast<uint8_t>(content.size() >> shift));
    }
}

// Each entry damages a valid gzip of 5000 bytes. Its last eight bytes are the checksum and then
// the size, 88 13 00 00. Setting the top size byte to 1 claims 16,782,216 bytes, setting the one
// below to 0x7F claims 8,328,072, and changing the lowest claims 5001 or 4999. TruncatedStream
// removes data but keeps this trailer, while CutInHalf loses it.
const Malformation kMalformations[] = {
    {"ShorterThan18Bytes", [](Bytes& b) { b.resize(17); }},
    {"Empty", [](Bytes& b) { b.clear(); }},
    {"TruncatedStream", [](Bytes& b) { b.erase(b.begin() + 30, b.end() - 8); }, "truncated or corrupt"},
    {"CutInHalf", [](Bytes& b) { b.resize(b.size() / 2); }, "truncated or corrupt"},
    {"ZlibStreamWithASizeTrailer", zlibWithSizeTrailer},
    {"TrailerSizeTooLarge", [](Bytes& b) { b[b.size() - 1] = 0x01; }},      // 16 MiB and more
    {"TrailerSizeBeyondTheDeflateRatio", [](Bytes& b) { b[b.size() - 2] = 0x7F; }}, // about 8 MiB
    {"TrailerSizeLarger", [](Bytes& b) { b[b.size() - 4] += 1; }},         // stream ends before
    {"TrailerSizeSmaller", [](Bytes& b) { b[b.size() - 4] -= 1; }},        // stream runs past
    {"TrailerSizeZero", [](Bytes& b) { std::fill(b.end() - 4, b.end(), 0); }},
    {"CorruptChecksum", [](Bytes& b) { b[b.size() - 8] ^= 0xFF; }},
    {"NotGzip", [](Bytes& b) { b[0] = 'B'; }},
    {"CorruptDeflateData", [](Bytes& b) { std::fill(b.begin() + 12, b.begin() + 40, 0xFF); }},
};

class MalformedGzip : public GzipFile, public ::testing::WithParamInterface<Malformation> {};

TEST_P(MalformedGzip, IsTreatedAsMissing)
{
    Bytes bytes = qmdata::gzip(content(5000));
    GetParam().apply(bytes);
    write(bytes);
    std::vector<std::string> log;
    setLogSink([&log](const std::string& line) { log.push_back(line); });
    EXPECT_TRUE(gameResources().loadGzipFile("test.bgz").empty());
    // The sink refers to the local log, so it is removed before the assertion below can leave the
    // test.
    setLogSink({});
    ASSERT_EQ(log.size(), 1u);
    if (GetParam().logged) {
        EXPECT_NE(log[0].find(GetParam().logged), std::string::npos) << log[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, MalformedGzip, ::testing::ValuesIn(kMalformations),
                         [](const auto& info) { return std::string(info.param.name); });

class TextTable : public ::testing::Test {
protected:
    TextTable() : cd_(dir.path()) {}
    // Empties the shared line table, which would otherwise outlast the fixture.
    ~TextTable() override { clearTextLines(); }

    // "line 0", "line 1", ...
    static std::vector<std::string> numberedLines(size_t count)
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < count; ++i) {
            lines.push_back("line " + std::to_string(i));
        }
        return lines;
    }

    qmtest::TempDir dir;

private:
    qmtest::ScopedChdir cd_;
};

TEST_F(TextTable, IdTableHas157IdsAndTheFirstOf403Wins)
{
    size_t count = 0;
    while (textIdTable[count] != 0) {
        ++count;
    }
    EXPECT_EQ(count, 157u);
    EXPECT_EQ(textIdTable[110], 403);
    EXPECT_EQ(textIdTable[112], 403);

    qmdata::writeTextFile(dir.path(), "EN", numberedLines(157));
    loadTextLines(QmGameState::instance().gamePath, 1);
    EXPECT_EQ(textLineCount(), 157u);
    EXPECT_EQ(lookupText(1), "line 0\n");
    EXPECT_EQ(lookupText(10), "line 8\n");
    EXPECT_EQ(lookupText(403), "line 110\n");
    EXPECT_EQ(lookupText(363), "line 156\n");
    EXPECT_EQ(lookupText(9), "");
    EXPECT_EQ(lookupText(0), "");
    EXPECT_EQ(lookupText(65535), "");
}

TEST_F(TextTable, LanguageIndexSelectsTheFile)
{
    // Indexes 0 and 6 have no language of their own here and fall back to EN. Each file's only
    // line is its code, so the text of id 1 tells which file was read.
    const std::pair<int, const char*> languages[] = {{2, "FR"}, {3, "IT"}, {4, "DE"}, {5, "ES"}, {0, "EN"}, {6, "EN"}};
    for (auto [index, code] : languages) {
        qmdata::writeTextFile(dir.path(), code, {code});
    }
    for (auto [index, code] : languages) {
        loadTextLines(QmGameState::instance().gamePath, index);
        EXPECT_EQ(lookupText(1), std::string(code) + "\n") << index;
    }
}

TEST_F(TextTable, CrLfReadsAsLf)
{
    // Only a CR directly before the line feed is dropped; the one inside "a\rb" stays.
    qmdata::writeTextFile(dir.path(), "EN", {"first", "a\rb", "third"}, qmdata::LineEnding::CrLf);
    loadTextLines(QmGameState::instance().gamePath, 1);
    EXPECT_EQ(lookupText(1), "first\n");
    EXPECT_EQ(lookupText(2), "a\rb\n");
    EXPECT_EQ(lookupText(3), "third\n");
}

TEST_F(TextTable, LinesBeyond169AreIgnoredAndIdsBeyondTheLastLineAreEmpty)
{
    qmdata::writeTextFile(dir.path(), "EN", numberedLines(200));
    loadTextLines(QmGameState::instance().gamePath, 1);
    EXPECT_EQ(textLineCount(), kTextLineCapacity);
    EXPECT_EQ(textLine(168), "line 168\n");

    // A shorter file after a longer one: the count falls to 3, and id 4 must not find a line left
    // from the first load.
    qmdata::writeTextFile(dir.path(), "EN", numberedLines(3));
    loadTextLines(QmGameState::instance().gamePath, 1);
    EXPECT_EQ(textLineCount(), 3u);
    EXPECT_EQ(lookupText(3), "line 2\n");
    EXPECT_EQ(lookupText(4), "");
}

TEST_F(TextTable, LongLinesAreReadInPiecesOf1023)
{
    // 1,022 characters and a CRLF fit one piece once the CR is dropped.
    std::string exact(1022, 'x');
    // 1500 characters split into 1023 without a line feed and 477 with one. Each piece takes an
    // index of its own, so "end" moves from 2 to 3.
    std::string longer(1500, 'y');
    qmdata::writeTextFile(dir.path(), "EN", {exact, longer, "end"}, qmdata::LineEnding::CrLf);
    loadTextLines(QmGameState::instance().gamePath, 1);
    ASSERT_EQ(textLineCount(), 4u);
    EXPECT_EQ(textLine(0), exact + "\n");
    EXPECT_EQ(textLine(1), std::string(1023, 'y'));
    EXPECT_EQ(textLine(2), std::string(477, 'y') + "\n");
    EXPECT_EQ(textLine(3), "end\n");
}

TEST_F(TextTable, BytesAreKeptAsTheyAre)
{
    // The literal holds two high bytes, a backslash and the letter n; the line feed makes five.
    // The backslash pair must not turn into a line feed.
    qmdata::writeTextFile(dir.path(), "EN", {"\xE9\xFF\\n"});
    loadTextLines(QmGameState::instance().gamePath, 1);
    const std::string& text = lookupText(1);
    ASSERT_EQ(text.size(), 5u);
    // Plain char may be signed, in which case 0xE9 would compare as a negative number without the
    // cast.
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xE9);
    EXPECT_EQ(static_cast<unsigned char>(text[1]), 0xFF);
    EXPECT_EQ(text.substr(2), "\\n\n");
}

TEST_F(TextTable, LastLineWithoutLineFeedIsKept)
{
    // Written as raw bytes, so that the file ends right after "two" and the text has no line feed
    // either.
    qmdata::writeFile(qmdata::textFilePath(dir.path(), "EN"), std::string("one\ntwo"));
    loadTextLines(QmGameState::instance().gamePath, 1);
    EXPECT_EQ(lookupText(2), "two");
}

TEST_F(TextTable, AMissingFileIsLoggedAndLeavesEveryTextEmpty)
{
    // Lines are loaded first so that the failed load of index 4, DE, has something to clear.
    qmdata::writeTextFile(dir.path(), "EN", numberedLines(3));
    loadTextLines(QmGameState::instance().gamePath, 1);
    std::vector<std::string> log;
    setLogSink([&log](const std::string& line) { log.push_back(line); });
    loadTextLines(QmGameState::instance().gamePath, 4);
    setLogSink(nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("cannot open file ./game/TXT/Win32/DE.txt"), std::string::npos) << log[0];
    EXPECT_EQ(textLineCount(), 0u);
    EXPECT_EQ(lookupText(1), "");
}

} // namespace
