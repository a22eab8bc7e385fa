#pragma once

#include <cstdint>

// The design size of the menus and the window size in pixels, shared by the
// start-up, the host, the renderer, the controls layout and the game state.
struct ScreenMetrics {
    static constexpr int32_t kDesignWidth = 1024;
    static constexpr int32_t kDesignHeight = 768;

    int32_t deviceKind = 0; // 0 on this platform; nothing assigns it
    int32_t designHeight = kDesignHeight;
    int32_t designWidth = kDesignWidth;
    int32_t windowWidth = kDesignWidth;
    int32_t windowHeight = kDesignHeight;
};

// The one record, built on first use.
ScreenMetrics& screenMetrics();

// Sets the design size and the window size, once per process: the first caller
// wins (start-up with the stored size; the host's construction with 1024x768
// when start-up did not run). Returns whether this call set them.
bool initScreenMetrics(int32_t windowWidth, int32_t windowHeight);
