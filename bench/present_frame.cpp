// Presenting one 1280x800 frame on the software GL (upload into the frame
// texture, the filtered quad, glFinish) against memcpy of the same 4 MB frame,
// measured alternately in the same run. "ratio" is the presentation's time over
// memcpy's; "fps" the presentations a second; "core_at_30fps" the share of
// one core that 30 presentations a second take, counting every thread of the
// process. Needs a display (xvfb-run).
#include "EmulatorBase.h"
#include "EmulatorHost.h"
#include "GlContext.h"
#include "ScreenMetrics.h"
#include "ScreenRenderer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 800;

double secondsOf(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// CPU time of the whole process (the software renderer's threads included).
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class LargestFrameGame : public EmulatorBase {
public:
    int bytesPerPixel() override { return 4; }
    int frameHeight(int) override { return kFrameHeight; }
    int frameWidth(int) override { return kFrameWidth; }
    float framesPerSecond() override { return 30; }
    bool start(const std::string&, int) override { return true; }
    int setButtons(int, uint32_t) override { return 1; }
    void runFrame(bool, int, int) override {}
    void copyFrame(uint8_t*, int) override {}
    void startLevel(int, int, int, int) override {}
};

void BM_PresentFrameAgainstMemcpy(benchmark::State& state)
{
    const qmtest::GlStatus& gl = qmtest::glContext();
    if (!gl.available) {
        state.SkipWithError(gl.reason.c_str());
        return;
    }
    // The renderer opens its shader files in the working folder.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(QM_SHADER_DIR);
    screenMetrics().windowWidth = kFrameWidth;
    screenMetrics().windowHeight = kFrameHeight;
    qmtest::RenderTarget target(kFrameWidth, kFrameHeight);
    LargestFrameGame game;
    EmulatorHost host;
    ScreenRenderer renderer(&host);
    if (!target.complete() || !renderer.initGL(game) || renderer.filterProgram == 0) {
        state.SkipWithError("renderer could not start");
        return;
    }
    std::filesystem::current_path(previous);

    std::vector<uint8_t> frame(static_cast<size_t>(kFrameWidth) * kFrameHeight * 4);
    std::mt19937 random(1);
    for (uint8_t& byte : frame) {
        byte = static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> copy(frame.size());

    double presentSeconds = 0;
    double memcpySeconds = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        renderer.uploadFrame(frame.data(), kFrameWidth, kFrameHeight);
        renderer.drawFrame();
        glFinish();
        Clock::time_point presented = Clock::now();
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        Clock::time_point copied = Clock::now();
        presentSeconds += secondsOf(presented - start);
        memcpySeconds += secondsOf(copied - presented);
        state.SetIterationTime(secondsOf(presented - start));
    }
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    renderer.onLeaveGameMode();
    double iterations = static_cast<double>(state.iterations());
    state.counters["present_us"] = presentSeconds / iterations * 1e6;
    state.counters["memcpy_us"] = memcpySeconds / iterations * 1e6;
    state.counters["ratio"] = presentSeconds / memcpySeconds;
    state.counters["fps"] = iterations / presentSeconds;
    // Share of one core that 30 presented frames a second take (memcpy included,
    // so this is an upper bound).
    state.counters["core_at_30fps"] = cpuSeconds / iterations * 30;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_PresentFrameAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
