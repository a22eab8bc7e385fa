#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// One of the host's two frame buffers between the worker and the main thread.
// The pixel memory is allocated once for the largest frame; the worker copies a
// frame in and clears `consumed`, the main thread presents it and sets
// `consumed`, both under `mutex`. `width` and `height` are the size the frame
// was copied at: the game packs its rows at its current frame width, which a
// resolution toggle changes from one frame to the next.
struct FrameBuffer {
    std::mutex mutex;
    std::vector<uint8_t> pixels;
    bool consumed = true;
    int32_t width = 0;
    int32_t height = 0;
    // When the worker finished the copy (monotonic nanoseconds): how long a
    // frame waited for the swap that shows it.
    int64_t writtenAt = 0;
};
