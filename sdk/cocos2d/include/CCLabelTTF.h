#pragma once

#include "CCProtocols.h"
#include "CCSprite.h"
#include "ccTypes.h"

#include <string>

namespace cocos2d {

// A text drawn with a TrueType font. The font name is a file path when such a
// file exists (with or without ".ttf"); the families of the other platform
// ("Thonburi", "Thonburi-Bold", ...) and missing files fall back to DejaVu
// Sans, bold for bold names. Without dimensions the content size is the
// text's size (lines times the font's line height, so an empty label is one
// line high); with dimensions it is the box, the lines wrapped at its width and
// aligned in it.
class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    static CCLabelTTF* labelWithString(const char* text, const char* fontName, float fontSize);
    static CCLabelTTF* labelWithString(const char* text, const CCSize& dimensions, CCTextAlignment alignment,
                                       const char* fontName, float fontSize);

    bool initWithString(const char* text, const char* fontName, float fontSize);
    bool initWithString(const char* text, const CCSize& dimensions, CCTextAlignment alignment, const char* fontName,
                        float fontSize);

    void setString(const char* text) override;
    const char* getString() override { return m_string.c_str(); }

    const std::string& getFontName() const { return m_fontName; }
    float getFontSize() const { return m_fFontSize; }

protected:
    const char* drawnText() const override { return m_string.c_str(); }

private:
    void render();

    std::string m_string;
    std::string m_fontName;
    float m_fFontSize = 0;
    CCSize m_dimensions;
    CCTextAlignment m_alignment = CCTextAlignmentCenter;
};

} // namespace cocos2d
