/*
 * Draws textured quads through OpenGL's fixed-function pipeline. install checks the current
 * context and hands a renderer to the director; createTexture turns a picture into a GL texture
 * held by an object that frees it. In a frame, beginFrame sets the state and points the client
 * arrays at two member arrays, each draw rewrites those arrays and issues one strip, and endFrame
 * switches the arrays off, so the calls must come in that order.
 */
#include "CCGLRenderer.h"

#include "CCDirector.h"
#include "CCImage.h"
#include "CCLog.h"
#include "CCTexture2D.h"

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace cocos2d {

namespace {

// Far enough for any z the nodes use; the engine draws without depth test.
constexpr double kOrthoDepth = 1024;

// One GL texture; freed with the texture that owns it.
class GLTexture : public CCRendererTexture {
public:
    GLTexture(GLuint name, int width, int height)
        : name(name), width(static_cast<float>(width)), height(static_cast<float>(height))
    {
    }
    // GL deletes names in the current context, so the one that holds this texture must be current
    // when the object dies.
    ~GLTexture() override { glDeleteTextures(1, &name); }
    // A copy would delete the same GL name a second time.
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    const GLuint name;
    const float width;
    const float height;
};

// Null for a missing texture, one without a renderer texture, or one whose renderer texture is of
// another type; draw then skips the quad and textureName gives 0.
const GLTexture* glTextureOf(const CCTexture2D* texture)
{
    return texture ? dynamic_cast<const GLTexture*>(texture->getRendererTexture()) : nullptr;
}

uint8_t scaled(unsigned int value, unsigned int factor)
{
    // Adding 127 rounds to the nearest value instead of down: 3 at factor 128 is 384 / 255, about
    // 1.5, and (384 + 127) / 255 gives 2. With both inputs at most 255 the result fits a byte.
    return static_cast<uint8_t>((value * factor + 127) / 255);
}

std::vector<uint8_t> premultiplied(const CCImage& image)
{
    const uint8_t* in = image.getData();
    // Takes four bytes per pixel with no padding between rows. The cast comes first so that the
    // product is computed in size_t and not in int.
    std::vector<uint8_t> out(in, in + static_cast<size_t>(image.getWidth()) * image.getHeight() * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        unsigned int alpha = out[i + 3];
        for (size_t c = 0; c < 3; ++c)
            out[i + c] = scaled(out[i + c], alpha);
    }
    return out;
}

GLint maxTextureSize()
{
    // If the query fails, size stays 0 and createTexture turns every picture down.
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

} // namespace

bool CCGLRenderer::install()
{
    // glewInit has to run first: it loads the entry points and sets the flag that GLEW_VERSION_2_0
    // reads.
    if (glewInit() != GLEW_OK || !GLEW_VERSION_2_0) {
        CCLog("CCGLRenderer: no OpenGL 2.0 in the current context; nothing is drawn");
        return false;
    }
    CCDirector::sharedDirector()->setRenderer(std::make_unique<CCGLRenderer>());
    return true;
}

unsigned int CCGLRenderer::textureName(const CCTexture2D* texture)
{
    const GLTexture* gl = glTextureOf(texture);
    return gl ? gl->name : 0;
}

std::unique_ptr<CCRendererTexture> CCGLRenderer::createTexture(const CCImage& image)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    if (width <= 0 || height <= 0 || !image.getData())
        return nullptr;
    const GLint limit = maxTextureSize();
    if (width > limit || height > limit) {
        CCLog("CCGLRenderer: a %dx%d picture exceeds this GL's largest texture (%d); it is not drawn", width, height,
              limit);
        return nullptr;
    }
    const std::vector<uint8_t> pixels = premultiplied(image);

    // Leave the binding and the unpack state as they were: textures are also
    // made while another user of the context has its own state set.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The pixel rows are tightly packed. A row length or skip left by other code would make GL
    // read from the wrong place, possibly beyond the vector.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Keeps linear filtering at a border from blending in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows go up top first, so texture row 0 is the picture's top row.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return std::make_unique<GLTexture>(name, width, height);
}

void CCGLRenderer::beginFrame(const CCSize& winSize)
{
    const GLsizei width = static_cast<GLsizei>(winSize.width);
    const GLsizei height = static_cast<GLsizei>(winSize.height);
    // A bound program would replace the fixed-function stages set up below.
    glUseProgram(0);
    // With a buffer bound, the array pointers given below would be taken as offsets into that
    // buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, winSize.width, 0, winSize.height, -kOrthoDepth, kOrthoDepth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // Multiplies each texel by the quad's colour; as both are premultiplied, so is the product.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Lets the single glColor4ub of each draw colour the whole quad.
    glDisableClientState(GL_COLOR_ARRAY);
    // GL keeps only the address and reads the floats at glDrawArrays, so draw can refill the
    // arrays without setting the pointers again.
    glVertexPointer(2, GL_FLOAT, 0, m_vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords.data());

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCGLRenderer::draw(const CCDrawCommand& command)
{
    const GLTexture* texture = glTextureOf(command.texture);
    if (!texture)
        return;

    // Corners as a triangle strip: bottom left, bottom right, top left, top
    // right, in the director's space.
    const CCRect& q = command.quad;
    const CCPoint corners[4] = {ccp(q.origin.x, q.origin.y), ccp(q.origin.x + q.size.width, q.origin.y),
                                ccp(q.origin.x, q.origin.y + q.size.height),
                                ccp(q.origin.x + q.size.width, q.origin.y + q.size.height)};
    for (int i = 0; i < 4; ++i) {
        CCPoint p = CCPointApplyAffineTransform(corners[i], command.transform);
        m_vertices[2 * i] = p.x;
        m_vertices[2 * i + 1] = p.y;
    }

    // The texture rect counts rows from the top, as the picture's rows went
    // up, so the quad's bottom samples the rect's last row.
    const CCRect& r = command.textureRect;
    // Pixels become fractions of the texture: a rect at x 32, 64 wide, in a 128 wide texture runs
    // from 0.25 to 0.75.
    float left = r.origin.x / texture->width;
    float right = (r.origin.x + r.size.width) / texture->width;
    float top = r.origin.y / texture->height;
    float bottom = (r.origin.y + r.size.height) / texture->height;
    // Flipping swaps texture coordinates only, so the picture is mirrored inside a quad that stays
    // in place.
    if (command.flipX)
        std::swap(left, right);
    if (command.flipY)
        std::swap(top, bottom);
    m_texCoords = {left, bottom, right, bottom, left, top, right, top};

    const unsigned int opacity = command.opacity;
    // The tint is premultiplied to match the blending: a channel of 200 at opacity 128 is sent as
    // 100.
    glColor4ub(scaled(command.color.r, opacity), scaled(command.color.g, opacity), scaled(command.color.b, opacity),
               command.opacity);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void CCGLRenderer::endFrame()
{
    // No enabled client array is left pointing into this renderer.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace cocos2d
