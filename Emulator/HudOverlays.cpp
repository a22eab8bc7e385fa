#include "HudOverlays.h"

#include "CCGLRenderer.h"
#include "CCLabelTTF.h"
#include "CCTexture2D.h"
#include "RegularFile.h"
#include "ScreenRenderer.h"
#include "Texture.h"

#include <GL/glew.h>

#include <cstdio>

namespace {

class TexturePicture : public QmHudPicture {
public:
    ~TexturePicture() override { releaseTexture(texture); }
    Texture texture;
};

// A label the caption keeps alive; its texture carries the text's pixels.
class CaptionPicture : public QmHudPicture {
public:
    explicit CaptionPicture(cocos2d::CCLabelTTF* label) : label(label) { label->retain(); }
    ~CaptionPicture() override { label->release(); }
    CaptionPicture(const CaptionPicture&) = delete;
    CaptionPicture& operator=(const CaptionPicture&) = delete;

    cocos2d::CCLabelTTF* label;
};

} // namespace

void enableHudBlending()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

QmHostServices::Viewport hudViewport(const ScreenRenderer& renderer)
{
    return {renderer.viewportWidth, renderer.viewportHeight};
}

void setHudOpacity(ScreenRenderer& renderer, float opacity)
{
    renderer.setOpacityUniform(opacity);
}

std::unique_ptr<QmHudPicture> loadHudPicture(const std::string& path)
{
    // Only a regular file is opened, and never blocking.
    StdioFile file = openRegularStream(path);
    if (!file) {
        return nullptr;
    }
    auto picture = std::make_unique<TexturePicture>();
    loadPngTexture(picture->texture, file.release());
    picture->width = static_cast<float>(picture->texture.width);
    picture->height = static_cast<float>(picture->texture.height);
    return picture;
}

void drawHudPicture(const QmHudPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const auto* texture = dynamic_cast<const TexturePicture*>(&picture);
    if (!texture) {
        return;
    }
    drawTextureQuad(texture->texture, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                    static_cast<float>(height));
}

std::unique_ptr<QmHudPicture> makeHudCaption(const std::string& text, const std::string& font, int32_t size)
{
    cocos2d::CCLabelTTF* label =
        cocos2d::CCLabelTTF::labelWithString(text.c_str(), font.c_str(), static_cast<float>(size));
    if (!label) {
        return nullptr;
    }
    auto caption = std::make_unique<CaptionPicture>(label);
    // The texture's pixel size times the used fraction is the text's size.
    const cocos2d::CCSize used = label->getContentSize();
    caption->width = used.width;
    caption->height = used.height;
    return caption;
}

void drawHudCaption(const QmHudPicture& caption, float x, float y)
{
    const auto* picture = dynamic_cast<const CaptionPicture*>(&caption);
    if (!picture) {
        return;
    }
    const cocos2d::CCTexture2D* labelTexture = picture->label->getTexture();
    const unsigned int name = cocos2d::CCGLRenderer::textureName(labelTexture);
    if (name == 0 || labelTexture->getPixelsWide() == 0 || labelTexture->getPixelsHigh() == 0) {
        // A label made without the GL renderer has no GL picture; a quad of
        // texture 0 would cover the game picture.
        return;
    }
    Texture texture;
    texture.name = name;
    texture.width = static_cast<int32_t>(labelTexture->getPixelsWide());
    texture.height = static_cast<int32_t>(labelTexture->getPixelsHigh());
    texture.u = caption.width / static_cast<float>(texture.width);
    texture.v = caption.height / static_cast<float>(texture.height);

    // The engine keeps its pictures premultiplied: the caption blends as one,
    // in red, and the overlays' own blending and white tint are given back.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    drawTextureQuad(texture, x, y, caption.width, caption.height);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
