#pragma once

#include "qmdata/QmDataFiles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmdata {

// One polygon vertex, relative to the bounding box's top-left corner.
struct ShapeVertex {
    uint8_t x;
    uint8_t y;
};

// A polygon: 0xC0 + colour, bounding width and height, the vertex count and the
// vertices (x, y). The count is written as given, so malformed shapes (odd or
// too few vertices) can be built too.
Bytes polygonShape(uint8_t colour, uint8_t width, uint8_t height, const std::vector<ShapeVertex>& vertices);

// A width x height rectangle: vertices (w,0) (w,h) (0,h) (0,0), so that the
// forward edge is the right side and the back edge the left side.
Bytes rectangleShape(uint8_t colour, uint8_t width, uint8_t height);

// A point: a polygon with bounding width 0, height 1 and four vertices.
Bytes pointShape(uint8_t colour);

// One child of a group. Its position is a byte offset into the segment and must
// be even. With a colour, the colour byte and the Heads code follow the child.
struct GroupChild {
    uint16_t position;
    uint8_t x;
    uint8_t y;
    bool hasColour = false;
    uint8_t colour = 0;
    uint8_t headsCode = 0;
};

// A group: kind byte 2, the origin's offset from the centre, the child count
// minus one, then the children. A group needs at least one child.
Bytes groupShape(uint8_t x, uint8_t y, const std::vector<GroupChild>& children);

// Lays shapes out in one polygon segment (a part's polygon file or
// "FILE017.DAT"). Shapes start at even offsets, as group children require.
class SegmentWriter {
public:
    static constexpr size_t kSegmentSize = 150000;

    // Appends a shape at the next even offset and returns that offset.
    uint16_t add(const Bytes& shape);
    // Writes a shape at a given offset (for forward or self references).
    void put(size_t offset, const Bytes& shape);

    const Bytes& bytes() const { return data; }
    // Copies the segment into a destination of `size` bytes; the rest is zero.
    void copyTo(uint8_t* destination, size_t size) const;

private:
    Bytes data;
};

} // namespace qmdata
