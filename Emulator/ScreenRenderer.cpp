#include "ScreenRenderer.h"

#include "EmulatorBase.h"
#include "EmulatorHost.h"
#include "OverlayImage.h"
#include "PngDecoder.h"
#include "QmLog.h"
#include "RegularFile.h"
#include "ScreenMetrics.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Texels (luminance, alpha) of columns 0-2 of rows 0-5; the rest is (0, 0).
// The first and fourth rows are the dark band: its alpha is the mask's shade.
constexpr int kMaskRows = 6;
constexpr int kMaskColumns = 3;
constexpr uint8_t kMaskTexels[kMaskRows][kMaskColumns][2] = {
    {{0, 128}, {0, 128}, {0, 128}}, {{255, 0}, {255, 0}, {230, 32}}, {{255, 0}, {230, 32}, {255, 16}},
    {{0, 128}, {0, 128}, {0, 128}}, {{230, 32}, {255, 0}, {255, 0}}, {{255, 0}, {230, 32}, {255, 8}},
};
constexpr uint8_t kDarkBandAlpha = 255;

// Fills one corner of the mask from the texel table; value initialisation leaves the rest zero.
// Both variants share the luminance and differ only in the alpha of the band rows: 128 in the
// light mask, 255 in the dark one.
constexpr ScanlineMask makeScanlineMask(bool dark)
{
    ScanlineMask mask{};
    for (int row = 0; row < kMaskRows; ++row) {
        for (int column = 0; column < kMaskColumns; ++column) {
            // Two bytes per texel, rows a full mask side apart: row 3, column 2 lands at (3 * 8 +
            // 2) * 2 = 52, its alpha at 53.
            size_t texel = (static_cast<size_t>(row) * kScanlineMaskSide + column) * 2;
            mask[texel] = kMaskTexels[row][column][0];
            bool band = row == 0 || row == 3;
            mask[texel + 1] = dark && band ? kDarkBandAlpha : kMaskTexels[row][column][1];
        }
    }
    return mask;
}

// Rows of the frame texture cleared by one upload (128 kB at 2048 texels).
constexpr int32_t kZeroBandRows = 16;

// The attribute groups that game mode changes and gives back: the viewport,
// the clear colour and blending, the enables (blending, depth and stencil
// tests), the texture units' bindings and filters, the current colour and the
// matrix mode; and on the client side the vertex arrays and pixel storage.
constexpr GLbitfield kPushedAttributes = GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT |
                                         GL_CURRENT_BIT | GL_TRANSFORM_BIT;
constexpr GLbitfield kPushedClientAttributes = GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT;

// Pending GL errors are dropped before drawing; bounded, so a lost context
// that keeps reporting cannot hold the loop.
constexpr int kMaxDroppedErrors = 32;

// A shader source of more than this is no shader of ours.
constexpr size_t kMaxShaderFileBytes = 1 << 20;

bool readWholeFile(const char* path, std::string& text)
{
    return readRegularFile(path, kMaxShaderFileBytes, text) == FileOpen::kOpened && !text.empty();
}

// A GL info log on one log line: its lines joined by "; ", without the
// trailing line feed and terminating zero.
std::string oneLine(std::vector<GLchar> log)
{
    std::string text(log.data(), strnlen(log.data(), log.size()));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    std::string joined;
    for (char c : text) {
        if (c == '\n') {
            joined += "; ";
        } else if (c != '\r') {
            joined += c;
        }
    }
    return joined;
}

// The info log of a shader or a program, on one line.
template <typename GetInt, typename GetLog> std::string infoLog(GLuint object, GetInt getInt, GetLog getLog)
{
    GLint logLength = 0;
    getInt(object, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<GLchar> log(static_cast<size_t>(std::max(logLength, 1)), 0);
    if (logLength > 0) {
        getLog(object, logLength, nullptr, log.data());
    }
    return oneLine(std::move(log));
}

// Links; a program that does not link gives one log line with the linker's
// log, naming the program's two files.
bool linkProgram(GLuint program, const std::string& base)
{
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        qmLog("shader program %s.vsh + %s.fsh does not link: %s", base.c_str(), base.c_str(),
              infoLog(program, glGetProgramiv, glGetProgramInfoLog).c_str());
    }
    return status == GL_TRUE;
}

} // namespace

