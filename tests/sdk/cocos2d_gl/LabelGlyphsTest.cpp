// Labels in the demo data's menu font, drawn through the engine's label path
// on GL: its accented letters draw as their glyphs, and a character the font
// lacks draws as the font's missing-glyph box, logged once.
#include "GlEngineTest.h"

#include <string>
#include <vector>

namespace gltest {
namespace {

// The engine's log lines while it lives.
struct LogCapture {
    LogCapture()
    {
        CCLogSetSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { CCLogSetSink(nullptr); }
    std::vector<std::string> lines;
};

class LabelGlyphs : public GlEngineTest {
protected:
    // The text at size 8, where one pixel of the font is one pixel of the
    // screen, with the lower left corner of its box at (10, 10): its box as
    // rows of '#' (ink) and '.', top row first.
    std::vector<std::string> drawn(const char* text)
    {
        const std::string font = (qmtest::sharedDemoData(QM_DEMO_DATA_PATH).path() / "ressources" / "fonts" / "Pixel Arial 11.ttf").string();
        CCLayer* layer = runLayer();
        CCLabelTTF* label = CCLabelTTF::labelWithString(text, font.c_str(), 8);
        label->setAnchorPoint(ccp(0, 0));
        label->setPosition(ccp(10, 10));
        layer->addChild(label);
        frame();
        const int width = static_cast<int>(label->getContentSize().width);
        const int height = static_cast<int>(label->getContentSize().height);
        std::vector<std::string> rows;
        for (int y = 10 + height - 1; y >= 10; --y) {
            std::string row;
            for (int x = 10; x < 10 + width; ++x) {
                row += at(x, y)[0] > 128 ? '#' : '.';
            }
            rows.push_back(row);
        }
        layer->removeChild(label, true);
        return rows;
    }
};

// Glyphs of 5x7 pixels (and a row for descenders) that advance 6; the box
// is one line high: 7 above the baseline, 1 below and a gap of 1.
TEST_F(LabelGlyphs, AccentedLettersOfTheDemoMenuFontDrawAsTheirGlyphs)
{
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"e", {"......", "......", ".###..", "#...#.", "#####.", "#.....", ".###..", "......", "......"}},
        {"\xC3\xA9", {"...#..", "..#...", ".###..", "#...#.", "#####.", "#.....", ".###..", "......", "......"}},
        {"\xC3\xBC", {".#.#..", "......", "#...#.", "#...#.", "#...#.", "#..##.", ".##.#.", "......", "......"}},
        {"\xC2\xBF", {"..#...", "......", "..#...", ".#....", "#.....", "#...#.", ".###..", "......", "......"}},
    };
    LogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(drawn(c.text), c.rows) << c.text;
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{}) << "every character has its glyph";
}

TEST_F(LabelGlyphs, ACharacterTheFontLacksDrawsItsMissingGlyphBoxLoggedOnce)
{
    LogCapture log;
    // U+4E2D, then "a", then U+4E2D again.
    const std::vector<std::string> rows = drawn("\xE4\xB8\xAD" "a" "\xE4\xB8\xAD");
    const std::vector<std::string> expected = {
        "#####.......#####.", "#...#.......#...#.", "#...#..###..#...#.", "#...#.....#.#...#.", "#...#..####.#...#.",
        "#...#.#...#.#...#.", "#####..####.#####.", "..................", "..................",
    };
    EXPECT_EQ(rows, expected);
    drawn("\xE4\xB8\xAD");
    ASSERT_EQ(log.lines.size(), 1u) << "one line for the character, however often it is drawn";
    EXPECT_NE(log.lines[0].find("U+4E2D"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("Pixel Arial 11"), std::string::npos) << log.lines[0];
}

} // namespace
} // namespace gltest
