/*
 * Builds, combines and applies 2D affine transforms, where x' = a*x + c*y + tx and y' = b*x + d*y
 * + ty. The functions return new values and leave their inputs unchanged.
 */
#include "CCAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace cocos2d {

CCAffineTransform CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return CCAffineTransform{a, b, c, d, tx, ty};
}

CCAffineTransform CCAffineTransformMakeIdentity()
{
    return CCAffineTransform{1, 0, 0, 1, 0, 0};
}

// The offset is applied before t, so it passes through t's scale and rotation: translating a scale
// of 2 by (10, 0) adds 20 to tx.
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty)
{
    return CCAffineTransform{t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty};
}

// The angle is in radians. From identity, a quarter turn gives a = 0, b = 1, c = -1, d = 0, which
// takes (1, 0) to (0, 1).
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float angle)
{
    float s = std::sin(angle);
    float c = std::cos(angle);
    return CCAffineTransform{t.a * c + t.c * s, t.b * c + t.d * s, t.c * c - t.a * s, t.d * c - t.b * s, t.tx, t.ty};
}

CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy)
{
    return CCAffineTransform{t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

// Applies t1 first and t2 second, so order matters. Moving by 10 and then scaling by 2 gives tx =
// 20; scaling first and then moving gives tx = 10.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2)
{
    return CCAffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                             t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                             t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t)
{
    float det = t.a * t.d - t.b * t.c;
    // A transform that flattens the plane has no inverse, so callers get identity. Otherwise,
    // scale 2 with tx = 10 has det = 4 and inverts to scale 0.5 with tx = -5.
    if (det == 0)
        return CCAffineTransformMakeIdentity();
    float k = 1.0f / det;
    return CCAffineTransform{
        k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}

CCPoint CCPointApplyAffineTransform(const CCPoint& p, const CCAffineTransform& t)
{
    return CCPoint(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

// Translation is left out, as a size has no position. Results can be negative after a rotation.
CCSize CCSizeApplyAffineTransform(const CCSize& s, const CCAffineTransform& t)
{
    return CCSize(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}

// Returns the upright box around the four transformed corners. A quarter turn takes (0, 0, 4, 2)
// to origin (-2, 0) and size 2 by 4.
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t)
{
    float left = rect.origin.x;
    float bottom = rect.origin.y;
    float right = left + rect.size.width;
    float top = bottom + rect.size.height;
    CCPoint corners[4] = {
        CCPointApplyAffineTransform(CCPoint(left, bottom), t), CCPointApplyAffineTransform(CCPoint(right, bottom), t),
        CCPointApplyAffineTransform(CCPoint(left, top), t), CCPointApplyAffineTransform(CCPoint(right, top), t)};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CCPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace cocos2d
