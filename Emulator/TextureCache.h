#pragma once

// The process-wide cache of the pictures of the on-screen controls, by file
// name. An entry is made once per name, even for a file that cannot be
// opened (an empty texture), and shared by every state that names the file;
// the textures live for the process and are never released.

#include "Texture.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

class TextureCache {
public:
    // Fills a texture from an opened file and closes the file.
    using Loader = std::function<void(Texture&, FILE*)>;

    // The loader makes GL textures unless another is given (tests, which have
    // no GL context, count the loads instead).
    explicit TextureCache(Loader loader = loadPngTexture);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The cached texture of the file; on a miss the file is opened as raw
    // bytes and, when it opens, handed to the loader. Never null.
    Texture* cachedTexture(const std::string& fileName);

    size_t size() const { return textures_.size(); }

private:
    Loader loader_;
    // Owned here; states hold plain pointers, so copies of a layout share
    // them and nothing frees them twice.
    std::map<std::string, std::unique_ptr<Texture>> textures_;
};

// The process's cache, made empty on first use and never emptied.
TextureCache& textureCache();
