#pragma once

#include <cstdint>
#include <string>

// The sample player of the game's sound effects: binds the VM's four sound
// channels to players of cached samples. For now it only keeps its running
// flag; playing, stopping and caching do nothing.
class QmSfxPlayer {
public:
    QmSfxPlayer();
    ~QmSfxPlayer();
    QmSfxPlayer(const QmSfxPlayer&) = delete;
    QmSfxPlayer& operator=(const QmSfxPlayer&) = delete;

    void playSample(const std::string& name, int32_t channel, float frequency, float volume, bool loop, bool variant,
                    int32_t resourceId);
    void stopChannel(int32_t channel);
    void releaseFinished();
    void stopAll();
    void unloadAll();

    // False while the game is paused.
    bool running = false;
};
