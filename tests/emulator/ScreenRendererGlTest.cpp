// The renderer on real GL (Mesa under Xvfb): the project's programs, broken
// program files, the letterboxed frame, Scale2x, the scanline mask, the hud
// overlay quad and the engine's GL state across game mode.
#include "EngineState.h"
#include "FifoWatch.h"
#include "OverlayImage.h"
#include "PngFiles.h"
#include "QmLog.h"
#include "RendererFixture.h"
#include "Texture.h"
#include "qmdata/LayoutWriter.h"
#include "qmdata/PictureWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using qmtest::RenderTarget;
using qmtest::StubGame;
using Rgba = std::array<uint8_t, 4>;

// The path is relative, so the file lands in the working folder the fixture has changed into. The
// unnamed stream is closed at the end of its statement, so the text is on disk before the renderer
// opens it.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// GL names in use as shaders or programs among the first ones handed out.
int liveShaderObjects()
{
    // Shaders and programs share one set of names in GL, so a name adds at most one. A shader
    // still attached to a live program counts even after glDeleteShader, so a forgotten program
    // shows up too. The count only means something when compared with an earlier one.
    int live = 0;
    for (GLuint name = 1; name < 512; ++name) {
        live += glIsShader(name) ? 1 : 0;
        live += glIsProgram(name) ? 1 : 0;
    }
    return live;
}

using RendererPrograms = qmtest::RendererTest;

// The fixed locations 0 and 1 let the same vertex arrays feed whichever of the four programs is in
// use.
TEST_F(RendererPrograms, EachProgramBuildsFromTheProjectFiles)
{
    ScreenRenderer renderer(&host);
    for (const char* name : {"default", "scale2x", "scanline", "hud"}) {
        GLuint program = renderer.buildShaderProgram(name);
        ASSERT_NE(program, 0u) << name;
        EXPECT_EQ(glGetAttribLocation(program, "position"), 0) << name;
        EXPECT_EQ(glGetAttribLocation(program, "texcoord"), 1) << name;
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(GLuint(current), program) << name << " is left in use with its uniforms set";
        // Starts at -1 so that a query that writes nothing, as for a uniform the program lacks,
        // cannot pass for unit 0.
        GLint sampler = -1;
        glGetUniformiv(program, glGetUniformLocation(program, "sampler"), &sampler);
        EXPECT_EQ(sampler, 0) << name;
        if (std::string(name) == "scanline") {
            glGetUniformiv(program, glGetUniformLocation(program, "scanline_sampler"), &sampler);
            EXPECT_EQ(sampler, 1) << "the mask's unit";
        }
        // GL only marks a program for deletion while it is in use, so it is unbound first and goes
        // away at once.
        glUseProgram(0);
        glDeleteProgram(program);
    }
}