const ScanlineMask kLightScanlineMask = makeScanlineMask(false);
const ScanlineMask kDarkScanlineMask = makeScanlineMask(true);

// Compares the two aspect ratios by cross-multiplication in 64 bits, so nothing is rounded before
// the choice and large sizes do not overflow. A 256 x 224 frame in a 1920 x 1080 window gives 224
// * 1920 = 430080 against 256 * 1080 = 276480: the window is wider, the width becomes 276480 / 224
// = 1234 and x (1920 - 1234) / 2 = 343.
ViewportRect fitViewport(int32_t screenWidth, int32_t screenHeight, int32_t sourceWidth, int32_t sourceHeight,
                         bool keepAspect)
{
    ViewportRect whole{0, 0, screenWidth, screenHeight};
    if (!keepAspect || screenWidth <= 0 || screenHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
        return whole;
    }
    int64_t frameByWindow = int64_t{sourceHeight} * screenWidth;
    int64_t windowByFrame = int64_t{sourceWidth} * screenHeight;
    if (frameByWindow > windowByFrame) {
        int32_t width = static_cast<int32_t>(windowByFrame / sourceHeight);
        return {(screenWidth - width) / 2, 0, width, screenHeight};
    }
    if (frameByWindow < windowByFrame) {
        int32_t height = static_cast<int32_t>(frameByWindow / sourceWidth);
        return {0, (screenHeight - height) / 2, screenWidth, height};
    }
    return whole;
}

FrameQuad frameQuad(const ViewportRect& viewport, int32_t screenWidth, int32_t screenHeight, int32_t sourceX,
                    int32_t sourceY, int32_t drawnWidth, int32_t drawnHeight, int32_t textureWidth,
                    int32_t textureHeight)
{
    auto ratio = [](int32_t part, int32_t whole) {
        return whole == 0 ? 0.0f : static_cast<float>(part) / static_cast<float>(whole);
    };
    float left = ratio(viewport.x, screenWidth) * 2 - 1;
    float right = ratio(viewport.x + viewport.width, screenWidth) * 2 - 1;
    float bottom = ratio(viewport.y, screenHeight) * 2 - 1;
    float top = ratio(viewport.y + viewport.height, screenHeight) * 2 - 1;
    float s0 = ratio(sourceX, textureWidth);
    float s1 = ratio(sourceX + drawnWidth, textureWidth);
    float t0 = ratio(sourceY, textureHeight);
    float t1 = ratio(sourceY + drawnHeight, textureHeight);
    // Vertices run bottom left, top left, bottom right, top right. The bottom ones take t1, the
    // later frame row, because GL's y grows upwards while the frame's rows run downwards. A 256 x
    // 224 frame in a 256 x 256 texture has t1 = 224 / 256 = 0.875, which keeps the padding rows
    // out of the picture.
    return {{left, bottom, left, top, right, bottom, right, top}, {s0, t1, s0, t0, s1, t1, s1, t0}};
}

ScreenRenderer& ScreenRenderer::instance()
{
    // Never destroyed: its GL objects end with the context, at process exit.
    static ScreenRenderer* const renderer = new ScreenRenderer(&EmulatorHost::instance());
    return *renderer;
}

// Clamping keeps filterIndex a valid index into kFilterNames: a configured 7 becomes 2. Without a
// host the defaults of the class stay.
ScreenRenderer::ScreenRenderer(EmulatorHost* host) : host_(host)
{
    if (host_) {
        linearFiltering = host_->config.linearFiltering;
        filterIndex = std::clamp(host_->config.filterIndex, 0, kFilterCount - 1);
    }
}

EmulatorHost& ScreenRenderer::host()
{
    if (!host_) {
        host_ = &EmulatorHost::instance();
    }
    return *host_;
}

bool ScreenRenderer::drawEmulatorFrame()
{
    EmulatorHost& emulator = host();
    EmulatorBase* game = emulator.game();
    if (!game || glUnavailable_) {
        return false;
    }
    if (!ready) {
        if (!initGL(*game)) {
            // Remembered, so a failed initialisation is not tried again on the next turn.
            glUnavailable_ = true;
            return false;
        }
        emulator.resetSession();
        emulator.startThread();
    } else if (emulator.restartRequested.load()) {
        if (!emulator.resetSession()) {
            return false;
        }
        emulator.startThread();
    }
    bool fresh = emulator.presentNewestFrame(
        [this](const uint8_t* pixels, int32_t width, int32_t height) { uploadFrame(pixels, width, height); });
    if (!fresh) {
        return false;
    }
    drawFrame();
    updateUniforms();
    game->postFrame();
    if (!game->drawOverlay()) {
        drawOverlays();
    }
    return true;
}

