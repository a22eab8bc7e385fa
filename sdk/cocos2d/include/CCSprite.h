#pragma once

#include "CCNode.h"
#include "CCProtocols.h"

namespace cocos2d {

class CCTexture2D;

// A node that shows (part of) a texture, centred on its position by default.
class CCSprite : public CCNode, public CCRGBAProtocol {
public:
    CCSprite();
    ~CCSprite() override;

    // Null when the file is missing or cannot be decoded.
    static CCSprite* spriteWithFile(const char* path);
    static CCSprite* spriteWithFile(const char* path, const CCRect& rect);
    static CCSprite* spriteWithTexture(CCTexture2D* texture);
    static CCSprite* spriteWithTexture(CCTexture2D* texture, const CCRect& rect);

    bool init() override;
    virtual bool initWithTexture(CCTexture2D* texture);
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    virtual bool initWithFile(const char* path);

    virtual void setTexture(CCTexture2D* texture);
    CCTexture2D* getTexture() const { return m_pTexture; }
    void setTextureRect(const CCRect& rect);
    const CCRect& getTextureRect() const { return m_obRect; }

    void setFlipX(bool flip) { m_bFlipX = flip; }
    bool isFlipX() const { return m_bFlipX; }
    void setFlipY(bool flip) { m_bFlipY = flip; }
    bool isFlipY() const { return m_bFlipY; }

    void setColor(const ccColor3B& color) override { m_sColor = color; }
    const ccColor3B& getColor() override { return m_sColor; }
    GLubyte getOpacity() override { return m_nOpacity; }
    void setOpacity(GLubyte opacity) override { m_nOpacity = opacity; }

    void draw() override;

protected:
    // The text a label shows, for the renderer's record.
    virtual const char* drawnText() const { return nullptr; }

    CCTexture2D* m_pTexture = nullptr;
    CCRect m_obRect;
    ccColor3B m_sColor{255, 255, 255};
    GLubyte m_nOpacity = 255;
    bool m_bFlipX = false;
    bool m_bFlipY = false;
};

} // namespace cocos2d
