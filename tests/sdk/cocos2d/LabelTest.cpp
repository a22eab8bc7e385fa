/*
 * Compares label sizes with sizes computed directly through FreeType, so the expected numbers come
 * from the installed fonts and are not written down. The font name given to a label may be a plain
 * name, a path that exists, or a path that is missing or broken; the width shows which font was
 * really used, and the captured log shows whether a fallback was reported. The remaining tests
 * cover line breaks, text boxes and what the renderer records.
 */
#include "EngineTestSupport.h"
#include "TempDir.h"
#include "qmdata/QmDataFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

namespace enginetest {
namespace {

// These files must be installed at these paths, both for the labels and for the reference sizes.
constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The size FreeType gives a single line of ASCII text: the sum of the glyph
// advances, and the font's line height, both rounded up to whole pixels.
CCSize measured(const char* font, int pixels, const std::string& text)
{
    FT_Library library;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, font, 0, &face), 0);
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    long advance = 0;
    for (char c : text) {
        // The cast keeps a char from turning into a huge character code where char is signed.
        FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT);
        advance += face->glyph->advance.x;
    }
    CCSize size(float((advance + 63) / 64), float((face->size->metrics.height + 63) / 64));
    // The face belongs to the library and goes first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return size;
}

// The label is made with fontName, while fontFile is the font expected to be chosen for it and is
// used for the reference size.
struct LabelCase {
    const char* fontName;
    const char* fontFile;
    int size;
    const char* text;
};

class LabelTest : public EngineTest {};

TEST_F(LabelTest, SizesAreFreeTypesForTheFontTheNameStandsFor)
{
    const LabelCase cases[] = {
        {"Thonburi", kSans, 20, "Play"},
        {"Thonburi-Bold", kBold, 26, "Credits and thanks"},
        {"ressources/fonts/Pixel Arial 11.ttf", kSans, 13, "Resume game"},
        {kMono, kMono, 32, "Settings"},
    };
    // Counts over the whole loop: just the font path that does not exist may write a line.
    LogCapture log;
    for (const LabelCase& c : cases) {
        CCLabelTTF* label = CCLabelTTF::labelWithString(c.text, c.fontName, float(c.size));
        CCSize expected = measured(c.fontFile, c.size, c.text);
        EXPECT_EQ(label->getContentSize().width, expected.width) << c.fontName;
        EXPECT_EQ(label->getContentSize().height, expected.height) << c.fontName;
    }
    // The same missing font a second time adds no line, so the fallback is reported once and not
    // for each label.
    CCLabelTTF::labelWithString("again", "ressources/fonts/Pixel Arial 11.ttf", 13);
    EXPECT_EQ(log.lines.size(), 1u) << "one line for the missing font file";
}

TEST_F(LabelTest, AFontFileThatExistsIsUsedAndABrokenOneFallsBack)
{
    qmtest::TempDir dir;
    // The relative paths below depend on this directory. As the later variable, it is destroyed
    // before dir.
    qmtest::ScopedChdir inside(dir.path());
    std::filesystem::create_directories("ressources/fonts");
    // A monospaced font under the other name: its width differs from that of the fallback, so the
    // check tells whether the file was read.
    std::filesystem::copy_file(kMono, "ressources/fonts/Pixel Arial 11.ttf");
    // The file exists but holds 500 letters and no font, so it is opening it that fails, not
    // finding it.
    qmdata::writeFile("ressources/fonts/Broken.ttf", std::string(500, 'x'));
    CCSize mono = measured(kMono, 20, "Quit");
    CCLabelTTF* label = CCLabelTTF::labelWithString("Quit", "ressources/fonts/Pixel Arial 11.ttf", 20);
    EXPECT_EQ(label->getContentSize().width, mono.width);

    LogCapture log;
    CCLabelTTF* broken = CCLabelTTF::labelWithString("Quit", "ressources/fonts/Broken.ttf", 20);
    EXPECT_EQ(broken->getContentSize().width, measured(kSans, 20, "Quit").width);
    EXPECT_EQ(log.lines.size(), 1u);
    // Has to happen inside the test body: TearDown purges too, but by then dir and inside are
    // already gone.
    CCDirector::sharedDirector()->purgeDirector(); // faces of this folder go now
}

TEST_F(LabelTest, LinesEmptyTextBoxesAndNewText)
{
    CCSize line = measured(kSans, 20, "ab");
    CCLabelTTF* label = CCLabelTTF::labelWithString("", "Thonburi", 20);
    EXPECT_EQ(label->getContentSize().width, 0);
    EXPECT_EQ(label->getContentSize().height, line.height) << "an empty label is one line high";

    // Two equal lines: the width is that of one line, not the sum, and the height doubles.
    label->setString("ab\nab");
    EXPECT_EQ(label->getContentSize().width, line.width);
    EXPECT_EQ(label->getContentSize().height, 2 * line.height);
    EXPECT_STREQ(label->getString(), "ab\nab");

    // With both box sizes given, the label takes exactly that size, however much room the text
    // needs.
    CCLabelTTF* boxed = CCLabelTTF::labelWithString("Do you really want to reset your saved games?", CCSize(150, 240),
                                                    CCTextAlignmentCenter, "Thonburi", 13);
    EXPECT_EQ(boxed->getContentSize().width, 150);
    EXPECT_EQ(boxed->getContentSize().height, 240);
    // A box height of 0 leaves the height to the wrapped text. More than two line heights means at
    // least three lines.
    CCLabelTTF* wrapped = CCLabelTTF::labelWithString("Do you really want to reset your saved games?", CCSize(150, 0),
                                                      CCTextAlignmentLeft, "Thonburi", 13);
    EXPECT_GT(wrapped->getContentSize().height, measured(kSans, 13, "Do").height * 2) << "wrapped to three lines";
}

TEST_F(LabelTest, LabelsAreRecordedWithTheirText)
{
    CCLayer* layer = runLayer(CCLayer::node());
    CCLabelTTF* label = CCLabelTTF::labelWithString("Play", "Thonburi", 20);
    label->setColor(ccc3(89, 240, 90));
    label->setOpacity(150);
    layer->addChild(label);
    frames(1);
    // The scene and the layer draw nothing themselves, so the label is the only entry.
    ASSERT_EQ(renderer().lastFrame().size(), 1u);
    EXPECT_EQ(renderer().lastFrame()[0].text, "Play");
    EXPECT_EQ(renderer().lastFrame()[0].color, ccc3(89, 240, 90));
    EXPECT_EQ(renderer().lastFrame()[0].opacity, 150);
}

} // namespace
} // namespace enginetest
