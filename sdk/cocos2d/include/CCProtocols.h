#pragma once

#include "ccTypes.h"

namespace cocos2d {

// Nodes with a colour and an opacity (sprites, labels, label items). Opacity
// belongs to the node alone: it does not reach the node's children.
class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;
    virtual void setColor(const ccColor3B& color) = 0;
    virtual const ccColor3B& getColor() = 0;
    virtual GLubyte getOpacity() = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
};

// Nodes that show a text.
class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() = default;
    virtual void setString(const char* text) = 0;
    virtual const char* getString() = 0;
};

} // namespace cocos2d
