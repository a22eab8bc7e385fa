/*
 * Loads pictures as textures and shares them through a map keyed by full path. The map owns the
 * reference each texture is created with, and lookups return borrowed pointers, so a user that
 * keeps one must retain it. The remove methods give up the map's reference, and a texture lives on
 * while others hold theirs.
 */
#include "CCTextureCache.h"

#include "CCFileUtils.h"
#include "CCImage.h"
#include "CCLog.h"
#include "CCTexture2D.h"

#include <vector>

namespace cocos2d {

namespace {
CCTextureCache*& sharedInstance()
{
    static CCTextureCache* instance = nullptr;
    return instance;
}
} // namespace

CCTextureCache* CCTextureCache::sharedTextureCache()
{
    if (!sharedInstance())
        sharedInstance() = new CCTextureCache();
    return sharedInstance();
}

void CCTextureCache::purgeSharedTextureCache()
{
    delete sharedInstance();
    sharedInstance() = nullptr;
}

CCTextureCache::~CCTextureCache()
{
    removeAllTextures();
}

CCTexture2D* CCTextureCache::addImage(const char* path)
{
    if (!path || !*path)
        return nullptr;
    // Keying by the resolved path lets different spellings that resolve alike share one texture.
    std::string key = CCFileUtils::fullPathFromRelativePath(path);
    auto found = m_textures.find(key);
    if (found != m_textures.end())
        return found->second;
    std::vector<unsigned char> bytes;
    // Failures leave no map entry, so a later call tries the file again.
    if (!CCFileUtils::getFileBytes(path, bytes))
        return nullptr;
    CCImage image;
    if (!image.initWithImageData(bytes.data(), bytes.size())) {
        CCLog("CCTextureCache: %s is not a picture that can be used (malformed, or too large)", path);
        return nullptr;
    }
    auto* texture = new CCTexture2D();
    texture->initWithImage(image, key);
    m_textures[key] = texture;
    return texture;
}

CCTexture2D* CCTextureCache::textureForKey(const char* path) const
{
    if (!path)
        return nullptr;
    auto found = m_textures.find(CCFileUtils::fullPathFromRelativePath(path));
    return found == m_textures.end() ? nullptr : found->second;
}

void CCTextureCache::removeTexture(CCTexture2D* texture)
{
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            m_textures.erase(it);
            texture->release();
            // The erase has invalidated the iterator, so the loop must end here.
            return;
        }
    }
}

void CCTextureCache::removeTextureForKey(const char* path)
{
    if (CCTexture2D* texture = textureForKey(path))
        removeTexture(texture);
}

void CCTextureCache::removeUnusedTextures()
{
    std::vector<CCTexture2D*> unused;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A single reference is the map's own; a sprite using the texture makes it two, and the
        // entry stays.
        if (it->second->isSingleReference()) {
            unused.push_back(it->second);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
    for (CCTexture2D* texture : unused)
        texture->release();
}

void CCTextureCache::removeAllTextures()
{
    std::map<std::string, CCTexture2D*> textures;
    // Emptying the member first means no release runs while the map still lists its texture.
    textures.swap(m_textures);
    for (auto& entry : textures)
        entry.second->release();
}

} // namespace cocos2d
