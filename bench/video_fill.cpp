// Polygon filling on both page sets against memset of the same pixel count,
// measured in the same run: a heavy synthetic scene (frames per second) and
// single spans of chosen lengths.
//
// The machine may be shared, so the ratios come from interleaved rounds: each
// round times one pass of the filler and one pass of the memset reference, and
// the fastest pass of each over all rounds is compared.

#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmVideo.h"
#include "qmdata/ShapeWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct DrawCall {
    uint16_t shape;
    int16_t x;
    int16_t y;
    uint16_t zoom;
    uint8_t colour;
};

// memset of a pixel count in spans of `span` bytes, one call per span, spans
// `pitch` bytes apart in a page-sized buffer (span = pitch = pixels is one
// block), or of given spans at given offsets (the spans a filler drew, at the
// same places of a page of the same size).
class MemsetReference {
public:
    struct Span {
        size_t offset;
        size_t length;
    };

    MemsetReference(size_t pixelCount, size_t spanLength, size_t rowPitch) : buffer(1280 * 800)
    {
        size_t span = std::max<size_t>(1, std::min(spanLength, buffer.size()));
        size_t pitch = std::max(rowPitch, span);
        size_t offset = 0;
        for (size_t left = pixelCount; left > 0;) {
            size_t n = std::min(span, left);
            if (offset + n > buffer.size()) {
                offset = 0;
            }
            spans.push_back({offset, n});
            offset += pitch;
            left -= n;
        }
    }

    MemsetReference(size_t pageSize, std::vector<Span> pageSpans) : buffer(pageSize), spans(std::move(pageSpans)) {}

    void pass()
    {
        for (const Span& span : spans) {
            std::memset(buffer.data() + span.offset, value, span.length);
        }
        ++value;
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<uint8_t> buffer;
    std::vector<Span> spans;
    uint8_t value = 1;
};

// The runs of changed pixels of each row of a page.
std::vector<MemsetReference::Span> changedSpans(const uint8_t* page, size_t width, size_t height)
{
    std::vector<MemsetReference::Span> spans;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = page + y * width;
        for (size_t x = 0; x < width;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            size_t start = x;
            while (x < width && row[x] != 0) {
                ++x;
            }
            spans.push_back({y * width + start, x - start});
        }
    }
    return spans;
}

double fastestPass(const std::function<void()>& pass, int repeats)
{
    auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) {
        pass();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / repeats;
}

// Fills the ratio counters: filler and memset rates for the same pixel count.
void reportAgainstMemset(benchmark::State& state, size_t pixels, const std::function<void()>& fillerPass,
                         MemsetReference reference, const char* name = "vs_memset")
{
    double filler = 1e9;
    double memset = 1e9;
    int repeats = std::max(1, static_cast<int>(200000 / std::max<size_t>(pixels / 64, 1)));
    for (int round = 0; round < 25; ++round) {
        filler = std::min(filler, fastestPass(fillerPass, repeats));
        memset = std::min(memset, fastestPass([&] { reference.pass(); }, repeats));
    }
    state.counters["pixels"] = static_cast<double>(pixels);
    state.counters["Mpx_per_s"] = static_cast<double>(pixels) / filler / 1e6;
    state.counters["memset_Mpx_per_s"] = static_cast<double>(pixels) / memset / 1e6;
    state.counters[name] = memset / filler;
}

size_t countChanged(const uint8_t* page, size_t size)
{
    size_t n = 0;
    for (size_t i = 0; i < size; ++i) {
        n += page[i] != 0;
    }
    return n;
}

void drawBoth(QmVideo& video, const DrawCall& call)
{
    video.drawShapeHiRes(call.shape, call.x, call.y, call.zoom, call.colour);
    video.drawShapeClassic(call.shape, call.x, call.y, call.zoom, call.colour);
}