// Puts pairs of files named case.vsh and case.fsh in the working folder, one failure at a time,
// and checks three things for each: the result 0, the number of live GL objects and the log lines.
TEST_F(RendererPrograms, MissingEmptyOrBrokenFilesGiveZeroAndLeaveNothing)
{
    const std::string vertex = "attribute vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
    const std::string fragment = "void main() { gl_FragColor = vec4(1.0); }\n";
    struct Case {
        const char* name;
        const char* vertexText; // null: no file
        const char* fragmentText;
        // The number of lines is checked as well as their text. With both files missing two lines
        // are expected, so a bad vertex file must not keep the fragment file from being tried.
        std::vector<std::string> logged; // the start of each log line
    };
    const std::string brokenText = "void main() { this is not GLSL }\n";
    // The fragment shader reads a varying no vertex shader writes: compiles,
    // does not link.
    const std::string unlinkable = "varying vec4 unset;\nvoid main() { gl_FragColor = unset; }\n";
    // The table holds pointers into the strings above, which have to outlive it. An empty file is
    // expected to be logged just like one that is not there.
    const Case cases[] = {
        {"missing vertex file", nullptr, fragment.c_str(), {"cannot read shader file case.vsh"}},
        {"missing fragment file", vertex.c_str(), nullptr, {"cannot read shader file case.fsh"}},
        {"both files missing",
         nullptr,
         nullptr,
         {"cannot read shader file case.vsh", "cannot read shader file case.fsh"}},
        {"empty vertex file", "", fragment.c_str(), {"cannot read shader file case.vsh"}},
        {"empty fragment file", vertex.c_str(), "", {"cannot read shader file case.fsh"}},
        {"broken vertex shader", brokenText.c_str(), fragment.c_str(), {"shader file case.vsh does not compile: "}},
        {"broken fragment shader", vertex.c_str(), brokenText.c_str(), {"shader file case.fsh does not compile: "}},
        {"program does not link",
         vertex.c_str(),
         unlinkable.c_str(),
         {"shader program case.vsh + case.fsh does not link: "}},
    };
    ScreenRenderer renderer(&host);
    writeText("good.vsh", vertex);
    writeText("good.fsh", fragment);
    // Building the sound pair first shows that the failures below come from the spoiled half and
    // not from the shared text. It is deleted before the count is taken, so the baseline does not
    // include it.
    GLuint good = renderer.buildShaderProgram("good");
    ASSERT_NE(good, 0u) << "the unbroken pair builds";
    glUseProgram(0);
    glDeleteProgram(good);
    const int before = liveShaderObjects();
    for (const Case& c : cases) {
        // Clears what the case before wrote; otherwise a null text would find an old file.
        // Removing a file that is not there does no harm, so the result is ignored.
        std::remove("case.vsh");
        std::remove("case.fsh");
        if (c.vertexText) {
            writeText("case.vsh", c.vertexText);
        }
        if (c.fragmentText) {
            writeText("case.fsh", c.fragmentText);
        }
        std::vector<std::string> log;
        // The sink holds a reference to this turn's log, so it is taken off again before the
        // checks: a failing ASSERT returns from the test, and a sink left in place would write
        // into a dead vector.
        setLogSink([&log](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(renderer.buildShaderProgram("case"), 0u) << c.name;
        setLogSink(nullptr);
        EXPECT_EQ(liveShaderObjects(), before) << c.name;
        // An ASSERT, because the loop below indexes the expected lines by the position in the log.
        ASSERT_EQ(log.size(), c.logged.size()) << c.name;
        for (size_t i = 0; i < log.size(); ++i) {
            // rfind with position 0 is a test for a prefix. What follows the prefix of a compile
            // or link failure is the driver's own wording and is left open.
            EXPECT_EQ(log[i].rfind(c.logged[i], 0), 0u) << c.name << ": " << log[i];
        }
    }
    EXPECT_EQ(ScreenRenderer::compileShaderFile(GL_VERTEX_SHADER, "nowhere.vsh"), 0u);

    // A FIFO in a shader file's place is not waited on: the file cannot be read.
    std::remove("case.vsh");
    // The fragment file is sound, so the single log line expected below can only be about the
    // vertex file.
    writeText("case.fsh", fragment);
    // Opening a FIFO for reading normally blocks until something opens it for writing, and here
    // nothing does.
    ASSERT_TRUE(qmtest::FifoWatch::make("case.vsh"));
    std::vector<std::string> log;
    setLogSink([&log](const std::string& line) { log.push_back(line); });
    // Starts at 1 so that a build that never returned is not mistaken for one that gave 0.
    GLuint built = 1;
    EXPECT_FALSE(qmtest::FifoWatch::heldUp([&] { built = renderer.buildShaderProgram("case"); }));
    setLogSink(nullptr);
    EXPECT_EQ(built, 0u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("cannot read shader file case.vsh", 0), 0u) << log[0];
}

// The compiler's own log of a shader that does not compile is in the log line
// that names its file, on that one line.
TEST_F(RendererPrograms, AShaderThatFailsToCompilePutsItsCompilerLogIntoTheLog)
{
    const std::string vertex = "attribute vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
    const std::string broken = "void main() {\n  gl_FragColor = vec4(1.0);\n  undeclared = 2.0;\n  more junk;\n}\n";
    // Replaces the copies in the temporary folder; the project's own shader files stay as they
    // are.
    writeText("default.vsh", vertex);
    writeText("default.fsh", broken);

    // The wording of a compiler log differs between drivers, so the same text is compiled here
    // directly to learn what this driver says about it.
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const GLchar* text = broken.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    std::vector<GLchar> compilerLog(4096, 0);
    glGetShaderInfoLog(shader, GLsizei(compilerLog.size()), nullptr, compilerLog.data());
    glDeleteShader(shader);
    std::string expected(compilerLog.data());
    // Trailing line ends are cut off, or a log of one line would seem to have an empty second one.
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == ' ')) {
        expected.pop_back();
    }
    ASSERT_FALSE(expected.empty()) << "the compiler gives a log";
    std::string firstLine = expected.substr(0, expected.find('\n'));

    std::vector<std::string> log;
    setLogSink([&log](const std::string& line) { log.push_back(line); });
    ScreenRenderer renderer(&host);
    EXPECT_EQ(renderer.buildShaderProgram("default"), 0u);
    setLogSink(nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("shader file default.fsh does not compile: " + firstLine, 0), 0u) << log[0];
    EXPECT_EQ(log[0].find('\n'), std::string::npos);
    // For a log "a\nb\nc" from is 1 and the next line end is at 3, so 3 - 1 - 1 = 1 character,
    // "b", is taken and "; b" is looked for. With only two lines the second find gives npos, and
    // substr stops at the end of the text.
    size_t from = expected.find('\n');
    if (from != std::string::npos) {
        EXPECT_NE(log[0].find("; " + expected.substr(from + 1, expected.find('\n', from + 1) - from - 1)),
                  std::string::npos)
            << "the log's second line follows on the same line: " << log[0];
    }
}

