#pragma once

// The host's side of the game core's overlays (tips and the continue caption):
// the pictures the core asks for and their drawing through the renderer's
// "hud" program. The program's QmHostServices passes its overlay operations
// here. Main thread only (GL).

#include "QmHostServices.h"

#include <cstdint>
#include <memory>
#include <string>

class ScreenRenderer;

// Blending for the overlays' transparency (source alpha, one minus source
// alpha).
void enableHudBlending();
QmHostServices::Viewport hudViewport(const ScreenRenderer& renderer);
void setHudOpacity(ScreenRenderer& renderer, float opacity);

// A PNG file as a texture; null when the file cannot be opened (a file that is
// not a PNG gives an empty texture, drawn as texture 0).
std::unique_ptr<QmHudPicture> loadHudPicture(const std::string& path);
// The whole texture over the rectangle (window pixels).
void drawHudPicture(const QmHudPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height);

// An engine text label of `text` in `font` at `size`, kept (retained) for as
// long as the picture lives; its size is the label's texture size times the
// part of it the text uses. Null when no label can be made.
std::unique_ptr<QmHudPicture> makeHudCaption(const std::string& text, const std::string& font, int32_t size);
// The caption at its own size from (x, y) (window pixels, from the top left),
// in red, through the current ("hud") program. Nothing is drawn for a label
// whose texture has no GL picture (made before the engine's GL renderer).
void drawHudCaption(const QmHudPicture& caption, float x, float y);