// Pixels the calls fill on both page sets, counted one call at a time on
// cleared pages.
size_t pixelsFilled(QmVideo& video, const std::vector<DrawCall>& calls)
{
    size_t total = 0;
    for (const DrawCall& call : calls) {
        video.fillPage(1, 0);
        drawBoth(video, call);
        total += countChanged(video.renderPages[1].data(), video.renderPages[1].size());
        total += countChanged(video.classicPages[1].data(), video.classicPages[1].size());
    }
    return total;
}

qmdata::Bytes convexShape(std::mt19937& rng, uint8_t colour, int width, int height)
{
    auto w = static_cast<uint8_t>(width);
    auto h = static_cast<uint8_t>(height);
    if (rng() % 3 == 0) {
        // A hexagon: vertex i and vertex 5 - i lie on the same row.
        return qmdata::polygonShape(colour, w, h,
                                    {{static_cast<uint8_t>(w * 3 / 4), 0},
                                     {w, static_cast<uint8_t>(h / 2)},
                                     {static_cast<uint8_t>(w * 3 / 4), h},
                                     {static_cast<uint8_t>(w / 4), h},
                                     {0, static_cast<uint8_t>(h / 2)},
                                     {static_cast<uint8_t>(w / 4), 0}});
    }
    auto inset = static_cast<uint8_t>(rng() % (w / 2 + 1));
    return qmdata::polygonShape(colour, w, h, {{static_cast<uint8_t>(w - inset), 0}, {w, h}, {0, h}, {inset, 0}});
}

// 320 polygons of mixed sizes and colours (8% translucent, 4% revealing) and
// 20 groups of 6 small ones.
std::vector<DrawCall> buildScene(QmVideo& video)
{
    std::mt19937 rng(1234);
    auto between = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    qmdata::SegmentWriter segment;
    std::vector<DrawCall> calls;
    std::vector<uint16_t> small;
    for (int i = 0; i < 320; ++i) {
        int pick = between(1, 100);
        int size = pick <= 60 ? between(4, 24) : pick <= 90 ? between(24, 96) : between(96, 255);
        int height = std::clamp(size + between(-size / 2, size / 2), 2, 255);
        uint16_t at = segment.add(convexShape(rng, static_cast<uint8_t>(between(1, 15)), size, height));
        if (size < 24) {
            small.push_back(at);
        }
        int effect = between(1, 100);
        uint8_t colour = effect <= 8    ? QmVideo::kColourTranslucent
                         : effect <= 12 ? QmVideo::kColourReveal
                                        : QmVideo::kColourOwn;
        int zoom = between(1, 100) <= 80 ? 64 : between(32, 160);
        calls.push_back({at, static_cast<int16_t>(between(-20, 340)), static_cast<int16_t>(between(-20, 220)),
                         static_cast<uint16_t>(zoom), colour});
    }
    for (int g = 0; g < 20; ++g) {
        std::vector<qmdata::GroupChild> children;
        for (int c = 0; c < 6; ++c) {
            qmdata::GroupChild child{small[static_cast<size_t>(between(0, static_cast<int>(small.size()) - 1))],
                                     static_cast<uint8_t>(between(0, 40)), static_cast<uint8_t>(between(0, 40))};
            child.hasColour = c % 2 == 1;
            child.colour = static_cast<uint8_t>(between(1, 15));
            children.push_back(child);
        }
        calls.push_back({segment.add(qmdata::groupShape(20, 20, children)), static_cast<int16_t>(between(0, 320)),
                         static_cast<int16_t>(between(0, 200)), 64, QmVideo::kColourOwn});
    }
    segment.copyTo(video.partPolygons.data(), video.partPolygons.size());
    video.currentSegment = &video.partPolygons;
    return calls;
}

