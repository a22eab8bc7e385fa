// The game state's input side: the VM's key flags, the touch state and the
// overlay pictures.
#include "QmGameState.h"

#include "CQmInterface.h"
#include "QmEngine.h"

void QmGameState::keyDown(int32_t key)
{
    if (currentInterface && key >= 0 && key < kEngineKeyCount) {
        engineKeys[static_cast<size_t>(key)].held = 1;
    }
}

void QmGameState::keyUp(int32_t key)
{
    if (currentInterface && key >= 0 && key < kEngineKeyCount) {
        engineKeys[static_cast<size_t>(key)].held = 0;
    }
}

void QmGameState::clearInput()
{
    {
        std::lock_guard<std::mutex> lock(touchMutex);
        touches.clear();
        touchDirectionBits = 0;
        touchButtonA = 0;
        touchButtonB = 0;
    }
    if (currentInterface) {
        engineKeys.fill(EngineKeyRecord{});
    }
}

// Nothing stores touch points in this program, so the touch step has nothing
// to map.
void QmGameState::touchStep() {}

// Nothing loads the overlay pictures in this program.
void QmGameState::deleteOverlayTextures()
{
    overlayTextures.fill(nullptr);
}
