#pragma once

// A PNG picture in a power-of-two GL texture, and the textured quad with which
// overlays are drawn. No GL header here: the texture name is a plain number.

#include <cstdint>
#include <cstdio>

struct Texture {
    uint32_t name = 0; // GL texture name; 0 when nothing was loaded
    int32_t width = 0; // the picture's size in pixels
    int32_t height = 0;
    float u = 0; // width and height over the texture's power-of-two size
    float v = 0;
};

// Fills `texture` from the PNG file `file` (opened for reading) and closes the
// file in every case. A file that is not a PNG, cannot be decoded or exceeds
// the GL texture size leaves the texture empty. The GL state (binding of the
// active unit, unpack alignment) is left as it was.
void loadPngTexture(Texture& texture, FILE* file);

// Releases the texture's GL name and empties it.
void releaseTexture(Texture& texture);

// Draws `texture` with the current program as a 4-vertex triangle strip
// through vertex attributes 0 (position, window pixels) and 1 (texture
// coordinate): (x, y) shows the picture's first pixel, (x + width, y + height)
// its last. The arrays of attributes 0 and 1 must be enabled (game mode).
void drawTextureQuad(const Texture& texture, float x, float y, float width, float height);
