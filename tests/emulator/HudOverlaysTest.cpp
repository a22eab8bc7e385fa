// The host's pictures for the game core's overlays, without GL: what is made
// and at which size.
#include "HudOverlays.h"

#include <gtest/gtest.h>

namespace {

TEST(HudOverlays, AMissingPictureFileGivesNoPicture)
{
    EXPECT_EQ(loadHudPicture("no-such-folder/tips_touch_walk.png"), nullptr);
}

TEST(HudOverlays, ACaptionHasTheSizeOfItsTextAndGrowsWithTheFont)
{
    auto small = makeHudCaption("Continue", "ressources/fonts/Pixel Arial 11.ttf", 32);
    auto large = makeHudCaption("Continue", "ressources/fonts/Pixel Arial 11.ttf", 38);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_GT(small->width, small->height);
    EXPECT_GT(small->height, 0.0f);
    EXPECT_GT(large->width, small->width);
    EXPECT_GT(large->height, small->height);
}

} // namespace
