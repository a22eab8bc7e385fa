/*
 * Calls made on the shared audio engine are checked against its textual log, in order and with
 * their arguments, then its volumes are read back and end() is shown to give a fresh engine.
 */
#include "SimpleAudioEngine.h"

#include <gtest/gtest.h>

using CocosDenshion::SimpleAudioEngine;

TEST(SimpleAudioEngineTest, CallsAreRecordedAndVolumesReadBack)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    // The engine is shared by the whole process, so calls logged earlier would otherwise stand in
    // front of the expected list.
    audio->clearRecordedCalls();
    audio->preloadEffect("game/OGG/menu_option_click.ogg");
    audio->preloadEffect("quilme_preselect.mp3");
    audio->setBackgroundMusicVolume(0.6f);
    audio->setEffectsVolume(0.0f);
    audio->stopBackgroundMusic();
    audio->playEffect("quilme_preselect.mp3");

    EXPECT_EQ(
        audio->recordedCalls(),
        (std::vector<std::string>{"preloadEffect game/OGG/menu_option_click.ogg", "preloadEffect quilme_preselect.mp3",
                                  "setBackgroundMusicVolume 0.6", "setEffectsVolume 0", "stopBackgroundMusic",
                                  "playEffect quilme_preselect.mp3"}));
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    SimpleAudioEngine::end();
    EXPECT_FLOAT_EQ(SimpleAudioEngine::sharedEngine()->getEffectsVolume(), 1.0f) << "a new engine after end";
    // Drops the engine made by the check above, leaving no state to later tests.
    SimpleAudioEngine::end();
}
