/*
 * Answers the Win32 display calls from the backend's monitor list, which is fetched again for each
 * call that needs it. A mode switch is one optional value, switchedMode, in the shared desktop
 * state, and it applies to the monitor at index 0 alone. Queries for the shown mode go through
 * currentMode, which lets that value override the desktop mode. A switch is stored first and then
 * applied to the first window, so with no window it is only recorded.
 */
#include "Win32Desktop.h"

#include <algorithm>
#include <cwchar>

namespace {

using win32::desktop;
using win32::Monitor;
using win32::VideoMode;

constexpr DWORD kKnownFlags = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN;

std::vector<Monitor> monitors()
{
    win32::Desktop& state = desktop();
    return state.open() ? state.backend().monitors() : std::vector<Monitor>{};
}

// Colour depth without padding is reported as the usual padded pixel size: 8+8+8 gives 24,
// returned as 32, while 5+6+5 stays 16.
DWORD bitsPerPixel(const VideoMode& mode)
{
    int bits = mode.redBits + mode.greenBits + mode.blueBits;
    return bits == 24 ? 32 : static_cast<DWORD>(bits);
}

// The mode the monitor shows: the switched one for the primary monitor.
VideoMode currentMode(const std::vector<Monitor>& all, size_t index)
{
    const std::optional<VideoMode>& switched = desktop().switchedMode;
    return index == 0 && switched ? *switched : all[index].desktopMode;
}

// Only the fields flagged in dmFields restrict the match, so a request with no flags fits every
// mode.
bool fits(const DEVMODEW& wanted, const VideoMode& mode)
{
    if ((wanted.dmFields & DM_PELSWIDTH) && wanted.dmPelsWidth != static_cast<DWORD>(mode.width)) {
        return false;
    }
    if ((wanted.dmFields & DM_PELSHEIGHT) && wanted.dmPelsHeight != static_cast<DWORD>(mode.height)) {
        return false;
    }
    if ((wanted.dmFields & DM_BITSPERPEL) && wanted.dmBitsPerPel != bitsPerPixel(mode)) {
        return false;
    }
    // In Win32 a frequency of 0 or 1 means the hardware default, so both count as no wish.
    bool anyRate = !(wanted.dmFields & DM_DISPLAYFREQUENCY) || wanted.dmDisplayFrequency <= 1;
    return anyRate || wanted.dmDisplayFrequency == static_cast<DWORD>(mode.refreshRate);
}

// Among the fitting modes, the desktop's refresh rate if one has it, else the
// highest.
std::optional<VideoMode> bestFit(const DEVMODEW& wanted, const Monitor& monitor)
{
    std::optional<VideoMode> best;
    int desktopRate = monitor.desktopMode.refreshRate;
    for (const VideoMode& mode : monitor.modes) {
        if (!fits(wanted, mode)) {
            continue;
        }
        // Once the kept mode has the desktop's rate, nothing replaces it. With a 60 Hz desktop and
        // fitting modes at 75, 60 and 85, the choice goes 75, then 60, and 85 is passed over; with
        // a 50 Hz desktop it would end at 85.
        if (!best) {
            best = mode;
        } else if (best->refreshRate != desktopRate &&
                   (mode.refreshRate == desktopRate || mode.refreshRate > best->refreshRate)) {
            best = mode;
        }
    }
    return best;
}

// Names count from one: index 0 becomes \\.\DISPLAY1.
std::wstring deviceName(size_t index)
{
    return L"\\\\.\\DISPLAY" + std::to_wstring(index + 1);
}

// Cuts the name to N - 1 characters, which leaves room for the terminator in the fixed array.
template <size_t N> void copyName(WCHAR (&target)[N], const std::wstring& name)
{
    size_t length = std::min(name.size(), N - 1);
    std::wmemcpy(target, name.c_str(), length);
    target[length] = L'\0';
}

// A null name means the first monitor. Other names must match deviceName exactly, including case.
std::optional<size_t> monitorOfDevice(LPCWSTR name, size_t count)
{
    if (name == nullptr) {
        return count > 0 ? std::optional<size_t>(0) : std::nullopt;
    }
    for (size_t i = 0; i < count; ++i) {
        if (deviceName(i) == name) {
            return i;
        }
    }
    return std::nullopt;
}

void applyToWindows()
{
    win32::Desktop& state = desktop();
    if (win32::Window* window = state.firstWindow()) {
        state.applyDisplayMode(*window);
    }
}

// The offset of one keeps the first monitor's handle from being null. A handle stands for a
// position in the list, not for a particular piece of hardware, and GetMonitorInfoW subtracts the
// one again.
HMONITOR handleOf(size_t index)
{
    return reinterpret_cast<HMONITOR>(index + 1);
}

} // namespace

