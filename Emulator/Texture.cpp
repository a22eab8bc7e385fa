/*
 * Turns a PNG into a GL texture and draws it as a quad. The decoder pads the picture to a
 * power-of-two size; loadPngTexture uploads the padded pixels and records in u and v how far the
 * picture reaches, and drawTextureQuad uses them as its far corner. A zero name marks an empty
 * texture throughout.
 */
#include "Texture.h"

#include "PngDecoder.h"

#include <GL/glew.h>

namespace {

GLenum formatOfChannels(int32_t channels)
{
    switch (channels) {
    case 1:
        return GL_LUMINANCE;
    case 2:
        return GL_LUMINANCE_ALPHA;
    case 3:
        return GL_RGB;
    default:
        return GL_RGBA;
    }
}

PngImage decodeAndClose(FILE* file, int32_t maxSide)
{
    if (!file) {
        return {};
    }
    PngImage image = decodePng(file, maxSide);
    std::fclose(file);
    return image;
}

} // namespace

void loadPngTexture(Texture& texture, FILE* file)
{
    // A name already held is overwritten, not deleted, so a loaded texture has to pass through
    // releaseTexture before it is filled again.
    texture = Texture{};
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    PngImage image = decodeAndClose(file, maxSide);
    if (image.empty()) {
        return;
    }

    // Loading can happen in the middle of drawing, as in drawOverlayImage, so the state changed
    // below is saved and put back.
    GLint previousBinding = 0;
    GLint previousAlignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousBinding);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Grey and RGB rows are not multiples of 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum format = formatOfChannels(image.channels);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.textureWidth, image.textureHeight, 0, format,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousBinding));

    texture.name = name;
    texture.width = image.width;
    texture.height = image.height;
    // A 192 x 100 picture sits in a 256 x 128 texture: u = 0.75 and v = 0.78125.
    texture.u = static_cast<float>(image.width) / static_cast<float>(image.textureWidth);
    texture.v = static_cast<float>(image.height) / static_cast<float>(image.textureHeight);
}

void releaseTexture(Texture& texture)
{
    if (texture.name != 0) {
        GLuint name = texture.name;
        glDeleteTextures(1, &name);
    }
    texture = Texture{};
}

void drawTextureQuad(const Texture& texture, float x, float y, float width, float height)
{
    const GLfloat positions[] = {x, y, x + width, y, x, y + height, x + width, y + height};
    const GLfloat texcoords[] = {0, 0, texture.u, 0, 0, texture.v, texture.u, texture.v};
    // The binding is left changed on the active unit.
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Both arrays are local; glDrawArrays reads them before it returns.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