// A frame of four quadrants: red, green over blue, white.
std::vector<uint8_t> quadrantFrame(int width, int height)
{
    // Rows are stored top first, as R, G, B, A bytes. The four colours all differ, so a frame that
    // is mirrored, turned upside down or has its channels swapped cannot look right.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool top = y < height / 2;
            bool left = x < width / 2;
            Rgba colour = top ? (left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                              : (left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255});
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        }
    }
    return pixels;
}

// The tests here set filter fields if they need to, call start, then upload and draw. initGL saves
// the engine's GL state on GL's stacks, so a test ends with onLeaveGameMode to pop it again;
// without that the next test would begin with deeper stacks.
class RendererDrawing : public qmtest::RendererTest {
protected:
    // A renderer for the largest frame `game` gives, drawing into a window
    // of width x height.
    void start(ScreenRenderer& renderer, int gameWidth, int gameHeight, int width, int height)
    {
        // The window size has to be in the metrics before initGL, which already chooses the frame
        // texture's sampling by comparing window and frame size.
        setWindowSize(width, height);
        target = std::make_unique<RenderTarget>(width, height);
        ASSERT_TRUE(target->complete());
        // The stub game lives only until start returns. The pictures drawn later come from the
        // tests' own calls of uploadFrame.
        StubGame game(gameWidth, gameHeight);
        ASSERT_TRUE(renderer.initGL(game));
    }

    std::unique_ptr<RenderTarget> target;
};

TEST_F(RendererDrawing, TheFirstGLSetUpLoadsTheHostsControlLayoutsAsTextures)
{
    // A picture name of this test alone: the process's texture cache keeps
    // every entry it makes.
    qmdata::writeFile(folder / "renderer_gl_pad.png", qmdata::pngPicture(24, 10, 9, 9, 9));
    // The file name carries the window size, so it has to match the 640 x 480 given to start, and
    // the file has to exist before that call.
    qmdata::writeFile(folder / "layout_640x480.xml",
                      qmdata::layoutXml({{"dpad", {8, 400, 64, 64}, {{"idle", "renderer_gl_pad.png", {}}}}}));
    ScreenRenderer renderer(&host);
    EXPECT_FALSE(host.controlLayoutsLoaded());
    start(renderer, 320, 200, 640, 480);
    ASSERT_TRUE(host.controlLayoutsLoaded());
    const Texture* pad = host.activeLayout.items["dpad"].states["idle"].texture;
    ASSERT_NE(pad, nullptr);
    EXPECT_NE(pad->name, 0u);
    // The picture's own width, not the 64 of the rectangle the layout places it in.
    EXPECT_EQ(pad->width, 24);
    EXPECT_EQ(host.activeLayout.itemRect("dpad").y, 400);
    renderer.onLeaveGameMode();
}

