#pragma once

#include "CCApplication.h"

namespace cocos2d {
class CCEGLViewProtocol;
}

// The program's application: the shell calls applicationDidFinishLaunching
// once its loop starts; that sets up the store client and the director and
// runs the splash scene. Its destruction shuts the store client down.
class AppDelegate : public CCApplication {
public:
    static constexpr double kAnimationInterval = 1.0 / 60;

    // The view the director draws into (not owned).
    explicit AppDelegate(cocos2d::CCEGLViewProtocol* view);
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;

private:
    cocos2d::CCEGLViewProtocol* view_;
};
