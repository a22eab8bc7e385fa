#pragma once

// Presents the game's frames in game mode: the newest finished frame buffer is
// uploaded into one power-of-two texture and drawn as one quad, aspect kept,
// through a GLSL filter program; then the overlays are drawn through the "hud"
// program. The engine's GL state is pushed on entry to game mode and popped
// on exit. Main thread only (it owns the GL context).

#include <array>
#include <cstdint>

class EmulatorBase;
class EmulatorHost;
struct OverlayImage;

// Where the frame is drawn, in window pixels (origin bottom left, as GL).
struct ViewportRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const ViewportRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The frame's rectangle in a screen: with keepAspect the frame is scaled to the
// full height (window wider than the frame) or the full width and centred;
// otherwise, or with equal ratios or sizes that are not positive, the whole
// screen. Integer divisions truncate.
ViewportRect fitViewport(int32_t screenWidth, int32_t screenHeight, int32_t sourceWidth, int32_t sourceHeight,
                         bool keepAspect);

// The frame quad as a 4-vertex triangle strip: positions in normalised device
// coordinates, texture coordinates into the power-of-two texture, the frame's
// first row at the top.
struct FrameQuad {
    std::array<float, 8> positions;
    std::array<float, 8> texcoords;
};

FrameQuad frameQuad(const ViewportRect& viewport, int32_t screenWidth, int32_t screenHeight, int32_t sourceX,
                    int32_t sourceY, int32_t drawnWidth, int32_t drawnHeight, int32_t textureWidth,
                    int32_t textureHeight);

// 8 x 8 luminance-alpha scanline masks, rows top to bottom.
constexpr int kScanlineMaskSide = 8;
using ScanlineMask = std::array<uint8_t, kScanlineMaskSide * kScanlineMaskSide * 2>;
extern const ScanlineMask kLightScanlineMask;
extern const ScanlineMask kDarkScanlineMask;

class ScreenRenderer {
public:
    static constexpr int32_t kFilterCount = 3;
    // Filter programs by filterIndex.
    static constexpr const char* kFilterNames[kFilterCount] = {"default", "scale2x", "scanline"};
    static constexpr const char* kHudProgramName = "hud";

    // The process's renderer, built on first use and never torn down.
    static ScreenRenderer& instance();

    // Presents the frames of `host`; null: the process's host, taken on first
    // use.
    explicit ScreenRenderer(EmulatorHost* host = nullptr);
    ScreenRenderer(const ScreenRenderer&) = delete;
    ScreenRenderer& operator=(const ScreenRenderer&) = delete;

    // First presentation turn: GL entry points, the host's control layouts,
    // programs, textures and the pushed GL state, sized from the game's
    // largest frame. False (and not ready) when OpenGL 2.0 is not available.
    bool initGL(EmulatorBase& game);

    // The presentation turn of each idle loop turn in game mode: on the first
    // call initGL and the host's first run reset; then, when the host has a
    // frame not presented yet, the frame, then the game core's overlays or
    // the host's. True when a frame was drawn (the buffers are then swapped).
    bool drawEmulatorFrame();
    // The host's overlays and the on-screen controls, unless a button was
    // pressed in this process.
    void drawOverlays();

    // Game-mode changes, nothing before initGL: push the GL state and start
    // the worker / pop the GL state and stop the worker.
    void onEnterGameMode();
    void onLeaveGameMode();
    // The GL context is gone (the window was destroyed): no GL call follows;
    // leaving game mode still stops the worker.
    void onGLContextLost();

    void setSourceSize(int32_t width, int32_t height);
    // The frame texture's filter: linearFiltering's, except that the plain
    // filter at the frame's own size (viewport exactly the source size)
    // samples nearest.
    int32_t frameFilter() const;
    void setLinearFiltering(bool on);
    // 0: plain picture; 1: light scanlines; 2: dark scanlines.
    void selectScanlines(int32_t id);
    // "opacity" of the hud program, clamped to 0..1.
    void setOpacityUniform(float value);

    // The program built from "<name>.vsh" and "<name>.fsh" in the current
    // folder, its uniforms set; 0 when a file cannot be read, a shader does not
    // compile or the program does not link (nothing is left behind). Each
    // failure gives one log line naming the file, with the GL's log.
    uint32_t buildShaderProgram(const char* name);
    // A compiled shader of GL type `type` from the whole file, or 0 (logged).
    static uint32_t compileShaderFile(uint32_t type, const char* path);

    // Uploads a frame of the game's format, rows packed at `width` pixels.
    void uploadFrame(const uint8_t* pixels, int32_t width, int32_t height);
    // Draws the uploaded frame through the filter program.
    void drawFrame();
    // Leaves the hud program in use for the overlays, its uniforms current.
    void updateUniforms();
    // One entry of the host's overlay list, over the whole window of
    // width x height: unless hidden, its picture (loaded on first use) at its
    // opacity; then, hidden or not, one step of its animation.
    void drawOverlayImage(OverlayImage& overlay, int32_t width, int32_t height);

    // The renderer's record; the overlay drawers read hudProgram and the
    // viewport size.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    uint32_t filterProgram = 0;
    uint32_t hudProgram = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t drawnWidth = 0;
    int32_t drawnHeight = 0;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t viewportX = 0;
    int32_t viewportY = 0;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    uint32_t frameTexture = 0;
    uint32_t maskTexture = 0;
    int32_t filterIndex = 0;
    bool linearFiltering = true;
    bool keepAspect = true;
    bool rebuildPending = false;
    bool uniformsDirty = false;
    bool ready = false;

    // The game's pixel format and type (GL enums), taken at initGL.
    uint32_t framePixelFormat = 0;
    uint32_t framePixelType = 0;
    int32_t scanlineChoice = -1;
    const ScanlineMask* scanlineMask = &kLightScanlineMask;

private:
    EmulatorHost& host();
    void pushGLState();
    void popGLState();
    void updateViewport();
    void allocateFrameTexture();
    void setSizeUniforms(uint32_t program);

    EmulatorHost* host_;
    bool glUnavailable_ = false;
    bool glStatePushed_ = false;
    int32_t programBeforePush_ = 0;
};
