/*
 * Takes over a decoded image's size and cache key, then has the director's renderer, which must
 * already exist, create the texture.
 */
#include "CCTexture2D.h"

#include "CCDirector.h"
#include "CCImage.h"

namespace cocos2d {

bool CCTexture2D::initWithImage(const CCImage& image, const std::string& key)
{
    m_width = static_cast<unsigned int>(image.getWidth());
    m_height = static_cast<unsigned int>(image.getHeight());
    m_key = key;
    m_backend = CCDirector::sharedDirector()->getRenderer()->createTexture(image);
    return true;
}

} // namespace cocos2d
