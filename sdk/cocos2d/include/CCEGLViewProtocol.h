#pragma once

#include "CCGeometry.h"

namespace cocos2d {

class CCEvent;
class CCSet;

// Receives the view's touches (sets of CCTouch in view coordinates). The
// director hands the view the shared touch dispatcher.
class EGLTouchDelegate {
public:
    virtual ~EGLTouchDelegate() = default;
    virtual void touchesBegan(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesMoved(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesEnded(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesCancelled(CCSet* touches, CCEvent* event) = 0;
};

// What the director needs of the window: its size in points, the buffer swap
// after each frame, where to send touches, and what its purge does with the
// view. The program's CCEGLView implements it; CCHeadlessView stands in for it
// in headless runs.
class CCEGLViewProtocol {
public:
    virtual ~CCEGLViewProtocol() = default;
    virtual CCSize getSize() = 0;
    virtual void swapBuffers() = 0;
    virtual void setTouchDelegate(EGLTouchDelegate* delegate) = 0;
    // The director's purge lets go of its view, which must not be used
    // afterwards: the program's view destroys its window and itself. A view
    // that belongs to someone else (the default) stays as it is.
    virtual void release() {}
};

// A view without a window: a fixed size, a count of swaps, and helpers that
// play a left-button press, drag and release as touch 0 (view coordinates,
// y downwards), as the window's view does.
class CCHeadlessView : public CCEGLViewProtocol {
public:
    CCHeadlessView(float width, float height);
    ~CCHeadlessView() override;
    CCHeadlessView(const CCHeadlessView&) = delete;
    CCHeadlessView& operator=(const CCHeadlessView&) = delete;

    CCSize getSize() override { return m_size; }
    void swapBuffers() override { ++m_swaps; }
    void setTouchDelegate(EGLTouchDelegate* delegate) override { m_pDelegate = delegate; }

    void setSize(float width, float height) { m_size = CCSize(width, height); }
    unsigned int swapCount() const { return m_swaps; }

    void pressAt(float x, float y);
    void moveTo(float x, float y);
    void releaseAt(float x, float y);
    void cancelTouch();

private:
    CCSize m_size;
    unsigned int m_swaps = 0;
    EGLTouchDelegate* m_pDelegate = nullptr;
    CCSet* m_pSet;
    class CCTouch* m_pTouch;
    bool m_bPressed = false;
};

} // namespace cocos2d
