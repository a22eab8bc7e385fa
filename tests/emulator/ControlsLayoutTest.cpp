// Controls layouts: the elements of a layout file, the fit of a 1024x768
// layout to the window, the file fall-backs, the texture cache and the host's
// one load.
#include "ControlsLayout.h"
#include "EmulatorHost.h"
#include "PngDecoder.h"
#include "ScreenMetrics.h"
#include "TempDir.h"
#include "qmdata/LayoutWriter.h"
#include "qmdata/PictureWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qmdata::LayoutItemSpec;

std::string describe(const LayoutRect& rect)
{
    std::ostringstream out;
    out << rect.x << "," << rect.y << "," << rect.w << "," << rect.h;
    return out.str();
}

// One line per item: "name[x,y,w,h]" ("L" when locked), then each state as
// " state=file(x,y,w,h)".
std::string describe(const ControlsLayout& layout)
{
    std::ostringstream out;
    for (const auto& [key, item] : layout.items) {
        // A `?` marks an item whose own name differs from its key, such as one made by
        // `items["stale"]` with no name set. Items and states are expected in name order, not file
        // order: `held` precedes `idle`.
        out << key << (item.name == key ? "" : "?") << "[" << describe(item.destination) << "]"
            << (item.locked ? "L" : "");
        for (const auto& [name, state] : item.states) {
            out << " " << name << "=" << state.imageFile << "(" << describe(state.source) << ")";
        }
        out << ";";
    }
    return out.str();
}

// A working folder of its own and a texture cache whose loader only records
// the files it is given (there is no GL context here).
class LayoutTest : public ::testing::Test {
protected:
    // The loader receives an open file and has to close it. Width 7 marks a texture that went
    // through the loader; one whose file was missing keeps width 0.
    LayoutTest()
        : cache([this](Texture& texture, FILE* file) {
              ++loads;
              texture.width = 7;
              std::fclose(file);
          })
    {
    }

    void write(const std::string& name, const std::string& text) { qmdata::writeFile(folder / name, text); }
    void write(const std::string& name, const std::vector<LayoutItemSpec>& items)
    {
        write(name, qmdata::layoutXml(items));
    }

    qmtest::TempDir folder;
    qmtest::ScopedChdir chdir{folder.path()};
    int loads = 0;
    TextureCache cache;
};

// Both dpad states name pad.png, so one load serves them. missing.png gets a cache entry without
// reaching the loader, hence 1 load but 2 entries, and a second layout of the same files must add
// to neither number.
TEST_F(LayoutTest, AFileGivesItsItemsStatesRectanglesAndTextures)
{
    qmdata::writeFile(folder / "pad.png", qmdata::pngPicture(4, 4, 1, 2, 3));
    write(
        "layout.xml",
        {{"dpad", {10, 20, 30, 40}, {{"idle", "pad.png", {0, 0, 64, 64}}, {"held", "pad.png", {64, 0, 64, 64}}}, true},
         {"jump", {-5, 700, 80, 80}, {{"idle", "missing.png", {1, 2, 3, 4}}}}});
    ControlsLayout layout;
    ASSERT_TRUE(layout.loadFile("layout.xml", cache));
    EXPECT_EQ(describe(layout), "dpad[10,20,30,40]L held=pad.png(64,0,64,64) idle=pad.png(0,0,64,64);"
                                "jump[-5,700,80,80] idle=missing.png(1,2,3,4);");
    EXPECT_TRUE(layout.texturesBound);

    // One texture per file name, shared by the states; a missing file is an
    // empty texture, cached like the others.
    const Texture* pad = layout.items["dpad"].states["idle"].texture;
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(layout.items["dpad"].states["held"].texture, pad);
    EXPECT_EQ(pad->width, 7);
    const Texture* missing = layout.items["jump"].states["idle"].texture;
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->width, 0);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(cache.size(), 2u);

    // A second layout of the same files makes nothing new.
    ControlsLayout again;
    ASSERT_TRUE(again.loadFile("layout.xml", cache));
    EXPECT_EQ(again.items["dpad"].states["idle"].texture, pad);
    EXPECT_EQ(again.items["jump"].states["idle"].texture, missing);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(cache.size(), 2u);

    EXPECT_EQ(describe(layout.itemRect("jump")), "-5,700,80,80");
    // An item that is not in the layout reads as an all-zero rectangle instead of failing.
    EXPECT_EQ(describe(layout.itemRect("nothing")), "0,0,0,0");
}

