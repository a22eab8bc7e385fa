// A menu screen drawn by the engine on the software GL, per frame: 40 sprites
// (four shared pictures, some tinted and half transparent) and 20 labels,
// through the director into the window and swapped, against a bare glClear
// and swap of the same window, measured alternately in the same run. Counters:
// "menu_fps" and "clear_swap_fps", frames a second of each; "ratio" the menu
// frame's time over the bare one's; "headroom_at_60" how many times over the
// menus' 60 frames a second the menu frame runs. Needs a display (xvfb-run).
#include "CCGLRenderer.h"
#include "GlContext.h"
#include "cocos2d.h"
#include "qmdata/PictureWriter.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace cocos2d;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 40;
constexpr int kLabels = 20;

double secondsOf(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The window's view: the director's swap is the window's.
class WindowView : public CCEGLViewProtocol {
public:
    CCSize getSize() override { return CCSize(kWidth, kHeight); }
    void swapBuffers() override { qmtest::swapWindowBuffers(); }
    void setTouchDelegate(EGLTouchDelegate*) override {}
};

// Pictures in a fresh folder, removed afterwards.
class PictureFolder {
public:
    PictureFolder() : path_(std::filesystem::temp_directory_path() / "qm-menu-scene-bench")
    {
        std::filesystem::create_directories(path_);
        const uint8_t colours[4][4] = {{200, 40, 40, 255}, {40, 200, 40, 160}, {40, 40, 200, 255}, {230, 230, 90, 90}};
        for (int i = 0; i < 4; ++i) {
            qmdata::writeFile(file(i),
                              qmdata::pngPicture(96, 48, colours[i][0], colours[i][1], colours[i][2], colours[i][3]));
        }
    }
    ~PictureFolder() { std::filesystem::remove_all(path_); }
    std::string file(int i) const { return (path_ / ("button" + std::to_string(i) + ".png")).string(); }

private:
    std::filesystem::path path_;
};

void buildMenu(const PictureFolder& pictures)
{
    CCScene* scene = CCScene::node();
    CCLayer* layer = CCLayer::node();
    scene->addChild(layer);
    for (int i = 0; i < kSprites; ++i) {
        CCSprite* sprite = CCSprite::spriteWithFile(pictures.file(i % 4).c_str());
        sprite->setPosition(ccp(60.0f + 110.0f * static_cast<float>(i % 8), 60.0f + 60.0f * static_cast<float>(i / 8)));
        if (i % 3 == 0) {
            sprite->setColor(ccc3(255, 200, 120));
            sprite->setOpacity(160);
        }
        layer->addChild(sprite);
    }
    for (int i = 0; i < kLabels; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "Chapter %d", i + 1);
        CCLabelTTF* label = CCLabelTTF::labelWithString(text, "Thonburi", 28);
        label->setColor(ccc3(255, 255, 255));
        label->setPosition(
            ccp(200.0f + 420.0f * static_cast<float>(i % 2), 380.0f + 36.0f * static_cast<float>(i / 2)));
        layer->addChild(label);
    }
    CCDirector::sharedDirector()->replaceScene(scene);
}

void BM_MenuSceneAgainstClearAndSwap(benchmark::State& state)
{
    const qmtest::GlStatus& gl = qmtest::glContext();
    if (!gl.available || !qmtest::showWindow(kWidth, kHeight) || !CCGLRenderer::install()) {
        state.SkipWithError(gl.available ? "the engine's GL backend could not start" : gl.reason.c_str());
        return;
    }
    PictureFolder pictures;
    WindowView view;
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(&view);
    buildMenu(pictures);
    director->mainLoopWithDelta(0); // the scene enters

    double menuSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        director->mainLoopWithDelta(1.0f / 60);
        glFinish();
        Clock::time_point drawn = Clock::now();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        qmtest::swapWindowBuffers();
        glFinish();
        Clock::time_point cleared = Clock::now();
        menuSeconds += secondsOf(drawn - start);
        bareSeconds += secondsOf(cleared - drawn);
        state.SetIterationTime(secondsOf(drawn - start));
    }
    director->purgeDirector();
    const double iterations = static_cast<double>(state.iterations());
    state.counters["menu_fps"] = iterations / menuSeconds;
    state.counters["clear_swap_fps"] = iterations / bareSeconds;
    state.counters["ratio"] = menuSeconds / bareSeconds;
    state.counters["headroom_at_60"] = iterations / menuSeconds / 60;
}
BENCHMARK(BM_MenuSceneAgainstClearAndSwap)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