TEST_F(RendererDrawing, FrameIsLetterboxedWithItsFirstRowAtTheTop)
{
    ScreenRenderer renderer(&host);
    // The texture is sized for the largest frame, with both sides rounded up to a power of two:
    // 1280 to 2048 and 800 to 1024. The 320 x 200 frame below then fills only a corner of it.
    start(renderer, 1280, 800, 1280, 720);
    EXPECT_EQ(renderer.textureWidth, 2048);
    EXPECT_EQ(renderer.textureHeight, 1024);
    renderer.setSourceSize(320, 200);
    // With linear sampling the colours would mix along the quadrant borders and the exact
    // comparison would fail there.
    renderer.setLinearFiltering(false);
    renderer.uploadFrame(quadrantFrame(320, 200).data(), 320, 200);
    renderer.drawFrame();

    std::vector<uint8_t> shown = target->readRgba();
    int wrong = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            Rgba expected{0, 0, 0, 255};
            // The height limits the scale: 720 / 200 = 3.6, and 320 * 3.6 = 1152 columns. That
            // leaves (1280 - 1152) / 2 = 64 black columns on either side, so the picture covers x
            // from 64 to 1215.
            if (x >= 64 && x < 1216) {
                bool top = y < 360;
                bool left = x < 640;
                expected = top ? (left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                               : (left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255});
            }
            const uint8_t* p = &shown[(static_cast<size_t>(y) * 1280 + x) * 4];
            // The counter goes up only for pixels that differ. The first five are reported one by
            // one, the rest only as part of the total.
            if (Rgba{p[0], p[1], p[2], p[3]} != expected && wrong++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(p[0]) << " " << int(p[1]) << " "
                              << int(p[2]);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    renderer.onLeaveGameMode();
}

// The Scale2x rule on the CPU, neighbours beyond the edge being the edge.
std::vector<uint32_t> scale2x(const std::vector<uint32_t>& in, int width, int height)
{
    auto at = [&](int x, int y) {
        return in[static_cast<size_t>(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
    };
    std::vector<uint32_t> out(in.size() * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The neighbours of e: b above, d to the left, f to the right, h below.
            uint32_t b = at(x, y - 1), d = at(x - 1, y), e = at(x, y), f = at(x + 1, y), h = at(x, y + 1);
            // A corner takes the colour of its two adjoining neighbours when they agree and the
            // other two do not join in. In the picture of the test below, the pixel in column 1,
            // row 1 is black with b and d black, f and h white: e3 turns white and the other three
            // stay black. The lone green pixel has four equal neighbours, so it is left whole.
            uint32_t e0 = d == b && b != f && d != h ? d : e;
            uint32_t e1 = b == f && b != d && f != h ? f : e;
            uint32_t e2 = d == h && d != b && h != f ? d : e;
            uint32_t e3 = h == f && d != h && b != f ? f : e;
            // Index of the upper of the two output rows. With width 8 and y = 1 it is 2 * 16 = 32,
            // and the lower row starts 16 further on.
            size_t row = static_cast<size_t>(2 * y) * (2 * width);
            out[row + 2 * x] = e0;
            out[row + 2 * x + 1] = e1;
            out[row + 2 * width + 2 * x] = e2;
            out[row + 2 * width + 2 * x + 1] = e3;
        }
    }
    return out;
}

std::vector<uint8_t> bytesOf(const std::vector<uint32_t>& colours)
{
    std::vector<uint8_t> bytes;
    for (uint32_t c : colours) {
        // Colours are written 0xRRGGBBAA, so red sits in the top byte. Alpha is put in as 255
        // whatever the low byte holds.
        bytes.insert(bytes.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), 255});
    }
    return bytes;
}

// One letter a pixel (k black, w white, r red, g green, ? other), one line a
// row, so that a failure shows the picture.
std::string letters(const std::vector<uint8_t>& rgba, int width)
{
    std::string text;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        Rgba p{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
        text += p == Rgba{0, 0, 0, 255}         ? 'k'
                : p == Rgba{255, 255, 255, 255} ? 'w'
                : p == Rgba{255, 0, 0, 255}     ? 'r'
                : p == Rgba{0, 255, 0, 255}     ? 'g'
                                                : '?';
        if ((i / 4 + 1) % static_cast<size_t>(width) == 0) {
            text += '\n';
        }
    }
    return text;
}

