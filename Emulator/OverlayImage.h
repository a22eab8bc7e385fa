#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct Texture;

// An entry of the host's overlay list, drawn over the game frame until the
// first button press of the process. The texture is loaded on first draw.
struct OverlayImage {
    std::shared_ptr<Texture> texture;
    bool hidden = false;
    bool blink = false;
    int32_t alpha = 0;
    std::string path;
};
