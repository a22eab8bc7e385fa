#pragma once

#include <map>
#include <string>

namespace cocos2d {

class CCTexture2D;

// Textures by full path. The cache holds one reference to each; a texture
// nothing else holds is "unused".
class CCTextureCache {
public:
    static CCTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    // The texture of a picture file (PNG, else JPEG), loaded once; null when
    // the file is missing or cannot be decoded.
    CCTexture2D* addImage(const char* path);
    CCTexture2D* textureForKey(const char* path) const;
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const char* path);
    void removeUnusedTextures();
    void removeAllTextures();
    size_t count() const { return m_textures.size(); }

private:
    CCTextureCache() = default;
    ~CCTextureCache();
    std::map<std::string, CCTexture2D*> m_textures;
};

} // namespace cocos2d
