// A menu screen drawn on GL and read back: an opaque sprite, a tinted
// half-transparent sprite over it, a picture with half-transparent pixels, a
// label and a menu item; then texture orientation, rects and flips.
#include "GlEngineTest.h"

#include <algorithm>
#include <vector>

namespace gltest {
namespace {

// A premultiplied source over an opaque destination.
Rgba over(Rgba colour, int opacity, Rgba below)
{
    // Each part is rounded to the nearest step by adding 127 before dividing by 255. The tint {0,
    // 200, 100} at opacity 128 over {200, 30, 40} gives 0 + 100, 100 + 15 and 50 + 20, so {100,
    // 115, 70}.
    Rgba out{};
    for (size_t i = 0; i < 3; ++i) {
        int source = (colour[i] * opacity + 127) / 255;
        // The cast cannot overflow: with both colours at 255 the two parts are opacity and 255 -
        // opacity, which add up to 255.
        out[i] = static_cast<uint8_t>(source + (below[i] * (255 - opacity) + 127) / 255);
    }
    // Anything blended over an opaque pixel stays opaque, whatever the source's own alpha.
    out[3] = 255;
    return out;
}

// What is read back where nothing has been drawn, and the destination for blends that have no
// sprite beneath them.
const Rgba kBlack{0, 0, 0, 255};

using MenuSceneDraw = GlEngineTest;

TEST_F(MenuSceneDraw, SpritesLabelAndItemShowTheirColoursWhereTheyAre)
{
    const Rgba red{200, 30, 40, 255};
    const Rgba tint{0, 200, 100, 255};
    const Rgba glassColour{255, 255, 0, 255};
    // 102 of 255 is exactly 0.4, so this yellow over black comes to {102, 102, 0} with no
    // rounding.
    const int glassAlpha = 102;
    const Rgba green{0, 255, 0, 255};
    std::string redPath = picture("red.png", 20, 20, red);
    // White, so that the tint multiplies out to itself and the expected colour can be worked out
    // from the tint alone.
    std::string whitePath = picture("white.png", 20, 20, {255, 255, 255, 255});
    // Here the alpha is in the picture's pixels; the tinted sprite gets its transparency from
    // setOpacity instead. The two ways are checked separately.
    std::string glassPath = picture("glass.png", 20, 20, {255, 255, 0, static_cast<uint8_t>(glassAlpha)});
    std::string itemPath = picture("item.png", 30, 10, green);
    CCLayer* layer = runLayer();

    CCSprite* opaque = CCSprite::spriteWithFile(redPath.c_str());
    opaque->setPosition(ccp(30, 30)); // x 20-40, y 20-40
    layer->addChild(opaque);
    CCSprite* tinted = CCSprite::spriteWithFile(whitePath.c_str());
    tinted->setColor(ccc3(tint[0], tint[1], tint[2]));
    tinted->setOpacity(128);
    tinted->setPosition(ccp(45, 30)); // x 35-55, over the red one's right edge
    layer->addChild(tinted);
    CCSprite* glass = CCSprite::spriteWithFile(glassPath.c_str());
    glass->setPosition(ccp(90, 30));
    layer->addChild(glass);
    CCLabelTTF* label = CCLabelTTF::labelWithString("Hi", "Thonburi", 24);
    label->setColor(ccc3(255, 255, 0));
    label->setPosition(ccp(50, 90));
    layer->addChild(label);
    CCMenuItemImage* item = CCMenuItemImage::itemFromNormalImage(itemPath.c_str(), itemPath.c_str());
    // The item list is variadic and ends at the nullptr.
    CCMenu* menu = CCMenu::menuWithItems(item, nullptr);
    menu->setPosition(ccp(130, 90)); // x 115-145, y 85-95
    layer->addChild(menu);
    // All nodes are in place before this one frame is drawn; the reads below look at its result.
    frame();

    struct Point {
        const char* what;
        int x, y;
        Rgba expected;
    };
    // The points come in pairs about the edges, with y counted upwards. A sprite covering x 20-40
    // owns pixel 20 but not 19, and the tinted one ending at 55 owns 54 but not 55. A shift by a
    // single pixel therefore fails.
    const Point points[] = {
        {"opaque sprite", 25, 25, red},
        {"its lower left pixel", 20, 20, red},
        {"left of it", 19, 25, kBlack},
        {"below it", 25, 19, kBlack},
        {"tinted sprite over black", 50, 30, over(tint, 128, kBlack)},
        {"tinted sprite over the red one", 37, 30, over(tint, 128, red)},
        {"tinted sprite's right edge", 54, 30, over(tint, 128, kBlack)},
        {"right of it", 55, 30, kBlack},
        {"half-transparent pixels", 90, 30, over(glassColour, glassAlpha, kBlack)},
        {"menu item", 130, 90, green},
        {"menu item's corner", 115, 85, green},
        {"above the menu item", 130, 95, kBlack},
    };
    // Compared with near, not for equality: over rounds its two parts separately, and a GL blend
    // may round differently.
    for (const Point& p : points)
        EXPECT_TRUE(near(at(p.x, p.y), p.expected)) << p.what << " at " << p.x << "," << p.y;

    // The label's ink: yellow, all of it inside the label's box, and enough
    // of it to be two letters.
    const CCRect box = label->boundingBox();
    // Stop here if the box is degenerate, since the inside test below would then count all ink as
    // outside and hide the real cause.
    ASSERT_GT(box.size.width, 10);
    ASSERT_GT(box.size.height, 10);
    int ink = 0, outside = 0, fullInk = 0, notYellow = 0;
    // The scan starts above the sprites, which end at y 40, and stops short of the menu item,
    // which starts at x 115. Ink found here can come from the label alone.
    for (int y = 50; y < kHeight; ++y) {
        for (int x = 0; x < 105; ++x) {
            Rgba p = at(x, y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            ++ink;
            // The box is half open, like pixel coverage: its left and bottom edges are inside, its
            // right and top edges are not.
            bool inside = x >= box.origin.x && x < box.origin.x + box.size.width && y >= box.origin.y &&
                          y < box.origin.y + box.size.height;
            outside += inside ? 0 : 1;
            // A partly covered edge pixel is darker but keeps red equal to green and blue at zero.
            // One step of difference is allowed for rounding.
            notYellow += (p[2] == 0 && std::abs(int(p[0]) - int(p[1])) <= 1) ? 0 : 1;
            fullInk += p[0] >= 254 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 40);
    EXPECT_GT(fullInk, 20) << "glyph stems are fully covered";
    EXPECT_EQ(outside, 0) << "ink outside the label's box";
    EXPECT_EQ(notYellow, 0) << "the label's colour applies to its glyphs";
}

TEST_F(MenuSceneDraw, LabelLinesSitInTheirBoxAsAligned)
{
    struct Case {
        CCTextAlignment alignment;
        float lowest, highest; // where the ink's middle may lie, as a share of the box width
    };
    const Case cases[] = {
        {CCTextAlignmentLeft, 0.0f, 0.3f},
        {CCTextAlignmentCenter, 0.4f, 0.6f},
        {CCTextAlignmentRight, 0.7f, 1.0f},
    };
    CCLayer* layer = runLayer();
    for (const Case& c : cases) {
        // A 140x40 box whose lower left corner is at (10, 40).
        CCLabelTTF* label = CCLabelTTF::labelWithString("ab", CCSize(140, 40), c.alignment, "Thonburi", 16);
        // With the anchor at the lower left, the position is the corner of the box and not its
        // middle.
        label->setAnchorPoint(ccp(0, 0));
        label->setPosition(ccp(10, 40));
        layer->addChild(label);
        frame();
        // The starting values are inverted, so a frame without ink leaves right below left and
        // trips the ASSERT_GE before the middle is computed.
        int left = kWidth, right = -1, outside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The label keeps its default white, so the red channel alone tells ink from the
                // black background.
                if (at(x, y)[0] == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                outside += (x < 10 || x >= 150 || y < 40 || y >= 80) ? 1 : 0;
            }
        }
        ASSERT_GE(right, left) << "ink drawn, alignment " << c.alignment;
        // The middle of the ink as a share of the box: ink from x 70 to 89 gives (79.5 - 10) /
        // 140, about 0.5, which is centred.
        float middle = ((left + right) / 2.0f - 10) / 140;
        EXPECT_GE(middle, c.lowest) << "alignment " << c.alignment;
        EXPECT_LE(middle, c.highest) << "alignment " << c.alignment;
        EXPECT_EQ(outside, 0) << "alignment " << c.alignment;
        // Taken away so that the next alignment's scan, which covers the whole screen, doesn't
        // meet this label's ink.
        layer->removeChild(label, true);
    }
}

// An 8x8 picture of four quadrants, rows top first: red, green over blue,
// white.
qmdata::Bytes quadrants()
{
    qmdata::Bytes rgba;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            Rgba c = y < 4 ? (x < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                           : (x < 4 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255});
            rgba.insert(rgba.end(), c.begin(), c.end());
        }
    }
    return rgba;
}

TEST_F(MenuSceneDraw, PicturesStandUprightAndFollowRectsAndFlips)
{
    const Rgba R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255};
    qmdata::writeFile(dir / "quadrants.png", qmdata::pngPicture(8, 8, quadrants()));
    const std::string path = (dir / "quadrants.png").string();
    struct Case {
        const char* what;
        // A width of zero selects the spriteWithFile overload that takes no rect.
        CCRect rect; // texture pixels, top left origin; empty: the whole picture
        bool flipX, flipY;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    // Flipping across swaps the columns, so R G over B W becomes G R over W B. A rect that holds
    // just two quadrants shows each of them along a whole side: the lower half has B and W at the
    // top as well as the bottom.
    const Case cases[] = {
        {"whole", CCRectZero, false, false, R, G, B, W},
        {"flipped across", CCRectZero, true, false, G, R, W, B},
        {"flipped upside down", CCRectZero, false, true, B, W, R, G},
        {"right half", CCRect(4, 0, 4, 8), false, false, G, G, W, W},
        {"lower half", CCRect(0, 4, 8, 4), false, false, B, W, B, W},
    };
    CCLayer* layer = runLayer();
    for (const Case& c : cases) {
        CCSprite* sprite = c.rect.size.width > 0 ? CCSprite::spriteWithFile(path.c_str(), c.rect)
                                                 : CCSprite::spriteWithFile(path.c_str());
        ASSERT_NE(sprite, nullptr);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        // Scaled to 40x40 with its lower left corner at (40, 40).
        sprite->setAnchorPoint(ccp(0, 0));
        // The content size is that of the rect, so each case fills the same square: the right
        // half, 4x8, is scaled by 10 across and 5 up. The four points below then serve all cases.
        sprite->setScaleX(40 / sprite->getContentSize().width);
        sprite->setScaleY(40 / sprite->getContentSize().height);
        sprite->setPosition(ccp(40, 40));
        layer->addChild(sprite);
        frame();
        // Points 10 and 30 pixels into the square are the quadrants' middles, at least one texel
        // from a colour border, so filtering does not mix colours. The picture's top is at the
        // larger y.
        EXPECT_TRUE(near(at(50, 70), c.topLeft)) << c.what << ", top left";
        EXPECT_TRUE(near(at(70, 70), c.topRight)) << c.what << ", top right";
        EXPECT_TRUE(near(at(50, 50), c.bottomLeft)) << c.what << ", bottom left";
        EXPECT_TRUE(near(at(70, 50), c.bottomRight)) << c.what << ", bottom right";
        layer->removeChild(sprite, true);
    }
}

TEST_F(MenuSceneDraw, LaterSiblingsAndHigherZDrawOnTop)
{
    std::string redPath = picture("red.png", 20, 20, {255, 0, 0, 255});
    std::string bluePath = picture("blue.png", 20, 20, {0, 0, 255, 255});
    CCLayer* layer = runLayer();
    CCSprite* first = CCSprite::spriteWithFile(redPath.c_str());
    CCSprite* second = CCSprite::spriteWithFile(bluePath.c_str());
    first->setPosition(ccp(50, 50));
    // The sprites cover x 40-60 and 50-70, so x 55 lies in both and shows whichever was drawn
    // last.
    second->setPosition(ccp(60, 50));
    layer->addChild(first);
    layer->addChild(second);
    frame();
    EXPECT_TRUE(near(at(55, 50), {0, 0, 255, 255})) << "added later, drawn later";
    // The second sprite keeps z 0, so z 1 puts the first one after it although it was added
    // earlier. The new order shows in the next frame.
    layer->reorderChild(first, 1);
    frame();
    EXPECT_TRUE(near(at(55, 50), {255, 0, 0, 255})) << "higher z drawn later";
}

} // namespace
} // namespace gltest
