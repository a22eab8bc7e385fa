/*
 * Maps part and resource numbers to files under a data root and writes them. The write functions
 * all end in writeResource, which takes its path from resourcePath. writePart looks up its three
 * numbers first, so an unknown part throws before a file is touched.
 */
#include "qmdata/ResourceWriter.h"

#include <cstdio>
#include <stdexcept>

namespace qmdata {

namespace {

constexpr int kFirstPart = 16000;
// Indexed by part minus 16000. The last two rows are equal, so parts 16008 and 16009 share their
// files and writing one replaces the other's.
constexpr PartFiles kPartTable[] = {
    {20, 21, 22}, {23, 24, 25}, {26, 27, 28}, {29, 30, 31},    {32, 33, 34},
    {35, 36, 37}, {38, 39, 40}, {41, 42, 43}, {125, 126, 127}, {125, 126, 127},
};

} // namespace

Bytes PaletteBank::bytes() const
{
    Bytes out;
    out.reserve(kPaletteBankSize);
    for (const auto& palette : palettes) {
        for (uint16_t colour : palette) {
            // High byte first whatever the host: 0x0F80 becomes 0F 80.
            putBigEndian16(out, colour);
        }
    }
    return out;
}

PartFiles partFiles(int part)
{
    int index = part - kFirstPart;
    // Part 16010 gives index 10, one past the last row, and is refused.
    if (index < 0 || index >= static_cast<int>(std::size(kPartTable))) {
        throw std::out_of_range("no part " + std::to_string(part));
    }
    return kPartTable[index];
}

std::string resourceFileName(int number)
{
    char name[32];
    // Pads to at least three digits: 7 gives FILE007.DAT.
    std::snprintf(name, sizeof name, "FILE%03d.DAT", number);
    return name;
}

std::filesystem::path resourcePath(const std::filesystem::path& root, int number)
{
    return root / "game" / "DAT" / resourceFileName(number);
}

void writeResource(const std::filesystem::path& root, int number, const Bytes& bytes)
{
    writeFile(resourcePath(root, number), bytes);
}

void writePaletteBank(const std::filesystem::path& root, int number, const PaletteBank& bank)
{
    writeResource(root, number, bank.bytes());
}

void writePart(const std::filesystem::path& root, int part, const PaletteBank& bank, const Bytes& bytecode,
               const Bytes& polygons)
{
    PartFiles files = partFiles(part);
    writePaletteBank(root, files.paletteBank, bank);
    writeResource(root, files.bytecode, bytecode);
    writeResource(root, files.polygons, polygons);
}

void writeSharedPolygons(const std::filesystem::path& root, const Bytes& polygons)
{
    writeResource(root, kSharedPolygonsFile, polygons);
}

} // namespace qmdata
