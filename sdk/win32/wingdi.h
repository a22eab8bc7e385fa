#pragma once

// Display devices and display modes, device contexts, pixel formats and the
// OpenGL context (WGL).
//
// There is one device per monitor: "\\.\DISPLAY1" is the primary monitor,
// the others follow. A mode of 32 bits per pixel is a mode of 8 bits per
// colour component.

#include "windows.h"

// A display mode as the display calls take and give it. Only the size, the
// field mask, the bits per pixel, the width, the height and the refresh rate
// are used.
constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINT dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
using LPDEVMODEW = DEVMODEW*;

// The size Windows gives the record (its WCHAR is 16 bits); dmSize may hold it
// or sizeof(DEVMODEW).
constexpr WORD DEVMODEW_WINDOWS_SIZE = 220;

constexpr DWORD DM_POSITION = 0x00000020;
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
constexpr DWORD ENUM_REGISTRY_SETTINGS = static_cast<DWORD>(-2);

// ChangeDisplaySettingsW's flags and results.
constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
constexpr DWORD CDS_TEST = 0x00000002;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_RESTART = 1;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_NOTUPDATED = -3;
constexpr LONG DISP_CHANGE_BADFLAGS = -4;
constexpr LONG DISP_CHANGE_BADPARAM = -5;

// Switches the primary monitor to the mode among its video modes that matches
// every field the mask names (width, height, bits per pixel, refresh rate;
// a refresh rate of 0 or 1 means any); the top-level window then covers the
// monitor (a window created later is created on it). No match:
// DISP_CHANGE_BADMODE and nothing changes. No monitor: DISP_CHANGE_FAILED.
// CDS_TEST only answers whether the mode exists. A null mode gives the monitor
// its desktop mode back and the window its place. While a mode is switched,
// the desktop mode is restored when the process ends, however it ends.
LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags);

// Mode index 0, 1, ... of a device (null: the primary monitor), or the mode
// in use (ENUM_CURRENT_SETTINGS) or the desktop's own (ENUM_REGISTRY_SETTINGS);
// FALSE past the last mode or for an unknown device. Sets dmFields, the bits
// per pixel, width, height, refresh rate and the device name.
BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeIndex, DEVMODEW* mode);

constexpr DWORD DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001;
constexpr DWORD DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004;

struct DISPLAY_DEVICEW {
    DWORD cb;
    WCHAR DeviceName[32];
    WCHAR DeviceString[128];
    DWORD StateFlags;
    WCHAR DeviceID[128];
    WCHAR DeviceKey[128];
};
using PDISPLAY_DEVICEW = DISPLAY_DEVICEW*;

// Device i of the display (a null device name asks for the adapters): every
// monitor is attached to the desktop, the first one is the primary device.
// FALSE past the last one, for a named device, or when cb is too small.
BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW displayDevice, DWORD flags);

// Device contexts: one per window, valid while the window lives.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

// Every window has one pixel format, number 1: RGBA with 8 bits per
// component, a 16-bit depth buffer, double buffered, for an OpenGL 2.0
// context (compatibility). ChoosePixelFormat gives 1 for an RGBA descriptor
// of the right size and version asking for OpenGL in a window, else 0.
// SetPixelFormat takes format 1 once per window.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);

// The window's OpenGL context, once its pixel format is set; made current on
// this thread by wglMakeCurrent (null, null: none current). A deleted context
// is no longer current.
HGLRC wglCreateContext(HDC dc);
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);

// Presents the back buffer of the window's context.
BOOL SwapBuffers(HDC dc);
