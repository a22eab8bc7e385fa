#pragma once

// Controls layout files ("layout_<W>x<H>.xml", "layout_custom.xml"): one
// <element> per item, holding the item, its destination rectangle and one
// <texture> per state with the state's picture file (a CDATA section) and
// source rectangle.

#include <string>
#include <vector>

namespace qmdata {

struct LayoutRectSpec {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct LayoutStateSpec {
    std::string name;
    std::string file;
    LayoutRectSpec source;
};

struct LayoutItemSpec {
    std::string name;
    LayoutRectSpec destination;
    std::vector<LayoutStateSpec> states;
    bool locked = false;
};

// The text of a layout file holding the items in order.
std::string layoutXml(const std::vector<LayoutItemSpec>& items);

} // namespace qmdata