struct ElementCase {
    const char* name;
    const char* body; // inside the root element
    const char* items;
};

class LayoutElements : public LayoutTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(LayoutElements, ReadAsTheRulesSay)
{
    write("layout.xml", std::string("<layout>") + GetParam().body + "</layout>");
    ControlsLayout layout;
    // Misplaced or malformed elements are skipped and do not fail the load, so success is expected
    // in these cases too.
    EXPECT_TRUE(layout.loadFile("layout.xml", cache));
    EXPECT_EQ(describe(layout), GetParam().items);
}

// Rectangles and file names apply to the item or state begun last; with none begun they are
// dropped. Numbers keep their leading part: `  -12px` gives -12, `+7` gives 7, `3e5` gives 3 and
// `abc` gives 0. 70000 comes out as 4464, which is 70000 - 65536, so just the low 16 bits remain.
// The case names become test names and therefore have to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, LayoutElements,
    ::testing::Values(
        ElementCase{"rectangles_before_their_item_or_state",
                    R"(<dstRect x="1"/><srcRect x="2"/><srcFile><![CDATA[a.png]]></srcFile>
                    <item name="a"/><srcRect x="3"/><srcFile><![CDATA[b.png]]></srcFile><state name="s"/>)",
                    "a[0,0,0,0] s=(0,0,0,0);"},
        ElementCase{"an_item_without_name_changes_nothing", R"(<item name="a"/><item/><dstRect x="9"/>)",
                    "a[9,0,0,0];"},
        ElementCase{"a_second_item_of_a_name_empties_the_first",
                    R"(<item name="a" locked="yes"/><dstRect x="1" y="2" w="3" h="4"/><state name="s"/>
                    <item name="a"/><dstRect w="8"/>)",
                    "a[0,0,8,0];"},
        ElementCase{"only_yes_locks", R"(<item name="a" locked="Yes"/><item name="b" locked="true"/>
                    <item name="c" locked="yes"/><item name="d" locked=""/>)",
                    "a[0,0,0,0];b[0,0,0,0];c[0,0,0,0]L;d[0,0,0,0];"},
        ElementCase{"a_plain_text_file_name_is_no_file_name",
                    R"(<item name="a"/><state name="s"/><srcFile>plain.png</srcFile>)", "a[0,0,0,0] s=(0,0,0,0);"},
        ElementCase{"cdata_counts_only_in_srcFile",
                    R"(<item name="a"/><state name="s"/><other><![CDATA[x.png]]></other>)", "a[0,0,0,0] s=(0,0,0,0);"},
        ElementCase{"numbers_stop_at_the_first_other_character",
                    R"(<item name="a"/><dstRect x="  -12px" y="+7" w="abc" h="70000"/><dstRect x="3e5"/>)",
                    "a[3,7,0,4464];"},
        ElementCase{"missing_attributes_keep_their_values",
                    R"(<item name="a"/><dstRect x="1" y="2" w="3" h="4"/><dstRect y="20"/>)", "a[1,20,3,4];"},
        ElementCase{"texture_ends_the_state_and_element_the_item",
                    R"(<element><item name="a"/><texture><state name="s"/></texture><srcRect x="5"/></element>
                    <dstRect x="6"/><state name="t"/>)",
                    "a[0,0,0,0] s=(0,0,0,0);"},
        ElementCase{"ending_item_or_state_keeps_them_current",
                    R"(<item name="a"></item><state name="s"></state><dstRect x="6"/><srcRect h="2"/>)",
                    "a[6,0,0,0] s=(0,0,0,2);"},
        ElementCase{"a_state_begun_again_is_reset",
                    R"(<item name="a"/><state name="s"/><srcFile><![CDATA[x.png]]></srcFile><srcRect x="1"/>
                    <state name="s"/>)",
                    "a[0,0,0,0] s=(0,0,0,0);"},
        ElementCase{"emptying_the_item_of_the_state_being_read_ends_that_state",
                    R"(<item name="a"/><state name="s"/><item name="a"/><srcRect x="3"/>
                    <srcFile><![CDATA[x.png]]></srcFile>)",
                    "a[0,0,0,0];"}),
    [](const ::testing::TestParamInfo<ElementCase>& info) { return std::string(info.param.name); });

