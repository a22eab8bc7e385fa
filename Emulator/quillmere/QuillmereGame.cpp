#include "QuillmereGame.h"

#include "CQmInterface.h"
#include "EmulatorHandler.h"
#include "QmClock.h"
#include "QmEngine.h"
#include "QmGameState.h"

const std::array<QuillmereGame::KeyMapping, 8> QuillmereGame::kKeyTable = {{
    {PadLeft, kKeyLeft},
    {PadRight, kKeyRight},
    {PadUp, kKeyUp},
    {PadDown, kKeyDown},
    {BtnA, kKeyAction},
    {BtnB, kKeyJump},
    {BtnHd, kGameKeyHighResolution},
    {BtnPause, kGameKeyPause},
}};

QuillmereGame::QuillmereGame() : state_(&QmGameState::instance()) {}

// The flags stay set, so every presented frame reports every unlocked
// achievement again; the receiver ignores repeats. Each flag is read on its
// own, atomically, while the worker may be setting others.
void QuillmereGame::postFrame()
{
    for (int index = 0; index < QmProgressWatcher::kAchievementCount; ++index) {
        if (!state_->watcher.achievement(index)) {
            continue;
        }
        if (EmulatorHandler* handler = currentEmulatorHandler) {
            handler->achievementUnlocked(index);
        }
    }
}

int QuillmereGame::frameHeight(int which)
{
    return which == 1 ? state_->frameSize().height : QmGameState::kHighResolutionHeight;
}

int QuillmereGame::frameWidth(int which)
{
    return which == 1 ? state_->frameSize().width : QmGameState::kHighResolutionWidth;
}

float QuillmereGame::framesPerSecond()
{
    return state_->framesPerSecond;
}

void QuillmereGame::pause()
{
    state_->pause();
}

void QuillmereGame::stop()
{
    state_->clearInput();
}

bool QuillmereGame::start(const std::string& code, int sampleRate)
{
    state_->init(code, sampleRate);
    return state_->beginRunning();
}

int QuillmereGame::setButtons(int port, uint32_t buttons)
{
    if ((buttons & BtnHd) != 0) {
        double now = nowSeconds();
        if (!toggled_ || now - lastToggleTime_ > kToggleGuardSeconds) {
            // The frame that toggles ignores down and left, which share pad
            // buttons with the toggle on some controllers.
            buttons &= ~(PadDown | PadLeft);
            state_->toggleHighResolution();
            lastToggleTime_ = now;
            toggled_ = true;
        }
    }
    if (port != 1) {
        return 1;
    }
    if (buttons != 0) {
        state_->clearInput();
    } else {
        state_->touchToInput(buttons);
    }
    for (const KeyMapping& mapping : kKeyTable) {
        if ((buttons & mapping.button) != 0) {
            state_->keyDown(mapping.key);
        } else {
            state_->keyUp(mapping.key);
        }
    }
    return 1;
}

void QuillmereGame::runFrame(bool render, int, int)
{
    // Leaving the pause comes first, so that a skipped frame leaves it too.
    state_->resume();
    if (!render) {
        return;
    }
    state_->update();
    if (state_->originalGraphics) {
        if (CQmInterface* game = currentInterface) {
            game->convertClassicFrame();
        }
    } else {
        state_->presentFrame();
    }
}

void QuillmereGame::drawGameOverlay()
{
    state_->drawControlsOverlay();
}

// While the player is dead the tip picture or the continue caption covers the
// game, and the host leaves out its own overlays.
bool QuillmereGame::drawOverlay()
{
    return state_->drawOverlay();
}

// The rows are packed at the current frame width, which the host hands on with
// the frame.
void QuillmereGame::copyFrame(uint8_t* destination, int)
{
    state_->copyFrame(destination, frameWidth(1));
}

void QuillmereGame::paceFrame(int, int, double)
{
    if (state_->frameClock != 0.0) {
        state_->paceFrame();
    }
}

void QuillmereGame::startLevel(int chapterIndex, int, int, int difficulty)
{
    state_->startGame(chapterIndex, difficulty);
}

// The load itself happens later, in the worker's update; a non-zero flag asks
// for an in-memory snapshot, which this game does not offer.
bool QuillmereGame::loadState(const uint8_t* slot, int flag, int)
{
    if (flag == 0 && slot != nullptr) {
        state_->postSaveRequest(kSaveLoad, *slot);
    }
    return false;
}

// A buffer asks for an in-memory snapshot, which this game does not offer; the
// save itself happens in the worker's update.
bool QuillmereGame::saveState(const uint8_t* slot, void* buffer, int)
{
    if (buffer == nullptr && slot != nullptr) {
        state_->postSaveRequest(kSaveWrite, *slot);
    }
    return true;
}
