/*
 * Keeps a text log of audio requests in place of playing them. Each request method formats its
 * name and argument into one line and appends it through record; the volume setters also store
 * their value. The log and volumes belong to one instance, created on first use and dropped by
 * end.
 */
#include "SimpleAudioEngine.h"

#include <cstdio>

namespace CocosDenshion {

namespace {
SimpleAudioEngine*& sharedInstance()
{
    static SimpleAudioEngine* instance = nullptr;
    return instance;
}

std::string withPath(const char* call, const char* path)
{
    // A null path is logged as empty text, leaving the call name and a space.
    return std::string(call) + " " + (path ? path : "");
}

std::string withNumber(const char* call, double value)
{
    char text[64];
    // Whole numbers print without decimals and 0.5 as "0.5"; snprintf cuts a line that would
    // overflow the buffer.
    std::snprintf(text, sizeof text, "%s %g", call, value);
    return text;
}
} // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine()
{
    if (!sharedInstance())
        sharedInstance() = new SimpleAudioEngine();
    return sharedInstance();
}

void SimpleAudioEngine::end()
{
    // Earlier pointers become invalid; the next sharedEngine call starts with an empty log and
    // volumes of 1.
    delete sharedInstance();
    sharedInstance() = nullptr;
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* path)
{
    record(withPath("preloadBackgroundMusic", path));
}

void SimpleAudioEngine::playBackgroundMusic(const char* path, bool loop)
{
    record(withPath(loop ? "playBackgroundMusic(loop)" : "playBackgroundMusic", path));
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData)
{
    record(releaseData ? "stopBackgroundMusic(release)" : "stopBackgroundMusic");
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    // Stored as given, without limiting the range.
    m_musicVolume = volume;
    record(withNumber("setBackgroundMusicVolume", volume));
}

void SimpleAudioEngine::preloadEffect(const char* path)
{
    record(withPath("preloadEffect", path));
}

unsigned int SimpleAudioEngine::playEffect(const char* path, bool loop)
{
    record(withPath(loop ? "playEffect(loop)" : "playEffect", path));
    // Every call returns 0, so the result cannot tell sounds apart.
    return 0;
}

void SimpleAudioEngine::stopEffect(unsigned int soundId)
{
    record(withNumber("stopEffect", soundId));
}

void SimpleAudioEngine::unloadEffect(const char* path)
{
    record(withPath("unloadEffect", path));
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    m_effectsVolume = volume;
    record(withNumber("setEffectsVolume", volume));
}

} // namespace CocosDenshion
