#pragma once

// The menu buttons of the demo data: a rounded panel with a light rim in the
// button's face colour; the rollover picture is brighter. A button whose
// screen writes no text over it carries its label in the picture, in the
// menus' font at the size of the menus' labels.

#include "qmdata/PictureWriter.h"

namespace demo {

struct PanelColour {
    float r, g, b;
};

struct ItemLook {
    const char* name;
    int width;
    int height;
    PanelColour face;
    const char32_t* label = nullptr; // none: the screen writes the label
    PanelColour ink{1.0f, 1.0f, 1.0f};
};

// Throws std::logic_error when the label does not fit between the panel's
// round ends.
qmdata::Bytes itemPixels(const ItemLook& look, bool rollover);

} // namespace demo
