#pragma once

#include "CCAffineTransform.h"
#include "CCGeometry.h"
#include "ccTypes.h"

#include <memory>

namespace cocos2d {

class CCImage;
class CCNode;
class CCTexture2D;

// What a backend keeps for one texture (a GL texture name, for example). The
// texture owns it and frees it with itself.
class CCRendererTexture {
public:
    virtual ~CCRendererTexture() = default;
};

// One textured quad to draw: the node's quad in its own space, the transform
// from that space to the director's space (points, origin lower left), the
// part of the texture it shows and the node's own colour and opacity (which
// nothing cascades).
struct CCDrawCommand {
    const CCNode* node = nullptr;
    const CCTexture2D* texture = nullptr; // null: nothing to sample
    const char* text = nullptr;           // the text of a label, for the record
    CCAffineTransform transform{1, 0, 0, 1, 0, 0};
    CCRect quad;        // node space
    CCRect textureRect; // texture pixels, origin top left
    ccColor3B color{255, 255, 255};
    GLubyte opacity = 255;
    bool flipX = false;
    bool flipY = false;
};

// The drawing backend the director draws a frame through. Nodes only describe
// quads; a backend turns them into pixels (GL) or records them (tests).
class CCRenderer {
public:
    virtual ~CCRenderer() = default;
    // Keeps what the backend needs of a decoded picture (RGBA, 8 bits each,
    // rows top to bottom). Called when a texture is made.
    virtual std::unique_ptr<CCRendererTexture> createTexture(const CCImage& image) = 0;
    // A frame of the given size in points: clear, projection, viewport.
    virtual void beginFrame(const CCSize& winSize) = 0;
    virtual void draw(const CCDrawCommand& command) = 0;
    virtual void endFrame() = 0;
};

} // namespace cocos2d
