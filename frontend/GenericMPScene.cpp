/*
 * Keeps currentEmulatorHandler from pointing at a menu screen that no longer exists.
 */
#include "GenericMPScene.h"

GenericMPScene::~GenericMPScene()
{
    releaseHandlerRole();
}

void GenericMPScene::becomeCurrentHandler()
{
    currentEmulatorHandler = this;
}

void GenericMPScene::releaseHandlerRole()
{
    if (currentEmulatorHandler == this) {
        currentEmulatorHandler = nullptr;
    }
}
