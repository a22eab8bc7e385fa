// Feeds arbitrary bytes to the PNG decoder of overlay and tip pictures (the
// decode only; no GL).
#include "PngDecoder.h"
#include "QmLog.h"

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = [] {
        setLogSink([](const std::string&) {});
        return true;
    }();
    (void)silenced;
    if (size == 0) {
        return 0;
    }
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) {
        return 0;
    }
    // A small side bound keeps each run fast; the arithmetic is the same.
    PngImage image = decodePng(file, 1024);
    std::fclose(file);
    if (!image.empty() && image.pixels.size() != static_cast<size_t>(image.textureWidth) *
                                                     static_cast<size_t>(image.textureHeight) *
                                                     static_cast<size_t>(image.channels)) {
        __builtin_trap();
    }
    return 0;
}
