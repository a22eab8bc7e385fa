#pragma once

#include "CCRenderer.h"

#include <array>

namespace cocos2d {

class CCTexture2D;

// Draws the director's frames with the fixed-function pipeline of an OpenGL
// 2.0 compatibility context (entry points through GLEW).
//
// Alpha is premultiplied throughout: pictures are premultiplied when they are
// uploaded, a quad's colour is its tint times its opacity with the opacity as
// alpha, and quads blend with (GL_ONE, GL_ONE_MINUS_SRC_ALPHA). Labels arrive
// as white glyphs whose alpha is the coverage, so they take the same path.
//
// Each frame sets the whole state it draws with (projection in window points,
// origin lower left; viewport; blending; texturing; client arrays), so it
// does not rely on what another user of the context left behind, and it
// changes nothing a push of all attributes, client attributes and the
// projection and modelview matrices does not save. Making a texture leaves
// the context's state as it was.
class CCGLRenderer : public CCRenderer {
public:
    // Makes a GL renderer the director's backend, for the GL context current
    // on the calling thread (the GL view's, once its window exists). Call it
    // before the first texture is made: textures made before keep no GL
    // picture and are not drawn. False, and the director keeps its renderer,
    // when the context offers no OpenGL 2.0.
    static bool install();

    std::unique_ptr<CCRendererTexture> createTexture(const CCImage& image) override;
    void beginFrame(const CCSize& winSize) override;
    void draw(const CCDrawCommand& command) override;
    void endFrame() override;

    // The GL texture name behind a texture this backend made; 0 for none.
    static unsigned int textureName(const CCTexture2D* texture);

private:
    // The current quad, which the client arrays point at.
    std::array<float, 8> m_vertices{};
    std::array<float, 8> m_texCoords{};
};

} // namespace cocos2d