// Loads accumulate: second.xml replaces b and adds c, while a stays. broken.xml leaves its
// elements open and adds nothing, not even d, whereas halfway.xml keeps e, which stands before the
// stop, and does not reach f.
TEST_F(LayoutTest, FilesAddToALayoutAndAFailedParseKeepsWhatWasRead)
{
    ControlsLayout layout;
    EXPECT_FALSE(layout.loadFile("absent.xml", cache));
    EXPECT_FALSE(layout.texturesBound);

    write("first.xml", {{"a", {1, 1, 1, 1}, {}}, {"b", {2, 2, 2, 2}, {}}});
    ASSERT_TRUE(layout.loadFile("first.xml", cache));
    write("second.xml", {{"b", {3, 3, 3, 3}, {}}, {"c", {4, 4, 4, 4}, {{"s", "", {}}}}});
    ASSERT_TRUE(layout.loadFile("second.xml", cache));
    // Every load binds the textures again.
    EXPECT_NE(layout.items["c"].states["s"].texture, nullptr);
    EXPECT_EQ(describe(layout), "a[1,1,1,1];b[3,3,3,3];c[4,4,4,4] s=(0,0,0,0);");

    write("broken.xml", "<layout><element><item name=\"d\"/><dstRect x=\"1\"/>");
    EXPECT_FALSE(layout.loadFile("broken.xml", cache));
    EXPECT_EQ(describe(layout), "a[1,1,1,1];b[3,3,3,3];c[4,4,4,4] s=(0,0,0,0);");

    // A walk that stops at an unmodelled node keeps the items before it.
    write("halfway.xml", "<layout><item name=\"e\"/><!THING><item name=\"f\"/></layout>");
    layout.loadFile("halfway.xml", cache);
    EXPECT_EQ(describe(layout), "a[1,1,1,1];b[3,3,3,3];c[4,4,4,4] s=(0,0,0,0);e[0,0,0,0];");

    // A folder of the name cannot be read: the layout is not touched.
    fs::create_directory(folder / "folder.xml");
    // Cleared by hand, since the earlier loads left it set; otherwise a binding pass during the
    // failed load could not be noticed.
    layout.texturesBound = false;
    EXPECT_FALSE(layout.loadFile("folder.xml", cache));
    EXPECT_FALSE(layout.texturesBound);
}

struct ScaleCase {
    LayoutRect from;
    int32_t width;
    int32_t height;
    float factor;
    const char* to;
};

// First row: the window is 1.25 times the design on both axes, so 64x70 becomes 80 by 87, averaged
// to a square of 83. The position becomes 1250,875, where the square would cross the right and
// bottom edges, so it is pulled to 1280 - 83 - 4 = 1193 and 960 - 83 - 4 = 873. The margin of 4
// also moves 0,0 to 4,4. In the third row the axes differ, 2 and 1, so 100 by 50 averages to 75.
TEST(LayoutScale, FitsToTheWindowSquareAndInsideTheMargin)
{
    const ScaleCase cases[] = {
        // Sizes averaged to 83, then pulled in by the margin on both axes.
        {{1000, 700, 64, 70}, 1280, 960, 1.0f, "1193,873,83,83"},
        {{0, 0, 32, 32}, 1280, 960, 1.0f, "4,4,40,40"},
        {{100, 600, 50, 50}, 2048, 768, 1.0f, "200,600,75,75"},
        {{512, 384, 10, 10}, 1024, 768, 1.0f, "512,384,10,10"},
        // The distance to the nearer edge is scaled: 24 from the right, 100
        // from the top, halved.
        {{1000, 100, 20, 20}, 1024, 768, 0.5f, "1010,50,10,10"},
    };
    // In the halved row, 24 from the right becomes 12, giving x 1012. A square of 10 there would
    // reach 1022, past 1024 - 4, so x ends at 1010. The top distance of 100 simply becomes y 50.
    for (const ScaleCase& c : cases) {
        ControlsLayout layout;
        layout.items["b"].destination = c.from;
        layout.scaleToScreen(c.width, c.height, c.factor);
        EXPECT_EQ(describe(layout.itemRect("b")), c.to) << describe(c.from) << " to " << c.width << "x" << c.height;
    }
}

