// The game state's input side: the VM's key flags, the touch state and the
// overlay pictures.
#include "QmGameState.h"

#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmHostServices.h"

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

// Called on the worker and, when the host stops, on the main thread: the
// touch state under the lock the worker's touch mapping takes, the key flags
// (atomic) with it.
void QmGameState::clearInput()
{
    std::lock_guard<std::mutex> lock(touchMutex);
    touches.clear();
    touchDirectionBits = 0;
    touchButtonA = 0;
    touchButtonB = 0;
    if (currentInterface) {
        engineKeys.fill(EngineKeyRecord{});
    }
}

// Nothing stores touch points in this program, so the mapping adds no button;
// the word is kept as the touch result.
void QmGameState::touchToInput(uint32_t& buttons)
{
    std::lock_guard<std::mutex> lock(touchMutex);
    touchResultBits = buttons;
}

// Nothing stores touch points in this program, so the touch step has nothing
// to map.
void QmGameState::touchStep() {}

// The overlay pictures it could place are never loaded in this program, so
// it only fades the overlay and keeps the window size.
void QmGameState::drawControlsOverlay()
{
    if (overlayOpacity > kOverlayMinOpacity) {
        overlayOpacity -= kOverlayFadeStep;
    }
    QmHostServices::WinSize window = hostServices().getWinSize();
    windowWidth = window.width;
    windowHeight = window.height;
}

// Nothing loads the overlay pictures in this program.
void QmGameState::deleteOverlayTextures()
{
    overlayTextures.fill(nullptr);
}
