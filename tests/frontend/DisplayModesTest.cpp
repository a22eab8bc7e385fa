/*
 * Checks which display modes the program offers, using a fake Win32 backend that reports monitors
 * and modes from a script. A test fills the script, calls the enumeration and compares the
 * resulting sizes in order. The backend and the test share one script object, so changes made
 * after installation take effect at the next enumeration. The process-wide list is cached, so the
 * fixture drops it before and after each test.
 */
#include "DisplayModes.h"

#include "Win32Backend.h"
#include "Win32FakeBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Size = std::pair<int, int>;

// Describes 16 bits per pixel as 5, 6 and 5 colour bits; other values of bits leave the defaults
// of VideoMode in place.
win32::VideoMode mode(int width, int height, int refreshRate = 60, int bits = 32)
{
    win32::VideoMode video;
    video.width = width;
    video.height = height;
    video.refreshRate = refreshRate;
    if (bits == 16) {
        video.redBits = 5;
        video.greenBits = 6;
        video.blueBits = 5;
    }
    return video;
}

win32::Monitor monitor(win32::VideoMode desktop, std::vector<win32::VideoMode> modes)
{
    win32::Monitor screen;
    screen.desktopMode = desktop;
    screen.modes = std::move(modes);
    return screen;
}

// Keeps width and height only, so the comparisons say nothing about the refresh rate or depth of a
// returned mode.
std::vector<Size> sizesOf(const std::vector<DEVMODEW>& modes)
{
    std::vector<Size> sizes;
    for (const DEVMODEW& m : modes) {
        sizes.emplace_back(static_cast<int>(m.dmPelsWidth), static_cast<int>(m.dmPelsHeight));
    }
    return sizes;
}

class DisplayModesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = std::make_shared<win32::FakeBackend::Script>();
        win32::installBackend(std::make_unique<win32::FakeBackend>(script));
        forgetDisplayModes();
    }
    void TearDown() override
    {
        // Puts an empty script in place, so that later code in the process does not see this
        // test's monitors.
        win32::installBackend(std::make_unique<win32::FakeBackend>(std::make_shared<win32::FakeBackend::Script>()));
        forgetDisplayModes();
    }

    std::shared_ptr<win32::FakeBackend::Script> script;
};

TEST_F(DisplayModesTest, ThePrimaryDisplaysFittingModesEachOnceInItsOrder)
{
    // A size counts as seen only once a mode of that size has been kept: 800x600 is turned down
    // for its depth, then for its 75 Hz, and still gets in at the third try. The ratio limit lies
    // between 1280 / 600 = 2.13 and 1320 / 600 = 2.2.
    script->monitors = {
        monitor(mode(1280, 1024, 60),
                {
                    mode(1024, 768),         // kept
                    mode(1152, 864, 60, 16), // 16 bits per pixel
                    mode(800, 600, 60, 16),  // 16 bits, then kept in 32
                    mode(800, 600, 75),      // another refresh rate
                    mode(800, 600),          // kept: the others were not
                    mode(1320, 600),         // ratio 2.2
                    mode(1280, 600),         // ratio 32:15, the widest kept
                    mode(1024, 768, 60, 16), // 16 bits, same size again
                    mode(1024, 768),         // duplicate
                    mode(639, 480),          // too narrow
                    mode(640, 479),          // too low
                    mode(640, 480),          // the smallest kept
                    mode(1280, 1024),        // kept
                }),
        // A second monitor's modes are never offered.
        monitor(mode(1600, 1200, 60), {mode(1600, 1200), mode(1152, 864)}),
    };
    const std::vector<Size> expected = {{1024, 768}, {800, 600}, {1280, 600}, {640, 480}, {1280, 1024}};
    EXPECT_EQ(sizesOf(enumerateDisplayModes()), expected);
}

TEST_F(DisplayModesTest, TheCurrentRefreshRateDecides)
{
    // At 75 Hz only 800x600 matches. Even the desktop's own size is left out, because it is listed
    // at 60 Hz.
    script->monitors = {monitor(mode(1024, 768, 75), {mode(1024, 768, 60), mode(800, 600, 75), mode(640, 480, 60)})};
    EXPECT_EQ(sizesOf(enumerateDisplayModes()), (std::vector<Size>{{800, 600}}));
}

TEST_F(DisplayModesTest, NoDisplayGivesNoModes)
{
    script->displayAvailable = false;
    EXPECT_TRUE(enumerateDisplayModes().empty());
    // Made available again, so the empty monitor list alone is the cause in the second half.
    script->displayAvailable = true;
    script->monitors = {};
    EXPECT_TRUE(enumerateDisplayModes().empty());
}

TEST_F(DisplayModesTest, TheProcessListIsEnumeratedOnceUntilForgotten)
{
    script->monitors = {monitor(mode(1024, 768), {mode(1024, 768)})};
    EXPECT_EQ(sizesOf(displayModes()), (std::vector<Size>{{1024, 768}}));
    // The script now differs from the cached list, so the old answer below proves that nothing was
    // enumerated again.
    script->monitors = {monitor(mode(1024, 768), {mode(800, 600)})};
    EXPECT_EQ(sizesOf(displayModes()), (std::vector<Size>{{1024, 768}}));
    forgetDisplayModes();
    EXPECT_EQ(sizesOf(displayModes()), (std::vector<Size>{{800, 600}}));
}

} // namespace
