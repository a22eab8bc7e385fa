#pragma once

#include "qmdata/QmDataFiles.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qmdata {

// The classic resource files "FILE%03d.DAT" in "game/DAT/" of a data root
// (the folder that holds "game"): palette banks, bytecode and polygon
// segments. Bytecode and polygons are written as raw bytes.

constexpr int kPalettesPerBank = 64;
constexpr int kColoursPerPalette = 16;
constexpr size_t kPaletteBankSize = kPalettesPerBank * kColoursPerPalette * 2;
constexpr int kSharedPolygonsFile = 17;

// A classic colour word 0x0RGB from three 4-bit components.
constexpr uint16_t rgb4(int red, int green, int blue)
{
    return static_cast<uint16_t>((red & 0xF) << 8 | (green & 0xF) << 4 | (blue & 0xF));
}

// 64 palettes of 16 colours; written as big-endian words, palette by palette.
struct PaletteBank {
    std::array<std::array<uint16_t, kColoursPerPalette>, kPalettesPerBank> palettes{};

    Bytes bytes() const;
};

// The resource numbers of a part's palette bank, bytecode and polygons.
struct PartFiles {
    int paletteBank;
    int bytecode;
    int polygons;
};

// The files of parts 16000-16009; throws std::out_of_range for other parts.
PartFiles partFiles(int part);

std::string resourceFileName(int number);
std::filesystem::path resourcePath(const std::filesystem::path& root, int number);

void writeResource(const std::filesystem::path& root, int number, const Bytes& bytes);
void writePaletteBank(const std::filesystem::path& root, int number, const PaletteBank& bank);

// Writes the three files of a part under their numbers from the part table.
void writePart(const std::filesystem::path& root, int part, const PaletteBank& bank, const Bytes& bytecode,
               const Bytes& polygons);

// Writes "FILE017.DAT", the polygons shared by all parts.
void writeSharedPolygons(const std::filesystem::path& root, const Bytes& polygons);

} // namespace qmdata
