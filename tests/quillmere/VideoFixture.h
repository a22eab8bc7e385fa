#pragma once

#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmVideo.h"
#include "TempDir.h"
#include "qmdata/BmpWriter.h"
#include "qmdata/ShapeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qmtest {

// The pixels of one colour on a page: their count and bounding box.
struct PixelBox {
    int count = 0;
    int minX = INT_MAX;
    int maxX = INT_MIN;
    int minY = INT_MAX;
    int maxY = INT_MIN;

    bool isFilledRectangle(int x0, int x1, int y0, int y1) const
    {
        return minX == x0 && maxX == x1 && minY == y0 && maxY == y1 && count == (x1 - x0 + 1) * (y1 - y0 + 1);
    }
};

inline PixelBox findColour(const uint8_t* page, int width, int height, uint8_t colour)
{
    PixelBox box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (page[y * width + x] == colour) {
                ++box.count;
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
        }
    }
    return box;
}

// A game interface with its engine and video at the render size of a height
// (800: 1280x800, 200: 320x200), and a part segment built from shapes.
class VideoBench {
public:
    explicit VideoBench(int renderHeight = 800)
        : game(renderHeight, 16001, 0, false, QmGameState::instance().gamePath), video(*game.engine->video)
    {
    }

    uint16_t add(const qmdata::Bytes& shape)
    {
        uint16_t at = shapes.add(shape);
        load();
        return at;
    }
    void put(size_t offset, const qmdata::Bytes& shape)
    {
        shapes.put(offset, shape);
        load();
    }

    void draw(uint16_t shape, int x, int y, int zoom = 64, uint8_t colour = QmVideo::kColourOwn)
    {
        video.drawShapeHiRes(shape, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(zoom),
                             colour);
        video.drawShapeClassic(shape, static_cast<int16_t>(x), static_cast<int16_t>(y),
                               static_cast<uint16_t>(zoom), colour);
    }

    PixelBox hiRes(uint8_t colour) const
    {
        return findColour(video.renderPages[video.workPage].data(), video.width, video.height, colour);
    }
    PixelBox classic(uint8_t colour) const
    {
        return findColour(video.classicPages[video.classicWorkPageNumber].data(), QmVideo::kClassicWidth,
                          QmVideo::kClassicHeight, colour);
    }
    uint8_t hiResAt(int x, int y) const { return video.renderPages[video.workPage][y * video.width + x]; }
    uint8_t classicAt(int x, int y) const
    {
        return video.classicPages[video.classicWorkPageNumber][y * QmVideo::kClassicWidth + x];
    }

    CQmInterface game;
    QmVideo& video;
    qmdata::SegmentWriter shapes;

private:
    void load()
    {
        shapes.copyTo(video.partPolygons.data(), video.partPolygons.size());
        video.currentSegment = &video.partPolygons;
    }
};


// A data folder in a temporary folder (the current directory while the test
// runs) and, once built, a game interface at 1280x800 whose video the test
// works on. Tests write the files they need before building the interface.
class VideoTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    VideoTest() : cd(dir.path()) {}

    const std::filesystem::path game{"game"};

    void writeBgz(const std::string& name, const qmdata::BmpImage& image, const qmdata::BmpFields& fields = {})
    {
        qmdata::writeBgz(game, name, image, fields);
    }

    QmVideo& build(int height = kHeight, int startPart = 16001)
    {
        interface = std::make_unique<CQmInterface>(height, startPart, 0, false, QmGameState::instance().gamePath);
        return *interface->engine->video;
    }

    QmEngine& engine() { return *interface->engine; }
    QmVideo& video() { return *interface->engine->video; }

    // Pixels of every page of both sets that are not 0.
    size_t inkedPixels() const
    {
        size_t count = 0;
        for (const auto& page : interface->engine->video->renderPages) {
            count += page.size() - std::count(page.begin(), page.end(), 0);
        }
        for (const auto& page : interface->engine->video->classicPages) {
            count += page.size() - std::count(page.begin(), page.end(), 0);
        }
        return count;
    }

    TempDir dir;
    ScopedChdir cd;
    std::unique_ptr<CQmInterface> interface;
};

// A palette whose entry i is base + i.
inline std::vector<uint32_t> rampPalette(uint32_t base, int count = 256)
{
    std::vector<uint32_t> palette(count);
    for (int i = 0; i < count; ++i) {
        palette[i] = base + static_cast<uint32_t>(i);
    }
    return palette;
}

} // namespace qmtest
