#include "TextureCache.h"

#include "FifoWatch.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// A picture in the form of a FIFO is never opened: its texture stays empty.
TEST(TextureCache, OpensOnlyRegularFilesAndNeverWaits)
{
    qmtest::TempDir dir;
    std::ofstream(dir / "picture.png", std::ios::binary) << "png";
    ASSERT_TRUE(qmtest::FifoWatch::make(dir / "pipe.png"));
    int loads = 0;
    TextureCache cache([&loads](Texture&, FILE* file) {
        ++loads;
        std::fclose(file);
    });
    EXPECT_FALSE(
        qmtest::FifoWatch::heldUp([&] { EXPECT_NE(cache.cachedTexture((dir / "pipe.png").string()), nullptr); }));
    EXPECT_EQ(loads, 0);
    cache.cachedTexture((dir / "picture.png").string());
    EXPECT_EQ(loads, 1);
}

} // namespace
