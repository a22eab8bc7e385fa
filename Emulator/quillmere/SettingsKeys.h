#pragma once

// The names under which the program keeps its values in the settings store,
// and the one table of default bindings. Every reader still passes its own
// default to the store: where readers' defaults differ (the game input's
// keyboard reader, the first start, the screens), each keeps its own.
// A constant's name is its key with a capital first letter ("isFirstLaunch":
// kIsFirstLaunch; "pad_up_keyboard": kPadUpKeyboard).

#include <cstdint>

namespace SettingsKey {

// Window and picture.
inline constexpr const char* kFullScreen = "fullScreen";
inline constexpr const char* kResolutionWidth = "resolutionWidth";
inline constexpr const char* kResolutionHeight = "resolutionHeight";
inline constexpr const char* kHighResolution = "highResolution";
inline constexpr const char* kScanlinesId = "scanlinesID";
inline constexpr const char* kIsLarge = "isLarge";
inline constexpr const char* kEnableFiltering = "enableFiltering";

// Game options.
inline constexpr const char* kMusicRemastering = "musicRemastering";
inline constexpr const char* kDifficulty = "difficulty";
inline constexpr const char* kLanguage = "language";
inline constexpr const char* kVolume = "volume";
inline constexpr const char* kSaveStates = "saveStates";
inline constexpr const char* kExpoAccess = "expoAccess";

// Controller kinds: the kind last used in play, and the kind the controls
// screen shows (values: the ControllerKind names below).
inline constexpr const char* kLastUsedController = "lastUsedController";
inline constexpr const char* kUsedController = "usedController";

// Flags one screen leaves for the next; the start-up resets the transient ones.
inline constexpr const char* kIsFirstLaunch = "isFirstLaunch";
inline constexpr const char* kComeFromEmuScene = "comeFromEmuScene";
inline constexpr const char* kComeFromVideoOptions = "comeFromVideoOptions";
inline constexpr const char* kComeFromKeyConfig = "comeFromKeyConfig";
inline constexpr const char* kComeFromBRXEmuScene = "comeFromBRXEmuScene";
inline constexpr const char* kAchievementsUnlocked = "achievementsUnlocked";
inline constexpr const char* kShowAlertView = "showAlertView";

// Scores.
inline constexpr const char* kPlayer1Score = "player1Score";
inline constexpr const char* kIsHighScoreEnabled = "isHighScoreEnabled";
inline constexpr const char* kIsNewHighScore = "isNewHighScore";
inline constexpr const char* kNewHighScore = "newHighScore";

// Bindings: the button's name (buttonName) followed by "_keyboard" holds a
// virtual-key code, followed by "_pad" a joystick button (-1 unbound).
inline constexpr const char* kKeyboardSuffix = "_keyboard";
inline constexpr const char* kPadSuffix = "_pad";

inline constexpr const char* kPadUpKeyboard = "pad_up_keyboard";
inline constexpr const char* kPadDownKeyboard = "pad_down_keyboard";
inline constexpr const char* kPadLeftKeyboard = "pad_left_keyboard";
inline constexpr const char* kPadRightKeyboard = "pad_right_keyboard";
inline constexpr const char* kBtnAKeyboard = "btn_a_keyboard";
inline constexpr const char* kBtnBKeyboard = "btn_b_keyboard";
inline constexpr const char* kBtnCKeyboard = "btn_c_keyboard";
inline constexpr const char* kBtnHdKeyboard = "btn_hd_keyboard";

inline constexpr const char* kBtnAPad = "btn_a_pad";
inline constexpr const char* kBtnBPad = "btn_b_pad";
inline constexpr const char* kBtnCPad = "btn_c_pad";
inline constexpr const char* kBtnHdPad = "btn_hd_pad";
inline constexpr const char* kBtnStartPad = "btn_start_pad";
inline constexpr const char* kBtnPausePad = "btn_pause_pad";

} // namespace SettingsKey

// The values of "lastUsedController" and "usedController".
namespace ControllerKind {
inline constexpr const char* kKeyboard = "keyboard";
inline constexpr const char* kPad = "pad";
inline constexpr const char* kTouch = "touch";
} // namespace ControllerKind

enum class BindingKind { Keyboard, Pad };

struct DefaultBinding {
    const char* key;
    BindingKind kind;
    int32_t code;
};

// The default bindings: what the first start writes, what a binding goes back
// to after a rebinding swap, and what the controls screen's reset restores.
// The keyboard rows, in this order, are also the bindings a captured key is
// looked up in, the pad rows those of a captured joystick button.
inline constexpr DefaultBinding kDefaultBindings[] = {
    {SettingsKey::kPadUpKeyboard, BindingKind::Keyboard, 38},    // up arrow
    {SettingsKey::kPadDownKeyboard, BindingKind::Keyboard, 40},  // down arrow
    {SettingsKey::kPadLeftKeyboard, BindingKind::Keyboard, 37},  // left arrow
    {SettingsKey::kPadRightKeyboard, BindingKind::Keyboard, 39}, // right arrow
    {SettingsKey::kBtnAKeyboard, BindingKind::Keyboard, 17},     // Ctrl
    {SettingsKey::kBtnBKeyboard, BindingKind::Keyboard, 16},     // Shift
    {SettingsKey::kBtnHdKeyboard, BindingKind::Keyboard, 80},    // P
    {SettingsKey::kBtnAPad, BindingKind::Pad, 0},
    {SettingsKey::kBtnBPad, BindingKind::Pad, 1},
    {SettingsKey::kBtnHdPad, BindingKind::Pad, 3},
    {SettingsKey::kBtnStartPad, BindingKind::Pad, 7},
};