TEST_F(RendererDrawing, Scale2xFollowsTheRule)
{
    // Diagonal edges, a lone pixel and a border pattern, so that every corner
    // rule fires somewhere and is refused somewhere.
    const uint32_t k = 0x000000FF, w = 0xFFFFFFFF, r = 0xFF0000FF, g = 0x00FF00FF;
    const std::vector<uint32_t> picture = {
        k, k, k, w, w, w, w, w, //
        k, k, w, w, r, w, w, w, //
        k, w, w, r, r, r, w, w, //
        w, w, r, r, g, r, r, w, //
        w, w, w, r, r, r, w, w, //
        w, k, w, w, r, w, w, k, //
        k, k, k, w, w, w, k, k, //
        w, k, w, w, w, k, k, k, //
    };
    ScreenRenderer renderer(&host);
    renderer.filterIndex = 1;
    renderer.linearFiltering = false;
    // The window is exactly twice the frame, so one window pixel stands for one output pixel of
    // the rule and the pictures can be compared directly.
    start(renderer, 8, 8, 16, 16);
    renderer.uploadFrame(bytesOf(picture).data(), 8, 8);
    renderer.drawFrame();
    std::vector<uint32_t> expected = scale2x(picture, 8, 8);
    // Guards the test itself: if plain doubling gave the same picture, a renderer that ignored the
    // filter would pass.
    EXPECT_NE(expected, [&] {
        std::vector<uint32_t> plain;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                plain.push_back(picture[static_cast<size_t>(y / 2) * 8 + x / 2]);
            }
        }
        return plain;
    }()) << "the picture must exercise the rule";
    EXPECT_EQ(letters(target->readRgba(), 16), letters(bytesOf(expected), 16));
    renderer.onLeaveGameMode();
}

TEST_F(RendererDrawing, ScanlinesLayTheMaskOverTheFrame)
{
    ScreenRenderer renderer(&host);
    start(renderer, 4, 4, 6, 6);
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    // A change of scanlines is seen only in a new drawing, so the frame is uploaded and drawn
    // again on each call. The frame is white, so the red channel alone tells the brightness of a
    // row.
    auto firstColumn = [&] {
        renderer.uploadFrame(white.data(), 4, 4);
        renderer.drawFrame();
        std::vector<int> rows;
        for (int y = 0; y < 6; ++y) {
            rows.push_back(target->pixel(0, y)[0]);
        }
        return rows;
    };
    EXPECT_EQ(firstColumn(), std::vector<int>(6, 255)) << "no scanlines at first";
    renderer.selectScanlines(1);
    // Mask column 0, rows 0-5: (0,128) (255,0) (255,0) (0,128) (230,32) (255,0).
    const int half = 127;
    // Grey 230 at alpha 32 takes away (255 - 230) * 32 / 255, which is 3 in whole numbers, leaving
    // 252.
    const int faint = 255 - 25 * 32 / 255;
    std::vector<int> light = firstColumn();
    EXPECT_NEAR(light[0], half, 1);
    EXPECT_EQ(light[1], 255);
    EXPECT_NEAR(light[3], half, 1);
    EXPECT_NEAR(light[4], faint, 1);
    renderer.selectScanlines(2);
    std::vector<int> dark = firstColumn();
    // Rows 0 and 3, half dark at the first level, are fully black at the second, while row 2 still
    // lets the frame through.
    EXPECT_EQ(dark[0], 0);
    EXPECT_EQ(dark[3], 0);
    EXPECT_EQ(dark[2], 255);
    renderer.onLeaveGameMode();
}

TEST_F(RendererDrawing, HudQuadIsPlacedInWindowPixelsFromTheTop)
{
    // Red over blue, 1x2.
    qmtest::writeBytes("tip.png", qmtest::pngBytes({1, 2, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 0, 255}, {}, {}, {}}));
    Texture tip;
    loadPngTexture(tip, std::fopen("tip.png", "rb"));
    ASSERT_NE(tip.name, 0u);

    ScreenRenderer renderer(&host);
    start(renderer, 100, 100, 100, 100);
    renderer.linearFiltering = false;
    std::vector<uint8_t> black(100 * 100 * 4, 0);
    // Black but opaque, so the untouched pixels checked below read 0, 0, 0, 255.
    for (size_t i = 3; i < black.size(); i += 4) {
        black[i] = 255;
    }
    renderer.uploadFrame(black.data(), 100, 100);
    renderer.drawFrame();
    // The hud is drawn after the frame, and its uniforms are brought up to date before opacity is
    // set or a quad is drawn.
    renderer.updateUniforms();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer.setOpacityUniform(2.0f);
    GLfloat opacity = 0;
    glGetUniformfv(renderer.hudProgram, glGetUniformLocation(renderer.hudProgram, "opacity"), &opacity);
    EXPECT_EQ(opacity, 1.0f) << "clamped";
    // Covers x from 10 to 49 and y from 20 to 59. The upper texel fills rows 20 to 39 and the
    // lower one rows 40 to 59, so the checks at y = 25 and y = 55 fall one in each.
    drawTextureQuad(tip, 10, 20, 40, 40);
    renderer.setOpacityUniform(0.5f);
    drawTextureQuad(tip, 60, 20, 20, 40);

    EXPECT_EQ(target->pixel(30, 25), (Rgba{255, 0, 0, 255})) << "first row at the top";
    EXPECT_EQ(target->pixel(30, 55), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(target->pixel(30, 15), (Rgba{0, 0, 0, 255})) << "above the quad";
    EXPECT_EQ(target->pixel(5, 30), (Rgba{0, 0, 0, 255})) << "left of the quad";
    Rgba faded = target->pixel(70, 25);
    // Red 255 at opacity 0.5 over black is 127.5, so rounding either way is accepted.
    EXPECT_NEAR(faded[0], 128, 1);
    EXPECT_EQ(faded[2], 0);
    renderer.onLeaveGameMode();
    releaseTexture(tip);
}