void ScreenRenderer::drawOverlays()
{
    EmulatorHost& emulator = host();
    if (emulator.inputSeen.load()) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!(emulator.controlMode == 1 && emulator.runMode != RunLiveInterrupt)) {
        // Held while drawing, so no other thread that takes this lock can change the list under
        // the loop. drawGameOverlay also runs inside it and must not lock overlayLock itself: one
        // thread cannot take a std::mutex twice.
        std::lock_guard<std::mutex> lock(emulator.overlayLock);
        for (auto& entry : emulator.overlays) {
            drawOverlayImage(entry.second, emulator.screenWidth, emulator.screenHeight);
        }
        if (EmulatorBase* game = emulator.game()) {
            game->drawGameOverlay();
        }
    }
    glDisable(GL_BLEND);
}

bool ScreenRenderer::initGL(EmulatorBase& game)
{
    if (glewInit() != GLEW_OK || !GLEW_VERSION_2_0) {
        qmLog("cannot initialise OpenGL 2.0");
        return false;
    }
    // Building the programs leaves one in use: the engine's is given back at
    // the first leave.
    glGetIntegerv(GL_CURRENT_PROGRAM, &programBeforePush_);
    // The first point where the host knows a GL context for the layouts'
    // textures; it runs before the first worker starts.
    host().loadControlLayouts();
    screenWidth = screenMetrics().windowWidth;
    screenHeight = screenMetrics().windowHeight;
    // Built before the source and texture sizes are known; updateViewport, reached through
    // pushGLState below, deletes this program and builds it again with the final sizes.
    filterProgram = buildShaderProgram(kFilterNames[filterIndex]);
    hudProgram = buildShaderProgram(kHudProgramName);
    sourceX = sourceY = 0;
    sourceWidth = drawnWidth = game.frameWidth(0);
    sourceHeight = drawnHeight = game.frameHeight(0);
    framePixelFormat = game.glPixelFormat();
    framePixelType = game.glPixelType();
    textureWidth = nextPowerOfTwo(sourceWidth);
    textureHeight = nextPowerOfTwo(sourceHeight);

    GLuint names[2] = {0, 0};
    glGenTextures(2, names);
    maskTexture = names[0];
    frameTexture = names[1];
    rebuildPending = uniformsDirty = false;
    // The frame texture is allocated inside the pushed state, so its binding
    // does not leak into the engine's state.
    pushGLState();
    allocateFrameTexture();
    ready = true;
    return true;
}

void ScreenRenderer::allocateFrameTexture()
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(framePixelFormat), textureWidth, textureHeight, 0,
                 framePixelFormat, framePixelType, nullptr);
    // The texels around a frame are black, as linear filtering at the
    // frame's edges reaches them: the texture is cleared a band of rows at a
    // time rather than from a buffer of its whole size.
    size_t bytesPerPixel = framePixelType == GL_UNSIGNED_BYTE ? 4 : 2;
    int32_t bandRows = std::min(textureHeight, kZeroBandRows);
    std::vector<uint8_t> zeros(static_cast<size_t>(textureWidth) * static_cast<size_t>(bandRows) * bytesPerPixel);
    for (int32_t row = 0; row < textureHeight; row += bandRows) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, textureWidth, std::min(bandRows, textureHeight - row),
                        framePixelFormat, framePixelType, zeros.data());
    }
}

void ScreenRenderer::onEnterGameMode()
{
    if (!ready || glUnavailable_) {
        return;
    }
    // glPushAttrib does not save the current program, so it is read separately. While the state is
    // already pushed, the current program may be this renderer's own, and the recorded one must
    // stay.
    if (!glStatePushed_) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &programBeforePush_);
    }
    pushGLState();
    host().startThread();
}

void ScreenRenderer::onLeaveGameMode()
{
    if (!ready) {
        return;
    }
    popGLState();
    host().stopThread();
}

