#pragma once

#include "CCGeometry.h"
#include "CCRenderer.h"
#include "ccTypes.h"

#include <functional>
#include <memory>

namespace cocos2d {

class CCEGLViewProtocol;
class CCKeypadRegistry;
class CCScene;

// Runs the scenes. One frame (mainLoop): the scheduler's tick, then a pending
// scene change, then drawing through the renderer and the view's buffer swap,
// then the autorelease pool is drained.
//
// A scene change (runWithScene, replaceScene) waits for the next frame: the
// old scene's onExit and cleanup, then the new scene's onEnter and
// onEnterTransitionDidFinish, then the old scene is released.
class CCDirector {
public:
    static CCDirector* sharedDirector();

    void setOpenGLView(CCEGLViewProtocol* view);
    CCEGLViewProtocol* getOpenGLView() const { return m_pView; }
    // There are no high-density displays here: always false, content scale 1.
    bool enableRetinaDisplay(bool enabled);
    float getContentScaleFactor() const { return 1.0f; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_dAnimationInterval; }

    void runWithScene(CCScene* scene);
    void replaceScene(CCScene* scene);
    CCScene* getRunningScene() const { return m_pRunningScene; }
    CCScene* getNextScene() const { return m_pNextScene; }

    // The view's size in points.
    CCSize getWinSize() const { return m_winSize; }
    CCSize getWinSizeInPixels() const { return m_winSize; }
    void reshapeProjection(const CCSize& newWindowSize);
    // View coordinates (y down from the top) to the director's (y up).
    CCPoint convertToGL(const CCPoint& viewPoint) const;
    CCPoint convertToUI(const CCPoint& glPoint) const;

    // One frame, timed by the wall clock since the previous one.
    void mainLoop();
    // One frame of exactly dt seconds (tests, headless runs).
    void mainLoopWithDelta(ccTime dt);
    void drawScene();
    unsigned int getTotalFrames() const { return m_uTotalFrames; }
    ccTime getDeltaTime() const { return m_fDeltaTime; }

    // Ends the director: it is purged at the next mainLoop; then the end hook
    // runs (the program writes its settings there).
    void end();
    // Exits and frees the scenes, empties the caches and the pool, purges the
    // keypad registry, releases the view (the program's view destroys its
    // window, which ends the application loop) and deletes the director; the
    // next sharedDirector() makes a new one.
    void purgeDirector();

    // Places the program fills in.
    void setEndHook(std::function<void()> hook) { m_endHook = std::move(hook); }
    void setAnimationIntervalHook(std::function<void(double)> hook) { m_intervalHook = std::move(hook); }
    void setKeypadRegistry(CCKeypadRegistry* registry) { m_pKeypadRegistry = registry; }
    CCKeypadRegistry* getKeypadRegistry() const { return m_pKeypadRegistry; }

    // The drawing backend; a null renderer until the program installs another
    // (before the first texture is made).
    void setRenderer(std::unique_ptr<CCRenderer> renderer);
    CCRenderer* getRenderer() const { return m_renderer.get(); }

private:
    CCDirector();
    ~CCDirector();
    void setNextScene();
    ccTime calculateDeltaTime();

    CCEGLViewProtocol* m_pView = nullptr;
    CCScene* m_pRunningScene = nullptr;
    CCScene* m_pNextScene = nullptr;
    CCSize m_winSize;
    double m_dAnimationInterval = 1.0 / 60;
    ccTime m_fDeltaTime = 0;
    unsigned int m_uTotalFrames = 0;
    bool m_bPurgeDirectorInNextLoop = false;
    bool m_bHasLastTime = false;
    long m_lastSec = 0;
    long m_lastUsec = 0;
    std::function<void()> m_endHook;
    std::function<void(double)> m_intervalHook;
    CCKeypadRegistry* m_pKeypadRegistry = nullptr;
    std::unique_ptr<CCRenderer> m_renderer;
};

} // namespace cocos2d
