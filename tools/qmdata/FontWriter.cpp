#include "qmdata/FontWriter.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qmdata {

namespace {

void put16(Bytes& out, int value)
{
    putBigEndian16(out, static_cast<uint16_t>(value));
}

void put32(Bytes& out, uint32_t value)
{
    put16(out, static_cast<int>(value >> 16));
    put16(out, static_cast<int>(value & 0xFFFF));
}

void padTo4(Bytes& bytes)
{
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
}

uint32_t tableChecksum(Bytes bytes)
{
    padTo4(bytes);
    uint32_t sum = 0;
    for (size_t at = 0; at < bytes.size(); at += 4) {
        sum += uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    }
    return sum;
}

struct Point {
    int x;
    int y;
};
using Contour = std::array<Point, 4>;

struct Box {
    int xMin = 0;
    int yMin = 0;
    int xMax = 0;
    int yMax = 0;
};

using CellInk = std::function<bool(int x, int y)>;

// A rectangle per run of ink in each row, traced clockwise (ink on the
// right), in font units with y up from the baseline.
std::vector<Contour> glyphContours(const PixelFace& face, const CellInk& ink)
{
    std::vector<Contour> contours;
    for (int row = 0; row < face.rows; ++row) {
        const int top = (face.baselineRow - row) * face.unitsPerPixel;
        const int bottom = top - face.unitsPerPixel;
        for (int x = 0; x < face.columns;) {
            if (!ink(x, row)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < face.columns && ink(x, row)) {
                ++x;
            }
            const int left = start * face.unitsPerPixel;
            const int right = x * face.unitsPerPixel;
            contours.push_back({Point{left, bottom}, Point{left, top}, Point{right, top}, Point{right, bottom}});
        }
    }
    return contours;
}

Box boundsOf(const std::vector<Contour>& contours)
{
    Box box{contours[0][0].x, contours[0][0].y, contours[0][0].x, contours[0][0].y};
    for (const Contour& contour : contours) {
        for (const Point& point : contour) {
            box.xMin = std::min(box.xMin, point.x);
            box.yMin = std::min(box.yMin, point.y);
            box.xMax = std::max(box.xMax, point.x);
            box.yMax = std::max(box.yMax, point.y);
        }
    }
    return box;
}

// A simple glyph: every point on the curve, coordinates as 16-bit deltas.
Bytes glyphData(const std::vector<Contour>& contours, const Box& box)
{
    Bytes out;
    put16(out, static_cast<int>(contours.size()));
    put16(out, box.xMin);
    put16(out, box.yMin);
    put16(out, box.xMax);
    put16(out, box.yMax);
    for (size_t index = 0; index < contours.size(); ++index) {
        put16(out, static_cast<int>(index * 4 + 3));
    }
    put16(out, 0); // no instructions
    constexpr uint8_t kOnCurve = 0x01;
    out.insert(out.end(), contours.size() * 4, kOnCurve);
    for (bool xs : {true, false}) {
        int last = 0;
        for (const Contour& contour : contours) {
            for (const Point& point : contour) {
                const int value = xs ? point.x : point.y;
                put16(out, value - last);
                last = value;
            }
        }
    }
    padTo4(out);
    return out;
}

struct Glyphs {
    Bytes glyf;
    Bytes loca;
    Box bounds;
    int count = 0;
    int maxPoints = 0;
    int maxContours = 0;
    std::vector<int> bearings; // left side bearing of each glyph, font units
};

// Glyph 0 is the missing-glyph box, then one glyph per code of the face.
Glyphs buildGlyphs(const PixelFace& face)
{
    std::vector<CellInk> cells;
    cells.emplace_back([&face](int x, int y) { return missingGlyphInk(face, x, y); });
    for (char32_t code : face.codes) {
        cells.emplace_back([&face, code](int x, int y) { return face.ink(code, x, y); });
    }
    Glyphs glyphs;
    glyphs.count = static_cast<int>(cells.size());
    bool anyInk = false;
    put32(glyphs.loca, 0);
    for (const CellInk& cell : cells) {
        const std::vector<Contour> contours = glyphContours(face, cell);
        int bearing = 0;
        if (!contours.empty()) {
            const Box box = boundsOf(contours);
            const Bytes data = glyphData(contours, box);
            glyphs.glyf.insert(glyphs.glyf.end(), data.begin(), data.end());
            glyphs.maxContours = std::max(glyphs.maxContours, static_cast<int>(contours.size()));
            glyphs.maxPoints = std::max(glyphs.maxPoints, static_cast<int>(contours.size() * 4));
            glyphs.bounds = anyInk ? Box{std::min(glyphs.bounds.xMin, box.xMin), std::min(glyphs.bounds.yMin, box.yMin),
                                         std::max(glyphs.bounds.xMax, box.xMax), std::max(glyphs.bounds.yMax, box.yMax)}
                                   : box;
            anyInk = true;
            bearing = box.xMin;
        }
        glyphs.bearings.push_back(bearing);
        put32(glyphs.loca, static_cast<uint32_t>(glyphs.glyf.size())); // a glyph without ink ends where it starts
    }
    return glyphs;
}

Bytes headTable(const PixelFace& face, const Glyphs& glyphs)
{
    Bytes out;
    put32(out, 0x00010000); // version
    put32(out, 0x00010000); // font revision
    put32(out, 0);          // checksum adjustment, set once the file is whole
    put32(out, 0x5F0F3CF5); // magic number
    put16(out, 0x000B);     // baseline at y 0, left side bearing at x 0, integer sizes
    put16(out, face.unitsPerEm);
    for (int word = 0; word < 8; ++word) {
        put16(out, 0); // created and modified: 0
    }
    put16(out, glyphs.bounds.xMin);
    put16(out, glyphs.bounds.yMin);
    put16(out, glyphs.bounds.xMax);
    put16(out, glyphs.bounds.yMax);
    put16(out, 0); // mac style
    put16(out, 8); // smallest readable size in pixels
    put16(out, 2); // font direction hint
    put16(out, 1); // long loca offsets
    put16(out, 0); // glyph data format
    return out;
}

Bytes hheaTable(const PixelFace& face, const Glyphs& glyphs)
{
    Bytes out;
    put32(out, 0x00010000);
    put16(out, face.baselineRow * face.unitsPerPixel);                  // ascender
    put16(out, (face.baselineRow - face.rows) * face.unitsPerPixel);    // descender
    put16(out, face.unitsPerPixel);                                     // line gap
    put16(out, face.advance * face.unitsPerPixel);                      // widest advance
    put16(out, 0);                                                      // least left side bearing
    put16(out, face.advance * face.unitsPerPixel - glyphs.bounds.xMax); // least right side bearing
    put16(out, glyphs.bounds.xMax);                                     // widest extent
    put16(out, 1);                                                      // upright caret
    put16(out, 0);
    put16(out, 0);
    for (int word = 0; word < 5; ++word) {
        put16(out, 0); // reserved, then metric data format 0
    }
    put16(out, glyphs.count); // every glyph has its own metrics
    return out;
}

Bytes maxpTable(const Glyphs& glyphs)
{
    Bytes out;
    put32(out, 0x00010000);
    put16(out, glyphs.count);
    put16(out, glyphs.maxPoints);
    put16(out, glyphs.maxContours);
    put16(out, 0); // composite points
    put16(out, 0); // composite contours
    put16(out, 2); // zones
    for (int word = 0; word < 8; ++word) {
        put16(out, 0); // no hinting program, no components
    }
    return out;
}

// Every glyph advances the same width; the left side bearing is the pixel
// column where its outline starts (0 for a glyph without ink).
Bytes hmtxTable(const PixelFace& face, const Glyphs& glyphs)
{
    Bytes out;
    for (int bearing : glyphs.bearings) {
        put16(out, face.advance * face.unitsPerPixel);
        put16(out, bearing);
    }
    return out;
}

// A run of codes that map to consecutive glyphs.
struct Segment {
    int start;
    int end;
    int firstGlyph;
};

std::vector<Segment> cmapSegments(const std::vector<char32_t>& codes)
{
    std::vector<Segment> segments;
    for (size_t index = 0; index < codes.size(); ++index) {
        const int code = static_cast<int>(codes[index]);
        if (!segments.empty() && segments.back().end + 1 == code) {
            segments.back().end = code;
        } else {
            segments.push_back({code, code, static_cast<int>(index) + 1});
        }
    }
    segments.push_back({0xFFFF, 0xFFFF, 0}); // the closing segment maps to glyph 0
    return segments;
}

// The largest power of two not above a count, and its exponent: the binary
// search fields of the table directory and of a format 4 cmap.
struct SearchFields {
    int power = 1;
    int exponent = 0;
};

SearchFields searchFields(int count)
{
    SearchFields fields;
    while (fields.power * 2 <= count) {
        fields.power *= 2;
        ++fields.exponent;
    }
    return fields;
}

// Unicode (platform 3, encoding 1), format 4: one segment per run of
// consecutive codes, then the closing one; each maps by a delta.
Bytes cmapTable(const PixelFace& face)
{
    const std::vector<Segment> segments = cmapSegments(face.codes);
    const int count = static_cast<int>(segments.size());
    const SearchFields search = searchFields(count);
    Bytes out;
    put16(out, 0); // version
    put16(out, 1); // one encoding
    put16(out, 3);
    put16(out, 1);
    put32(out, 12);
    put16(out, 4);              // format
    put16(out, 16 + 8 * count); // length
    put16(out, 0);              // language
    put16(out, 2 * count);      // segment count x 2
    put16(out, 2 * search.power); // search range
    put16(out, search.exponent);  // entry selector
    put16(out, 2 * count - 2 * search.power);
    for (const Segment& segment : segments) {
        put16(out, segment.end);
    }
    put16(out, 0); // pad
    for (const Segment& segment : segments) {
        put16(out, segment.start);
    }
    for (const Segment& segment : segments) {
        put16(out, segment.firstGlyph - segment.start); // taken modulo 65536
    }
    for (size_t index = 0; index < segments.size(); ++index) {
        put16(out, 0); // no range offsets
    }
    return out;
}

Bytes nameTable(const PixelFace& face)
{
    const std::string postScript = [&face] {
        std::string name;
        std::copy_if(face.family.begin(), face.family.end(), std::back_inserter(name), [](char c) { return c != ' '; });
        return name;
    }();
    const std::pair<int, std::string> names[] = {{1, face.family}, {2, "Regular"}, {4, face.family}, {6, postScript}};
    Bytes records;
    Bytes strings;
    for (const auto& [id, text] : names) {
        put16(records, 3);      // Windows
        put16(records, 1);      // Unicode BMP
        put16(records, 0x0409); // English
        put16(records, id);
        put16(records, static_cast<int>(text.size() * 2));
        put16(records, static_cast<int>(strings.size()));
        for (char c : text) {
            put16(strings, static_cast<uint8_t>(c)); // UTF-16 big-endian of ASCII
        }
    }
    Bytes out;
    put16(out, 0);
    put16(out, static_cast<int>(std::size(names)));
    put16(out, static_cast<int>(6 + records.size()));
    out.insert(out.end(), records.begin(), records.end());
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

Bytes postTable(const PixelFace& face)
{
    Bytes out;
    put32(out, 0x00030000);             // no glyph names
    put32(out, 0);                      // upright
    put16(out, -face.unitsPerPixel);    // underline position
    put16(out, face.unitsPerPixel / 2); // underline thickness
    put32(out, 1);                      // fixed pitch
    for (int word = 0; word < 4; ++word) {
        put32(out, 0);
    }
    return out;
}

void checkCodes(const std::vector<char32_t>& codes)
{
    for (size_t index = 0; index < codes.size(); ++index) {
        if (codes[index] >= 0xFFFF || (index > 0 && codes[index] <= codes[index - 1])) {
            throw std::invalid_argument("a pixel face's codes must ascend and lie in the BMP");
        }
    }
}

} // namespace

std::vector<char32_t> codeRange(char32_t first, char32_t last)
{
    std::vector<char32_t> codes;
    for (char32_t code = first; code <= last; ++code) {
        codes.push_back(code);
    }
    return codes;
}

bool missingGlyphInk(const PixelFace& face, int x, int y)
{
    const int right = face.columns - 1;
    const int bottom = face.baselineRow - 1;
    if (x < 0 || x > right || y < 0 || y > bottom) {
        return false;
    }
    return x == 0 || x == right || y == 0 || y == bottom;
}

Bytes trueTypeFont(const PixelFace& face)
{
    checkCodes(face.codes);
    const Glyphs glyphs = buildGlyphs(face);
    // Tables in tag order, as the directory lists them.
    const std::map<std::string, Bytes> tables = {
        {"cmap", cmapTable(face)},         {"glyf", glyphs.glyf},
        {"head", headTable(face, glyphs)}, {"hhea", hheaTable(face, glyphs)},
        {"hmtx", hmtxTable(face, glyphs)}, {"loca", glyphs.loca},
        {"maxp", maxpTable(glyphs)},       {"name", nameTable(face)},
        {"post", postTable(face)},
    };
    const int count = static_cast<int>(tables.size());
    const SearchFields search = searchFields(count);
    Bytes out;
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, search.power * 16);
    put16(out, search.exponent);
    put16(out, count * 16 - search.power * 16);
    uint32_t offset = static_cast<uint32_t>(12 + 16 * count);
    size_t headOffset = 0;
    Bytes body;
    for (const auto& [tag, data] : tables) {
        out.insert(out.end(), tag.begin(), tag.end());
        put32(out, tableChecksum(data));
        put32(out, offset);
        put32(out, static_cast<uint32_t>(data.size()));
        if (tag == "head") {
            headOffset = offset;
        }
        Bytes padded = data;
        padTo4(padded);
        body.insert(body.end(), padded.begin(), padded.end());
        offset += static_cast<uint32_t>(padded.size());
    }
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t adjustment = 0xB1B0AFBA - tableChecksum(out);
    for (int byte = 0; byte < 4; ++byte) {
        out[headOffset + 8 + size_t(byte)] = static_cast<uint8_t>(adjustment >> (24 - 8 * byte));
    }
    return out;
}

} // namespace qmdata
