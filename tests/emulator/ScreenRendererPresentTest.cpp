// The presentation turn against the host: the newest frame is presented once,
// letterboxed with its first row at the top; the game core's overlays come
// after it, and the host's overlays only while the game draws none.
#include "RendererFixture.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using Rgba = std::array<uint8_t, 4>;

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

// Largest frame 1280x800, current frame 320x200 of four quadrants; counts the
// main thread's calls after a presented frame.
class QuadrantGame : public qmtest::StubGame {
public:
    QuadrantGame() : StubGame(1280, 800) {}

    int frameWidth(int which) override { return which == 1 ? 320 : 1280; }
    int frameHeight(int which) override { return which == 1 ? 200 : 800; }
    void copyFrame(uint8_t* destination, int) override
    {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const Rgba& colour = y < 100 ? (x < 160 ? kRed : kGreen) : (x < 160 ? kBlue : kWhite);
                std::memcpy(destination + (y * 320 + x) * 4, colour.data(), 4);
            }
        }
    }
    void postFrame() override { ++postFrames; }
    bool drawOverlay() override
    {
        ++overlays;
        return deathShown;
    }
    void drawGameOverlay() override { ++gameOverlays; }

    int postFrames = 0;
    int overlays = 0;
    int gameOverlays = 0;
    bool deathShown = false;
};

class PresentationTurn : public qmtest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        setWindowSize(1280, 720);
        target = std::make_unique<qmtest::RenderTarget>(1280, 720);
        ASSERT_TRUE(target->complete());
        host.attachGame(&game);
        host.requestStart();
    }

    // Paints the window so that a turn that draws nothing shows.
    void paintMarker()
    {
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 1);
    }

    QuadrantGame game;
    std::unique_ptr<qmtest::RenderTarget> target;
};

TEST_F(PresentationTurn, NewestFrameIsShownOnceLetterboxed)
{
    ScreenRenderer renderer(&host);
    EXPECT_FALSE(renderer.drawEmulatorFrame()) << "the first turn has no frame yet";
    ASSERT_TRUE(renderer.ready);
    EXPECT_FALSE(host.restartRequested.load()) << "the first turn reset the run";
    // What the game core posts at its first frame copy.
    renderer.setSourceSize(320, 200);
    renderer.setLinearFiltering(false);

    ASSERT_TRUE(host.stepEmulation());
    EXPECT_TRUE(renderer.drawEmulatorFrame());
    const int middle = 180; // a row of the upper half
    EXPECT_EQ(target->pixel(63, middle), kBlack) << "bar on the left";
    EXPECT_EQ(target->pixel(64, middle), kRed) << "the picture starts at x 64";
    EXPECT_EQ(target->pixel(639, middle), kRed);
    EXPECT_EQ(target->pixel(640, middle), kGreen);
    EXPECT_EQ(target->pixel(1215, middle), kGreen) << "and ends before x 1216";
    EXPECT_EQ(target->pixel(1216, middle), kBlack) << "bar on the right";
    EXPECT_EQ(target->pixel(100, 0), kRed) << "the frame's row 0 at the top";
    EXPECT_EQ(target->pixel(100, 719), kBlue);
    EXPECT_EQ(target->pixel(1200, 719), kWhite);
    EXPECT_EQ(game.postFrames, 1);
    EXPECT_EQ(game.overlays, 1);
    EXPECT_EQ(game.gameOverlays, 1) << "the host's overlays follow when the game draws none";

    paintMarker();
    EXPECT_FALSE(renderer.drawEmulatorFrame()) << "no new frame";
    EXPECT_EQ(target->pixel(100, 100), (Rgba{255, 0, 255, 255})) << "nothing drawn";
    EXPECT_EQ(game.postFrames, 1);

    // A death overlay of the game hides the host's; a button seen in this
    // process ends the host's overlays for good.
    game.deathShown = true;
    ASSERT_TRUE(host.stepEmulation());
    EXPECT_TRUE(renderer.drawEmulatorFrame());
    EXPECT_EQ(game.gameOverlays, 1);
    game.deathShown = false;
    host.inputSeen = true;
    ASSERT_TRUE(host.stepEmulation());
    EXPECT_TRUE(renderer.drawEmulatorFrame());
    EXPECT_EQ(game.gameOverlays, 1);
    EXPECT_EQ(game.postFrames, 3);

    renderer.onLeaveGameMode();
}

TEST_F(PresentationTurn, RestartWaitsForTheStartRequest)
{
    EmulatorHost unstarted;
    unstarted.attachGame(&game);
    ScreenRenderer renderer(&unstarted);
    EXPECT_FALSE(renderer.drawEmulatorFrame());
    EXPECT_TRUE(unstarted.restartRequested.load()) << "no start request: the run is not reset";
    EXPECT_FALSE(renderer.drawEmulatorFrame());
    EXPECT_TRUE(unstarted.restartRequested.load());
    unstarted.requestStart();
    EXPECT_FALSE(renderer.drawEmulatorFrame());
    EXPECT_FALSE(unstarted.restartRequested.load()) << "reset once the request is there";
    renderer.onLeaveGameMode();
}

} // namespace
