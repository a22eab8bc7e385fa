/*
 * Maps device and rendering contexts onto windows of the desktop and passes the real work to the
 * backend. The state of a context is a pair of flags in its window, so a handle is resolved by
 * looking the window up again on each call. The expected order is to set the pixel format, create
 * the context, make it current, then swap.
 */
#include "Win32Desktop.h"

// A window's device context and rendering context carry the window's handle
// value: one of each per window.

namespace {

using win32::desktop;
using win32::Window;

// Format numbers start at 1 because ChoosePixelFormat returns 0 for failure.
constexpr int kTheFormat = 1;
constexpr DWORD kRequiredFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;

Window* windowOfDc(HDC dc)
{
    return desktop().window(reinterpret_cast<HWND>(dc));
}

// The window's existence is not enough: the handle counts as a context only between
// wglCreateContext and wglDeleteContext.
Window* windowOfContext(HGLRC context)
{
    Window* window = desktop().window(reinterpret_cast<HWND>(context));
    return window != nullptr && window->contextAlive ? window : nullptr;
}

} // namespace

// Nothing is allocated, so ReleaseDC has nothing to free and just checks that the two handles
// belong together.
HDC GetDC(HWND handle)
{
    return desktop().window(handle) != nullptr ? reinterpret_cast<HDC>(handle) : nullptr;
}

int ReleaseDC(HWND handle, HDC dc)
{
    return desktop().window(handle) != nullptr && reinterpret_cast<HWND>(dc) == handle ? 1 : 0;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    bool valid = windowOfDc(dc) != nullptr && descriptor != nullptr &&
                 descriptor->nSize == sizeof(PIXELFORMATDESCRIPTOR) && descriptor->nVersion == 1 &&
                 descriptor->iPixelType == PFD_TYPE_RGBA && (descriptor->dwFlags & kRequiredFlags) == kRequiredFlags;
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return kTheFormat;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*)
{
    Window* window = windowOfDc(dc);
    if (window == nullptr || format != kTheFormat) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // wglCreateContext refuses a window until this is set.
    window->pixelFormatSet = true;
    return TRUE;
}

HGLRC wglCreateContext(HDC dc)
{
    Window* window = windowOfDc(dc);
    if (window == nullptr || !window->pixelFormatSet) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    // The context handle equals the window handle, so a second context could not be told from the
    // first.
    if (window->contextAlive) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return nullptr;
    }
    window->contextAlive = true;
    return reinterpret_cast<HGLRC>(window->handle);
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    win32::Desktop& state = desktop();
    if (context == nullptr) {
        // The backend is called only if a context is current, so releasing twice does no extra
        // work and still succeeds.
        if (state.currentContext != nullptr) {
            state.backend().makeCurrent(0);
            state.currentContext = nullptr;
        }
        return TRUE;
    }
    Window* window = windowOfContext(context);
    // The device context must belong to the window that owns the rendering context; drawing to
    // another window with it is refused.
    if (window == nullptr || windowOfDc(dc) != window) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    state.backend().makeCurrent(window->backendWindow);
    state.currentContext = window->handle;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context)
{
    Window* window = windowOfContext(context);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A current context is released first, while its window still counts as having one, so
    // currentContext does not keep naming a deleted context.
    if (desktop().currentContext == window->handle) {
        wglMakeCurrent(nullptr, nullptr);
    }
    window->contextAlive = false;
    return TRUE;
}

BOOL SwapBuffers(HDC dc)
{
    Window* window = windowOfDc(dc);
    // Swapping needs a living context, though not that it is the current one. Failure here leaves
    // the last error unchanged.
    if (window == nullptr || !window->contextAlive) {
        return FALSE;
    }
    desktop().backend().swapBuffers(window->backendWindow);
    return TRUE;
}
