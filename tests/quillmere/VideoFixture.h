#pragma once

#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmVideo.h"

#include "TempDir.h"
#include "qmdata/BmpWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace qmtest {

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
        interface = std::make_unique<CQmInterface>(height, startPart, 0, false);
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