// A null mode drops the switch and returns to the desktop mode. With CDS_TEST the checks run but
// neither the state nor the window changes; the other two accepted flags make no difference here.
LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags)
{
    if (flags & ~kKnownFlags) {
        return DISP_CHANGE_BADFLAGS;
    }
    win32::Desktop& state = desktop();
    if (mode == nullptr) {
        if (!(flags & CDS_TEST)) {
            state.switchedMode.reset();
            applyToWindows();
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (mode->dmSize != DEVMODEW_WINDOWS_SIZE && mode->dmSize != sizeof(DEVMODEW)) {
        return DISP_CHANGE_BADMODE;
    }
    std::vector<Monitor> all = monitors();
    if (all.empty()) {
        return DISP_CHANGE_FAILED;
    }
    // Only the first monitor's modes are searched, in line with switchedMode applying to index 0.
    std::optional<VideoMode> found = bestFit(*mode, all.front());
    if (!found) {
        return DISP_CHANGE_BADMODE;
    }
    if (!(flags & CDS_TEST)) {
        state.switchedMode = found;
        applyToWindows();
    }
    return DISP_CHANGE_SUCCESSFUL;
}

// Callers can count modeIndex up from 0 until FALSE marks the end of the list; the two special
// indexes are tested first because they are not positions in it.
BOOL EnumDisplaySettingsW(LPCWSTR name, DWORD modeIndex, DEVMODEW* mode)
{
    if (mode == nullptr) {
        return FALSE;
    }
    std::vector<Monitor> all = monitors();
    std::optional<size_t> index = monitorOfDevice(name, all.size());
    if (!index) {
        return FALSE;
    }
    const Monitor& monitor = all[*index];
    VideoMode chosen;
    if (modeIndex == ENUM_CURRENT_SETTINGS) {
        chosen = currentMode(all, *index);
    } else if (modeIndex == ENUM_REGISTRY_SETTINGS) {
        chosen = monitor.desktopMode;
    } else if (modeIndex < monitor.modes.size()) {
        chosen = monitor.modes[modeIndex];
    } else {
        return FALSE;
    }
    copyName(mode->dmDeviceName, deviceName(*index));
    mode->dmFields = DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    mode->dmPosition = {monitor.x, monitor.y};
    mode->dmBitsPerPel = bitsPerPixel(chosen);
    mode->dmPelsWidth = static_cast<DWORD>(chosen.width);
    mode->dmPelsHeight = static_cast<DWORD>(chosen.height);
    mode->dmDisplayFlags = 0;
    mode->dmDisplayFrequency = static_cast<DWORD>(chosen.refreshRate);
    return TRUE;
}

BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW displayDevice, DWORD)
{
    if (device != nullptr || displayDevice == nullptr || displayDevice->cb < sizeof(DISPLAY_DEVICEW)) {
        return FALSE;
    }
    std::vector<Monitor> all = monitors();
    if (index >= all.size()) {
        return FALSE;
    }
    copyName(displayDevice->DeviceName, deviceName(index));
    copyName(displayDevice->DeviceString, L"X11 monitor");
    displayDevice->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (index == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
    copyName(displayDevice->DeviceID, L"");
    copyName(displayDevice->DeviceKey, L"");
    return TRUE;
}

// Chooses the monitor that contains the window's centre. Right and bottom edges are exclusive, so
// with two 1280-wide monitors side by side a centre at x = 1280 belongs to the second.
HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    std::vector<Monitor> all = monitors();
    if (all.empty()) {
        return nullptr;
    }
    RECT rect{};
    if (window != nullptr && GetWindowRect(window, &rect)) {
        LONG cx = (rect.left + rect.right) / 2;
        LONG cy = (rect.top + rect.bottom) / 2;
        for (size_t i = 0; i < all.size(); ++i) {
            VideoMode mode = currentMode(all, i);
            if (cx >= all[i].x && cx < all[i].x + mode.width && cy >= all[i].y && cy < all[i].y + mode.height) {
                return handleOf(i);
            }
        }
    }
    return flags == MONITOR_DEFAULTTONULL ? nullptr : handleOf(0);
}

BOOL GetMonitorInfoW(HMONITOR handle, LPMONITORINFO info)
{
    if (info == nullptr || info->cbSize != sizeof(MONITORINFO)) {
        return FALSE;
    }
    std::vector<Monitor> all = monitors();
    auto index = reinterpret_cast<uintptr_t>(handle);
    // Valid handles run from 1 to the monitor count; this check protects the index - 1 below.
    if (index == 0 || index > all.size()) {
        return FALSE;
    }
    const Monitor& monitor = all[index - 1];
    VideoMode mode = currentMode(all, index - 1);
    info->rcMonitor = {monitor.x, monitor.y, monitor.x + mode.width, monitor.y + mode.height};
    // The work area describes the desktop mode, so under a switch the whole monitor is reported
    // instead: a 1280x1000 work area would not fit a 640x480 mode.
    bool switched = index == 1 && desktop().switchedMode;
    info->rcWork = switched ? info->rcMonitor
                            : RECT{monitor.workX, monitor.workY, monitor.workX + monitor.workWidth,
                                   monitor.workY + monitor.workHeight};
    info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
