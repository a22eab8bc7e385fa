#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QmEngine;
struct QmBmp;

namespace qmsave {
class Reader;
class Writer;
} // namespace qmsave

// A 256-colour palette; entries are 0x00RRGGBB.
using Palette = std::array<uint32_t, 256>;

// An 8-bit bitmap kept at its own size (fonts, Heads).
struct QmBitmap {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

// The engine's video: two sets of four 8-bit paletted pages, one at the render
// size chosen by the game interface and one at the classic 320x200 size; every
// drawing request of the VM acts on both sets. Owned by the engine.
class QmVideo {
public:
    static constexpr int kClassicWidth = 320;
    static constexpr int kClassicHeight = 200;
    static constexpr int kClassicPageSize = kClassicWidth * kClassicHeight;
    static constexpr int kPageCount = 4;
    static constexpr int kPolygonSegmentSize = 150000;
    static constexpr int kPaletteBankSize = 2048;
    static constexpr int kReciprocalTableSize = 1024;
    static constexpr int kSpecialPaletteSlots = 12;

    // Page ids as the bytecode gives them; 0-3 name a page, others page 0.
    static constexpr uint8_t kPageBack = 0xFF;
    static constexpr uint8_t kPageDisplayed = 0xFE;

    // Drawing colours that are effects: translucency (pixel or 0x80) and a
    // copy of page 0 of the same set (reveals the background). Colours with
    // bit 7 set mean: each polygon keeps its own colour.
    static constexpr uint8_t kColourTranslucent = 0x10;
    static constexpr uint8_t kColourReveal = 0x11;
    static constexpr uint8_t kColourOwn = 0xFF;

    static constexpr uint16_t kNoPaletteRequest = 0xFFFF;
    enum FadeMode : int32_t { kFadeNone = 0, kFadeIn = 1, kFadeOut = 2 };
    static constexpr int32_t kFadeLevelFull = 32;

    using PolygonSegment = std::array<uint8_t, kPolygonSegmentSize>;
    using ClassicPage = std::array<uint8_t, kClassicPageSize>;

    explicit QmVideo(QmEngine& engine);
    ~QmVideo();
    QmVideo(const QmVideo&) = delete;
    QmVideo& operator=(const QmVideo&) = delete;

    // The page size and scale the video takes for an owner's render size:
    // the owner's width, and the height that keeps the classic aspect.
    struct Geometry {
        int32_t width;
        int32_t height;
        float scaleX;
        float scaleY;
    };
    static Geometry geometryFor(int32_t ownerWidth, int32_t ownerHeight);

    // The video's block of a save state. checkState walks a block without
    // changing anything and fails the reader on a bad tag or range; readState
    // applies a block that passed the check, for an owner already resized to
    // the block's render size.
    void writeState(qmsave::Writer& out) const;
    void readState(qmsave::Reader& in);
    static bool checkState(qmsave::Reader& in, int32_t ownerWidth, int32_t ownerHeight, bool highResOnly);

    // Drawing charges the running turn of the engine (QmEngine::spendWork)
    // for the pixels it walks, so that every unit costs about as much time as
    // an instruction: a filled row one unit plus one per kSpanPixelsPerUnit of
    // its length, a pixel-by-pixel loop (glyphs, the Heads overlay) one per
    // kPixelsPerUnit. False once the turn's budget is spent: the drawing then
    // stops where it is.
    static constexpr int64_t kSpanPixelsPerUnit = 16;
    static constexpr int64_t kPixelsPerUnit = 2;
    bool spendRows(int64_t rows, int64_t rowLength) { return spendWork(rows * (1 + rowLength / kSpanPixelsPerUnit)); }
    bool spendPixels(int64_t pixels) { return spendWork(pixels / kPixelsPerUnit); }
    bool spendWork(int64_t units);
    bool workSpent() const;

    // Pages.
    void setResolution(int width, int height);
    void clearPages();
    static int pageNumber(uint8_t id, int backPage, int displayedPage);
    uint8_t* hiResPage(uint8_t id);
    uint8_t* classicPage(uint8_t id);
    uint8_t* hiResWorkPage() { return renderPages[workPage].data(); }
    uint8_t* classicWorkPage() { return classicPages[classicWorkPageNumber].data(); }
    void selectPage(uint8_t id);
    void fillPage(uint8_t id, uint8_t colour);
    void copyPage(uint8_t source, uint8_t destination);

