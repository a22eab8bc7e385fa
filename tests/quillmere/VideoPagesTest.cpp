/*
 * Checks how QmVideo resolves page ids and clears, fills and copies its pages, which exist in two
 * parallel sets: renderPages at the render size and classicPages at 320x200. The tests build a
 * VideoBench, call the video directly and then read both sets, because a page operation has to
 * land in both. Copy tests first stamp the pages with markPages, so that a byte tells which page
 * and row it came from. Scrolling tests also set kVarScroll in the engine before they call
 * copyPage, since the distance is not an argument.
 */
#include "VideoFixture.h"

#include <gtest/gtest.h>


namespace {

using qmtest::VideoBench;

// Marks every row of every page of both sets; rows of one page are told apart
// within any 50-row window, pages by the offset of 50.
uint8_t rowMark(int page, int row) { return static_cast<uint8_t>(page * 50 + row); }

// Rows are filled over their full width, so the first and last pixel are enough to recognise one.
// Marks wrap at 256: page 1 moved by a shift of -50 (or 206) would give 50 + row + 50, the same as
// page 2's 100 + row, so a scroll case with such a shift would prove nothing.
void markPages(QmVideo& video)
{
    for (int p = 0; p < QmVideo::kPageCount; ++p) {
        for (int r = 0; r < video.height; ++r) {
            std::fill_n(video.renderPages[p].begin() + r * video.width, video.width, rowMark(p, r));
        }
        for (int r = 0; r < QmVideo::kClassicHeight; ++r) {
            std::fill_n(video.classicPages[p].begin() + r * QmVideo::kClassicWidth, QmVideo::kClassicWidth,
                        rowMark(p, r));
        }
    }
}

TEST(PageIds, ZeroToThreeNameAPageBackAndDisplayedFollowTheRolesOthersNamePageZero)
{
    // With back page 2 and displayed page 3, 0xFF resolves to 2 and 0xFE to 3. 0x81 gives 0 here,
    // although copyPage takes the same id as page 1 with scrolling.
    const std::pair<uint8_t, int> cases[] = {{0, 0},    {1, 1},    {2, 2},    {3, 3},   {0xFF, 2},
                                             {0xFE, 3}, {0x04, 0}, {0x40, 0}, {0x81, 0}, {0xFD, 0}};
    for (auto [id, page] : cases) {
        EXPECT_EQ(QmVideo::pageNumber(id, 2, 3), page) << static_cast<int>(id);
    }
    // A new video has page 1 as its back page and page 0 as its displayed page, so the same ids
    // now lead to other pages than above.
    VideoBench bench;
    QmVideo& video = bench.video;
    EXPECT_EQ(video.hiResPage(0xFF), video.renderPages[1].data());
    EXPECT_EQ(video.classicPage(0xFE), video.classicPages[0].data());
    video.selectPage(3);
    EXPECT_EQ(video.workPage, 3);
    EXPECT_EQ(video.classicWorkPageNumber, 3);
    video.selectPage(0xFF);
    EXPECT_EQ(video.workPage, 1);
    EXPECT_EQ(video.classicWorkPageNumber, 1);
    video.selectPage(0x33);
    EXPECT_EQ(video.workPage, 0);
}

TEST(PageSetup, RenderSizeRolesAndClearing)
{
    VideoBench bench;
    QmVideo& video = bench.video;
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 800);
    EXPECT_FLOAT_EQ(video.scaleX, 4.0f);
    EXPECT_FLOAT_EQ(video.scaleY, 4.0f);
    for (const auto& page : video.renderPages) {
        EXPECT_EQ(page.size(), 1280u * 800u);
    }
    EXPECT_EQ(video.shownRenderPage(), video.renderPages[0].data());
    EXPECT_EQ(video.shownClassicPage(), video.classicPages[0].data());
    // Entry n holds the integer quotient 0x4000 / n, so 16384 / 1023 gives 16. Entry 0 has no
    // quotient and holds 0x4000 itself.
    EXPECT_EQ(video.reciprocalTable[0], 0x4000);
    EXPECT_EQ(video.reciprocalTable[3], 0x4000 / 3);
    EXPECT_EQ(video.reciprocalTable[1023], 16);

    // Pages and palette get nonzero content first; otherwise the zeros found after clearPages
    // could be those of a new video.
    markPages(video);
    video.displayPalette.fill(0x123456);
    video.clearPages();
    for (int p = 0; p < QmVideo::kPageCount; ++p) {
        EXPECT_TRUE(std::all_of(video.renderPages[p].begin(), video.renderPages[p].end(), [](uint8_t v) { return v == 0; }));
        EXPECT_TRUE(std::all_of(video.classicPages[p].begin(), video.classicPages[p].end(), [](uint8_t v) { return v == 0; }));
    }
    EXPECT_EQ(video.displayPalette[17], 0u);
}

