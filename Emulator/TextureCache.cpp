/*
 * A lookup either returns the stored texture or loads and stores a new one; the map holds
 * pointers, so a returned address stays valid as more names are added.
 */
#include "TextureCache.h"

#include "RegularFile.h"

#include <utility>

TextureCache::TextureCache(Loader loader) : loader_(std::move(loader)) {}

Texture* TextureCache::cachedTexture(const std::string& fileName)
{
    auto found = textures_.find(fileName);
    if (found != textures_.end()) {
        return found->second.get();
    }
    auto texture = std::make_unique<Texture>();
    // Only a regular file is opened, and never blocking.
    if (StdioFile file = openRegularStream(fileName)) {
        // release() gives up ownership because the loader closes the file.
        loader_(*texture, file.release());
    }
    return textures_.emplace(fileName, std::move(texture)).first->second.get();
}

TextureCache& textureCache()
{
    static TextureCache cache;
    return cache;
}
