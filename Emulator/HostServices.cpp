#include "HostServices.h"

#include "CCDirector.h"
#include "CCEGLView.h"
#include "EmulatorHost.h"
#include "ScreenRenderer.h"

HostServices& HostServices::instance()
{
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