TEST(FillPage, FillsThePageOfTheIdInBothSets)
{
    VideoBench bench;
    QmVideo& video = bench.video;
    video.fillPage(0xFF, 7); // the back page: 1
    video.fillPage(0x7F, 9); // any other id: page 0
    auto all = [](const auto& page, uint8_t v) { return std::all_of(page.begin(), page.end(), [v](uint8_t p) { return p == v; }); };
    EXPECT_TRUE(all(video.renderPages[1], 7));
    EXPECT_TRUE(all(video.classicPages[1], 7));
    EXPECT_TRUE(all(video.renderPages[0], 9));
    EXPECT_TRUE(all(video.classicPages[0], 9));
    EXPECT_TRUE(all(video.renderPages[2], 0));
    EXPECT_TRUE(all(video.classicPages[3], 0));
}

TEST(CopyPage, WholePageCopyInBothSetsAndNothingOntoItself)
{
    VideoBench bench;
    QmVideo& video = bench.video;
    markPages(video);
    video.copyPage(3, 0xFF); // page 3 onto the back page (1)
    EXPECT_EQ(video.renderPages[1], video.renderPages[3]);
    EXPECT_EQ(video.classicPages[1], video.classicPages[3]);
    EXPECT_EQ(video.renderPages[1].data(), bench.game.engine->video->renderPages[1].data());

    // Page 1 holds page 3's marks by now, so the pages are stamped anew before page 1 is copied
    // onto itself.
    markPages(video);
    std::vector<uint8_t> before = video.renderPages[1];
    video.copyPage(1, 1);
    video.copyPage(0xFF, 1);
    // With scroll 10, a copy that did move page 1 within itself would bring row 5 (mark 55) to
    // classic row 15, where mark 65 is expected.
    video.engine.vars[QmEngine::kVarScroll] = 10;
    video.copyPage(0x81, 1); // scrolling copy of page 1 onto itself
    video.copyPage(0xC5, 1);
    EXPECT_EQ(video.renderPages[1], before);
    EXPECT_EQ(video.classicPages[1][15 * 320], rowMark(1, 15));
}

struct ScrollCase {
    int height;  // render height given to the interface
    int scroll;  // var 0xF9
    int shift;   // render rows the content moves down
};

class ScrollingCopy : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollingCopy, MovesRowsByTheScaledScrollAndKeepsTheRest)
{
    const ScrollCase& c = GetParam();
    VideoBench bench(c.height);
    QmVideo& video = bench.video;
    markPages(video);
    video.engine.vars[QmEngine::kVarScroll] = static_cast<int16_t>(c.scroll);
    video.copyPage(0x81, 2);

    auto check = [&](const uint8_t* page, int width, int height, int shift) {
        for (int row = 0; row < height; ++row) {
            int from = row - shift;
            // The scroll is tested as well as the source row: scroll 200 is listed with shift 0,
            // and by the row alone a full copy of page 1 would be expected at render size.
            uint8_t want = (from >= 0 && from < height && c.scroll >= -199 && c.scroll <= 199) ? rowMark(1, from)
                                                                                                 : rowMark(2, row);
            // A failed ASSERT returns from this lambda only, so the classic set is still checked
            // after a bad render row.
            ASSERT_EQ(page[row * width], want) << "row " << row;
            ASSERT_EQ(page[row * width + width - 1], want) << "row " << row;
        }
    };
    check(video.renderPages[2].data(), video.width, video.height, c.shift);
    check(video.classicPages[2].data(), QmVideo::kClassicWidth, QmVideo::kClassicHeight, c.scroll);
}

// The scaled scroll is cut toward zero both ways: -25.2 gives -25, where rounding down would give
// -26. Scroll 199 still copies and brings render rows 0-3 to rows 796-799. Height 200 has scale 1,
// so both sets move 33 rows.
INSTANTIATE_TEST_SUITE_P(Scrolls, ScrollingCopy,
                         ::testing::Values(ScrollCase{800, 10, 40},   // rows 0-759 to 40-799
                                           ScrollCase{800, -10, -40}, // rows 40-799 to 0-759
                                           ScrollCase{800, 0, 0}, ScrollCase{800, 199, 796},
                                           ScrollCase{800, 200, 0},  // nothing
                                           ScrollCase{800, -200, 0}, // nothing
                                           ScrollCase{720, 7, 25},   // (int)(3.6 * 7)
                                           ScrollCase{720, -7, -25}, ScrollCase{200, 33, 33}));

// States the border rows as plain numbers, independent of the formula in the parameterised test.
// That test runs as Scrolls/ScrollingCopy, so a plain TEST may share its name without mixing
// fixtures.
TEST(ScrollingCopy, RowsOutsideTheCopiedRangeKeepTheirContent)
{
    VideoBench bench;
    QmVideo& video = bench.video;
    markPages(video);
    video.engine.vars[QmEngine::kVarScroll] = 10;
    video.copyPage(0x81, 2);
    EXPECT_EQ(video.renderPages[2][39 * 1280], rowMark(2, 39));
    EXPECT_EQ(video.renderPages[2][40 * 1280], rowMark(1, 0));
    EXPECT_EQ(video.renderPages[2][799 * 1280], rowMark(1, 759));
    EXPECT_EQ(video.classicPages[2][9 * 320], rowMark(2, 9));
    EXPECT_EQ(video.classicPages[2][10 * 320], rowMark(1, 0));
    EXPECT_EQ(video.classicPages[2][199 * 320], rowMark(1, 189));
}

} // namespace
