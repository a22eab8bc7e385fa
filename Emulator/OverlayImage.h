#pragma once

// An entry of the host's overlay list, drawn over the game frame until the
// first button press of the process, with its own fade-in or blinking
// opacity.

#include "Texture.h"

#include <cstdint>
#include <memory>
#include <string>

struct OverlayImage {
    std::shared_ptr<Texture> texture; // loaded on first draw; empty when the file cannot be read
    bool hidden = false;
    bool blink = false;
    int32_t alpha = 0; // opacity in 1/255 steps; its sign is the blink direction
    std::string path;  // the PNG file

    // |alpha| / 255, clamped to 0..1.
    float opacity() const;

    // One frame's step. A blinking entry rises by 4 from 0 to 128, then swings
    // between 128 and 32 (negative alpha counts back down); a steady entry
    // fades in by 4 a frame until it passes 255.
    void animate();
};