// The whole scene on both page sets at a render height (800: 1280x800 beside
// 320x200; 200: 320x200 on both). fps counts whole scenes a second against
// the 50 a second the game needs.
void BM_Scene(benchmark::State& state)
{
    CQmInterface game(static_cast<int>(state.range(0)), 16001, 0, false, QmGameState::instance().gamePath);
    QmVideo& video = *game.engine->video;
    std::vector<DrawCall> calls = buildScene(video);
    size_t pixels = pixelsFilled(video, calls);
    auto scene = [&] {
        for (const DrawCall& call : calls) {
            drawBoth(video, call);
        }
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        scene();
    }
    state.counters["shapes"] = static_cast<double>(calls.size());
    reportAgainstMemset(state, pixels, scene, MemsetReference(pixels, pixels, pixels));
    state.counters["fps"] = state.counters["Mpx_per_s"].value * 1e6 / static_cast<double>(pixels);
}
BENCHMARK(BM_Scene)->Arg(800)->Arg(200)->Unit(benchmark::kMicrosecond);

// One rectangle whose spans are about `span` pixels wide, drawn in plain
// colour or translucent, on the 320x200 page (hires 0) or the 1280x800 page
// (hires 1). vs_memset compares with memset of the same spans at the same
// places of a page of the same size, one call per span; vs_memset_block with
// one memset of the same pixel count.
void BM_SpanFill(benchmark::State& state)
{
    const bool hiRes = state.range(0) != 0;
    const int span = static_cast<int>(state.range(1));
    const uint8_t colour = state.range(2) != 0 ? QmVideo::kColourTranslucent : QmVideo::kColourOwn;
    CQmInterface game(800, 16001, 0, false, QmGameState::instance().gamePath);
    QmVideo& video = *game.engine->video;
    // Classic spans are width + 1 pixels, render spans 4 * width + 5; page-wide
    // spans use zoom 128 on a half-size rectangle.
    int width = hiRes ? std::max(0, (span - 5) / 4) : span - 1;
    int height = 200;
    uint16_t zoom = 64;
    if (width > 255) {
        width = width / 2 + 1;
        height = 100;
        zoom = 128;
    }
    qmdata::SegmentWriter segment;
    segment.add(qmdata::rectangleShape(9, static_cast<uint8_t>(width), static_cast<uint8_t>(height)));
    segment.copyTo(video.partPolygons.data(), video.partPolygons.size());
    video.currentSegment = &video.partPolygons;
    const int16_t x = static_cast<int16_t>(hiRes || zoom != 64 ? 160 : width / 2);
    auto draw = [&] {
        if (hiRes) {
            video.drawShapeHiRes(0, x, 100, zoom, colour);
        } else {
            video.drawShapeClassic(0, x, 100, zoom, colour);
        }
        benchmark::ClobberMemory();
    };

    video.fillPage(1, 0);
    draw();
    size_t pixels = hiRes ? countChanged(video.renderPages[1].data(), video.renderPages[1].size())
                          : countChanged(video.classicPages[1].data(), video.classicPages[1].size());
    size_t rows = hiRes ? 800 : 200;
    for (auto _ : state) {
        draw();
    }
    const size_t pageWidth = hiRes ? static_cast<size_t>(video.width) : QmVideo::kClassicWidth;
    const size_t pageHeight = hiRes ? static_cast<size_t>(video.height) : QmVideo::kClassicHeight;
    const uint8_t* page = hiRes ? video.renderPages[1].data() : video.classicPages[1].data();
    std::vector<MemsetReference::Span> spans = changedSpans(page, pageWidth, pageHeight);
    state.counters["span"] = static_cast<double>(pixels / rows);
    reportAgainstMemset(state, pixels, draw, MemsetReference(pixels, pixels, pixels), "vs_memset_block");
    reportAgainstMemset(state, pixels, draw, MemsetReference(pageWidth * pageHeight, std::move(spans)));
}
BENCHMARK(BM_SpanFill)
    ->ArgNames({"hires", "span", "translucent"})
    ->ArgsProduct({{0}, {4, 16, 64, 256, 320}, {0, 1}})
    ->ArgsProduct({{1}, {16, 64, 256, 1280}, {0, 1}});

} // namespace

BENCHMARK_MAIN();
