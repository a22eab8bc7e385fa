// The demo's polygon segments: polygons (colour, bounding box, vertex pairs on
// shared rows) and a group of children, each at an even position.
#include "DemoData.h"

#include "qmdata/ResourceWriter.h"

#include <utility>
#include <vector>

namespace demo {

namespace {

using qmdata::Bytes;
using Vertex = std::pair<uint8_t, uint8_t>;

constexpr uint8_t kPolygonMark = 0xC0;
constexpr uint8_t kGroupMark = 0x02;
constexpr uint16_t kChildHasColour = 0x8000;

void alignEven(Bytes& segment)
{
    if (segment.size() % 2 != 0) {
        segment.push_back(0);
    }
}

// Appends a polygon and returns its position.
uint16_t addPolygon(Bytes& segment, uint8_t colour, uint8_t width, uint8_t height, const std::vector<Vertex>& vertices)
{
    alignEven(segment);
    auto position = static_cast<uint16_t>(segment.size());
    segment.push_back(static_cast<uint8_t>(kPolygonMark + (colour & 0x3F)));
    segment.push_back(width);
    segment.push_back(height);
    segment.push_back(static_cast<uint8_t>(vertices.size()));
    for (auto [x, y] : vertices) {
        segment.push_back(x);
        segment.push_back(y);
    }
    return position;
}

struct Child {
    uint16_t position;
    uint8_t x;
    uint8_t y;
    int colour; // -1: the child keeps its own colour
};

uint16_t addGroup(Bytes& segment, uint8_t originX, uint8_t originY, const std::vector<Child>& children)
{
    alignEven(segment);
    auto position = static_cast<uint16_t>(segment.size());
    segment.push_back(kGroupMark);
    segment.push_back(originX);
    segment.push_back(originY);
    segment.push_back(static_cast<uint8_t>(children.size() - 1));
    for (const Child& child : children) {
        uint16_t word = static_cast<uint16_t>(child.position / 2);
        if (child.colour >= 0) {
            word |= kChildHasColour;
        }
        qmdata::putBigEndian16(segment, word);
        segment.push_back(child.x);
        segment.push_back(child.y);
        if (child.colour >= 0) {
            segment.push_back(static_cast<uint8_t>(child.colour));
            segment.push_back(0); // no Heads code
        }
    }
    return position;
}

} // namespace

PartShapes partShapes(int part)
{
    // Colours shift with the part, so that each part looks its own.
    auto tint = static_cast<uint8_t>(part % 4);
    PartShapes shapes;
    Bytes& s = shapes.segment;
    shapes.square = addPolygon(s, 1 + tint, 24, 24, {{24, 0}, {24, 24}, {0, 24}, {0, 0}});
    shapes.diamond =
        addPolygon(s, 5 + tint, 32, 32, {{16, 0}, {32, 16}, {16, 32}, {16, 32}, {0, 16}, {16, 0}});
    shapes.bar = addPolygon(s, 9 + tint, 60, 6, {{60, 0}, {60, 6}, {0, 6}, {0, 0}});
    shapes.group = addGroup(s, 20, 20,
                            {{shapes.square, 0, 0, -1}, {shapes.diamond, 40, 0, 12}, {shapes.square, 20, 30, 14}});
    return shapes;
}

SharedShapes sharedShapes()
{
    SharedShapes shapes;
    shapes.star = addPolygon(shapes.segment, 15, 40, 40,
                             {{20, 0}, {40, 20}, {28, 40}, {12, 40}, {0, 20}, {20, 0}});
    return shapes;
}

void writeSharedPolygons(const std::filesystem::path& root)
{
    qmdata::writeSharedPolygons(root, sharedShapes().segment);
}

} // namespace demo
