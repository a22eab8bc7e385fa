#pragma once

#include "CCNode.h"

namespace cocos2d {

// The root of what the director shows: the window's size, anchor ignored.
class CCScene : public CCNode {
public:
    CCScene();
    static CCScene* node();
    bool init() override;
};

} // namespace cocos2d
