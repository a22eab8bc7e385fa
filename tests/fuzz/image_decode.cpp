// Feeds arbitrary bytes to the engine's picture decoder (PNG, else JPEG), as
// the texture cache does with picture files.
#include "CCImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cocos2d::CCImage image;
    if (image.initWithImageData(data, size)) {
        // A decoded picture is whole: every pixel of its size is there.
        volatile uint8_t last = image.getData()[static_cast<size_t>(image.getWidth()) * image.getHeight() * 4 - 1];
        (void)last;
    }
    return 0;
}