    // Shapes. The position is an offset into currentSegment; x and y are the
    // centre in 320x200 coordinates; zoom 64 is the unscaled size.
    void drawShapeHiRes(uint16_t shape, int16_t x, int16_t y, uint16_t zoom, uint8_t colour);
    void drawShapeClassic(uint16_t shape, int16_t x, int16_t y, uint16_t zoom, uint8_t colour);
    void drawPointHiRes(uint8_t colour, int16_t x, int16_t y);

    // Palettes, display update, backgrounds.
    void updateDisplay(uint8_t id);
    void decodePalette();
    void applyPaletteEffects();
    void loadBackground(int16_t resourceId);
    void loadHiResBackground(int16_t resourceId, uint8_t* destination);
    // Entries 0 to count - 1 of destination := the palette of a BMP file;
    // false (destination unchanged) when the file is missing or malformed.
    bool readBmpPalette(const std::string& name, Palette& destination);
    // A BMP at its own size; a missing or malformed file gives a 1x1 bitmap
    // of colour 0.
    QmBitmap readBmp(const std::string& name);
    // Draws a BMP's pixels into a destination of the given size: copied row
    // by row at the same size, else scaled nearest-neighbour. A band offset b
    // moves each pixel p to p + (p div 112 + 1) * b (modulo 256).
    static void blitBmp(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, const QmBmp& bmp,
                        int bandOffset);
    // Loads the fonts, the Heads bitmap and the special palettes.
    void loadBitmapsAndPalettes();
    // The file of the render-size font: "Font.bgz" above render height 320,
    // else "Font_small.bgz".
    static const char* fontFileForHeight(int32_t renderHeight);
    // "dataWxH/WxH_" for the seven render sizes that have a background
    // folder; empty for any other width.
    std::string renderSizeFilePrefix() const;
    // Displayed entries first to first + 103 := entries 0-103 of a special
    // palette slot.
    void applySpecialPalette(int first, int slot);

    // Text and the Heads overlay.
    void drawString(uint16_t textId, int16_t column, int16_t y, uint8_t colour);
    void drawChar(uint8_t code, int column, int y, uint8_t colour);
    void drawHeadsOverlay(int16_t x, int16_t y, bool right);

    // The pages the game interface shows, handed to whoever asks: the
    // displayed pages as the last display update (or resize) left them, or
    // the page a save state's interface block names; null for none. They are
    // shown through displayPalette.
    static constexpr int kNoShownPage = -1;
    void showDisplayedPages();
    void showPage(int page, bool withClassicPage);
    int shownPageNumber() const { return shownRenderPage_; }
    const uint8_t* shownRenderPage() const;
    const uint8_t* shownClassicPage() const;

    QmEngine& engine;
    std::array<std::vector<uint8_t>, kPageCount> renderPages;
    int backPage = 1;
    int displayedPage = 0;
    int workPage = 1;
    std::array<ClassicPage, kPageCount> classicPages{};
    int classicBackPageNumber = 1;
    int classicDisplayedPageNumber = 0;
    int classicWorkPageNumber = 1;
    std::array<int16_t, kReciprocalTableSize> reciprocalTable{};

    // Background palette state.
    uint8_t bgPalettePending = 0;
    uint8_t useAltPalette = 0;
    Palette backgroundPalette{};
    Palette tPalette{};
    Palette pPalette{};
    uint8_t reservedZero = 0;
    uint8_t tPresent = 0;
    uint8_t pPresent = 0;
    Palette displayPalette{};
    Palette fadeSource{};
    std::array<Palette, kSpecialPaletteSlots + 1> specialPalettes{}; // slots 1-12; 0 unused
    std::array<uint8_t, kPaletteBankSize> paletteBank{};

    PolygonSegment partPolygons{};
    PolygonSegment sharedPolygons{};
    const PolygonSegment* currentSegment = &partPolygons;

    int32_t fadeMode = kFadeNone;
    uint16_t requestedPalette = kNoPaletteRequest;
    uint16_t currentPalette = 0;
    int32_t fadeLevel = 0;
    int32_t alternation = 0;

    int32_t width = 0;
    int32_t height = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    QmBitmap font;
    QmBitmap smallFont;
    QmBitmap heads;

private:
    int shownRenderPage_ = kNoShownPage;
    int shownClassicPage_ = kNoShownPage;
};
