// The game state's input side: the VM's key flags and the touch mapping.
#include "QmGameState.h"

#include "ButtonBit.h"
#include "CQmInterface.h"
#include "QmClock.h"
#include "QmEngine.h"
#include "QmHostServices.h"

#include <algorithm>
#include <cmath>

namespace {

// Touch control codes of the on-screen pad.
constexpr int32_t kCodeLeft = 4;
// The codes 4, 8, 16 and 32 also serve as touchMode values, so kTouchModeRunning, 0x30, covers the
// two running codes. Down is different: its code 64 becomes mode 2.
constexpr int32_t kCodeRight = 8;
constexpr int32_t kCodeRunLeft = 16;
constexpr int32_t kCodeRunRight = 32;
constexpr int32_t kCodeDown = 64;
constexpr int32_t kCodeJump = 128;
constexpr int32_t kCodeJumpTaken = 256;
constexpr int32_t kCodeButtonB = 512;
constexpr int32_t kCodeButtonA = 1024;
constexpr int32_t kCodePause = 2048;
constexpr int32_t kPhaseDown = 1;

// The touch mode bits of running left and right.
constexpr uint32_t kTouchModeRunning = 0x30;

constexpr int16_t kJumpZone = 6;
// Watcher per-play words (byte offset / 4) that the touch mapping reads.
constexpr int kTouchSteeringWord = QmProgressWatcher::kTouchSteering;
constexpr int kTouchZoneWord = QmProgressWatcher::kTouchZone;

constexpr double kIntroTipSeconds = 2.0;
constexpr double kSteerMoveDistance = 30.0;
constexpr double kSteerHoldSeconds = 0.1;
constexpr double kPadHoldSeconds = 0.05;
constexpr double kPadMoveSeconds = 0.1;

// Gives 0 to 360 degrees. The callers pass origin minus target, and the added 180 turns that
// round, so the result points from origin to target: a level drag from x 100 to x 140 gives
// atan2(0, -40), which is 180, plus 180 = 360.
double angleDegrees(double dx, double dy)
{
    return std::atan2(dy, dx) * 180.0 / 3.14159265358979323846 + 180.0;
}

bool moved(const QmTouchPoint& point)
{
    return point.currentX != point.startX || point.currentY != point.startY;
}

} // namespace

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

// The caller holds touchMutex. Mode 1 means no direction.
void QmGameState::clearTouchState()
{
    touchMode = 1;
    touchFlags.fill(0);
    touches.clear();
    touchDirectionBits = 0;
    touchButtonA = 0;
    touchButtonB = 0;
}

void QmGameState::clearInput()
{
    {
        // The lock ends before the key records, which are atomic. Because this takes touchMutex,
        // code that already holds it, such as touchIntro, must call clearTouchState instead.
        std::lock_guard<std::mutex> lock(touchMutex);
        clearTouchState();
    }
    if (currentInterface) {
        engineKeys.fill(EngineKeyRecord{});
    }
}

// Part 16001: the first touch shows the intro tip; during it the action
// button's rectangle presses action. True when the call ends here.
bool QmGameState::touchIntro(uint32_t& bits, double now)
{
    if (introTipShown && now - introTipTime > kIntroTipSeconds) {
        introTipShown = false;
    }
    if (!touches.empty() && !introTipShown) {
        // The touch that opens the tip is removed here, so it cannot press action itself; only a
        // touch made while the tip shows reaches the loop below.
        clearTouchState();
        if (currentInterface) {
            engineKeys.fill(EngineKeyRecord{});
        }
        introTipShown = true;
        introTipTime = now;
        return true;
    }
    for (const auto& entry : touches) {
        const QmTouchPoint& point = entry.second;
        if (point.phase != kPhaseDown) {
            continue;
        }
        if (point.controlCode == kCodePause) {
            hostServices().requestPause();
            return true;
        }
        const auto& r = actionButtonRect; // x, y, width, height
        if (point.currentX >= r[0] && point.currentX <= r[0] + r[2] && point.currentY >= r[1] &&
            point.currentY <= r[1] + r[3]) {
            bits |= BtnA;
        }
    }
    return false;
}

