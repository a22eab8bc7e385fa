/*
 * Takes a snapshot of the OpenGL state so that a test can compare the state before and after some
 * drawing. capture() fills an EngineState from the current context, operator== compares two
 * snapshots through tied(), and PrintTo() writes one out when a comparison fails. A new field has
 * to be added to capture(), tied() and PrintTo() alike: left out of tied(), a change to it would
 * go unnoticed. A GL context must be current and GLEW initialised before capture() is called.
 */
#pragma once

// The engine's GL state that game mode must give back: what the engine's
// fixed-function drawing sets and what the screen renderer changes.

#include <GL/glew.h>

#include <array>
#include <ostream>
#include <tuple>

namespace qmtest {

struct EngineState {
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> clearColour{};
    std::array<GLfloat, 4> colour{};
    GLint program = 0, activeUnit = 0, clientUnit = 0, unit0Texture = 0, unit1Texture = 0, arrayBuffer = 0;
    GLint unpackAlignment = 0, unpackRowLength = 0, matrixMode = 0, attribDepth = 0, clientDepth = 0;
    GLint projectionDepth = 0, modelviewDepth = 0;
    GLint blendSource = 0, blendDestination = 0, textureEnvMode = 0;
    GLboolean blend = GL_FALSE, depthTest = GL_FALSE, texture2D = GL_FALSE, cullFace = GL_FALSE;
    GLboolean alphaTest = GL_FALSE, scissorTest = GL_FALSE, lighting = GL_FALSE;
    GLboolean vertexArray = GL_FALSE, texCoordArray = GL_FALSE, colourArray = GL_FALSE;
    GLvoid* vertexPointer = nullptr;
    GLvoid* texCoordPointer = nullptr;
    GLint attrib0Enabled = 0, attrib1Enabled = 0;
    std::array<GLfloat, 16> projection{}, modelview{};

    // Reads the state with glGet calls. The one thing it changes on the way is the active texture
    // unit, which it puts back.
    static EngineState capture()
    {
        EngineState s;
        glGetIntegerv(GL_VIEWPORT, s.viewport.data());
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
        glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        // Read before the unit is switched below, since this value is both recorded and used to
        // restore the unit.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &s.clientUnit);
        // The 2D binding, the GL_TEXTURE_2D enable and the environment mode belong to the active
        // unit, so unit 0 is selected to read them whichever unit the caller left active.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.unit0Texture);
        s.texture2D = glIsEnabled(GL_TEXTURE_2D);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.textureEnvMode);
        glActiveTexture(GL_TEXTURE1);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.unit1Texture);
        // Without this, taking the snapshot would itself leave unit 1 active and a second snapshot
        // would differ from the first. The value is already an enum such as GL_TEXTURE0, not an
        // index.
        glActiveTexture(static_cast<GLenum>(s.activeUnit));
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpackAlignment);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &s.unpackRowLength);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        // The stack depths reveal a push without its pop even when the values on top of the stacks
        // are the same.
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attribDepth);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &s.clientDepth);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
        glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
        glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
        s.blend = glIsEnabled(GL_BLEND);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.cullFace = glIsEnabled(GL_CULL_FACE);
        s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
        s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        // This flag and the texture coordinate pointer below belong to the client unit recorded in
        // clientUnit, which is not switched here.
        s.texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        s.colourArray = glIsEnabled(GL_COLOR_ARRAY);
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &s.vertexPointer);
        glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &s.texCoordPointer);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attrib0Enabled);
        glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attrib1Enabled);
        // Only the top matrix of each stack is read; the entries below are covered by the depths
        // alone.
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
        return s;
    }

    // The tuple holds references into this object, so it must not outlive it. Its order does not
    // matter for equality.
    auto tied() const
    {
        return std::tie(viewport, clearColour, colour, program, activeUnit, clientUnit, unit0Texture, unit1Texture,
                        arrayBuffer, unpackAlignment, unpackRowLength, matrixMode, attribDepth, clientDepth,
                        projectionDepth, modelviewDepth, blendSource, blendDestination, textureEnvMode, blend,
                        depthTest, texture2D, cullFace, alphaTest, scissorTest, lighting, vertexArray, texCoordArray,
                        colourArray, vertexPointer, texCoordPointer, attrib0Enabled, attrib1Enabled, projection,
                        modelview);
    }
    // Floats are compared exactly, without a tolerance, so a matrix or colour has to be restored
    // to the same values and not merely close to them.
    bool operator==(const EngineState& o) const { return tied() == o.tied(); }
};

// Failures name the values, not the bytes.
inline void PrintTo(const EngineState& s, std::ostream* out)
{
    // Generic, because it prints both integer and float arrays, of 4 or 16 elements.
    auto list = [out](const auto& values) {
        for (const auto& v : values)
            *out << v << ' ';
    };
    *out << "viewport ";
    list(s.viewport);
    *out << "clear ";
    list(s.clearColour);
    *out << "colour ";
    list(s.colour);
    *out << "program " << s.program << " units " << s.activeUnit << '/' << s.clientUnit << " textures "
         << s.unit0Texture << '/' << s.unit1Texture << " array buffer " << s.arrayBuffer << " unpack "
         << s.unpackAlignment << '/' << s.unpackRowLength << " matrix mode " << s.matrixMode << " depths "
         << s.attribDepth << '/' << s.clientDepth << '/' << s.projectionDepth << '/' << s.modelviewDepth << " blend "
         << int(s.blend) << ' ' << s.blendSource << '/' << s.blendDestination << " env " << s.textureEnvMode
         << " enabled (depth, 2D, cull, alpha, scissor, lighting) " << int(s.depthTest) << int(s.texture2D)
         << int(s.cullFace) << int(s.alphaTest) << int(s.scissorTest) << int(s.lighting)
         << " arrays (vertex, texcoord, colour, attrib 0, 1) " << int(s.vertexArray) << int(s.texCoordArray)
         << int(s.colourArray) << s.attrib0Enabled << s.attrib1Enabled << " pointers " << s.vertexPointer << ' '
         << s.texCoordPointer << " projection ";
    list(s.projection);
    *out << "modelview ";
    list(s.modelview);
}

} // namespace qmtest
