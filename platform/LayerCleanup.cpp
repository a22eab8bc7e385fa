/*
 * Registers a hook with CCLayer that switches off touch and keypad input.
 */
#include "LayerCleanup.h"

#include "CCLayer.h"

void turnOffLayerInput(cocos2d::CCLayer* layer)
{
    layer->setIsTouchEnabled(false);
    layer->setIsKeypadEnabled(false);
}

void installLayerCleanup()
{
    cocos2d::CCLayer::setChildrenRemovalHook(&turnOffLayerInput);
}
