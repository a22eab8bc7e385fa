#pragma once

#include <cstdint>
#include <string>

// The interface through which the emulator host drives a game: frame sizes and
// format, start, stop and pause, input, one frame's run, the frame copy, pacing,
// overlays and save states. The operations stand in the order the host's
// generic framework gives them; the ones this game leaves empty keep an empty
// default here, so an implementation overrides only what it uses.
class EmulatorBase {
public:
    // GL pixel formats of the frame (GL_RGBA, GL_UNSIGNED_BYTE), named here so
    // that the game core needs no GL header.
    static constexpr unsigned kGlRgba = 0x1908;
    static constexpr unsigned kGlUnsignedByte = 0x1401;

    virtual ~EmulatorBase() = default;

    // Main thread, after each presented frame.
    virtual void postFrame() {}
    virtual int bytesPerPixel() = 0;
    // which = 1: the current frame size; any other value: the largest.
    virtual int frameHeight(int which) = 0;
    virtual int frameWidth(int which) = 0;
    virtual unsigned glPixelFormat() { return kGlRgba; }
    virtual unsigned glPixelType() { return kGlUnsignedByte; }
    virtual float framesPerSecond() = 0;
    virtual void reservedHookA() {}
    virtual void reservedHookB() {}
    // The worker's loop has ended.
    virtual void pause() {}
    // A worker step ran no frame, and the worker's exit.
    virtual void idle() {}
    // Called by the host's pause after stop.
    virtual void pauseHook() {}
    // Clears all input; either thread.
    virtual void stop() {}
    // Initialises the game; true only the first time.
    virtual bool start(const std::string& code, int sampleRate) = 0;
    virtual void startupHook() {}
    virtual int pointerScale() { return 1; }
    virtual void touchEvent(int, int) {}
    // The button word of one port for the coming frame.
    virtual int setButtons(int port, uint32_t buttons) = 0;
    virtual void setPointer(int, uint16_t, uint16_t) {}
    // One worker step.
    virtual void runFrame(bool render, int, int) = 0;
    // Main thread: the game's own overlay under the host's.
    virtual void drawGameOverlay() {}
    // Main thread, after the frame is drawn; true makes the host skip its overlays.
    virtual bool drawOverlay() { return false; }
    // Worker: copies the current frame into a host buffer.
    virtual void copyFrame(uint8_t* destination, int) = 0;
    // Worker, once per loop: sleeps to the next frame deadline.
    virtual void paceFrame(int, int, double) {}
    virtual bool reservedQueryA() { return false; }
    virtual bool reservedQueryB() { return false; }
    // Starts or resumes play with the host's four start parameters.
    virtual void startLevel(int chapterIndex, int, int, int difficulty) = 0;
    virtual void reservedSetterA(int) {}
    virtual int stateSize() { return 0; }
    virtual bool loadState(const uint8_t*, int, int) { return false; }
    virtual bool saveState(const uint8_t*, void*, int) { return true; }
    virtual void reservedSetterB(int) {}
    virtual void reservedSetterC(int) {}
};
