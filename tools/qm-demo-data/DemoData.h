#pragma once

// The demo data set: a few parts whose bytecode animates polygons on several
// threads, the shared polygons and the language text files. Each kind of file
// has its own writer, so that more kinds can be added beside them.
#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <filesystem>

namespace demo {

// Writes the whole set into root/game.
void writeDemoData(const std::filesystem::path& root);

// Positions of the demo shapes in their polygon segments.
struct PartShapes {
    qmdata::Bytes segment;
    uint16_t square;
    uint16_t diamond;
    uint16_t bar;
    uint16_t group;
};
struct SharedShapes {
    qmdata::Bytes segment;
    uint16_t star;
};

PartShapes partShapes(int part);
SharedShapes sharedShapes();

// One writer per kind of file.
void writeParts(const std::filesystem::path& root);
void writeSharedPolygons(const std::filesystem::path& root);
void writeTexts(const std::filesystem::path& root);

} // namespace demo
