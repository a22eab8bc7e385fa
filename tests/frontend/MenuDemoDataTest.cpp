#include "MenuScreenFixture.h"
#include "QMCreditsSection.h"
#include "QMMainMenu.h"
#include "QMSettings.h"

#include "audio/Qm_AudioMgr.h"
#include "fmod_standin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
        // When a button picture is missing, its label takes the place or the slot stays empty. The
        // cast to a sprite item therefore succeeds only if the picture was found.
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
    // The log has gathered lines from all sizes and languages above, so one failed load anywhere
    // is reported here with its file name.
    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find("cannot load"), std::string::npos) << line;
    }
}

// The texts the screen writes over its button pictures (a label item at a
// button's x, within 8 of its y) each fit between the button's round ends,
// which take 0.3 of its height each, at the button's scale. Returns how many
// labels lie over a button.
int expectLabelsFitTheirButtons(CCSprite* background, const std::string& where)
{
    // Labels and buttons are collected from all menus first, so a pair is found even if its two
    // items sit in different menus. A null background gives 0, which fails the caller's
    // comparison.
    std::vector<CCMenuItemLabel*> labels;
    std::vector<CCMenuItemSprite*> buttons;
    for (unsigned i = 0; background != nullptr && i < background->getChildrenCount(); ++i) {
        auto* menu = dynamic_cast<CCMenu*>(background->getChildren()->objectAtIndex(i));
        for (unsigned k = 0; menu != nullptr && k < menu->getChildrenCount(); ++k) {
            CCObject* item = menu->getChildren()->objectAtIndex(k);
            if (auto* label = dynamic_cast<CCMenuItemLabel*>(item)) {
                labels.push_back(label);
            } else if (auto* button = dynamic_cast<CCMenuItemSprite*>(item)) {
                buttons.push_back(button);
            }
        }
    }
    int over = 0;
    for (CCMenuItemLabel* label : labels) {
        for (CCMenuItemSprite* button : buttons) {
            // Labels stand 8 above their buttons; both limits leave half a unit for rounding.
            if (std::fabs(label->getPosition().x - button->getPosition().x) > 0.5f ||
                std::fabs(label->getPosition().y - button->getPosition().y) > 8.5f) {
                continue;
            }
            ++over;
            const CCSize picture = button->getContentSize();
            // The content size is unscaled, so the scale is applied afterwards. A 300x60 picture
            // at scale 1 leaves 300 - 0.6 * 60 = 264 for the text.
            const float room = (picture.width - 0.6f * picture.height) * button->getScale();
            EXPECT_LE(label->getContentSize().width * label->getScale(), room)
                << where << ": \"" << dynamic_cast<CCLabelTTF*>(label->getLabel())->getString() << "\"";
        }
    }
    // The caller compares this count, because a label that had drifted away from its button would
    // otherwise be skipped without a failure.
    return over;
}

TEST_F(MenuDemoDataTest, EveryLanguagesLongestLabelsFitTheButtons)
{
    struct Options {
        bool on;
        int difficulty;
    };
    for (const char* language : {"en", "fr", "it", "de", "es"}) {
        // A fatal check: without it, a file that fails to load could leave an earlier language's
        // strings to be measured under the wrong name.
        ASSERT_TRUE(StringsLoader::instance()->load(std::string(QM_SOURCE_DIR "/ressources/strings/qm_strings_") +
                                                    language + ".xml"));
        for (const auto& [width, height] : {std::pair{1280, 800}, {2560, 1200}, {1920, 1080}, {1280, 1024}}) {
            const std::string where = std::string(language) + " " + std::to_string(width) + "x" + std::to_string(height);
            settings()->setIntegerForKey("resolutionWidth", width);
            settings()->setIntegerForKey("resolutionHeight", height);
            EXPECT_EQ(expectLabelsFitTheirButtons(show(QMMainMenu::node())->background(), where + " main menu"), 3);
            // Three passes meet both states of the switches and the difficulties 0, 1 and 2. The
            // switches change together, as each label is measured on its own and combinations add
            // nothing.
            for (const Options options : {Options{true, 0}, Options{false, 1}, Options{false, 2}}) {
                for (const char* key : {"fullScreen", "highResolution", "musicRemastering"}) {
                    settings()->setBoolForKey(key, options.on);
                }
                settings()->setIntegerForKey("difficulty", options.difficulty);
                EXPECT_EQ(expectLabelsFitTheirButtons(show(QMSettings::node())->background(), where + " settings"), 5);
            }
        }
    }
}

TEST_F(MenuDemoDataTest, TheMenuFontHasEveryCharacterOfTheFiveStringsFiles)
{
    // The labels' complaints: a missing glyph, or a font file not found.
    std::vector<std::string> complaints;
    // The sink refers to the local vector, so it has to be removed before the test returns.
    CCLogSetSink([&complaints](const std::string& line) {
        if (line.find("CCLabelTTF") != std::string::npos) {
            complaints.push_back(line);
        }
    });
    for (const char* language : {"en", "fr", "it", "de", "es"}) {
        std::ifstream in(std::string(QM_SOURCE_DIR "/ressources/strings/qm_strings_") + language + ".xml");
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An unreadable file would give an empty text, and an empty text has no missing glyphs to
        // complain about.
        EXPECT_FALSE(file.empty()) << language;
        // The whole file, tags included, becomes one label. The label itself is not kept; only the
        // complaints raised while making it count.
        CCLabelTTF::labelWithString(file.c_str(), "ressources/fonts/Pixel Arial 11.ttf", 8);
    }
    CCLogSetSink(nullptr);
    EXPECT_EQ(complaints, std::vector<std::string>{});
}

TEST_F(MenuDemoDataTest, TheMenuSoundsLoadAndPlay)
{
    ASSERT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
    // The menu sounds are named by relative paths such as ./game/OGG/menu.ogg, so the working
    // directory has to be the data folder while they load.
    qmtest::ScopedChdir into(data().path());
    forgetMenuSoundPlayers();
    // SetUp installed the recording manager. Both it and any remembered players must be out of the
    // way before the creation below, or nothing would be really loaded.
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
    // The recording manager does not own these players, so the test deletes them. The global
    // pointers are forgotten right after, before anything can use them again.
    for (AudioPlayer* player : players) {
        player->stop();
        delete player;
    }
    forgetMenuSoundPlayers();
}

} // namespace