TEST_F(RendererDrawing, OverlayEntriesLoadOnFirstDrawAndAnimate)
{
    qmtest::writeBytes("overlay.png", qmtest::pngBytes({1, 1, PNG_COLOR_TYPE_RGB, 8, {0, 255, 0}, {}, {}, {}}));
    ScreenRenderer renderer(&host);
    start(renderer, 8, 8, 8, 8);
    renderer.uploadFrame(std::vector<uint8_t>(8 * 8 * 4, 0).data(), 8, 8);
    renderer.drawFrame();
    renderer.updateUniforms();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    OverlayImage fading;
    fading.path = "overlay.png";
    // Over the black frame green comes out as 255 * 128 / 255 = 128. The alpha moves on by 4 only
    // after it was used, which is why the pixel shows 128 and the field then holds 132.
    fading.alpha = 128;
    renderer.drawOverlayImage(fading, 8, 8);
    ASSERT_TRUE(fading.texture);
    EXPECT_NE(fading.texture->name, 0u);
    EXPECT_NEAR(target->pixel(4, 4)[1], 128, 1) << "drawn at its opacity over the whole window";
    EXPECT_EQ(fading.alpha, 132);

    OverlayImage hidden;
    hidden.path = "overlay.png";
    hidden.hidden = true;
    hidden.blink = true;
    renderer.drawOverlayImage(hidden, 8, 8);
    EXPECT_FALSE(hidden.texture) << "not loaded while hidden";
    EXPECT_EQ(hidden.alpha, 4) << "animated while hidden";

    OverlayImage missing;
    missing.path = "nowhere.png";
    renderer.drawOverlayImage(missing, 8, 8);
    // A file that cannot be loaded still leaves a texture object, with GL name 0. That sets it
    // apart from an entry not yet tried, such as the hidden one, whose texture is null.
    ASSERT_TRUE(missing.texture);
    EXPECT_EQ(missing.texture->name, 0u);
    renderer.onLeaveGameMode();
    // Only this entry got a GL texture: the hidden one loaded nothing and the missing one has name
    // 0.
    releaseTexture(*fading.texture);
}

using qmtest::EngineState;

TEST_F(RendererDrawing, AtItsOwnSizeThePlainFilterSamplesNearestWithTheSamePixels)
{
    struct Case {
        const char* name;
        int window;
        int32_t filterIndex;
        bool linear;
        GLint expected;
    };
    // At own size one texel meets one pixel, so nearest sampling can stand in for linear without
    // changing the picture. With a filter index of 2 the linear choice is kept even at that size.
    const Case cases[] = {
        {"own size", 64, 0, true, GL_NEAREST},
        {"scaled", 128, 0, true, GL_LINEAR},
        {"own size, scanlines", 64, 2, true, GL_LINEAR},
        {"own size, linear filtering off", 64, 0, false, GL_NEAREST},
        {"scaled, linear filtering off", 128, 0, false, GL_NEAREST},
    };
    // A fixed seed gives the same noise on every run. Noise makes neighbouring pixels differ, so a
    // shift by one pixel or a slight blend is noticed.
    std::mt19937 random(7);
    std::vector<uint8_t> frame(64 * 40 * 4);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(random());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRenderer renderer(&host);
        renderer.filterIndex = c.filterIndex;
        renderer.linearFiltering = c.linear;
        // The height follows the frame's proportions, 40 for a window of 64 and 80 for 128, so
        // there are no bars and the read-back can be compared with the whole frame.
        start(renderer, 64, 40, c.window, c.window * 40 / 64);
        GLint mag = 0;
        GLint min = 0;
        glBindTexture(GL_TEXTURE_2D, renderer.frameTexture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        EXPECT_EQ(mag, c.expected);
        EXPECT_EQ(min, c.expected);
        if (c.window == 64 && c.filterIndex == 0) {
            renderer.uploadFrame(frame.data(), 64, 40);
            renderer.drawFrame();
            EXPECT_EQ(target->readRgba(), frame) << "the frame's own pixels";
        }
        renderer.onLeaveGameMode();
    }
}

