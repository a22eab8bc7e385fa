// The strings files shipped with the program: every key the menus, the pause
// menu, the achievements and the game's continue caption ask for is in each of
// the five languages.
#include "StringsLoader.h"

#include "QmLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kMenuKeys[] = {
    // Game overlay
    "continue_text",
    // Main menu
    "play", "settings_title", "quit_app_button",
    // Pause menu
    "resume_game_button", "settings_button", "quit_game_button", "desc_in_game_menu", "desc_sound_volume",
    // Level select
    "playmenu_level_0", "playmenu_level_1_3", "playmenu_level_4_6", "playmenu_level_7_9", "playmenu_level_10_15",
    "playmenu_level_16_26", "playmenu_level_27_31", "playmenu_level_32", "playmenu_level_33", "playmenu_level_34",
    // Settings screen
    "resolution", "full_screen_enabled", "full_screen_disabled", "high_resolution_enabled", "high_resolution_disabled",
    "music_remastering_enabled", "music_remastering_disabled", "difficulty_easy", "difficulty_normal",
    "difficulty_hard", "reset_save_question", "yes", "no",
    // Controls screen
    "controls", "keyboard", "pad", "touch", "up", "down", "left", "right", "action", "jump", "menu", "reset_defaults",
    "press_a_key", "push_a_button",
    // Results screen
    "high_score_title", "score", "congratulations", "achievement_title",
    // Achievement titles
    "qm_ach00", "qm_ach01", "qm_ach02", "qm_ach03", "qm_ach04", "qm_ach05", "qm_ach06", "qm_ach07", "qm_ach08",
    "qm_ach09", "qm_ach10", "qm_ach11", "qm_ach12"};

// Achievement titles longer than this are cut on the results screen.
constexpr std::size_t kAchievementTitleLimit = 32;

TEST(MenuStringsFilesTest, EveryLanguageHasEveryMenuKey)
{
    for (int language : {0, 2, 3, 4, 5}) {
        const std::string file = std::string(QM_SOURCE_DIR) + "/" + stringsFileForLanguage(language);
        std::vector<std::string> log;
        setLogSink([&](const std::string& line) { log.push_back(line); });
        StringsLoader strings;
        const bool loaded = strings.load(file);
        setLogSink({});
        ASSERT_TRUE(loaded) << file;
        EXPECT_EQ(log, (std::vector<std::string>{file, "result parse : 1"})) << "no warnings for " << file;

        for (const char* key : kMenuKeys) {
            ::testing::internal::CaptureStdout();
            const std::string text = strings.get(key);
            const std::string notice = ::testing::internal::GetCapturedStdout();
            EXPECT_TRUE(notice.empty() && !text.empty()) << key << " in " << file;
        }
        const std::string score = strings.get("score");
        EXPECT_EQ(std::count(score.begin(), score.end(), 'X'), 1) << "the place of the score in " << file;
        for (int i = 0; i <= 12; ++i) {
            const std::string key = (i < 10 ? "qm_ach0" : "qm_ach") + std::to_string(i);
            EXPECT_LE(strings.get(key).size(), kAchievementTitleLimit) << key << " in " << file;
        }
    }
}

} // namespace
