#pragma once

#include <cstdint>

// A player of one sound on one channel. Volumes are 0.0 .. 1.0, frequencies
// in Hz, positions in milliseconds.
class AudioPlayer {
public:
    virtual ~AudioPlayer();

    virtual void load(const char* path) = 0;
    // `data` is a complete sound file image of `length` bytes.
    virtual void loadFromMemory(const void* data, int length) = 0;
    virtual void unload() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setFrequency(float hz) = 0;
    virtual float frequency() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    virtual void setPan(float pan);
    virtual float pan() const;
    virtual void setGain(float gain) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void setSpeed(float speed) = 0;
    virtual bool isLoop() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isPaused() const = 0;
    virtual uint32_t position() const = 0;
    virtual void setPosition(uint32_t ms) = 0;
    // Applies the manager's volumes again.
    virtual void refreshVolume();
    virtual bool reservedFlag() const;
    virtual void reservedAction();
};
