/*
 * Keeps one texture per file name, filled by the loader on the first request and handed out again
 * afterwards.
 */
#include "TextureCache.h"

#include <utility>

TextureCache::TextureCache(Loader loader) : loader_(std::move(loader)) {}

Texture* TextureCache::cachedTexture(const std::string& fileName)
{
    auto found = textures_.find(fileName);
    if (found != textures_.end()) {
        return found->second.get();
    }
    auto texture = std::make_unique<Texture>();
    if (FILE* file = std::fopen(fileName.c_str(), "rb")) {
        loader_(*texture, file);
    }
    // A file that cannot be opened is stored as well, as an empty texture.
    return textures_.emplace(fileName, std::move(texture)).first->second.get();
}

TextureCache& textureCache()
{
    static TextureCache cache;
    return cache;
}
