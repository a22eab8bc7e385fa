#pragma once

namespace cocos2d {
class CCLayer;
}

// The program's step before a layer's children go: the layer's own touch and
// keypad handling are turned off first, so nothing reaches a layer whose
// children are being removed (scenes leaving for the main menu do this).
void turnOffLayerInput(cocos2d::CCLayer* layer);

// Makes every CCLayer::removeAllChildrenWithCleanup run turnOffLayerInput
// before the children are removed; call at start-up.
void installLayerCleanup();