struct FallbackCase {
    const char* name;
    std::vector<const char*> files;
    const char* defaultItems;
    const char* activeItems;
};

// The window's own file is used as it stands; without one, the 1024x768 design file is scaled to
// the window, and 1193,873,83,83 is the first row of the scaling test. A custom file is not
// scaled: fire keeps 1000,700,64,70 at 1280x960.
TEST_F(LayoutTest, LayoutsFallBackToTheDesignFileAndTheDefaultCopy)
{
    const std::vector<LayoutItemSpec> design = {{"dpad", {1000, 700, 64, 70}, {{"idle", "pad.png", {}}}}};
    const std::vector<LayoutItemSpec> sized = {{"dpad", {10, 10, 20, 20}, {}}};
    const std::vector<LayoutItemSpec> custom = {{"fire", {1000, 700, 64, 70}, {}}};
    const FallbackCase cases[] = {
        {"window file", {"layout_1280x960.xml", "layout_1024x768.xml"}, "dpad[10,10,20,20];", "dpad[10,10,20,20];"},
        {"design file",
         {"layout_1024x768.xml"},
         "dpad[1193,873,83,83] idle=pad.png(0,0,0,0);",
         "dpad[1193,873,83,83] idle=pad.png(0,0,0,0);"},
        // The custom file adds to what the layout held; a copy replaces it.
        {"custom file",
         {"layout_1024x768.xml", "layout_custom.xml"},
         "dpad[1193,873,83,83] idle=pad.png(0,0,0,0);",
         "fire[1000,700,64,70];stale?[0,0,0,0];"},
        {"none", {}, "", ""},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fall-back depends on which files exist, so leftovers of the previous case would
        // change the result.
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            fs::remove(entry.path());
        }
        // Converted to std::string so that the comparisons below look at the text, not at
        // pointers.
        for (const std::string file : c.files) {
            write(file, file == "layout_custom.xml" ? custom : file == "layout_1024x768.xml" ? design : sized);
        }
        ControlsLayout defaultLayout;
        ControlsLayout activeLayout;
        // A marker with no name of its own. It survives only in the custom case; in the others,
        // even with no files at all, the copy of the default layout wipes it.
        activeLayout.items["stale"];
        loadControlsLayouts(defaultLayout, activeLayout, 1280, 960, cache);
        EXPECT_EQ(describe(defaultLayout), c.defaultItems);
        EXPECT_EQ(describe(activeLayout), c.activeItems);
        for (const auto& [name, item] : activeLayout.items) {
            for (const auto& [stateName, state] : item.states) {
                EXPECT_NE(state.texture, nullptr) << name << " " << stateName;
            }
        }
    }
}

// The textures must not depend on the layout that loaded them: the copy's pointer is still read
// after the source is gone, and the cache keeps its one entry. pad.png was not written here, so
// the shared texture is the empty one with width 0.
TEST_F(LayoutTest, ACopiedLayoutSharesTheTexturesAndOutlivesItsSource)
{
    write("layout_1024x768.xml", {{"dpad", {0, 0, 8, 8}, {{"idle", "pad.png", {}}}}});
    auto defaultLayout = std::make_unique<ControlsLayout>();
    ControlsLayout activeLayout;
    loadControlsLayouts(*defaultLayout, activeLayout, 1024, 768, cache);
    const Texture* shared = defaultLayout->items["dpad"].states["idle"].texture;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(activeLayout.items["dpad"].states["idle"].texture, shared);
    defaultLayout.reset();
    EXPECT_EQ(activeLayout.items["dpad"].states["idle"].texture->width, 0);
    EXPECT_EQ(cache.size(), 1u);

    // The copy reads further files with a cursor of its own.
    write("more.xml", "<layout><srcRect x=\"5\"/><item name=\"x\"/></layout>");
    // The srcRect comes before any item or state of this file, so it must land nowhere. A position
    // carried over from the source would point into a layout that is already destroyed.
    EXPECT_TRUE(activeLayout.loadFile("more.xml", cache));
    EXPECT_EQ(describe(activeLayout), "dpad[0,0,8,8] idle=pad.png(0,0,0,0);x[0,0,0,0];");
}

