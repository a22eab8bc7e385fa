// The continue caption on real GL: the engine's label texture drawn through
// the "hud" program, red on the game picture, inside the caption's rectangle
// only, leaving the overlays' blending and tint as they were.
#include "CCGLRenderer.h"
#include "HudOverlays.h"
#include "RendererFixture.h"
#include "cocos2d.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace cocos2d;
using Rgba = std::array<uint8_t, 4>;
using qmtest::StubGame;

class HudCaption : public qmtest::EngineRendererTest {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    void SetUp() override
    {
        qmtest::EngineRendererTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startEngine(kWidth, kHeight);
    }

    // The renderer over a white frame, as the host draws the overlays: the
    // hud program in use, its blending on.
    void drawOverWhite(ScreenRenderer& renderer)
    {
        StubGame game(kWidth, kHeight);
        ASSERT_TRUE(renderer.initGL(game));
        std::vector<uint8_t> white(kWidth * kHeight * 4, 255);
        renderer.uploadFrame(white.data(), kWidth, kHeight);
        renderer.drawFrame();
        renderer.updateUniforms();
        enableHudBlending();
        setHudOpacity(renderer, 1.0f);
    }
};

TEST_F(HudCaption, TheCaptionIsRedTextInsideItsRectangle)
{
    ScreenRenderer renderer(&host);
    drawOverWhite(renderer);
    auto caption = makeHudCaption("Continue", "ressources/fonts/Pixel Arial 11.ttf", 24);
    ASSERT_NE(caption, nullptr);
    const int x = 30;
    const int y = 40;
    drawHudCaption(*caption, static_cast<float>(x), static_cast<float>(y));
    renderer.onLeaveGameMode();

    // Red over white keeps the red channel full wherever the glyphs' edges
    // blend: the label's premultiplied pixels are not weighted by their
    // coverage a second time.
    const int right = x + static_cast<int>(caption->width);
    const int bottom = y + static_cast<int>(caption->height);
    int touched = 0;
    int red = 0;
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const Rgba p = target->pixel(px, py);
            const bool inside = px >= x && px <= right && py >= y && py <= bottom;
            if (!inside) {
                ASSERT_EQ(p, (Rgba{255, 255, 255, 255})) << "outside the caption at " << px << "," << py;
                continue;
            }
            ASSERT_GE(p[0], 254) << px << "," << py;
            ASSERT_NEAR(p[1], p[2], 1) << px << "," << py;
            touched += p[1] < 250 ? 1 : 0;
            red += p[1] < 16 ? 1 : 0;
        }
    }
    // Glyphs, not a filled box: some pixels red, most of the box white.
    const int box = (right - x) * (bottom - y);
    EXPECT_GT(touched, box / 20);
    EXPECT_LT(touched, box * 3 / 4);
    EXPECT_GT(red, 0);
}

TEST_F(HudCaption, TheOverlaysStayWhiteAfterTheCaption)
{
    ScreenRenderer renderer(&host);
    drawOverWhite(renderer);
    auto caption = makeHudCaption("Continue", "ressources/fonts/Pixel Arial 11.ttf", 24);
    ASSERT_NE(caption, nullptr);
    drawHudCaption(*caption, 0, 0);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    renderer.onLeaveGameMode();
    EXPECT_EQ(std::vector<GLfloat>(colour, colour + 4), (std::vector<GLfloat>{1, 1, 1, 1}));
    EXPECT_EQ(source, GL_SRC_ALPHA);
}

} // namespace
