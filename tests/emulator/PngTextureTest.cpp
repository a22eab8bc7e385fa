// loadPngTexture on PNG files of every colour type: the texture's size, its
// format and texels, the zero padding to powers of two, and empty textures for
// files that are not, or not wholly, PNGs; every file given is closed.
#include "GlTest.h"
#include "PngFiles.h"
#include "QmLog.h"
#include "TempDir.h"
#include "Texture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qmtest::PngSpec;

// Pairs one PNG with what loading it must give. The texels are packed at the picture's own width,
// without the texture's padding; the test adds that itself. Bytes per texel follow from the format
// through channelsOf.
struct LoadCase {
    const char* name;
    PngSpec picture;
    GLenum format;               // after decoding
    std::vector<uint8_t> texels; // the picture's texels in that format, rows top first
};

png_color rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return png_color{r, g, b};
}

// The pictures are filled in by position: width, height, colour type, bit depth, row bytes,
// palette, palette alpha, tRNS colour. Most sides are 3 so that the texture has to be padded to 4.
std::vector<LoadCase> loadCases()
{
    std::vector<LoadCase> cases;
    const std::vector<png_color> palette = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)};
    // Indexes 0, 1, 2 and then 2, 1, 0 look up red, green, blue and then the reverse.
    cases.push_back({"palette",
                     {3, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 2, 1, 0}, palette, {}, {}},
                     GL_RGB,
                     {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0}});
    // Two alpha values for three palette entries: entry 0 is opaque, entry 1 transparent, and
    // entry 2, which has none, counts as opaque.
    cases.push_back({"palette with tRNS",
                     {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, palette, {255, 0}, {}},
                     GL_RGBA,
                     {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255}});
    // Each row starts on a new byte, highest bit first: 0xA0 is 1, 0, 1 and 0x40 is 0, 1, 0, with
    // the spare low bits ignored. Below 8 bits grey comes out as RGB, not luminance.
    cases.push_back({"grey 1-bit",
                     {3, 2, PNG_COLOR_TYPE_GRAY, 1, {0xA0, 0x40}, {}, {}, {}},
                     GL_RGB,
                     {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}});
    // Two-bit samples are scaled by 85 so that 3 becomes 255: 0x18 holds 0, 1, 2 and gives 0, 85,
    // 170.
    cases.push_back({"grey 2-bit",
                     {3, 2, PNG_COLOR_TYPE_GRAY, 2, {0x18, 0xE4}, {}, {}, {}},
                     GL_RGB,
                     {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255, 170, 170, 170, 85, 85, 85}});
    // Four-bit samples are scaled by 17: 0x1F 0x80 holds 1, 15, 8 and gives 17, 255, 136. The last
    // half byte of each row is padding.
    cases.push_back({"grey 4-bit",
                     {3, 2, PNG_COLOR_TYPE_GRAY, 4, {0x1F, 0x80, 0x07, 0xF0}, {}, {}, {}},
                     GL_RGB,
                     {17, 17, 17, 255, 255, 255, 136, 136, 136, 0, 0, 0, 119, 119, 119, 255, 255, 255}});
    cases.push_back({"grey 8-bit",
                     {3, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 128, 255, 1, 2, 3}, {}, {}, {}},
                     GL_LUMINANCE,
                     {0, 128, 255, 1, 2, 3}});
    cases.push_back({"grey with alpha",
                     {3, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20, 30, 40, 50, 60}, {}, {}, {}},
                     GL_LUMINANCE_ALPHA,
                     {10, 20, 30, 40, 50, 60}});
    // The tRNS colour is (0, 255, 0), so only the middle pixel gets alpha 0; its colour is kept.
    cases.push_back(
        {"RGB with tRNS",
         {3, 1, PNG_COLOR_TYPE_RGB, 8, {9, 8, 7, 0, 255, 0, 1, 2, 3}, {}, {}, png_color_16{0, 0, 255, 0, 0}},
         GL_RGBA,
         {9, 8, 7, 255, 0, 255, 0, 0, 1, 2, 3, 255}});
    // Samples are stored high byte first and the low byte is dropped: 0x1234 gives 0x12. 0xFF00
    // tells this from rounded scaling, which would give 0xFE.
    cases.push_back({"RGB 16-bit",
                     {2, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00, 0, 1, 2, 3, 4, 5}, {}, {}, {}},
                     GL_RGB,
                     {0x12, 0xAB, 0xFF, 0, 2, 4}});
    cases.push_back({"RGB",
                     {3, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, {}},
                     GL_RGB,
                     {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    cases.push_back(
        {"RGBA",
         {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {}, {}, {}},
         GL_RGBA,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}});
    // 3-byte rows: uploaded byte-aligned, not at 4-byte rows.
    cases.push_back({"width 1",
                     {1, 3, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, {}},
                     GL_RGB,
                     {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    return cases;
}

int channelsOf(GLenum format)
{
    switch (format) {
    case GL_LUMINANCE:
        return 1;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
        return 3;
    default:
        return 4;
    }
}

// The smallest power of two not below n, so exact powers stay as they are: 3 gives 4, 2 gives 2, 1
// gives 1.
int32_t powerOfTwoAbove(int32_t n)
{
    int32_t p = 1;
    while (p < n) {
        p *= 2;
    }
    return p;
}

class PngTextureTest : public qmtest::GlTest {
protected:
    // Every call uses the same path, so only the latest picture is on disk. The caller releases
    // the texture returned.
    Texture load(const std::vector<uint8_t>& bytes)
    {
        qmtest::writeBytes(folder / "picture.png", bytes);
        Texture texture;
        loadPngTexture(texture, std::fopen((folder / "picture.png").c_str(), "rb"));
        return texture;
    }

    qmtest::TempDir folder;
};

TEST_F(PngTextureTest, EveryColourTypeGivesItsFormatAndTexels)
{
    // A bound texture and an alignment of 8 differ from GL's defaults (0 and 4), so a loader that
    // put back the defaults instead of the caller's values would be noticed.
    GLuint bound = 0;
    glGenTextures(1, &bound);
    glBindTexture(GL_TEXTURE_2D, bound);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    for (const LoadCase& c : loadCases()) {
        SCOPED_TRACE(c.name);
        Texture texture = load(qmtest::pngBytes(c.picture));
        ASSERT_NE(texture.name, 0u);
        const int32_t width = static_cast<int32_t>(c.picture.width);
        const int32_t height = static_cast<int32_t>(c.picture.height);
        const int32_t textureWidth = powerOfTwoAbove(width);
        const int32_t textureHeight = powerOfTwoAbove(height);
        EXPECT_EQ(texture.width, width);
        EXPECT_EQ(texture.height, height);
        // The picture's share of the padded texture: a 3x2 picture in a 4x2 texture has u 0.75 and
        // v 1.
        EXPECT_FLOAT_EQ(texture.u, float(width) / float(textureWidth));
        EXPECT_FLOAT_EQ(texture.v, float(height) / float(textureHeight));

        // The caller's binding and unpack alignment are left alone.
        GLint binding = 0;
        GLint alignment = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(binding, GLint(bound));
        EXPECT_EQ(alignment, 8);

        glBindTexture(GL_TEXTURE_2D, texture.name);
        GLint storedWidth = 0;
        GLint storedHeight = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &storedWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &storedHeight);
        EXPECT_EQ(storedWidth, textureWidth);
        EXPECT_EQ(storedHeight, textureHeight);

        const int channels = channelsOf(c.format);
        // 0xEE occurs in no expected result, so bytes that the read leaves unwritten cannot pass
        // for texels or zero padding.
        std::vector<uint8_t> stored(static_cast<size_t>(textureWidth) * textureHeight * channels, 0xEE);
        // With the default alignment of 4, the 3-byte rows of the "width 1" case would be written
        // 4 bytes apart, past the end of the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, c.format, GL_UNSIGNED_BYTE, stored.data());
        std::vector<uint8_t> expected(stored.size(), 0); // padding is zero
        for (int32_t y = 0; y < height; ++y) {
            // Source rows are a picture width apart, destination rows a texture width: the second
            // row of a 3x2 RGB picture goes from byte 9 to byte 12.
            std::copy_n(c.texels.begin() + y * width * channels, width * channels,
                        expected.begin() + y * textureWidth * channels);
        }
        EXPECT_EQ(stored, expected);
        // Bound again before the release, because deleting a bound texture resets the binding to 0
        // and the next case checks for this one.
        glBindTexture(GL_TEXTURE_2D, bound);
        releaseTexture(texture);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &bound);
}

// A file of a valid 1x1 RGB PNG whose header claims width x height.
std::vector<uint8_t> claimedSize(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes = qmtest::pngBytes({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, {}});
    // Signature (8), IHDR length and type (8), then width and height.
    const uint32_t sides[2] = {width, height};
    for (int i = 0; i < 2; ++i) {
        for (int b = 0; b < 4; ++b) {
            // PNG stores numbers high byte first: 100000 becomes 00 01 86 A0. The width takes
            // bytes 16 to 19, the height 20 to 23.
            bytes[16 + 4 * i + b] = static_cast<uint8_t>(sides[i] >> (24 - 8 * b));
        }
    }
    // Without a matching checksum the file could be refused for its damaged header, and the
    // claimed size would go untested.
    uLong crc = crc32(0, bytes.data() + 12, 17); // type and the 13 bytes of data
    for (int b = 0; b < 4; ++b) {
        // The checksum follows what it covers: 12 + 17 = 29.
        bytes[29 + b] = static_cast<uint8_t>(crc >> (24 - 8 * b));
    }
    return bytes;
}

TEST_F(PngTextureTest, FilesThatAreNotWholePngsGiveAnEmptyTexture)
{
    std::vector<uint8_t> picture(64 * 64 * 3);
    for (size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<uint8_t>(i * 7919 % 251);
    }
    std::vector<uint8_t> whole = qmtest::pngBytes({64, 64, PNG_COLOR_TYPE_RGB, 8, picture, {}, {}, {}});
    // Half the file still has its signature but lacks the end, so the failure comes after decoding
    // has begun.
    std::vector<uint8_t> truncated(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'};
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"truncated", truncated},
        {"header beyond the size limit", claimedSize(100000, 100000)},
        {"header beyond the memory limit", claimedSize(8000, 8000)},
        {"zero width", claimedSize(0, 1)},
        {"not a PNG", text},
        {"empty file", {}},
        {"signature only", std::vector<uint8_t>(whole.begin(), whole.begin() + 8)},
    };
    // Shows that the pixels and the writer are fine, so the truncated case fails because of the
    // cut.
    Texture loaded = load(whole);
    ASSERT_NE(loaded.name, 0u) << "the untruncated file loads";
    releaseTexture(loaded);
    std::vector<std::string> logged;
    // The sink refers to the local vector, so it has to be removed before the test returns. The
    // loop therefore uses EXPECT, which does not leave the function early as ASSERT would.
    setLogSink([&](const std::string& line) { logged.push_back(line); });
    for (const auto& [name, bytes] : cases) {
        Texture texture = load(bytes);
        EXPECT_EQ(texture.name, 0u) << name;
        EXPECT_EQ(texture.width, 0) << name;
        EXPECT_EQ(texture.height, 0) << name;
    }
    setLogSink({});
    // The oversized header is refused before its pixel memory is taken.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "cannot decode PNG: 8000x8000 is too large"), logged.end());
    Texture missing;
    // A null file is what fopen returns for a path that cannot be opened.
    loadPngTexture(missing, nullptr);
    EXPECT_EQ(missing.name, 0u);
}

size_t openDescriptors()
{
    // Linux lists a process's open descriptors here. The one that reads the folder is counted too,
    // but equally in each call, so two counts can be compared.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

// The loader owns the file it is given: whether the picture loads or not, the
// file is closed, so no descriptor is left behind however many are loaded.
TEST_F(PngTextureTest, EveryFileGivenIsClosed)
{
    const std::vector<uint8_t> whole = qmtest::pngBytes({2, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(12, 9), {}, {}, {}});
    // One file that loads, one cut inside the header just after the width, and one too short for a
    // signature, so that closing is tested on success and on failures at different depths.
    const std::vector<uint8_t> files[] = {whole, std::vector<uint8_t>(whole.begin(), whole.begin() + 20), {'x'}};
    setLogSink([](const std::string&) {});
    // Taken before the first load; a path that left its file open would add 100 descriptors over
    // the rounds.
    const size_t before = openDescriptors();
    for (int round = 0; round < 100; ++round) {
        for (const std::vector<uint8_t>& bytes : files) {
            Texture texture = load(bytes);
            releaseTexture(texture);
        }
    }
    setLogSink({});
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