void QmGameState::touchToInput(uint32_t& bits)
{
    // Held to the end, so requestPause is called under the lock and must not take touchMutex on
    // this thread. The cases below exclude each other and only add to bits; each early return
    // leaves touchResultBits as it was.
    std::lock_guard<std::mutex> lock(touchMutex);
    const QmEngine* vm = currentInterface ? currentInterface->engine.get() : nullptr;
    if (!vm) {
        return;
    }
    const double now = nowSeconds();
    const int32_t part = static_cast<int32_t>(vm->currentPart);
    auto pauseRequested = [this] {
        for (const auto& entry : touches) {
            if (entry.second.controlCode == kCodePause) {
                hostServices().requestPause();
                return true;
            }
        }
        return false;
    };

    if (part == kIntroPart) {
        if (touchIntro(bits, now)) {
            return;
        }
    } else if (watcher.deathState() != 0 && now - deathNoticeTime.load() > kDeathInputBlockSeconds) {
        // Reached only once the delay since the death notice is over; until then the touches go
        // through the cases below.
        if (pauseRequested()) {
            return;
        }
        for (const auto& entry : touches) {
            if (entry.second.phase == kPhaseDown) {
                bits |= BtnA;
            }
        }
    } else if (part == QmEngine::kPart16002 && vm->vars[QmEngine::kVarProgress] == kJumpZone) {
        if (pauseRequested()) {
            return;
        }
        // Neither control code nor phase is looked at: a touch anywhere holds BtnB.
        if (!touches.empty()) {
            bits |= BtnB;
        }
    } else if (watcher.session[kTouchSteeringWord].load() == 1) {
        if (!touches.empty()) {
            const QmTouchPoint& point = touches.begin()->second;
            const double dx = point.startX - point.currentX;
            const double dy = point.startY - point.currentY;
            double angle = -1.0;
            // A drag longer than 30 steers along itself. A shorter one, held for more than 0.1
            // seconds, steers from the player towards the finger; until then angle stays -1 and no
            // direction is pressed.
            if (std::sqrt(dx * dx + dy * dy) > kSteerMoveDistance) {
                angle = angleDegrees(dx, dy);
            } else if (now - point.startTime > kSteerHoldSeconds && windowWidth > 0.0f && windowHeight > 0.0f) {
                // Player and touch are compared in classic picture units. The clamp leaves room
                // beyond the player near the edges: at x 300 the player counts as 280, so a touch
                // level with it at 290 still means right.
                const double playerX = std::clamp<int16_t>(vm->vars[QmEngine::kVarPlayerX], 40, 280);
                const double playerY = std::clamp<int16_t>(vm->vars[QmEngine::kVarPlayerY], 40, 160);
                const double touchX = point.currentX * static_cast<double>(kClassicWidth) / windowWidth;
                const double touchY = point.currentY * static_cast<double>(kClassicHeight) / windowHeight;
                angle = angleDegrees(playerX - touchX, playerY - touchY);
            }
            if (angle >= 0.0) {
                // Each direction covers 110 degrees and neighbours overlap by 20, which gives the
                // diagonals. A drag of +30, +40 is 50 long at about 53 degrees, inside both right
                // (up to 55) and up (from 35).
                if (angle >= 305.0 || angle <= 55.0) {
                    bits |= PadRight;
                }
                if (angle >= 125.0 && angle <= 235.0) {
                    bits |= PadLeft;
                }
                if (angle >= 35.0 && angle <= 145.0) {
                    bits |= PadUp;
                }
                if (angle >= 215.0 && angle <= 325.0) {
                    bits |= PadDown;
                }
            }
        }
    } else {
        // Running outlives the touch that began it: modes 16 and 32 stay from update to update,
        // while the others fall back to 1 and need a touch again each time. The watcher's touch
        // zone word ends a run too.
        if ((touchMode & ~kTouchModeRunning) != 0 || watcher.session[kTouchZoneWord].load() == 1) {
            touchMode = 1;
        }
        // Only the oldest touch may walk or run, so a second finger on the pad cannot swap left
        // and right.
        const QmTouchPoint* earliest = nullptr;
        for (const auto& entry : touches) {
            if (!earliest || entry.second.startTime < earliest->startTime) {
                earliest = &entry.second;
            }
        }
        bool actionRequested = false;
        for (auto& entry : touches) {
            QmTouchPoint& point = entry.second;
            const double held = now - point.startTime;
            switch (point.controlCode) {
            case kCodeLeft:
            case kCodeRight:
                // A touch held 0.07 seconds walks only if it has moved, one held 0.12 seconds in
                // either case; up to 0.05 seconds it does nothing.
                if (&point == earliest && held > kPadHoldSeconds && (held > kPadMoveSeconds || moved(point))) {
                    touchMode = static_cast<uint32_t>(point.controlCode);
                }
                break;
            case kCodeRunLeft:
            case kCodeRunRight:
                if (&point == earliest) {
                    // Part 16005 turns running into walking: code 16 gives mode 4 and code 32
                    // gives mode 8.
                    const bool walk = part == QmEngine::kPart16005;
                    touchMode =
                        static_cast<uint32_t>(point.controlCode == kCodeRunLeft ? (walk ? kCodeLeft : kCodeRunLeft)
                                                                                : (walk ? kCodeRight : kCodeRunRight));
                }
                break;
            case kCodeDown:
                touchMode = 2;
                break;
            case kCodeJump:
                // Changing the stored code makes one touch jump once: at the next update 256
                // matches no case.
                point.controlCode = kCodeJumpTaken;
                bits |= BtnB;
                break;
            case kCodeButtonB:
                touchButtonB = 1;
                actionRequested = true;
                break;
            case kCodeButtonA:
                touchButtonA = 1;
                actionRequested = true;
                break;
            case kCodePause:
                hostServices().requestPause();
                return;
            default:
                break;
            }
        }
        if (actionRequested) {
            bits |= BtnA;
            // Action stops a walk or run but not down, so down with action gives PadDown and BtnA
            // together.
            if (touchMode != 2) {
                touchMode = 1;
            }
        }
        switch (touchMode) {
        case 2:
            bits |= PadDown;
            break;
        case 4:
            bits |= PadLeft;
            break;
        case 8:
            bits |= PadRight;
            break;
        case 16:
            bits |= BtnA | PadLeft;
            break;
        case 32:
            bits |= BtnA | PadRight;
            break;
        default:
            break;
        }
    }
    touchResultBits = bits;
}

// The update's touch step: the player's x (var 0x01) of the last two updates
// is kept in the watcher's block (and so in save states); while the on-screen
// pad runs left or right, a player that has not moved for three updates lets
// go of the input.
void QmGameState::touchStep()
{
    if (!currentInterface) {
        return;
    }
    const int32_t x = currentInterface->engine->vars[QmEngine::kVarPlayerX];
    const int32_t last = watcher.field(QmProgressWatcher::kLastVar01);
    const int32_t beforeLast = watcher.field(QmProgressWatcher::kLastVar01Before);
    bool running;
    {
        // The lock must be released before clearInput, which takes the same mutex.
        std::lock_guard<std::mutex> lock(touchMutex);
        running = (touchMode & kTouchModeRunning) != 0;
    }
    // Positions 100, 100 and 100 let go of the input; 100, 100 and 101 do not.
    if (running && x == last && x == beforeLast) {
        clearInput();
    }
    watcher.setField(QmProgressWatcher::kLastVar01Before, last);
    watcher.setField(QmProgressWatcher::kLastVar01, x);
}

// Nothing loads the overlay pictures in this program.
void QmGameState::deleteOverlayTextures()
{
    overlayTextures.fill(nullptr);
}
