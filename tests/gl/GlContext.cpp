/*
 * Sets up one hidden window with a current GL context on first use, then lets tests draw into
 * offscreen targets and read the pixels back with the top row first. The outcome of the setup,
 * good or bad, is kept for the whole process and never retried. Render targets call GL directly
 * without checking it, so glContext() has to report success before one is made.
 */
#include "GlContext.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>

namespace qmtest {
namespace {

std::string lastGlfwError;

void recordGlfwError(int, const char* description)
{
    lastGlfwError = description ? description : "unknown GLFW error";
}

// The window lives until the process ends: destroying it would unload the GL
// driver, whose remaining allocations the leak checker could then no longer
// trace to it.
struct HiddenWindow {
    GlStatus status;
    GLFWwindow* window = nullptr;

    // Stops at the first failure with a reason set and available still false. Only a failed
    // glfwInit sets noDisplay.
    HiddenWindow()
    {
        // Every test has a fresh HOME, so Mesa's shader disk cache would only
        // ever be written, by a thread that is still writing while the
        // process exits (where it races the leak checker).
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        // Set before glfwInit, so that the text of an init failure is there for the reason below.
        glfwSetErrorCallback(recordGlfwError);
        if (!glfwInit()) {
            status.noDisplay = true;
            status.reason = "no display for GL tests: " + lastGlfwError;
            return;
        }
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        window = glfwCreateWindow(64, 64, "qm-gl-test", nullptr, nullptr);
        if (!window) {
            status.reason = "cannot create a GL 2.0 window: " + lastGlfwError;
            return;
        }
        // GLEW looks up its entry points through the current context, so this comes first.
        glfwMakeContextCurrent(window);
        GLenum glew = glewInit();
        if (glew != GLEW_OK || !GLEW_VERSION_2_0) {
            status.reason = "GLEW: no OpenGL 2.0";
            return;
        }
        if (!GLEW_VERSION_3_0 && !GLEW_ARB_framebuffer_object) {
            status.reason = "no framebuffer objects";
            return;
        }
        status.available = true;
    }
};

HiddenWindow& hiddenWindow()
{
    static HiddenWindow* const hidden = new HiddenWindow();
    return *hidden;
}

} // namespace

const GlStatus& glContext()
{
    return hiddenWindow().status;
}

bool showWindow(int width, int height)
{
    HiddenWindow& hidden = hiddenWindow();
    if (!hidden.status.available)
        return false;
    glfwSetWindowSize(hidden.window, width, height);
    glfwShowWindow(hidden.window);
    glfwSwapInterval(0);
    // Lets GLFW take in the resize before the framebuffer size is read.
    glfwPollEvents();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    int framebufferWidth = 0, framebufferHeight = 0;
    glfwGetFramebufferSize(hidden.window, &framebufferWidth, &framebufferHeight);
    // Compared in pixels: on a display scaled by 2, a 640x480 request may give 1280x960 and so
    // false.
    return framebufferWidth == width && framebufferHeight == height;
}

void swapWindowBuffers()
{
    glfwSwapBuffers(hiddenWindow().window);
}

RenderTarget::RenderTarget(int width, int height) : width(width), height(height)
{
    // Kept for the destructor to bind again, so nested targets must end in reverse order.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    // One packed buffer serves as both the depth and the stencil attachment.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

RenderTarget::~RenderTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_));
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depthStencil_);
}

// Reads whichever framebuffer is bound, so this target must still be the bound one.
std::vector<uint8_t> RenderTarget::readRgba() const
{
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // With an alignment of 8, a row 3 pixels wide would be padded from 12 to 16 bytes and overrun
    // the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    std::vector<uint8_t> topDown(bottomUp.size());
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // GL returns the bottom row first: at height 4, output row 0 comes from row 3.
        std::copy_n(bottomUp.data() + (height - 1 - y) * row, row, topDown.data() + y * row);
    }
    return topDown;
}

std::array<uint8_t, 4> RenderTarget::pixel(int x, int y) const
{
    std::array<uint8_t, 4> rgba{};
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace qmtest
