/*
 * Reads pixels from the root window of an X display and converts them to 8-bit RGBA. The
 * constructor fixes an origin and a size, either the screen's or those of one window, and later
 * reads add that origin to the caller's coordinates. Single pixels go through the same rectangle
 * read, which clips to the screen and reports the clipped rectangle back. Channel masks from the
 * image drive the conversion, so it is not tied to one pixel layout.
 */
#include "RootImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// A mask's lowest set bit and its width, to take a channel out of a pixel.
struct Channel {
    int shift = 0;
    // Largest value of the channel, also used as its mask after shifting; the default of 1 keeps
    // scaled from dividing by zero.
    unsigned long max = 1;
};

Channel channelOf(unsigned long mask)
{
    Channel channel;
    // An empty mask has no set bit, and the loop below would not end.
    if (mask == 0) {
        return channel;
    }
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++channel.shift;
    }
    channel.max = mask;
    return channel;
}

uint8_t scaled(unsigned long pixel, const Channel& channel)
{
    const unsigned long value = (pixel >> channel.shift) & channel.max;
    // Stretches the channel to 0-255: with mask 0xf800 the shift is 11 and max is 31, so 31 gives
    // 255 and 16 gives 131.
    return static_cast<uint8_t>(value * 255 / channel.max);
}

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// Swallows X errors (a window that went away): the reads come back empty.
int ignoreXError(Display*, XErrorEvent*)
{
    // Xlib's default handler would end the process instead.
    return 0;
}

} // namespace

int colourDistance(const Rgb& a, const Rgb& b)
{
    // The largest channel difference, not a sum: (255,0,0) and (250,3,0) are 5 apart.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string hexColour(const Rgb& colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

RootImage::RootImage(unsigned long window)
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open the X display");
    }
    // Must come before the window is queried, so that a bad id leads to the exception below. The
    // handler applies to the whole process.
    XSetErrorHandler(ignoreXError);
    root_ = DefaultRootWindow(display_);
    width_ = DisplayWidth(display_, DefaultScreen(display_));
    height_ = DisplayHeight(display_, DefaultScreen(display_));
    if (window != 0) {
        Window child = 0;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window, &attributes) == 0 ||
            !XTranslateCoordinates(display_, window, root_, 0, 0, &originX_, &originY_, &child)) {
            // The destructor does not run when a constructor throws, so the display is closed
            // here.
            XCloseDisplay(display_);
            throw std::runtime_error("no window " + std::to_string(window));
        }
        // Taken once: a window moved or resized later is still read at its old place and size.
        width_ = attributes.width;
        height_ = attributes.height;
    }
}

RootImage::~RootImage()
{
    XCloseDisplay(display_);
}

Rgb RootImage::pixel(int x, int y) const
{
    int w = 1;
    int h = 1;
    const std::vector<uint8_t> one = rgba(x, y, w, h);
    // A point off the screen or a failed read yields no bytes.
    if (one.size() < 4) {
        return {};
    }
    return {one[0], one[1], one[2]};
}

std::vector<uint8_t> RootImage::rgba(int& x, int& y, int& w, int& h) const
{
    const int screenWidth = DisplayWidth(display_, DefaultScreen(display_));
    const int screenHeight = DisplayHeight(display_, DefaultScreen(display_));
    // Clipping is to the screen, not to the window, so a rectangle may reach past the window's
    // edge.
    int left = std::max(x + originX_, 0);
    int top = std::max(y + originY_, 0);
    const int right = std::min(x + originX_ + w, screenWidth);
    const int bottom = std::min(y + originY_ + h, screenHeight);
    if (right <= left || bottom <= top) {
        w = h = 0;
        return {};
    }
    // Goes back to the caller's coordinates: with the origin at -50, a request for x 0 and w 200
    // becomes x 50 and w 150.
    x = left - originX_;
    y = top - originY_;
    w = right - left;
    h = bottom - top;
    std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display_, root_, left, top, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap));
    // A failed read looks to the caller like a rectangle that is wholly off the screen.
    if (image == nullptr) {
        w = h = 0;
        return {};
    }
    const Channel red = channelOf(image->red_mask);
    const Channel green = channelOf(image->green_mask);
    const Channel blue = channelOf(image->blue_mask);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    uint8_t* out = pixels.data();
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const unsigned long value = XGetPixel(image.get(), column, row);
            *out++ = scaled(value, red);
            *out++ = scaled(value, green);
            *out++ = scaled(value, blue);
            *out++ = 255;
        }
    }
    return pixels;
}
