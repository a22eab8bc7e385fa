#pragma once

#include "CCAffineTransform.h"
#include "CCArray.h"
#include "CCGeometry.h"
#include "CCObject.h"

namespace cocos2d {

class CCAction;
class CCTouch;

inline constexpr int kCCNodeTagInvalid = -1;

// A node of the scene graph.
//
// Geometry: a node's own space has its origin at the lower-left corner of its
// content box; a child's position is measured in its parent's space. The
// anchor point (a fraction of the content size) is the point placed at the
// position and the centre of scale and rotation; nodes that ignore the anchor
// for placement (scenes, layers, menus: isRelativeAnchorPoint false) put their
// lower-left corner at the position and still scale and rotate around the
// anchor. Rotation is in degrees, clockwise.
//
// Children are drawn in z order, equal z in the order they were added;
// children with z < 0 below the node itself. Every walk over the children
// (enter, exit, clean-up, drawing) works on a retained copy, so a callback may
// remove any node, its own included.
class CCNode : public CCObject {
public:
    CCNode();
    ~CCNode() override;

    static CCNode* node();
    virtual bool init() { return true; }

    // Children.
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    virtual void removeChild(CCNode* child, bool cleanup);
    void removeChildByTag(int tag, bool cleanup);
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(CCNode* child, int zOrder);
    CCNode* getChildByTag(int tag) const;
    CCArray* getChildren() const { return m_pChildren; }
    unsigned int getChildrenCount() const { return m_pChildren ? m_pChildren->count() : 0; }
    CCNode* getParent() const { return m_pParent; }
    virtual void setParent(CCNode* parent) { m_pParent = parent; }

    // Attributes.
    int getZOrder() const { return m_nZOrder; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }
    void* getUserData() const { return m_pUserData; }
    void setUserData(void* data) { m_pUserData = data; }
    bool getIsRunning() const { return m_bIsRunning; }

    virtual const CCPoint& getPosition() const { return m_tPosition; }
    virtual void setPosition(const CCPoint& position);
    virtual const CCPoint& getAnchorPoint() const { return m_tAnchorPoint; }
    virtual void setAnchorPoint(const CCPoint& anchor);
    const CCPoint& getAnchorPointInPoints() const { return m_tAnchorPointInPoints; }
    virtual const CCSize& getContentSize() const { return m_tContentSize; }
    virtual void setContentSize(const CCSize& size);
    virtual float getScale() const { return m_fScaleX; }
    virtual void setScale(float scale);
    virtual float getScaleX() const { return m_fScaleX; }
    virtual void setScaleX(float scale);
    virtual float getScaleY() const { return m_fScaleY; }
    virtual void setScaleY(float scale);
    virtual float getRotation() const { return m_fRotation; }
    virtual void setRotation(float degrees);
    virtual bool getIsVisible() const { return m_bIsVisible; }
    virtual void setIsVisible(bool visible) { m_bIsVisible = visible; }
    bool getIsRelativeAnchorPoint() const { return m_bIsRelativeAnchorPoint; }
    void setIsRelativeAnchorPoint(bool relative);

    // The content box in the parent's space.
    CCRect boundingBox();

    // Transforms.
    CCAffineTransform nodeToParentTransform();
    CCAffineTransform parentToNodeTransform();
    CCAffineTransform nodeToWorldTransform();
    CCAffineTransform worldToNodeTransform();
    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    // The touch's view point, flipped to the director's space, in node space.
    CCPoint convertTouchToNodeSpace(CCTouch* touch);

    // Actions (run while the node is running; paused otherwise).
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // Timers on the shared scheduler (made paused when the node is not running).
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, ccTime interval);
    void unschedule(SEL_SCHEDULE selector);
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Stage.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops the node's actions and timers, and those of its subtree.
    virtual void cleanup();

    // Drawing.
    virtual void visit();
    virtual void draw() {}

protected:
    // The node-to-world transform of the visit in progress, for draw().
    const CCAffineTransform& drawTransform() const { return m_tDrawTransform; }
    void detachChild(CCNode* child, bool cleanup);

    CCArray* m_pChildren = nullptr;
    CCNode* m_pParent = nullptr;
    int m_nZOrder = 0;
    int m_nTag = kCCNodeTagInvalid;
    unsigned int m_uOrderOfArrival = 0;
    void* m_pUserData = nullptr;
    bool m_bIsRunning = false;
    bool m_bIsVisible = true;
    bool m_bIsRelativeAnchorPoint = true;

    CCPoint m_tPosition;
    CCPoint m_tAnchorPoint;
    CCPoint m_tAnchorPointInPoints;
    CCSize m_tContentSize;
    float m_fScaleX = 1;
    float m_fScaleY = 1;
    float m_fRotation = 0;

private:
    CCAffineTransform m_tDrawTransform;
};

} // namespace cocos2d
