/*
 * Writes small pictures to a temporary folder, loads them as sprites and checks size, logging,
 * texture sharing and the resulting draw record. Files go through write, whose returned path
 * serves both as the load argument and as the key in the cache and the draw record. Damaged or
 * oversized pictures must give a null sprite and one log line. The cache test depends on when
 * references end: a sprite that is not retained goes with the pool at the next frame, and its
 * texture can be dropped after that.
 */
#include "EngineTestSupport.h"
#include "TempDir.h"
#include "qmdata/PictureWriter.h"

#include <zlib.h>

namespace enginetest {
namespace {

class SpriteTest : public EngineTest {
protected:
    std::string write(const std::string& name, const qmdata::Bytes& bytes)
    {
        qmdata::writeFile(dir / name, bytes);
        return (dir / name).string();
    }
    qmtest::TempDir dir;
};

// A one-pixel PNG whose header claims another size (refused before decoding).
qmdata::Bytes pngClaiming(uint32_t width, uint32_t height)
{
    // In a PNG the width starts at byte 16 and the height at byte 20, both with the high byte
    // first: 8192 is written as 0, 0, 0x20, 0.
    qmdata::Bytes png = qmdata::pngPicture(1, 1, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    // The checksum covers the four type bytes and the 13 header bytes, 17 from offset 12, and is
    // stored at 29. It is renewed so that the picture is refused for its size and not for a bad
    // checksum.
    uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

struct FileCase {
    const char* name;
    qmdata::Bytes bytes;
    int width; // 0: refused
    int height;
};

TEST_F(SpriteTest, PicturesLoadByContentAndBadOnesAreRefused)
{
    qmdata::Bytes png = qmdata::pngPicture(30, 20, 10, 20, 30, 128);
    // Half the file keeps the header with its valid size, so the failure has to be noticed while
    // decoding.
    qmdata::Bytes truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    qmdata::Bytes jpeg = qmdata::jpegPicture(17, 9, 200, 100, 50);
    qmdata::Bytes brokenJpeg(jpeg.begin(), jpeg.begin() + 40);
    const FileCase cases[] = {
        {"plain.png", png, 30, 20},
        {"photo.jpg", jpeg, 17, 9},
        {"named-wrongly.png", jpeg, 17, 9},
        {"truncated.png", truncated, 0, 0},
        {"broken.jpg", brokenJpeg, 0, 0},
        {"garbage.png", qmdata::Bytes(100, 0x42), 0, 0},
        {"empty.png", qmdata::Bytes(), 0, 0},
        {"too-wide.png", qmdata::pngPicture(CCImage::kMaxImageSide + 1, 1, 0, 0, 0), 0, 0},
        {"too-many-pixels.png", pngClaiming(8192, 8192), 0, 0},
        {"huge-header.png", pngClaiming(0x7fffffff, 0x7fffffff), 0, 0},
    };
    for (const FileCase& c : cases) {
        // A fresh capture for each case, so the count of one line belongs to this file alone.
        LogCapture log;
        CCSprite* sprite = CCSprite::spriteWithFile(write(c.name, c.bytes).c_str());
        if (c.width == 0) {
            EXPECT_EQ(sprite, nullptr) << c.name;
            EXPECT_EQ(log.lines.size(), 1u) << c.name;
            continue;
        }
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_EQ(sprite->getContentSize().width, c.width) << c.name;
        EXPECT_EQ(sprite->getContentSize().height, c.height) << c.name;
        EXPECT_TRUE(log.lines.empty()) << c.name;
    }
}

TEST_F(SpriteTest, AMissingFileIsSilentOnlyWithPopupsOff)
{
    // The result is null either way; the setting decides just whether a line is logged. It is
    // global, so it is turned back on after the loop.
    for (bool notify : {true, false}) {
        LogCapture log;
        CCFileUtils::setIsPopupNotify(notify);
        EXPECT_EQ(CCSprite::spriteWithFile((dir / "missing.png").c_str()), nullptr);
        EXPECT_EQ(log.lines.size(), notify ? 1u : 0u);
    }
    CCFileUtils::setIsPopupNotify(true);
}

TEST_F(SpriteTest, TheCacheLoadsOnceAndDropsTexturesNoNodeUses)
{
    std::string a = write("a.png", qmdata::pngPicture(4, 4, 1, 2, 3));
    std::string b = write("b.png", qmdata::pngPicture(8, 2, 1, 2, 3));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCSprite* first = CCSprite::spriteWithFile(a.c_str());
    CCSprite* second = CCSprite::spriteWithFile(a.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_EQ(renderer().texturesCreated(), 1u);
    // Lets first outlive the pool, so that the texture of a.png still has a user when the cache is
    // cleared.
    first->retain();
    ASSERT_NE(cache->addImage(b.c_str()), nullptr);
    EXPECT_EQ(cache->count(), 2u);
    frames(1); // the second sprite goes with the pool
    // By now b.png is held by the cache alone and goes, while a.png stays because of first. Once
    // first is released, the second clearing drops that one too.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->count(), 1u);
    EXPECT_EQ(cache->textureForKey(a.c_str()), first->getTexture());
    first->release();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->count(), 0u);
}

TEST_F(SpriteTest, TheNullRendererRecordsWhatWouldBeDrawn)
{
    std::string path = write("picture.png", qmdata::pngPicture(40, 20, 1, 2, 3));
    CCLayer* layer = runLayer(CCLayer::node());
    CCSprite* sprite = CCSprite::spriteWithFile(path.c_str());
    sprite->setPosition(ccp(100, 100));
    sprite->setScale(0.5f);
    sprite->setOpacity(77);
    sprite->setColor(ccc3(1, 2, 3));
    sprite->setFlipX(true);
    layer->addChild(sprite);
    frames(1);
    ASSERT_EQ(renderer().lastFrame().size(), 1u);
    const CCDrawRecord& drawn = renderer().lastFrame()[0];
    EXPECT_EQ(drawn.node, sprite);
    EXPECT_EQ(drawn.texture, path);
    // The 40x20 picture at scale 0.5 covers 20x10 around (100, 100), so its corner is at (100 -
    // 10, 100 - 5) = (90, 95).
    EXPECT_EQ(drawn.rect.origin.x, 90);
    EXPECT_EQ(drawn.rect.origin.y, 95);
    EXPECT_EQ(drawn.rect.size.width, 20);
    EXPECT_EQ(drawn.rect.size.height, 10);
    EXPECT_EQ(drawn.opacity, 77);
    EXPECT_EQ(drawn.color, ccc3(1, 2, 3));
    EXPECT_EQ(view.swapCount(), 2u);
}

} // namespace
} // namespace enginetest
