// Palette-to-RGBA conversion of a 1280x800 frame against memcpy of the same
// 4 MB frame, measured alternately in the same run. The "ratio" counter is the
// conversion's time over memcpy's.
#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmVideo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void fillDisplayed(CQmInterfaceEx& interface)
{
    QmVideo& video = *interface.engine->video;
    // The fixed seed gives each run the same pixels and palette, so separate runs time the same
    // work.
    std::mt19937 random(1);
    for (uint8_t& pixel : video.renderPages[video.displayedPage]) {
        pixel = static_cast<uint8_t>(random());
    }
    for (size_t i = 0; i < video.displayPalette.size(); ++i) {
        // Keeps the low 24 bits, leaving the top byte of each entry zero.
        video.displayPalette[i] = static_cast<uint32_t>(random()) & 0xFFFFFF;
    }
}

void BM_ConvertFrameAgainstMemcpy(benchmark::State& state)
{
    CQmInterfaceEx interface(800, 16001, 0, false, QmGameState::instance().gamePath);
    fillDisplayed(interface);
    // Both buffers are written as they are built, so the first touch of their memory falls outside
    // the timed copies.
    std::vector<uint8_t> source(interface.frame.size(), 7);
    std::vector<uint8_t> destination(interface.frame.size());

    double convertSeconds = 0;
    double memcpySeconds = 0;
    for (auto _ : state) {
        // Three clock readings bound two adjoining spans: the middle one ends the conversion and
        // starts the copy, so both meet much the same machine load.
        Clock::time_point start = Clock::now();
        interface.convertFrame();
        // Without these two calls the optimizer could drop writes whose results are not read.
        benchmark::DoNotOptimize(interface.frame.data());
        benchmark::ClobberMemory();
        Clock::time_point converted = Clock::now();
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
        Clock::time_point copied = Clock::now();
        convertSeconds += secondsOf(converted - start);
        memcpySeconds += secondsOf(copied - converted);
        // Only the conversion counts as the iteration's time; the copy's time goes into the
        // counters alone.
        state.SetIterationTime(secondsOf(converted - start));
    }
    double iterations = static_cast<double>(state.iterations());
    // Mean per iteration in microseconds: 0.05 s over 100 iterations gives 500.
    state.counters["convert_us"] = convertSeconds / iterations * 1e6;
    state.counters["memcpy_us"] = memcpySeconds / iterations * 1e6;
    // Divides the totals instead of averaging the ratios of single iterations, so one disturbed
    // iteration weighs only by its time: 0.05 s against 0.025 s gives 2.
    state.counters["ratio"] = convertSeconds / memcpySeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(interface.frame.size()));
}

} // namespace

// UseManualTime makes the benchmark take its time from SetIterationTime; otherwise the memcpy
// would be counted too.
BENCHMARK(BM_ConvertFrameAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
