#include "MenuScreenFixture.h"
#include "QMCreditsSection.h"
#include "QMMainMenu.h"

#include "audio/Qm_AudioMgr.h"
#include "fmod_standin.h"

#include <gtest/gtest.h>


namespace {

using namespace cocos2d;

using menutest::MenuDemoDataTest;

TEST_F(MenuDemoDataTest, BothScreensFindEveryPictureAndTextInEverySize)
{
    for (const auto& [width, height] :
         {std::pair{1280, 1024}, {1920, 1080}, {1024, 768}, {2560, 1200}, {1280, 768}, {1680, 1050}}) {
        settings()->setIntegerForKey("resolutionWidth", width);
        settings()->setIntegerForKey("resolutionHeight", height);
        QMMainMenu* menu = show(QMMainMenu::node());
        ASSERT_NE(menu->background(), nullptr) << width << "x" << height;
        for (int i = 0; i < QMMainMenu::kSelectableCount; ++i) {
            EXPECT_NE(dynamic_cast<CCMenuItemSprite*>(menu->selectableItem(i)), nullptr) << i;
        }
        show(QMCreditsSection::node());
    }
    for (int language = 1; language <= 5; ++language) {
        StringsLoader::instance()->loadLanguage(language);
        QMCreditsSection* credits = show(QMCreditsSection::node());
        EXPECT_GT(credits->textLayer()->getChildrenCount(), 4u) << "language " << language;
    }
    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find("cannot load"), std::string::npos) << line;
    }
}

TEST_F(MenuDemoDataTest, TheMenuSoundsLoadAndPlay)
{
    ASSERT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
    qmtest::ScopedChdir into(data->path());
    forgetMenuSoundPlayers();
    setMenuAudioManager(nullptr);
    createMenuSoundPlayers();
    AudioPlayer* players[] = {menuMusicPlayer, backSoundPlayer, clickSoundPlayer, resetSoundPlayer};
    for (AudioPlayer* player : players) {
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->frequency(), 44100.0f);
        playFromBeginning(player);
        EXPECT_TRUE(player->isPlaying());
    }
    EXPECT_TRUE(menuMusicPlayer->isLoop());
    for (AudioPlayer* player : players) {
        player->stop();
        delete player;
    }
    forgetMenuSoundPlayers();
}

} // namespace
