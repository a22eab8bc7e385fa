/*
 * Records draw commands instead of drawing them. Commands gather in m_current between beginFrame
 * and endFrame, and the finished frame then stays in m_lastFrame until the next one ends. Textures
 * are counted but none is made.
 */
#include "CCNullRenderer.h"

#include "CCTexture2D.h"

namespace cocos2d {

std::unique_ptr<CCRendererTexture> CCNullRenderer::createTexture(const CCImage& image)
{
    (void)image;
    ++m_texturesCreated;
    return nullptr;
}

void CCNullRenderer::beginFrame(const CCSize& winSize)
{
    (void)winSize;
    m_current.clear();
}

void CCNullRenderer::draw(const CCDrawCommand& command)
{
    CCDrawRecord record;
    record.node = command.node;
    if (command.texture)
        record.texture = command.texture->getKey();
    if (command.text)
        record.text = command.text;
    // Enclosing box of the quad after its transform.
    record.rect = CCRectApplyAffineTransform(command.quad, command.transform);
    record.opacity = command.opacity;
    record.color = command.color;
    m_current.push_back(std::move(record));
}

void CCNullRenderer::endFrame()
{
    m_lastFrame.swap(m_current);
    m_current.clear();
    ++m_framesDrawn;
}

} // namespace cocos2d
