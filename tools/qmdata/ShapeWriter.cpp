/*
 * Encodes polygons and groups as byte strings and lays them out in one growing segment. The shape
 * functions keep no state; their result goes to SegmentWriter, whose add returns the even offset
 * that a group then names as a child's position. Children are therefore added before their group,
 * unless the caller picks the offsets itself and uses put.
 */
#include "qmdata/ShapeWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qmdata {

namespace {
constexpr uint8_t kPolygonMarker = 0xC0;
constexpr uint8_t kColourMask = 0x3F;
constexpr uint8_t kGroupKind = 2;
constexpr uint16_t kChildHasColour = 0x8000;
} // namespace

Bytes polygonShape(uint8_t colour, uint8_t width, uint8_t height, const std::vector<ShapeVertex>& vertices)
{
    Bytes out{static_cast<uint8_t>(kPolygonMarker | (colour & kColourMask)), width, height,
              static_cast<uint8_t>(vertices.size())};
    for (const ShapeVertex& v : vertices) {
        out.push_back(v.x);
        out.push_back(v.y);
    }
    return out;
}

Bytes rectangleShape(uint8_t colour, uint8_t width, uint8_t height)
{
    return polygonShape(colour, width, height, {{width, 0}, {width, height}, {0, height}, {0, 0}});
}

Bytes pointShape(uint8_t colour) { return polygonShape(colour, 0, 1, {{0, 0}, {0, 1}, {0, 1}, {0, 0}}); }

Bytes groupShape(uint8_t x, uint8_t y, const std::vector<GroupChild>& children)
{
    if (children.empty() || children.size() > 256) {
        throw std::invalid_argument("a group holds 1 to 256 children");
    }
    // Minus one lets the largest group, 256 children, fit the byte as 255.
    Bytes out{kGroupKind, x, y, static_cast<uint8_t>(children.size() - 1)};
    for (const GroupChild& child : children) {
        if (child.position % 2 != 0) {
            throw std::invalid_argument("group children start at even offsets");
        }
        // Halving an even offset loses nothing and frees the top bit for the colour flag: 0xFFFE
        // becomes 0x7FFF, and 0x0010 with a colour becomes 0x8008.
        uint16_t word = static_cast<uint16_t>(child.position / 2);
        if (child.hasColour) {
            word |= kChildHasColour;
        }
        putBigEndian16(out, word);
        out.push_back(child.x);
        out.push_back(child.y);
        if (child.hasColour) {
            out.push_back(child.colour);
            out.push_back(child.headsCode);
        }
    }
    return out;
}

uint16_t SegmentWriter::add(const Bytes& shape)
{
    // Rounds the end up to even: 5 bytes used gives 6, and 6 stays 6.
    size_t offset = (data.size() + 1) & ~size_t{1};
    if (offset > 0xFFFE) {
        throw std::length_error("shape offsets are 16-bit");
    }
    put(offset, shape);
    return static_cast<uint16_t>(offset);
}

void SegmentWriter::put(size_t offset, const Bytes& shape)
{
    if (offset + shape.size() > kSegmentSize) {
        throw std::length_error("shape does not fit in the segment");
    }
    // Grows but never shrinks, so overwriting earlier bytes keeps what follows them; a gap before
    // the offset is zero-filled.
    if (data.size() < offset + shape.size()) {
        data.resize(offset + shape.size(), 0);
    }
    std::copy(shape.begin(), shape.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
}

void SegmentWriter::copyTo(uint8_t* destination, size_t size) const
{
    std::memset(destination, 0, size);
    std::memcpy(destination, data.data(), std::min(size, data.size()));
}

} // namespace qmdata