// ready stays set, because onLeaveGameMode checks it before it stops the worker; glUnavailable_ is
// what keeps later drawing turns and entries out.
void ScreenRenderer::onGLContextLost()
{
    // The pushed state died with the context: nothing is left to pop.
    glUnavailable_ = true;
    glStatePushed_ = false;
}

void ScreenRenderer::pushGLState()
{
    // Entered twice without leaving: the state is already saved, and a second
    // push would leave the stacks unbalanced at the next leave.
    if (!glStatePushed_) {
        glPushAttrib(kPushedAttributes);
        glPushClientAttrib(kPushedClientAttributes);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glStatePushed_ = true;
    }
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glClearColor(0, 0, 0, 1);
    // Only the colour buffer is cleared and drawn: no depth or stencil test
    // of the engine's may reject the frame.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    updateViewport();
}

void ScreenRenderer::popGLState()
{
    if (!glStatePushed_) {
        return;
    }
    // The matrices are popped before the attributes because glMatrixMode itself changes saved
    // state: glPopAttrib, coming after, brings back the engine's own matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    glUseProgram(static_cast<GLuint>(programBeforePush_));
    glStatePushed_ = false;
}

void ScreenRenderer::updateViewport()
{
    glViewport(0, 0, screenWidth, screenHeight);
    ViewportRect viewport = fitViewport(screenWidth, screenHeight, sourceWidth, sourceHeight, keepAspect);
    viewportX = viewport.x;
    viewportY = viewport.y;
    viewportWidth = viewport.width;
    viewportHeight = viewport.height;

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, maskTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kScanlineMaskSide, kScanlineMaskSide, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, scanlineMask->data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameTexture);
    // A frame larger than the texture (never the case for this game, whose
    // largest frame sizes it) gets a larger texture instead of a failed upload.
    if (ready && (sourceWidth > textureWidth || sourceHeight > textureHeight)) {
        textureWidth = std::max(textureWidth, nextPowerOfTwo(sourceWidth));
        textureHeight = std::max(textureHeight, nextPowerOfTwo(sourceHeight));
        allocateFrameTexture();
    }
    GLint filter = frameFilter();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);

    glDeleteProgram(filterProgram);
    filterProgram = buildShaderProgram(kFilterNames[filterIndex]);
    drawnWidth = sourceWidth;
    drawnHeight = sourceHeight;
}

int32_t ScreenRenderer::frameFilter() const
{
    // Drawn at its own size by the plain filter, every pixel samples a texel
    // centre: nearest filtering gives the pixels of linear filtering, for
    // less work.
    bool ownSize = viewportWidth == sourceWidth && viewportHeight == sourceHeight;
    return linearFiltering && !(ownSize && filterIndex == 0) ? GL_LINEAR : GL_NEAREST;
}

// Makes no GL call. Two flags are needed because drawFrame rebuilds the filter program, while the
// hud program only gets new uniforms from updateUniforms.
void ScreenRenderer::setSourceSize(int32_t width, int32_t height)
{
    sourceWidth = width;
    sourceHeight = height;
    screenWidth = screenMetrics().windowWidth;
    screenHeight = screenMetrics().windowHeight;
    rebuildPending = true;
    uniformsDirty = true;
}

void ScreenRenderer::setLinearFiltering(bool on)
{
    if (on != linearFiltering) {
        rebuildPending = true;
    }
    linearFiltering = on;
}

// scanlineChoice starts at -1, so a first choice of 0, 1 or 2 goes through. An id outside that
// range is recorded and asks for a rebuild, with filter and mask unchanged.
void ScreenRenderer::selectScanlines(int32_t id)
{
    if (id == scanlineChoice) {
        return;
    }
    switch (id) {
    case 0:
        filterIndex = 0;
        break;
    case 1:
        scanlineMask = &kLightScanlineMask;
        filterIndex = 2;
        break;
    case 2:
        scanlineMask = &kDarkScanlineMask;
        filterIndex = 2;
        break;
    default:
        break;
    }
    scanlineChoice = id;
    rebuildPending = true;
}

// Leaves the hud program in use, which the quad drawn next by drawOverlayImage relies on. A value
// of 1.5 becomes 1, and -0.2 becomes 0.
void ScreenRenderer::setOpacityUniform(float value)
{
    if (hudProgram == 0) {
        return;
    }
    float opacity = value >= 0 ? std::min(value, 1.0f) : 0.0f; // NaN included
    glUseProgram(hudProgram);
    glUniform1f(glGetUniformLocation(hudProgram, "opacity"), opacity);
}

