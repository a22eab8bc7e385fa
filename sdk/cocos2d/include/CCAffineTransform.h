#pragma once

#include "CCGeometry.h"

namespace cocos2d {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct CCAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

CCAffineTransform CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
CCAffineTransform CCAffineTransformMakeIdentity();
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty);
// Rotates counter-clockwise by the angle in radians.
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float angle);
CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy);
// t1 applied first, then t2.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2);
CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t);
CCPoint CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t);
CCSize CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t);
// The axis-aligned box around the transformed corners.
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t);

} // namespace cocos2d
