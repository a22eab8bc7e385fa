/*
 * Reads start-up values from the settings store, replaces absent or unusable ones and writes the
 * results back. The window size runs from the monitor query through settleWindowSize into the
 * store, and initStartupScreenMetrics then reads it from there, so the size has to be settled
 * first. For the volume, settleVolumeLevel yields the level that applyVolumeLevel turns into an
 * engine gain.
 */
#include "StartupSettings.h"

#include "CCUserDefault.h"
#include "ScreenMetrics.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "SimpleAudioEngine.h"
#include "windows.h"

using cocos2d::CCUserDefault;

namespace {

constexpr float kVolumeStep = 0.2f;

constexpr const char* kTransientFlags[] = {
    SettingsKey::kAchievementsUnlocked, SettingsKey::kIsNewHighScore,       SettingsKey::kIsHighScoreEnabled,
    SettingsKey::kComeFromKeyConfig,    SettingsKey::kComeFromVideoOptions, SettingsKey::kComeFromBRXEmuScene,
    SettingsKey::kComeFromEmuScene,
};

// A stored value that is not a size falls back to the default.
int32_t storedDimension(const char* key, int32_t defaultValue)
{
    const int32_t stored = settingsStore().getIntegerForKey(key, defaultValue);
    return stored > 0 ? stored : defaultValue;
}

} // namespace

std::optional<WindowSize> primaryMonitorSize()
{
    HMONITOR monitor = MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize holds the structure's size beforehand.
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        return std::nullopt;
    }
    // The primary monitor's top left corner is at 0,0, so its right and bottom coordinates equal
    // its width and height.
    const WindowSize size{static_cast<int32_t>(info.rcMonitor.right), static_cast<int32_t>(info.rcMonitor.bottom)};
    if (size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    return size;
}

WindowSize settleWindowSize(const std::optional<WindowSize>& monitor)
{
    const WindowSize defaults = monitor.value_or(kFallbackWindowSize);
    // Each side falls back by itself: a stored width of 800 without a height, on a 1920x1080
    // monitor, gives 800x1080.
    WindowSize size{storedDimension(SettingsKey::kResolutionWidth, defaults.width),
                    storedDimension(SettingsKey::kResolutionHeight, defaults.height)};
    // Both heights are positive by now, so the division is sound. 2560x1080 (about 2.37) becomes
    // 1280x960, while 1920x1080 (about 1.78) stays.
    if (monitor && static_cast<double>(size.width) / static_cast<double>(size.height) > kWidestWindowRatio) {
        size = kFallbackWindowSize;
    }
    settingsStore().setIntegerForKey(SettingsKey::kResolutionWidth, size.width);
    settingsStore().setIntegerForKey(SettingsKey::kResolutionHeight, size.height);
    return size;
}

void initStartupScreenMetrics(const WindowSize& settled)
{
    initScreenMetrics(settingsStore().getIntegerForKey(SettingsKey::kResolutionWidth, settled.width),
                      settingsStore().getIntegerForKey(SettingsKey::kResolutionHeight, settled.height));
}

void writeTransientFlags()
{
    for (const char* key : kTransientFlags) {
        settingsStore().setBoolForKey(key, false);
    }
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, true);
}

void writeFirstRunBindings()
{
    for (const DefaultBinding& binding : kDefaultBindings) {
        const int32_t sentinel = binding.kind == BindingKind::Keyboard ? kUnsetKey : kUnsetPad;
        // The sentinel is also the default, so an absent binding and one stored as unset read
        // alike, and a key the player has chosen is kept.
        if (settingsStore().getIntegerForKey(binding.key, sentinel) == sentinel) {
            settingsStore().setIntegerForKey(binding.key, binding.code);
        }
    }
}

int32_t settleVolumeLevel()
{
    int32_t level = settingsStore().getIntegerForKey(SettingsKey::kVolume, 0);
    if (level == 0) {
        settingsStore().setIntegerForKey(SettingsKey::kVolume, kDefaultVolumeLevel);
        level = settingsStore().getIntegerForKey(SettingsKey::kVolume, 0);
    }
    return level;
}

void applyVolumeLevel(int32_t level)
{
    // Level 3 gives 0.6 and level 5 gives 1.0; off needs its own case because 6 would otherwise
    // multiply to 1.2.
    const float volume = level == kVolumeOff ? 0.0f : static_cast<float>(level) * kVolumeStep;
    CocosDenshion::SimpleAudioEngine* audio = CocosDenshion::SimpleAudioEngine::sharedEngine();
    audio->setBackgroundMusicVolume(volume);
    audio->setEffectsVolume(volume);
}