uint32_t ScreenRenderer::compileShaderFile(uint32_t type, const char* path)
{
    std::string source;
    if (!readWholeFile(path, source)) {
        qmLog("cannot read shader file %s", path);
        return 0;
    }
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        qmLog("cannot make a shader for %s", path);
        return 0;
    }
    const GLchar* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        qmLog("shader file %s does not compile: %s", path, infoLog(shader, glGetShaderiv, glGetShaderInfoLog).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

uint32_t ScreenRenderer::buildShaderProgram(const char* name)
{
    std::string base(name);
    // Both files are tried, so that the log names each one that fails.
    GLuint vertex = compileShaderFile(GL_VERTEX_SHADER, (base + ".vsh").c_str());
    GLuint fragment = compileShaderFile(GL_FRAGMENT_SHADER, (base + ".fsh").c_str());
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex); // 0 is ignored
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    if (program != 0) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glBindAttribLocation(program, 0, "position");
        glBindAttribLocation(program, 1, "texcoord");
        if (linkProgram(program, base)) {
            glUseProgram(program);
            setSizeUniforms(program);
            // Overlays are opaque until a drawer says otherwise.
            glUniform1f(glGetUniformLocation(program, "opacity"), 1.0f);
        } else {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Attached shaders live on with the program; the others go now.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

// The program must already be in use, since glUniform writes to the current one. A name the
// program lacks gives location -1, which glUniform ignores, so one set of calls serves every
// program.
void ScreenRenderer::setSizeUniforms(uint32_t program)
{
    if (program == 0) {
        return;
    }
    // Samplers take texture unit numbers as integers.
    glUniform1i(glGetUniformLocation(program, "sampler"), 0);
    glUniform1i(glGetUniformLocation(program, "scanline_sampler"), 1);
    glUniform2f(glGetUniformLocation(program, "textureSize"), static_cast<float>(textureWidth),
                static_cast<float>(textureHeight));
    glUniform2f(glGetUniformLocation(program, "sourceSize"), static_cast<float>(sourceWidth),
                static_cast<float>(sourceHeight));
    glUniform2f(glGetUniformLocation(program, "screenSize"), static_cast<float>(screenWidth),
                static_cast<float>(screenHeight));
}

void ScreenRenderer::uploadFrame(const uint8_t* pixels, int32_t width, int32_t height)
{
    // The frame's own size, not sourceWidth x sourceHeight: a frame copied just
    // before a resolution change arrives with the other size's rows.
    if (!pixels || width <= 0 || height <= 0 || width > textureWidth || height > textureHeight) {
        return;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameTexture);
    // Only the width x height corner at the texture's origin is replaced; texels beyond it stay as
    // they were.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, framePixelFormat, framePixelType, pixels);
}

void ScreenRenderer::drawFrame()
{
    if (rebuildPending) {
        updateViewport();
        rebuildPending = false;
    }
    glUseProgram(filterProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameTexture);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < kMaxDroppedErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
    FrameQuad quad = frameQuad({viewportX, viewportY, viewportWidth, viewportHeight}, screenWidth, screenHeight,
                               sourceX, sourceY, drawnWidth, drawnHeight, textureWidth, textureHeight);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.positions.data());
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, quad.texcoords.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void ScreenRenderer::updateUniforms()
{
    glUseProgram(hudProgram);
    if (uniformsDirty) {
        setSizeUniforms(hudProgram);
        uniformsDirty = false;
    }
    // The hud tints pictures by the current colour; a caption that draws in
    // colour sets it for itself, so each frame's overlays start from white.
    glColor4f(1, 1, 1, 1);
}

void ScreenRenderer::drawOverlayImage(OverlayImage& overlay, int32_t width, int32_t height)
{
    if (!overlay.hidden) {
        if (!overlay.texture) {
            overlay.texture = std::make_shared<Texture>();
            loadPngTexture(*overlay.texture, openRegularStream(overlay.path).release());
        }
        setOpacityUniform(overlay.opacity());
        drawTextureQuad(*overlay.texture, 0, 0, static_cast<float>(width), static_cast<float>(height));
    }
    overlay.animate();
}
