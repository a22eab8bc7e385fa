#pragma once

// The menu buttons of the demo data: a rounded panel with a light rim in the
// button's face colour; the rollover picture is brighter.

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
};

qmdata::Bytes itemPixels(const ItemLook& look, bool rollover);

} // namespace demo
