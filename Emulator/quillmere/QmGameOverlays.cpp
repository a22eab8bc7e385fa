// What the game core draws over the game picture on the main thread: after a
// death the tip picture of its cause (touch players) or the continue caption,
// and the fade of the on-screen controls. The pictures themselves are made and
// drawn by the host (QmHostServices); the choices are made here.
#include "QmGameState.h"

#include "CCUserDefault.h"
#include "QmClock.h"
#include "QmHostServices.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <string>

namespace {

constexpr const char* kTouchTipPrefix = "tips_touch_";
constexpr const char* kPadTipPrefix = "tips_pad_";
constexpr const char* kContinueTextKey = "continue_text";
constexpr const char* kThaiFont = "Thonburi-Bold";
constexpr const char* kCaptionFont = "ressources/fonts/Pixel Arial 11.ttf";
constexpr int32_t kCaptionSizeDrop = 2;
constexpr int32_t kNarrowViewportWidth = 800;
constexpr int32_t kNarrowCaptionSizeDrop = 6;
constexpr float kCaptionBottomMargin = 20.0f;
constexpr float kControlsOpacityFloor = 0.35f;
constexpr float kControlsOpacityStep = 0.02f;

// A tip: the watcher's trigger (a word of its per-play block) and the
// value that selects it, the picture and its shown flag.
struct TipRow {
    int triggerWord;
    int32_t triggerValue;
    const char* picture;
    int shownFlag;
    // The picture name is whole, whatever the controller.
    bool wholeName;
};

// Tried in this order after a death.
constexpr TipRow kTipTable[] = {
    {QmProgressWatcher::kFirstTrapTrigger, 1, "walk.png", 0, false},              // first trap
    {QmProgressWatcher::kPoolTrigger, 3, "kick.png", 3, false},              // pool
    {QmProgressWatcher::kClimbTrigger, 5, "run.png", 1, false},              // climb
    {QmProgressWatcher::kPart16004Trigger, 1, "jump.png", 2, false},             // part 16004
    {QmProgressWatcher::kArmedTrigger, 1, "tips_touch_shield.png", 4, true}, // armed
    {QmProgressWatcher::kUnarmedTrigger, 1, "down.png", 5, false},             // unarmed
};

const TipRow* selectTip(const QmProgressWatcher& watcher)
{
    for (const TipRow& row : kTipTable) {
        if (watcher.session[static_cast<size_t>(row.triggerWord)].load() == row.triggerValue) {
            return &row;
        }
    }
    return nullptr;
}

std::string tipPath(const std::string& gamePath, const TipRow& tip, bool touch)
{
    std::string name = tip.wholeName ? tip.picture : std::string(touch ? kTouchTipPrefix : kPadTipPrefix) + tip.picture;
    return gamePath + "/PNG/" + name;
}

} // namespace

bool QmGameState::drawOverlay()
{
    QmHostServices& host = hostServices();
    host.enableBlending();
    if (watcher.deathState() == 0) {
        tipPicture.reset();
        return false;
    }
    const bool touch = settingsStore().getStringForKey(SettingsKey::kLastUsedController, ControllerKind::kKeyboard) ==
                       ControllerKind::kTouch;
    if (!(tipPicture && settingsStore().getBoolForKey(SettingsKey::kExpoAccess, false))) {
        deathNoticeTime.store(nowSeconds());
        const TipRow* tip = selectTip(watcher);
        if (!tip) {
            deathNoticeTime.store(0.0);
        } else {
            std::atomic<uint8_t>& shown = watcher.tipShown[static_cast<size_t>(tip->shownFlag)];
            if (shown.load() != 0) {
                deathNoticeTime.store(0.0);
            } else {
                shown.store(1);
            }
            if (touch && !tipPicture) {
                tipPicture = host.loadPicture(tipPath(gamePath, *tip, touch));
            }
        }
    }
    if (tipPicture) {
        const QmHostServices::Viewport viewport = host.viewport();
        host.setHudOpacity(1.0f);
        host.drawPicture(*tipPicture, static_cast<int32_t>((windowWidth - viewport.width) * 0.5f),
                         static_cast<int32_t>((windowHeight - viewport.height) * 0.5f), viewport.width,
                         viewport.height);
    } else {
        drawContinueText();
    }
    return true;
}

void QmGameState::drawContinueText()
{
    QmHostServices& host = hostServices();
    const int32_t language = settingsStore().getIntegerForKey(SettingsKey::kLanguage, 0);
    const std::string font = (language == 3 || language == 4) ? kThaiFont : kCaptionFont;
    const QmHostServices::Viewport viewport = host.viewport();
    int32_t size = host.titleFontSize() - kCaptionSizeDrop;
    if (viewport.width < kNarrowViewportWidth) {
        size -= kNarrowCaptionSizeDrop;
    }
    const QmHostServices::WinSize window = host.getWinSize();
    windowWidth = window.width;
    windowHeight = window.height;

    // The same caption every frame of a death: made once per text and size.
    const std::string text = host.menuText(kContinueTextKey);
    std::string key = text + '\n' + font + '\n' + std::to_string(size);
    if (!continueCaption || key != continueCaptionKey) {
        continueCaption = host.makeCaption(text, font, size);
        continueCaptionKey = std::move(key);
    }
    host.setHudOpacity(1.0f);
    if (!continueCaption) {
        return;
    }
    const float x = windowWidth * 0.5f - continueCaption->width * 0.5f;
    const float y = static_cast<float>(viewport.height) + (windowHeight - static_cast<float>(viewport.height)) * 0.5f -
                    continueCaption->height - kCaptionBottomMargin;
    host.drawCaption(*continueCaption, x, y);
}

void QmGameState::drawControlsOverlay()
{
    QmHostServices& host = hostServices();
    if (overlayOpacity > kControlsOpacityFloor) {
        overlayOpacity -= kControlsOpacityStep;
    }
    host.setHudOpacity(overlayOpacity);
    const QmHostServices::WinSize window = host.getWinSize();
    windowWidth = window.width;
    windowHeight = window.height;
    // The four control hints would be placed here; nothing loads their
    // pictures in this program, so nothing is drawn.
    host.setHudOpacity(1.0f);
}