TEST_F(RendererDrawing, TheFrameTextureStartsBlack)
{
    ScreenRenderer renderer(&host);
    start(renderer, 320, 200, 320, 200);
    // Filled with a value other than 0, so that a read-back that wrote nothing would fail. The
    // whole texture is read, beyond the 320 x 200 the frame uses.
    std::vector<uint8_t> texels(static_cast<size_t>(renderer.textureWidth) * renderer.textureHeight * 4, 0xAB);
    glBindTexture(GL_TEXTURE_2D, renderer.frameTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0), static_cast<std::ptrdiff_t>(texels.size()));
    renderer.onLeaveGameMode();
}

TEST_F(RendererDrawing, GameModeGivesTheEnginesStateBack)
{
    // An engine state unlike the renderer's own, with stacks of its own that a
    // pop without a push would eat into.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Pixel store settings such as the unpack alignment are client state, which glPushAttrib does
    // not save.
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    // The attribute stack keeps the matrix mode but not the matrices, so these are pushed one by
    // one.
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    GLuint engineTextures[2];
    glGenTextures(2, engineTextures);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, engineTextures[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, engineTextures[0]);
    glViewport(3, 4, 50, 60);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glColor4f(0.5f, 0.25f, 1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(5, 6, 0);
    const EngineState before = EngineState::capture();

    ScreenRenderer renderer(&host);
    renderer.onLeaveGameMode(); // before the first turn: nothing
    renderer.onEnterGameMode();
    EXPECT_EQ(EngineState::capture(), before) << "nothing before the renderer is ready";

    // This counts as the first entry: initGL saves the engine's state itself, so the leave below
    // pairs with it and no onEnterGameMode comes between.
    start(renderer, 320, 200, 640, 400);
    const std::vector<uint8_t> frame = quadrantFrame(320, 200);
    renderer.uploadFrame(frame.data(), 320, 200);
    renderer.drawFrame();
    renderer.updateUniforms();
    // Leaves one more piece of state changed, as drawing a hud would, for the leave to put back.
    glEnable(GL_BLEND);
    renderer.onLeaveGameMode();
    EXPECT_EQ(EngineState::capture(), before) << "after the first game turn";

    renderer.onLeaveGameMode(); // left without having entered
    EXPECT_EQ(EngineState::capture(), before) << "a second leave pops nothing";

    renderer.onEnterGameMode();
    renderer.onEnterGameMode(); // entered twice: one leave still balances
    // A different source size makes the later turn differ from the first, so the state must come
    // back after changed settings too.
    renderer.setSourceSize(160, 100);
    renderer.uploadFrame(frame.data(), 320, 200);
    renderer.drawFrame();
    renderer.onLeaveGameMode();
    EXPECT_EQ(EngineState::capture(), before) << "after a later game turn";

    glDeleteTextures(2, engineTextures);
    // Undoes the test's own pushes. A matrix pop acts on the current mode's stack, so the mode is
    // chosen before each one, and the attributes go last because they bring back the mode from
    // before the test.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

} // namespace

namespace {

TEST_F(RendererDrawing, OnceTheContextIsGoneLeavingAndEnteringMakeNoGLCall)
{
    ScreenRenderer renderer(&host);
    start(renderer, 8, 8, 16, 16);
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    // One level is what start pushed; the checks below need that known depth to compare with.
    ASSERT_EQ(depth, 1);
    // The renderer is only told that the context is gone. The real one is still current, so a push
    // or pop made by mistake would show in the depth.
    renderer.onGLContextLost();
    renderer.onLeaveGameMode();
    renderer.onEnterGameMode();
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "nothing popped or pushed";
    // The stacks the renderer pushed, for the tests that follow.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

} // namespace
