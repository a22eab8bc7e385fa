#pragma once

// The process's one hidden GLFW window with a current OpenGL 2.0
// compatibility context and GLEW initialised, and offscreen render targets to
// draw into and read back. Made on first use, on the calling thread.

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qmtest {

struct GlStatus {
    bool available = false; // the context is current and GL 2.0 works
    bool noDisplay = false; // no X display could be opened: GL cannot be tested here
    std::string reason;     // why it is not available
};

const GlStatus& glContext();

// The context's window shown at width x height and its own framebuffer bound,
// buffers swapped without waiting for a display refresh (benchmarks of
// presented frames). False when GL is not available or the window did not
// take that size.
bool showWindow(int width, int height);
void swapWindowBuffers();

// A framebuffer object with an RGBA colour and a depth-stencil buffer, bound
// for drawing and reading while the object lives.
class RenderTarget {
public:
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool complete() const { return complete_; }
    // Rows top first, 4 bytes a pixel.
    std::vector<uint8_t> readRgba() const;
    // One pixel, y counted from the top.
    std::array<uint8_t, 4> pixel(int x, int y) const;

    const int width;
    const int height;

private:
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depthStencil_ = 0;
    GLint previous_ = 0;
    bool complete_ = false;
};

} // namespace qmtest
