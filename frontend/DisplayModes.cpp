/*
 * Builds the list of window sizes from what Windows reports and keeps it for the process.
 * enumerateDisplayModes walks the display devices, hands the primary desktop device to
 * appendModesOf, and keep filters each of its modes against the list so far. displayModes runs
 * this once and then serves the stored result until forgetDisplayModes clears it. The stored state
 * has no lock, so its users must not call in from several threads at once.
 */
#include "DisplayModes.h"

#include <algorithm>

namespace {

constexpr DWORD kBitsPerPixel = 32;
constexpr DWORD kMinWidth = 640;
constexpr DWORD kMinHeight = 480;
// 32:15, the widest ratio the screens have a background for.
constexpr float kMaxRatio = 2.1333334f;

// The flag is separate from the list so that an empty result also counts as enumerated and is not
// asked for again at each call.
struct ProcessModes {
    std::vector<DEVMODEW> modes;
    bool enumerated = false;
};

ProcessModes& processModes()
{
    static ProcessModes modes;
    return modes;
}

bool isPrimaryDesktopDevice(const DISPLAY_DEVICEW& device)
{
    constexpr DWORD wanted = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
    // Both bits must be set; a device with just one of them is passed over.
    return (device.StateFlags & wanted) == wanted;
}

bool sameSize(const DEVMODEW& a, const DEVMODEW& b)
{
    return a.dmPelsWidth == b.dmPelsWidth && a.dmPelsHeight == b.dmPelsHeight;
}

bool keep(const DEVMODEW& mode, DWORD refreshRate, const std::vector<DEVMODEW>& kept)
{
    if (mode.dmBitsPerPel != kBitsPerPixel || mode.dmDisplayFrequency != refreshRate || mode.dmPelsWidth < kMinWidth ||
        mode.dmPelsHeight < kMinHeight) {
        return false;
    }
    const float ratio = static_cast<float>(mode.dmPelsWidth) / static_cast<float>(mode.dmPelsHeight);
    // The limit itself passes: 1280x600 gives exactly this ratio and is kept, while 2560x1080
    // (about 2.37) is dropped.
    if (ratio > kMaxRatio) {
        return false;
    }
    // The first mode of a size wins, which keeps the display's own order.
    return std::none_of(kept.begin(), kept.end(), [&](const DEVMODEW& other) { return sameSize(mode, other); });
}

void appendModesOf(const DISPLAY_DEVICEW& device, std::vector<DEVMODEW>& kept)
{
    DEVMODEW current{};
    // Windows requires the structure's size to be filled in before the call.
    current.dmSize = DEVMODEW_WINDOWS_SIZE;
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &current)) {
        return;
    }
    for (DWORD index = 0;; ++index) {
        DEVMODEW mode{};
        mode.dmSize = DEVMODEW_WINDOWS_SIZE;
        // A failed call marks the end of the device's modes and is the loop's only way out.
        if (!EnumDisplaySettingsW(device.DeviceName, index, &mode)) {
            return;
        }
        if (keep(mode, current.dmDisplayFrequency, kept)) {
            kept.push_back(mode);
        }
    }
}

} // namespace

std::vector<DEVMODEW> enumerateDisplayModes()
{
    std::vector<DEVMODEW> kept;
    for (DWORD index = 0;; ++index) {
        DISPLAY_DEVICEW device{};
        device.cb = sizeof device;
        if (!EnumDisplayDevicesW(nullptr, index, &device, 0)) {
            break;
        }
        if (isPrimaryDesktopDevice(device)) {
            appendModesOf(device, kept);
        }
    }
    return kept;
}

const std::vector<DEVMODEW>& displayModes()
{
    ProcessModes& state = processModes();
    if (!state.enumerated) {
        state.enumerated = true;
        state.modes = enumerateDisplayModes();
    }
    return state.modes;
}

void forgetDisplayModes()
{
    // Empties the list that displayModes returned by reference, so pointers or iterators into it
    // must not be kept across this call.
    processModes() = ProcessModes{};
}
