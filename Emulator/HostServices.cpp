/*
 * Turns the game core's host calls into calls on the process's singletons and the HUD drawing
 * functions. Window size, source size, filtering, full screen, pause and session end go straight
 * to the director, the renderer, the GL view or the emulator host, so no copy of their state is
 * kept here. The menu texts and the title font size come from callbacks stored by
 * setMenuTextSource, with the base class answering until then.
 */
#include "HostServices.h"

#include "CCDirector.h"
#include "CCEGLView.h"
#include "EmulatorHost.h"
#include "HudOverlays.h"
#include "ScreenRenderer.h"

#include <utility>

HostServices& HostServices::instance()
{
    // Built on the first call; C++ makes that initialisation happen once even if threads race for
    // it.
    static HostServices services;
    return services;
}

QmHostServices::WinSize HostServices::getWinSize()
{
    cocos2d::CCSize size = cocos2d::CCDirector::sharedDirector()->getWinSize();
    return {size.width, size.height};
}

void HostServices::setSourceSize(int32_t width, int32_t height)
{
    ScreenRenderer::instance().setSourceSize(width, height);
}

void HostServices::setLinearFiltering(bool on)
{
    ScreenRenderer::instance().setLinearFiltering(on);
}

bool HostServices::isFullScreen()
{
    return cocos2d::CCEGLView::sharedOpenGLView()->isFullScreen();
}

void HostServices::setFullScreenRequested(bool requested)
{
    cocos2d::CCEGLView::sharedOpenGLView()->setFullScreenRequested(requested);
}

void HostServices::resize(int32_t width, int32_t height)
{
    cocos2d::CCEGLView::sharedOpenGLView()->resize(width, height);
}

void HostServices::requestPause()
{
    EmulatorHost::instance().requestPause();
}

void HostServices::scheduleSessionEnd()
{
    EmulatorHost::instance().scheduleSessionEnd();
}

void HostServices::setBlankFrames(int32_t frames)
{
    EmulatorHost::instance().setBlankFrames(frames);
}

void HostServices::enableBlending() { enableHudBlending(); }

QmHostServices::Viewport HostServices::viewport() { return hudViewport(ScreenRenderer::instance()); }

// The leading :: is needed: inside the class the bare name finds this one-argument member and
// hides the free function.
void HostServices::setHudOpacity(float opacity) { ::setHudOpacity(ScreenRenderer::instance(), opacity); }

std::unique_ptr<QmHudPicture> HostServices::loadPicture(const std::string& path) { return loadHudPicture(path); }

void HostServices::drawPicture(const QmHudPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    drawHudPicture(picture, x, y, width, height);
}

std::unique_ptr<QmHudPicture> HostServices::makeCaption(const std::string& text, const std::string& font, int32_t size)
{
    return makeHudCaption(text, font, size);
}

void HostServices::drawCaption(const QmHudPicture& caption, float x, float y) { drawHudCaption(caption, x, y); }

int32_t HostServices::titleFontSize()
{
    // Calling an empty std::function throws, so the callback is tested first.
    return titleFontSize_ ? titleFontSize_() : QmNullHostServices::titleFontSize();
}

std::string HostServices::menuText(const std::string& key)
{
    return menuTexts_ ? menuTexts_(key) : QmNullHostServices::menuText(key);
}

void HostServices::setMenuTextSource(MenuTextSource texts, FontSizeSource titleFontSize)
{
    // Both sources are replaced together; an empty one brings back the base class's answer for its
    // part.
    menuTexts_ = std::move(texts);
    titleFontSize_ = std::move(titleFontSize);
}
