#pragma once

// The X server's screen as the tour sees it: pixels of the root window, read
// with XGetImage, in the coordinates of an optional window (its top-left
// corner on the root is the origin).
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// The largest difference of one channel between two colours.
int colourDistance(const Rgb& a, const Rgb& b);
std::string hexColour(const Rgb& colour);

class RootImage {
public:
    // Opens the display named by DISPLAY; `window` 0 reads in root
    // coordinates. Throws std::runtime_error when the display or the window
    // is not there.
    explicit RootImage(unsigned long window);
    ~RootImage();
    RootImage(const RootImage&) = delete;
    RootImage& operator=(const RootImage&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // One pixel; black outside the screen.
    Rgb pixel(int x, int y) const;
    // A rectangle as RGBA rows, top to bottom, clipped to the screen (the
    // rectangle is changed to what was read).
    std::vector<uint8_t> rgba(int& x, int& y, int& w, int& h) const;

private:
    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    int originX_ = 0;
    int originY_ = 0;
    int width_ = 0;
    int height_ = 0;
};
