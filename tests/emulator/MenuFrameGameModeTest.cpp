// The engine's GL drawing and game mode sharing one context: after a menu
// frame, a game run and its end give back every piece of state the engine's
// backend draws with, and the next menu frame looks as the last one did.
#include "CCGLRenderer.h"
#include "EngineState.h"
#include "RendererFixture.h"
#include "cocos2d.h"
#include "qmdata/PictureWriter.h"

#include <vector>

namespace {

using namespace cocos2d;

class MenuFrameGameMode : public qmtest::EngineRendererTest {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override
    {
        qmtest::EngineRendererTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startEngine(kWidth, kHeight);
        CCDirector::sharedDirector()->setOpenGLView(&view);
    }

    // A tinted half-transparent sprite and a label, one frame drawn.
    void runMenu()
    {
        qmdata::writeFile(folder / "button.png", qmdata::pngPicture(40, 20, 200, 120, 40, 200));
        CCScene* scene = CCScene::node();
        CCLayer* layer = CCLayer::node();
        scene->addChild(layer);
        CCSprite* button = CCSprite::spriteWithFile("button.png");
        button->setColor(ccc3(100, 255, 200));
        button->setOpacity(180);
        button->setPosition(ccp(50, 40));
        layer->addChild(button);
        CCLabelTTF* label = CCLabelTTF::labelWithString("Play", "Thonburi", 18);
        label->setPosition(ccp(100, 80));
        layer->addChild(label);
        CCDirector::sharedDirector()->replaceScene(scene);
        CCDirector::sharedDirector()->mainLoopWithDelta(0);
    }

    // A game frame and its overlays, as a presentation turn draws them.
    void gameTurn(ScreenRenderer& renderer)
    {
        const std::vector<uint8_t> frame(320 * 200 * 4, 90);
        renderer.uploadFrame(frame.data(), 320, 200);
        renderer.drawFrame();
        renderer.updateUniforms();
        renderer.drawOverlays();
    }

    CCHeadlessView view{kWidth, kHeight};
};

TEST_F(MenuFrameGameMode, GameModeGivesTheMenusStateBack)
{
    runMenu();
    const std::vector<uint8_t> menuFrame = target->readRgba();
    const qmtest::EngineState before = qmtest::EngineState::capture();
    ASSERT_TRUE(before.blend) << "a menu frame leaves its own state";

    ScreenRenderer renderer(&host);
    qmtest::StubGame game(320, 200);
    ASSERT_TRUE(renderer.initGL(game)); // the first game turn
    gameTurn(renderer);
    renderer.onLeaveGameMode();
    EXPECT_EQ(qmtest::EngineState::capture(), before) << "after the first game run";

    CCDirector::sharedDirector()->mainLoopWithDelta(0);
    EXPECT_EQ(target->readRgba(), menuFrame) << "the menu draws as before";
    const qmtest::EngineState again = qmtest::EngineState::capture();

    renderer.onEnterGameMode();
    gameTurn(renderer);
    renderer.onLeaveGameMode();
    EXPECT_EQ(qmtest::EngineState::capture(), again) << "after a later game run";
    CCDirector::sharedDirector()->mainLoopWithDelta(0);
    EXPECT_EQ(target->readRgba(), menuFrame);
}

} // namespace
