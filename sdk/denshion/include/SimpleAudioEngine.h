#pragma once

#include <string>
#include <vector>

namespace CocosDenshion {

// The engine's audio part. There is no sound through it on this platform (the
// game plays all audible sound itself): every call is recorded and otherwise
// has no effect, except that the volumes read back what was set.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* sharedEngine();
    static void end();

    void preloadBackgroundMusic(const char* path);
    void playBackgroundMusic(const char* path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    bool isBackgroundMusicPlaying() const { return false; }
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume);

    void preloadEffect(const char* path);
    unsigned int playEffect(const char* path, bool loop = false);
    void stopEffect(unsigned int soundId);
    void unloadEffect(const char* path);
    float getEffectsVolume() const { return m_effectsVolume; }
    void setEffectsVolume(float volume);

    // One line per call, such as "preloadEffect game/OGG/menu_option_click.ogg".
    const std::vector<std::string>& recordedCalls() const { return m_calls; }
    void clearRecordedCalls() { m_calls.clear(); }

private:
    SimpleAudioEngine() = default;
    void record(const std::string& call) { m_calls.push_back(call); }

    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    std::vector<std::string> m_calls;
};

} // namespace CocosDenshion
