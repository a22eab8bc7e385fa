#pragma once

#include "CCGeometry.h"
#include "ccTypes.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace cocos2d {

// A text laid out and drawn: white glyphs whose alpha is the coverage, rows
// top to bottom, at the given size (which the pixels may be clipped to).
struct RenderedText {
    int width = 0;  // content width in pixels
    int height = 0; // content height in pixels
    int pixelsWide = 0;
    int pixelsHigh = 0;
    std::vector<uint8_t> rgba;
};

// The labels' FreeType faces, loaded once per font file.
class FontCache {
public:
    static constexpr const char* kSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kSansBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr size_t kMaxFontFileSize = 32u * 1024u * 1024u;
    static constexpr int kMaxTextureSide = 4096;
    static constexpr int kMinPixelSize = 1;
    static constexpr int kMaxPixelSize = 512;

    static FontCache& instance();
    static void purge();

    // The font file a name stands for: the file itself when one exists (the
    // name, or the name with ".ttf"), else DejaVu Sans (bold for bold names).
    std::string resolve(const std::string& fontName);

    // Lays the text out and draws it. Dimensions of 0 size the text to its
    // lines; a width wraps the lines at it; a height fixes the box height.
    bool render(const std::string& fontName, float fontSize, const std::string& text, const CCSize& dimensions,
                CCTextAlignment alignment, RenderedText& out);

private:
    FontCache();
    ~FontCache();
    FT_Face face(const std::string& path);

    FT_Library m_library = nullptr;
    std::map<std::string, FT_Face> m_faces;
    std::set<std::string> m_reported;
};

} // namespace cocos2d
