/*
 * Turns a label's text into white RGBA pixels with FreeType. render finds the font file, takes its
 * cached face, splits the text into wrapped lines and then draws each glyph's coverage into the
 * alpha channel. Faces are shared by all labels and carry one current size and one glyph slot, so
 * each render sets the size before it reads metrics, and a loaded glyph lasts only until the next
 * load. Metrics and sizes pass through the FontLimits functions before they are used for layout or
 * allocation.
 */
#include "FontCache.h"

#include "CCFileUtils.h"
#include "CCLog.h"
#include "FontLimits.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace cocos2d {

namespace {

FontCache*& sharedInstance()
{
    static FontCache* instance = nullptr;
    return instance;
}

// Code points of UTF-8 text; a malformed byte stands for U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of bytes that follow: 110 one, 1110 two, 11110
        // three. 0xE2 >> 4 is 14, so two follow; a stray continuation byte gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text is malformed too. A single byte has nothing to
        // follow it, so its bound is one higher and always holds.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload, 5, 4 or 3 bits, and each later byte adds 6. C3
        // A9 gives 3, then 3 << 6 | 0x29 = U+00E9.
        uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3f);
        }
        if (!ok) {
            out.push_back(0xfffd);
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded by
            // itself: C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool isBoldName(const std::string& name)
{
    return name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos;
}

bool usableFile(const std::string& path)
{
    // With an error code the check answers false for a path it cannot examine, where the other
    // overload would throw.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The glyph that draws a character: the font's own, or its missing-glyph box
// (glyph 0) for a character it lacks, which is logged once per font and
// character.
FT_UInt glyphOrMissingBox(FT_Face face, uint32_t cp, std::set<std::string>& reported)
{
    const FT_UInt glyph = FT_Get_Char_Index(face, cp);
    if (glyph == 0) {
        const std::string family = face->family_name ? face->family_name : "";
        char key[16];
        std::snprintf(key, sizeof key, " U+%04X", static_cast<unsigned>(cp));
        if (reported.insert(family + key).second)
            CCLog("CCLabelTTF: font %s has no glyph for U+%04X; its missing-glyph box stands for it", family.c_str(),
                  static_cast<unsigned>(cp));
    }
    return glyph;
}

struct Line {
    std::vector<uint32_t> glyphs;
    long advance = 0; // 26.6
};

} // namespace

FontCache& FontCache::instance()
{
    if (!sharedInstance())
        sharedInstance() = new FontCache();
    return *sharedInstance();
}

void FontCache::purge()
{
    delete sharedInstance();
    sharedInstance() = nullptr;
}

FontCache::FontCache()
{
    if (FT_Init_FreeType(&m_library) != 0) {
        // With no library, face() refuses every file and render returns false.
        m_library = nullptr;
        CCLog("CCLabelTTF: FreeType cannot start; labels stay empty");
    }
}

FontCache::~FontCache()
{
    // Faces belong to the library and must be closed before it. A null entry is a font that failed
    // to load.
    for (auto& entry : m_faces)
        if (entry.second)
            FT_Done_Face(entry.second);
    if (m_library)
        FT_Done_FreeType(m_library);
}

std::string FontCache::resolve(const std::string& fontName)
{
    for (const std::string& candidate : {fontName, fontName + ".ttf"}) {
        std::string full = CCFileUtils::fullPathFromRelativePath(candidate.c_str());
        if (usableFile(full))
            return full;
    }
    // Only a name with a slash or a dot is reported as a missing file; a plain family name falls
    // back silently.
    bool looksLikePath = fontName.find('/') != std::string::npos || fontName.find('.') != std::string::npos;
    if (looksLikePath && m_reported.insert(fontName).second)
        CCLog("CCLabelTTF: font file %s is missing; using DejaVu Sans", fontName.c_str());
    return isBoldName(fontName) ? kSansBoldFont : kSansFont;
}

FT_Face FontCache::face(const std::string& path)
{
    auto found = m_faces.find(path);
    if (found != m_faces.end())
        return found->second;
    FT_Face loaded = nullptr;
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    // The tests run in this order so that FreeType opens a file only when the library exists and
    // the file's size is known and within the limit.
    if (!m_library || error || size > kMaxFontFileSize || FT_New_Face(m_library, path.c_str(), 0, &loaded) != 0) {
        loaded = nullptr;
        if (m_reported.insert(path).second)
            CCLog("CCLabelTTF: font file %s cannot be used", path.c_str());
    }
    // A failure is stored as null, so a bad file is not opened again until the cache is purged.
    m_faces[path] = loaded;
    return loaded;
}

bool FontCache::render(const std::string& fontName, float fontSize, const std::string& text, const CCSize& dimensions,
                       CCTextAlignment alignment, RenderedText& out)
{
    // Emptied first, so a failed render leaves no pixels of an earlier text.
    out = RenderedText();
    std::string path = resolve(fontName);
    FT_Face f = face(path);
    // A font file that exists but cannot be used gives way to DejaVu Sans. When that was the file
    // that failed, a second try would only find the same null.
    if (!f && path != kSansFont)
        f = face(isBoldName(fontName) ? kSansBoldFont : kSansFont);
    if (!f)
        return false;
    // Rounded to whole pixels and then clamped: 12.6 becomes 13, and 0 or a negative size becomes
    // 1.
    int pixelSize = std::clamp(static_cast<int>(std::lround(fontSize)), kMinPixelSize, kMaxPixelSize);
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return false;
    const long lineHeight = saneLineHeight(f->size->metrics.height, pixelSize);
    const long ascender = saneAscender(f->size->metrics.ascender, lineHeight);

    GlyphAdvances advances(f, pixelSize);
    auto advanceOf = [this, f, &advances](uint32_t cp) -> long {
        return advances.of(glyphOrMissingBox(f, cp, m_reported));
    };

    // Lines: split at line feeds, then wrapped at the box width on spaces (a
    // word wider than the box is broken between characters).
    const long wrapWidth = static_cast<long>(saneContentSide(dimensions.width)) * 64;
    std::vector<Line> lines(1);
    std::vector<uint32_t> glyphs = decodeUtf8(text);
    // Cut before layout, so the work below stays bounded however long the text is.
    if (glyphs.size() > FontLimits::kMaxGlyphs)
        glyphs.resize(FontLimits::kMaxGlyphs);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        uint32_t cp = glyphs[i];
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        long advance = advanceOf(cp);
        Line& line = lines.back();
        // An empty line takes any character, even one wider than the box, so each character finds
        // a place and no empty lines pile up.
        if (wrapWidth > 0 && line.advance + advance > wrapWidth && !line.glyphs.empty()) {
            Line next;
            auto space = std::find(line.glyphs.rbegin(), line.glyphs.rend(), static_cast<uint32_t>(' '));
            // The word being written moves down whole. With room for five equal characters, "ab
            // cd" followed by "e" has its space at index 2, so cut is 3: "cd" starts the next
            // line, "ab" stays without the space, and "e" then makes "cde". Without a space the
            // line stays as it is and only the new character moves.
            if (cp != ' ' && space != line.glyphs.rend()) {
                size_t cut = static_cast<size_t>(line.glyphs.rend() - space); // index after the space
                next.glyphs.assign(line.glyphs.begin() + static_cast<long>(cut), line.glyphs.end());
                line.glyphs.resize(cut - 1);
            }
            // Glyphs may have moved, so both widths are summed again; the advances come from the
            // cache.
            line.advance = 0;
            for (uint32_t g : line.glyphs)
                line.advance += advanceOf(g);
            for (uint32_t g : next.glyphs)
                next.advance += advanceOf(g);
            lines.push_back(std::move(next));
            // A space that does not fit is used up by the line break, so the next line does not
            // begin with it.
            if (cp == ' ')
                continue;
        }
        // The push above may have moved the vector's storage and left the reference "line"
        // dangling, so the last line is looked up again.
        lines.back().glyphs.push_back(cp);
        lines.back().advance += advance;
    }

    long widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, line.advance);
    const double linesHigh = static_cast<double>(lineHeight) * static_cast<double>(lines.size());
    // A given side wins; otherwise the box fits the text, with a part of a pixel rounded up: 130
    // units are 2.03 pixels, so 3.
    out.width = saneContentSide(dimensions.width > 0 ? dimensions.width : std::ceil(widest / 64.0));
    out.height = saneContentSide(dimensions.height > 0 ? dimensions.height : linesHigh);
    out.pixelsWide = std::min(out.width, kMaxTextureSide);
    out.pixelsHigh = std::min(out.height, kMaxTextureSide);
    out.rgba.assign(static_cast<size_t>(out.pixelsWide) * static_cast<size_t>(out.pixelsHigh) * 4, 0);
    // All pixels start white with alpha 0; drawing changes alpha alone.
    for (size_t p = 0; p + 3 < out.rgba.size(); p += 4)
        out.rgba[p] = out.rgba[p + 1] = out.rgba[p + 2] = 255;

    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        // Rounded up to whole pixels. A line wider than the box gets a negative start when centred
        // or right-aligned, and the bounds tests below drop what falls outside.
        long lineWidth = (line.advance + 63) / 64;
        long penX = 0;
        if (alignment == CCTextAlignmentCenter)
            penX = (out.width - lineWidth) / 2;
        else if (alignment == CCTextAlignmentRight)
            penX = out.width - lineWidth;
        long penX26 = penX * 64;
        // Rows count down from the top: at line height 16 and ascender 12 the second line's
        // baseline is row 28.
        long baseline = static_cast<long>(l) * lineHeight + ascender;
        for (uint32_t cp : line.glyphs) {
            if (!loadDrawableGlyph(f, glyphOrMissingBox(f, cp, m_reported), pixelSize)) {
                penX26 += advanceOf(cp); // laid out, not drawn
                continue;
            }
            const FT_Bitmap& bitmap = f->glyph->bitmap;
            long left = penX26 / 64 + f->glyph->bitmap_left;
            // bitmap_top is the height above the baseline, so it is subtracted, while bitmap_left
            // is added to the pen.
            long top = baseline - f->glyph->bitmap_top;
            for (unsigned int y = 0; y < bitmap.rows; ++y) {
                long py = top + static_cast<long>(y);
                if (py < 0 || py >= out.pixelsHigh)
                    continue;
                for (unsigned int x = 0; x < bitmap.width; ++x) {
                    long px = left + static_cast<long>(x);
                    if (px < 0 || px >= out.pixelsWide)
                        continue;
                    // Rows are pitch bytes apart, which can differ from the width.
                    uint8_t coverage = bitmap.buffer[static_cast<long>(y) * bitmap.pitch + x];
                    uint8_t& alpha = out.rgba[(static_cast<size_t>(py) * static_cast<size_t>(out.pixelsWide) +
                                               static_cast<size_t>(px)) *
                                                  4 +
                                              3];
                    // Where glyphs overlap the stronger coverage stays, 200 over 100 giving 200,
                    // so the value cannot overflow as a sum could.
                    alpha = std::max(alpha, coverage);
                }
            }
            penX26 += advanceOf(cp);
        }
    }
    return true;
}

} // namespace cocos2d
