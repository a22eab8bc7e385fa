#pragma once

// The engine drawing through its GL backend into an offscreen target of the
// view's size. Every test ends with the director purged and checks that every
// engine object it made is freed.

#include "CCGLRenderer.h"
#include "GlTest.h"
#include "TempDir.h"
#include "cocos2d.h"
#include "qmdata/PictureWriter.h"

#include <array>
#include <memory>
#include <string>

namespace gltest {

using namespace cocos2d;
using Rgba = std::array<uint8_t, 4>;

class GlEngineTest : public qmtest::GlTest {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override
    {
        qmtest::GlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        baseline = CCObject::liveObjectCount();
        target = std::make_unique<qmtest::RenderTarget>(kWidth, kHeight);
        ASSERT_TRUE(target->complete());
        while (glGetError() != GL_NO_ERROR) {
        }
        ASSERT_TRUE(CCGLRenderer::install());
        CCDirector::sharedDirector()->setOpenGLView(&view);
    }

    void TearDown() override
    {
        if (!target)
            return;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        CCDirector::sharedDirector()->purgeDirector();
        EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
        target.reset();
    }

    // A picture file of one colour; returns its path.
    std::string picture(const std::string& name, int width, int height, Rgba colour)
    {
        qmdata::writeFile(dir / name, qmdata::pngPicture(width, height, colour[0], colour[1], colour[2], colour[3]));
        return (dir / name).string();
    }

    // A running scene holding one layer, drawn once; returns the layer.
    CCLayer* runLayer()
    {
        CCLayer* layer = CCLayer::node();
        CCScene* scene = CCScene::node();
        scene->addChild(layer);
        CCDirector::sharedDirector()->replaceScene(scene);
        frame();
        return layer;
    }

    void frame() { CCDirector::sharedDirector()->mainLoopWithDelta(0); }

    // One pixel of the last frame, y counted upwards as the director does.
    Rgba at(int x, int y) const { return target->pixel(x, kHeight - 1 - y); }

    qmtest::TempDir dir;
    CCHeadlessView view{kWidth, kHeight};
    std::unique_ptr<qmtest::RenderTarget> target;
    int baseline = 0;
};

// Within 1 of each channel, as rounding allows.
inline ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected)
{
    for (size_t i = 0; i < 4; ++i) {
        int difference = int(actual[i]) - int(expected[i]);
        if (difference < -1 || difference > 1) {
            return ::testing::AssertionFailure()
                   << "(" << int(actual[0]) << "," << int(actual[1]) << "," << int(actual[2]) << "," << int(actual[3])
                   << ") is not (" << int(expected[0]) << "," << int(expected[1]) << "," << int(expected[2]) << ","
                   << int(expected[3]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace gltest
