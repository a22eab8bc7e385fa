// Feeds arbitrary bytes as the menus' font to the labels' font cache, which
// lays out and draws labels with it as the menus do: one line, two lines, a
// box that wraps, at small and large sizes.
#include "CCLog.h"
#include "FontCache.h"
#include "FuzzTempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The font file in the target's temporary folder; the engine's log is
// silenced.
const std::string& fontPath()
{
    static const std::string path = [] {
        cocos2d::CCLogSetSink([](const std::string&) {});
        return (fuzzTempFolder("font") / "font.ttf").string();
    }();
    return path;
}

struct LabelCase {
    const char* text;
    float size;
    cocos2d::CCSize box;
};

const LabelCase kLabels[] = {
    {"RESUME GAME", 20.0f, cocos2d::CCSize(0, 0)},
    {"PLAY\nQUIT", 64.0f, cocos2d::CCSize(0, 0)},
    {"DO YOU REALLY WANT TO RESET?", 13.0f, cocos2d::CCSize(150, 0)},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(fontPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    cocos2d::FontCache::purge(); // the face of the last input goes with it
    for (const LabelCase& label : kLabels) {
        cocos2d::RenderedText out;
        if (!cocos2d::FontCache::instance().render(fontPath(), label.size, label.text, label.box,
                                                   cocos2d::CCTextAlignmentCenter, out))
            continue;
        // The pixels are exactly the clipped size, and that size is sane.
        if (out.pixelsWide < 0 || out.pixelsHigh < 0 || out.pixelsWide > cocos2d::FontCache::kMaxTextureSide ||
            out.pixelsHigh > cocos2d::FontCache::kMaxTextureSide ||
            out.rgba.size() != static_cast<size_t>(out.pixelsWide) * static_cast<size_t>(out.pixelsHigh) * 4)
            std::abort();
    }
    return 0;
}