TEST(DemoLayouts, PlaceTheDpadAndShowEveryStateFromItsPicture)
{
    qmtest::TempDir root;
    // The layouts and pictures come from running the demo data program with the temporary folder
    // as its argument, so it has to finish before anything is loaded.
    const std::string command = std::string(QM_DEMO_DATA_PATH) + " " + root.path().string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    qmtest::ScopedChdir chdir(root.path());
    // Real picture sizes are needed to compare with the source rectangles, so this cache decodes
    // the files, unlike the fixture's counting loader. It is shared by the three window sizes.
    TextureCache decoded([](Texture& texture, FILE* file) {
        const PngImage image = decodePng(file, kPngMaxSide);
        texture.width = image.width;
        texture.height = image.height;
        std::fclose(file);
    });
    const std::pair<int32_t, int32_t> windows[] = {{1024, 768}, {1280, 800}, {1920, 1080}};
    for (const auto& [width, height] : windows) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ControlsLayout defaultLayout;
        ControlsLayout activeLayout;
        loadControlsLayouts(defaultLayout, activeLayout, width, height, decoded);
        const LayoutRect dpad = activeLayout.itemRect("dpad");
        // itemRect gives zeros for a missing item, so a positive width also shows that the d-pad
        // exists.
        EXPECT_GT(dpad.w, 0);
        EXPECT_LE(dpad.x + dpad.w, width);
        EXPECT_LE(dpad.y + dpad.h, height);
        for (const auto& [name, item] : activeLayout.items) {
            for (const auto& [stateName, state] : item.states) {
                ASSERT_NE(state.texture, nullptr);
                EXPECT_GE(state.texture->width, state.source.x + state.source.w) << name << " " << stateName;
                EXPECT_GE(state.texture->height, state.source.y + state.source.h) << name << " " << stateName;
                EXPECT_GT(state.source.w, 0);
            }
        }
    }
}

TEST_F(LayoutTest, TheHostLoadsItsLayoutsOnceAndItsDpadReadsTheActiveOne)
{
    EmulatorHost host;
    char name[64];
    // loadControlLayouts takes no window size, so the file is named from screenMetrics to be the
    // one it finds.
    std::snprintf(name, sizeof name, "layout_%ix%i.xml", screenMetrics().windowWidth, screenMetrics().windowHeight);
    write(name, {{"dpad", {50, 50, 100, 100}, {}}});
    EXPECT_FALSE(host.controlLayoutsLoaded());
    host.loadControlLayouts(cache);
    EXPECT_TRUE(host.controlLayoutsLoaded());
    EXPECT_EQ(describe(host.defaultLayout.itemRect("dpad")), "50,50,100,100");

    // Replaces the file so that a second read would show; the rectangle must stay the first one.
    write(name, {{"dpad", {0, 0, 10, 10}, {}}});
    host.loadControlLayouts(cache);
    EXPECT_EQ(describe(host.activeLayout.itemRect("dpad")), "50,50,100,100");

    host.controlMode = 1;
    // The d-pad spans 50 to 150 on both axes, so its centre is 100,100. The touch is 50 away
    // horizontally and level with it, hence the right bit alone.
    host.touches[1] = TouchPoint{150, 100}; // right of the d-pad's centre
    host.pollInput();
    EXPECT_EQ(host.snapshot.buttons, uint32_t{PadRight});
}

} // namespace
