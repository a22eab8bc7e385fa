// Any byte string as a controls layout file: read into a layout that already
// holds items, fitted to a few window sizes and asked for its d-pad.
#include "ControlsLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr const char* kFile = "fuzz_controls_layout.xml";
    std::ofstream(kFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    TextureCache cache([](Texture& texture, FILE* file) {
        texture.width = 1;
        std::fclose(file);
    });
    ControlsLayout layout;
    layout.items["dpad"].destination = LayoutRect{1, 2, 3, 4};
    layout.loadFile(kFile, cache);
    ControlsLayout copy;
    copy.copyItemsFrom(layout);
    copy.loadFile(kFile, cache);
    for (auto [width, height] : {std::pair{1024, 768}, std::pair{1, 1}, std::pair{4000, 3000}}) {
        copy.scaleToScreen(width, height, 1.0f);
    }
    volatile int16_t sink = copy.itemRect("dpad").w;
    (void)sink;
    return 0;
}
