/*
 * Float value types for points, sizes and rectangles, with small helpers that return new values
 * and leave their arguments unchanged. A rectangle stores one corner and a size; its far edges are
 * computed on request.
 */
#pragma once

namespace cocos2d {

struct CCPoint {
    float x = 0;
    float y = 0;
    CCPoint() = default;
    CCPoint(float x_, float y_) : x(x_), y(y_) {}
    // Compares exactly, with no tolerance, so coordinates that differ only by rounding are
    // unequal.
    static bool CCPointEqualToPoint(const CCPoint& a, const CCPoint& b) { return a.x == b.x && a.y == b.y; }
};

struct CCSize {
    float width = 0;
    float height = 0;
    CCSize() = default;
    CCSize(float w, float h) : width(w), height(h) {}
    static bool CCSizeEqualToSize(const CCSize& a, const CCSize& b)
    {
        return a.width == b.width && a.height == b.height;
    }
};

struct CCRect {
    CCPoint origin;
    CCSize size;
    CCRect() = default;
    CCRect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    static float CCRectGetMinX(const CCRect& r) { return r.origin.x; }
    // Needs a width of zero or more: x 10 with width -5 gives a maximum of 5, below the minimum,
    // and CCRectContainsPoint then rejects every point.
    static float CCRectGetMaxX(const CCRect& r) { return r.origin.x + r.size.width; }
    static float CCRectGetMinY(const CCRect& r) { return r.origin.y; }
    static float CCRectGetMaxY(const CCRect& r) { return r.origin.y + r.size.height; }
    // Lower and left edges are inside, upper and right edges too: a point on
    // the border of an item hits it.
    static bool CCRectContainsPoint(const CCRect& r, const CCPoint& p)
    {
        // With zero size, the origin itself still passes.
        return p.x >= CCRectGetMinX(r) && p.x <= CCRectGetMaxX(r) && p.y >= CCRectGetMinY(r) && p.y <= CCRectGetMaxY(r);
    }
};

inline CCPoint ccp(float x, float y)
{
    return CCPoint(x, y);
}
inline CCPoint ccpAdd(const CCPoint& a, const CCPoint& b)
{
    return CCPoint(a.x + b.x, a.y + b.y);
}
inline CCPoint ccpSub(const CCPoint& a, const CCPoint& b)
{
    return CCPoint(a.x - b.x, a.y - b.y);
}
inline CCPoint ccpMult(const CCPoint& a, float s)
{
    return CCPoint(a.x * s, a.y * s);
}

// Macros ignore namespaces, so the qualified names keep these usable outside cocos2d.
#define CCPointZero cocos2d::CCPoint(0, 0)
#define CCSizeZero cocos2d::CCSize(0, 0)
#define CCRectZero cocos2d::CCRect(0, 0, 0, 0)

} // namespace cocos2d
