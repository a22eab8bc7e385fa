// The pixel font writer: FreeType reads the file it writes, maps the codes
// of the face to their glyphs, and draws each glyph (and the missing-glyph
// box) pixel for pixel at the size where one face pixel is one screen pixel.
#include "qmdata/FontWriter.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A 3x4 face (the last row below the baseline) of '0' to '2' and, apart
// from them, U+00E9 and U+0101.
constexpr char32_t kCodes[] = {'0', '1', '2', 0xE9, 0x101};
const std::vector<std::string> kRows[] = {
    {"###", "#.#", "###", "..."}, // '0'
    {".#.", ".#.", ".#.", ".#."}, // '1': reaches below the baseline
    {"...", "...", "..#", "..."}, // '2': one pixel, right
    {"..#", "###", "##.", "..."}, // U+00E9
    {"###", "...", "###", "#.#"}, // U+0101
};
// Glyph 0: the cell's outline above the baseline.
const std::vector<std::string> kMissingBox = {"###", "#.#", "###", "..."};

size_t rowsOf(char32_t code)
{
    return static_cast<size_t>(std::find(std::begin(kCodes), std::end(kCodes), code) - std::begin(kCodes));
}

qmdata::PixelFace testFace()
{
    qmdata::PixelFace face;
    face.family = "Test Pixels";
    face.codes.assign(std::begin(kCodes), std::end(kCodes));
    face.columns = 3;
    face.rows = 4;
    face.baselineRow = 3;
    face.advance = 4;
    face.ink = [](char32_t code, int x, int y) {
        return kRows[rowsOf(code)][static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
    };
    return face;
}

class FontWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes = qmdata::trueTypeFont(testFace());
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face), 0);
        // An em of 8 pixels: one face pixel (128 of 1024 units) per pixel.
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 8), 0);
    }
    void TearDown() override
    {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }

    // The glyph of a code as rows of '#' (full cover) and '.' in its box
    // from the top-left of the face's cell.
    std::vector<std::string> drawn(char32_t code)
    {
        EXPECT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
        const FT_GlyphSlot slot = face->glyph;
        std::vector<std::string> rows(4, std::string(3, '.'));
        for (unsigned y = 0; y < slot->bitmap.rows; ++y) {
            for (unsigned x = 0; x < slot->bitmap.width; ++x) {
                const uint8_t cover = slot->bitmap.buffer[y * static_cast<unsigned>(slot->bitmap.pitch) + x];
                const int row = 3 - slot->bitmap_top + static_cast<int>(y);
                const int column = slot->bitmap_left + static_cast<int>(x);
                if (cover == 0) {
                    continue;
                }
                if (cover != 255 || row < 0 || row >= 4 || column < 0 || column >= 3) {
                    ADD_FAILURE() << "cover " << int(cover) << " at " << column << "," << row;
                    continue;
                }
                rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = '#';
            }
        }
        return rows;
    }

    qmdata::Bytes bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TEST_F(FontWriter, EveryGlyphIsDrawnPixelForPixel)
{
    EXPECT_STREQ(face->family_name, "Test Pixels");
    EXPECT_EQ(face->num_glyphs, 6);
    for (char32_t code : kCodes) {
        EXPECT_EQ(drawn(code), kRows[rowsOf(code)]) << uint32_t(code);
        EXPECT_EQ(face->glyph->advance.x, 4 * 64) << uint32_t(code); // 4 pixels in 26.6
    }
    // The baseline lies above the last row.
    EXPECT_EQ(face->ascender, 3 * 128);
    EXPECT_EQ(face->descender, -128);
}

TEST_F(FontWriter, CodesOutsideTheFaceDrawTheMissingGlyphBox)
{
    for (FT_ULong missing : {FT_ULong('/'), FT_ULong('3'), FT_ULong(0xE8), FT_ULong(0xEA), FT_ULong(0x100),
                             FT_ULong(0x4E2D), FT_ULong(0xFFFF)}) {
        EXPECT_EQ(FT_Get_Char_Index(face, missing), 0u) << missing;
    }
    const std::pair<FT_ULong, FT_UInt> mapped[] = {{'0', 1}, {'2', 3}, {0xE9, 4}, {0x101, 5}};
    for (const auto& [code, glyph] : mapped) {
        EXPECT_EQ(FT_Get_Char_Index(face, code), glyph) << code;
    }
    EXPECT_EQ(drawn(0xE8), kMissingBox);
    EXPECT_EQ(face->glyph->advance.x, 4 * 64);
}

TEST(FontWriterCodes, CodesThatDoNotAscendOrLeaveTheBmpAreRefused)
{
    qmdata::PixelFace face = testFace();
    for (const std::vector<char32_t>& codes :
         {std::vector<char32_t>{'1', '0'}, std::vector<char32_t>{'0', '0'}, std::vector<char32_t>{'0', 0x10000}}) {
        face.codes = codes;
        EXPECT_THROW(qmdata::trueTypeFont(face), std::invalid_argument);
    }
}

} // namespace
