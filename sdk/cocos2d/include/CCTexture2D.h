#pragma once

#include "CCGeometry.h"
#include "CCObject.h"
#include "CCRenderer.h"

#include <memory>
#include <string>

namespace cocos2d {

class CCImage;

// A picture handed to the renderer, known by its size and the key it was
// loaded under (a file path; empty for label texts).
class CCTexture2D : public CCObject {
public:
    bool initWithImage(const CCImage& image, const std::string& key);

    unsigned int getPixelsWide() const { return m_width; }
    unsigned int getPixelsHigh() const { return m_height; }
    CCSize getContentSize() const { return CCSize(static_cast<float>(m_width), static_cast<float>(m_height)); }
    const std::string& getKey() const { return m_key; }
    CCRendererTexture* getRendererTexture() const { return m_backend.get(); }

private:
    unsigned int m_width = 0;
    unsigned int m_height = 0;
    std::string m_key;
    std::unique_ptr<CCRendererTexture> m_backend;
};

} // namespace cocos2d
