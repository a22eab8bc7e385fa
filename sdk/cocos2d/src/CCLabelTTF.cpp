/*
 * A sprite that shows text by having FontCache draw it into a bitmap and turning that into a
 * texture. The init methods store font, box and alignment, then go through setString(), which
 * renders anew on each call, even for unchanged text.
 */
#include "CCLabelTTF.h"

#include "CCImage.h"
#include "CCTexture2D.h"
#include "FontCache.h"

namespace cocos2d {

CCLabelTTF* CCLabelTTF::labelWithString(const char* text, const char* fontName, float fontSize)
{
    auto* label = new CCLabelTTF();
    label->initWithString(text, fontName, fontSize);
    label->autorelease();
    return label;
}

CCLabelTTF* CCLabelTTF::labelWithString(const char* text, const CCSize& dimensions, CCTextAlignment alignment,
                                        const char* fontName, float fontSize)
{
    auto* label = new CCLabelTTF();
    label->initWithString(text, dimensions, alignment, fontName, fontSize);
    label->autorelease();
    return label;
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize)
{
    // A zero box stands for no given dimensions in this short form.
    return initWithString(text, CCSizeZero, CCTextAlignmentCenter, fontName, fontSize);
}

bool CCLabelTTF::initWithString(const char* text, const CCSize& dimensions, CCTextAlignment alignment,
                                const char* fontName, float fontSize)
{
    m_fontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    m_dimensions = dimensions;
    m_alignment = alignment;
    // Must come after the fields above, because render() reads them all.
    setString(text);
    return true;
}

void CCLabelTTF::setString(const char* text)
{
    m_string = text ? text : "";
    render();
}

void CCLabelTTF::render()
{
    RenderedText rendered;
    // When nothing can be rendered, the label loses its texture but still takes up the requested
    // box.
    if (!FontCache::instance().render(m_fontName, m_fFontSize, m_string, m_dimensions, m_alignment, rendered)) {
        setTexture(nullptr);
        setTextureRect(CCRect(0, 0, m_dimensions.width, m_dimensions.height));
        return;
    }
    CCImage image;
    image.initWithRgba(rendered.pixelsWide, rendered.pixelsHigh, std::move(rendered.rgba));
    auto* texture = new CCTexture2D();
    texture->initWithImage(image, std::string());
    setTexture(texture);
    // Gives up the reference from new, leaving the texture to the sprite.
    texture->release();
    // The rectangle covers the bitmap in pixels, while the content size uses the separate width
    // and height of the result. The two pairs may differ, so layout should rely on the content
    // size.
    m_obRect = CCRect(0, 0, static_cast<float>(rendered.pixelsWide), static_cast<float>(rendered.pixelsHigh));
    setContentSize(CCSize(static_cast<float>(rendered.width), static_cast<float>(rendered.height)));
}

} // namespace cocos2d
