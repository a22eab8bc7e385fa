#pragma once

// The settings the start-up settles before the first scene: the window size
// and the screen metrics, the transient flags of the previous run, the
// first-run bindings and the volume level.

#include <cstdint>
#include <optional>

struct WindowSize {
    int32_t width;
    int32_t height;
};

// A stored size wider than this ratio (in double precision) is replaced by
// the fallback size; exactly 32:15 (1280x600) stays.
constexpr double kWidestWindowRatio = 32.0 / 15.0;
constexpr WindowSize kFallbackWindowSize{1280, 960};

// The primary monitor's size, or nothing when the monitor query fails.
std::optional<WindowSize> primaryMonitorSize();

// The stored window size, with the monitor's size as defaults (the fallback
// size when the monitor is unknown, and then without the ratio rule); a
// stored value that is zero or negative counts as absent. The size is written
// back to the store.
WindowSize settleWindowSize(const std::optional<WindowSize>& monitor);

// Fills the screen metrics with the design size and the stored window size,
// unless they are filled already.
void initStartupScreenMetrics(const WindowSize& settled);

// The flags one run leaves for the next are reset; the first-launch flag set.
void writeTransientFlags();

// A first-start binding is read with a sentinel (kUnsetKey for keyboard keys,
// kUnsetPad for pad buttons), which (stored or absent) is replaced by its
// default of kDefaultBindings.
constexpr int32_t kUnsetKey = -1;
constexpr int32_t kUnsetPad = -2;

// Writes the default of every binding that is still unset, in table order.
void writeFirstRunBindings();

// "volume": 1 to 5 are audible steps of 0.2, 6 is off; a stored 0 (or none)
// becomes 3 and is written.
constexpr int32_t kVolumeOff = 6;
constexpr int32_t kDefaultVolumeLevel = 3;
int32_t settleVolumeLevel();
// Sets the engine audio's music and effects volumes for the level.
void applyVolumeLevel(int32_t level);
