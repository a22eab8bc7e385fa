#pragma once

// The demo data set: a few parts whose bytecode draws polygons, text and the
// Heads overlay on procedurally drawn backgrounds, with palette effects; the
// shared polygons, the fonts, the Heads bitmap, the backgrounds with their
// palettes, the language text files, the samples and music the parts ask
// for, and the on-screen controls layouts with their pictures. Each kind of
// file has its own writer, so that more kinds can be added beside them.
#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <filesystem>

namespace demo {

// Writes the whole set into root/game, the start-up's splash pictures into
// root/ressources/splash, the on-screen controls layouts and their pictures
// into root, the menu pictures under root/ressources and root/thumbs, and the
// credits texts under root/credits.
void writeDemoData(const std::filesystem::path& root);

// The file in root/game that marks the folder as the demo set.
inline constexpr const char* kDemoMarkFile = "game/DEMO_DATA.txt";
void writeDemoMark(const std::filesystem::path& root);

// Positions of the demo shapes in their polygon segments.
struct PartShapes {
    qmdata::Bytes segment;
    uint16_t square;
    uint16_t diamond;
    uint16_t bar;
    uint16_t group;
    // Groups that end in a Heads child: the left and the right quadrant of
    // the Heads bitmap on the render-size page, a plain face polygon on the
    // classic page.
    uint16_t leftPortrait;
    uint16_t rightPortrait;
};
struct SharedShapes {
    qmdata::Bytes segment;
    uint16_t star;
};

PartShapes partShapes(int part);
SharedShapes sharedShapes();

// Ids of the backgrounds the parts load: high-resolution ones (one per part)
// and the classic one shown on the 320x200 pages.
constexpr uint16_t kDayBackground = 3001;
constexpr uint16_t kSunsetBackground = 3002;
constexpr uint16_t kNightBackground = 3003;
constexpr uint16_t kClassicBackground = 67;

// One writer per kind of file.
void writeParts(const std::filesystem::path& root);
void writeSharedPolygons(const std::filesystem::path& root);
void writeTexts(const std::filesystem::path& root);
void writeFonts(const std::filesystem::path& root);
// The menus' font "ressources/fonts/Pixel Arial 11.ttf": the game font's
// glyphs and the letters the menus' languages add to ASCII, as a TrueType
// font whose missing-glyph box is drawn for any other character.
void writeMenuFont(const std::filesystem::path& root);
void writeHeads(const std::filesystem::path& root);
void writeBackgrounds(const std::filesystem::path& root);
void writeSpecialPalettes(const std::filesystem::path& root);
void writeSounds(const std::filesystem::path& root);
void writeMenuScreens(const std::filesystem::path& root);
void writeSplashPictures(const std::filesystem::path& root);
// The settings screen's background and buttons, under root/ressources.
void writeSettingsScreen(const std::filesystem::path& root);
// The controls screen's help pictures and kind arrows, into root/ressources.
void writeControlsScreenPictures(const std::filesystem::path& root);
void writeControls(const std::filesystem::path& root);
// The level select's background, arrows, back button and chapter pictures,
// under root/ressources and root/thumbs.
void writeLevelSelectPictures(const std::filesystem::path& root);

// Whether pixel (x, y) of the demo font's 16x16 cell of a byte code is ink.
bool glyphInk(uint8_t code, int x, int y);

// The menu font's cell: pixels across and down (the last row descends) and
// the advance from one glyph to the next.
struct GlyphCell {
    int columns;
    int rows;
    int advance;
};
inline constexpr GlyphCell kMenuGlyph{5, 8, 6};
// Whether pixel (x, y) of the menu font's glyph of a character is ink (none
// for a character the font lacks).
bool menuGlyphInk(char32_t code, int x, int y);
void writePauseMenuPictures(const std::filesystem::path& root);

} // namespace demo
