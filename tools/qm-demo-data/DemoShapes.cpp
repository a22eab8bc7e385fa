// The demo's polygon segments: polygons (colour, bounding box, vertex pairs on
// shared rows) and groups of children, each at an even position.
#include "DemoColours.h"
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
// A child colour byte with bit 7 set lets the Heads code act on the
// render-size page.
constexpr uint8_t kHeadsColourBit = 0x80;
constexpr uint8_t kHeadsLeftQuadrant = 74;
constexpr uint8_t kHeadsRightQuadrant = 79;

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
    uint8_t headsCode = 0;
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
            segment.push_back(child.headsCode);
        }
    }
    return position;
}

// The Heads overlay covers 16 x 24 classic pixels from 3 left of and 6 above
// its child's centre.
constexpr uint8_t kOverlayCentreX = 5;
constexpr uint8_t kOverlayCentreY = 6;

// A portrait: a framed plate and a Heads child in front of it. On the
// classic page the child shows a face polygon in place of the bitmap.
uint16_t addPortrait(Bytes& segment, uint16_t frame, uint16_t plate, uint16_t faceStandIn, uint8_t headsCode)
{
    return addGroup(segment, 0, 0,
                    {{frame, kOverlayCentreX, kOverlayCentreY, -1},
                     {plate, kOverlayCentreX, kOverlayCentreY, -1},
                     {faceStandIn, 0, 0, kHeadsColourBit | kSkin, headsCode}});
}

} // namespace

PartShapes partShapes(int part)
{
    // Colours shift with the part, so that each part looks its own.
    auto tint = static_cast<uint8_t>(part % 4);
    PartShapes shapes;
    Bytes& s = shapes.segment;
    constexpr uint8_t kSquareColours[] = {kRed, kPurple, kOrange, kCyan};
    shapes.square = addPolygon(s, kSquareColours[tint], 24, 24, {{24, 0}, {24, 24}, {0, 24}, {0, 0}});
    shapes.diamond = addPolygon(s, 5 + tint, 32, 32, {{16, 0}, {32, 16}, {16, 32}, {16, 32}, {0, 16}, {16, 0}});
    shapes.bar = addPolygon(s, 9 + tint, 60, 6, {{60, 0}, {60, 6}, {0, 6}, {0, 0}});
    shapes.group = addGroup(
        s, 20, 20, {{shapes.square, 0, 0, -1}, {shapes.diamond, 40, 0, kSkin}, {shapes.square, 20, 30, kCyan}});

    uint16_t frame = addPolygon(s, kSunYellow, 26, 34, {{26, 0}, {26, 34}, {0, 34}, {0, 0}});
    uint16_t plate = addPolygon(s, kNavy, 22, 30, {{22, 0}, {22, 30}, {0, 30}, {0, 0}});
    uint16_t face =
        addPolygon(s, kSkin, 16, 24, {{11, 0}, {16, 5}, {16, 19}, {11, 24}, {5, 24}, {0, 19}, {0, 5}, {5, 0}});
    uint16_t faceStandIn = addGroup(s, 0, 0, {{face, kOverlayCentreX, kOverlayCentreY, -1}});
    shapes.leftPortrait = addPortrait(s, frame, plate, faceStandIn, kHeadsLeftQuadrant);
    shapes.rightPortrait = addPortrait(s, frame, plate, faceStandIn, kHeadsRightQuadrant);
    return shapes;
}

SharedShapes sharedShapes()
{
    SharedShapes shapes;
    shapes.star =
        addPolygon(shapes.segment, kSunYellow, 40, 40, {{20, 0}, {40, 20}, {28, 40}, {12, 40}, {0, 20}, {20, 0}});
    return shapes;
}

void writeSharedPolygons(const std::filesystem::path& root)
{
    qmdata::writeSharedPolygons(root, sharedShapes().segment);
}

} // namespace demo
