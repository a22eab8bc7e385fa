#pragma once

#include "CCRenderer.h"

#include <string>
#include <vector>

namespace cocos2d {

// What a draw command would have put on screen.
struct CCDrawRecord {
    const CCNode* node = nullptr;
    std::string texture; // the texture's file key, empty for label texts
    std::string text;    // a label's text
    CCRect rect;         // the quad's bounding box in the director's space
    GLubyte opacity = 255;
    ccColor3B color{255, 255, 255};
};

// The backend of headless runs: textures keep nothing but their size, and each
// frame's draw commands are recorded instead of drawn (the last frame's are
// kept).
class CCNullRenderer : public CCRenderer {
public:
    std::unique_ptr<CCRendererTexture> createTexture(const CCImage& image) override;
    void beginFrame(const CCSize& winSize) override;
    void draw(const CCDrawCommand& command) override;
    void endFrame() override;

    const std::vector<CCDrawRecord>& lastFrame() const { return m_lastFrame; }
    unsigned int framesDrawn() const { return m_framesDrawn; }
    unsigned int texturesCreated() const { return m_texturesCreated; }

private:
    std::vector<CCDrawRecord> m_current;
    std::vector<CCDrawRecord> m_lastFrame;
    unsigned int m_framesDrawn = 0;
    unsigned int m_texturesCreated = 0;
};

} // namespace cocos2d
