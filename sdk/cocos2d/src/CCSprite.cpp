/*
 * Builds sprites from a picture file or an existing texture and hands them to the renderer as draw
 * commands. The static creators make a sprite, run an init method and either autorelease the
 * result or delete it and return null. Every init path ends in setTexture and setTextureRect,
 * which fix what draw later submits: the retained texture, the part of it to show and the content
 * size.
 */
#include "CCSprite.h"

#include "CCDirector.h"
#include "CCRenderer.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"

namespace cocos2d {

CCSprite::CCSprite()
{
    setAnchorPoint(ccp(0.5f, 0.5f));
}

CCSprite::~CCSprite()
{
    // Gives back the reference taken in setTexture.
    CC_SAFE_RELEASE(m_pTexture);
}

CCSprite* CCSprite::spriteWithFile(const char* path)
{
    auto* sprite = new CCSprite();
    if (!sprite->initWithFile(path)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

CCSprite* CCSprite::spriteWithFile(const char* path, const CCRect& rect)
{
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(path);
    return texture ? spriteWithTexture(texture, rect) : nullptr;
}

CCSprite* CCSprite::spriteWithTexture(CCTexture2D* texture)
{
    if (!texture)
        return nullptr;
    return spriteWithTexture(texture, CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

CCSprite* CCSprite::spriteWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    auto* sprite = new CCSprite();
    if (!sprite->initWithTexture(texture, rect)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool CCSprite::init()
{
    setTexture(nullptr);
    setTextureRect(CCRectZero);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture)
{
    if (!texture)
        return false;
    return initWithTexture(texture, CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    if (!texture)
        return false;
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool CCSprite::initWithFile(const char* path)
{
    // A picture that cannot be loaded arrives here as null, which initWithTexture turns into
    // false, so spriteWithFile deletes the sprite.
    return initWithTexture(CCTextureCache::sharedTextureCache()->addImage(path));
}

void CCSprite::setTexture(CCTexture2D* texture)
{
    if (texture == m_pTexture)
        return;
    // Retain the new texture before releasing the old one, so the member never points at an object
    // without a reference. The rectangle and content size stay unchanged; changing them takes a
    // setTextureRect call.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

void CCSprite::setTextureRect(const CCRect& rect)
{
    m_obRect = rect;
    setContentSize(rect.size);
}

void CCSprite::draw()
{
    // A node without a texture still draws when it supplies text; only with neither is no command
    // sent.
    const char* text = drawnText();
    if (!m_pTexture && !text)
        return;
    CCDrawCommand command;
    command.node = this;
    command.texture = m_pTexture;
    command.text = text;
    command.transform = drawTransform();
    command.quad = CCRect(0, 0, m_tContentSize.width, m_tContentSize.height);
    command.textureRect = m_obRect;
    command.color = m_sColor;
    command.opacity = m_nOpacity;
    command.flipX = m_bFlipX;
    command.flipY = m_bFlipY;
    CCDirector::sharedDirector()->getRenderer()->draw(command);
}

} // namespace cocos2d
