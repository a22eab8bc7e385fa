#pragma once

#include <cstdint>

namespace cocos2d {

// Seconds, as the director and the scheduler measure frame time.
using ccTime = float;
using GLubyte = uint8_t;

// An opaque colour; opacity is kept apart by the nodes that have one.
struct ccColor3B {
    GLubyte r = 0;
    GLubyte g = 0;
    GLubyte b = 0;
};

inline ccColor3B ccc3(GLubyte r, GLubyte g, GLubyte b)
{
    return ccColor3B{r, g, b};
}
inline bool operator==(const ccColor3B& a, const ccColor3B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(const ccColor3B& a, const ccColor3B& b)
{
    return !(a == b);
}

inline constexpr ccColor3B ccWHITE{255, 255, 255};
inline constexpr ccColor3B ccBLACK{0, 0, 0};
inline constexpr ccColor3B ccGRAY{166, 166, 166};

// Horizontal placement of the lines of a label inside its box.
enum CCTextAlignment { CCTextAlignmentLeft, CCTextAlignmentCenter, CCTextAlignmentRight };

} // namespace cocos2d
