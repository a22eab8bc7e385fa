/*
 * Drives the main menu on a headless director and checks its sounds, layout, selection, pointer
 * moves, scene changes and ways of quitting. A test usually stores its settings, builds a menu
 * through enter(), and puts it on stage with show() when keys or callbacks matter. The outcome is
 * then read from the running scene and from the fixture's recordings: audio.log, warps, cursor and
 * logLines. These recordings grow until they are cleared, so tests empty them just before the step
 * they examine. The sound players are global and outlive a menu, which lets several entries in one
 * test build on each other.
 */
#include "CCApplication.h"
#include "KeyHandlerTable.h"
#include "MenuScreenFixture.h"
#include "QMCreditsSection.h"
#include "QMMainMenu.h"
#include "QMSelectMode.h"
#include "ScreenLinks.h"

#include <gtest/gtest.h>

namespace {

using namespace cocos2d;
using menutest::MenuScreenTest;
using Warp = std::pair<int, int>;
using Lines = std::vector<std::string>;

// Keeps the clean-up of the global hooks in one place, so that a test may install a factory or an
// end hook and return early on a failed assertion.
class MainMenuTest : public MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        menuPictures();
        // Same size as the window the base class opens, so positions on the background and in the
        // window agree unless a test stores another resolution.
        storeResolution(1280, 720);
    }
    void TearDown() override
    {
        // The hooks may hold lambdas that refer to locals of the finished test, such as its
        // counter of ends. They go before the base class purges the director, so nothing can call
        // them from there.
        setSettingsFactory(nullptr);
        setMenuSoundHooks({});
        CCDirector::sharedDirector()->setEndHook(nullptr);
        MenuScreenTest::TearDown();
    }

    void storeResolution(int width, int height)
    {
        settings()->setIntegerForKey("resolutionWidth", width);
        settings()->setIntegerForKey("resolutionHeight", height);
    }

    // A new main menu, built as it is entered with the flag.
    QMMainMenu* enter(bool firstLaunch)
    {
        // The flag has to be stored before node(), because the menu decides on the music while it
        // is being built. Emptying the log here limits it to the sounds of this one entry.
        settings()->setBoolForKey("isFirstLaunch", firstLaunch);
        audio.log.clear();
        QMMainMenu* menu = QMMainMenu::node();
        // A fatal assertion cannot be used in a function that returns a value, so a null menu is
        // reported here and still handed to the caller.
        EXPECT_NE(menu, nullptr);
        return menu;
    }
};

// The menu's items, in the menu's order.
std::vector<CCMenuItem*> itemsOf(CCNode* parent)
{
    std::vector<CCMenuItem*> items;
    CCArray* children = parent->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        // Looks at the direct children of the parent only. A parent without a child array gives an
        // empty list.
        if (auto* menu = dynamic_cast<CCMenu*>(children->objectAtIndex(i))) {
            CCArray* entries = menu->getChildren();
            for (unsigned int j = 0; entries != nullptr && j < entries->count(); ++j) {
                // An entry that is no menu item stays in the list as null, so the indices still
                // match the menu's order.
                items.push_back(dynamic_cast<CCMenuItem*>(entries->objectAtIndex(j)));
            }
        }
    }
    return items;
}

TEST_F(MainMenuTest, ThePlayersAreMadeOnceAndTheFlagStartsTheMusic)
{
    const Lines created = {
        "create ./game/OGG/menu.ogg",
        "./game/OGG/menu.ogg frequency 44100",
        "./game/OGG/menu.ogg loop on",
        "create ./game/OGG/menu_option_back.ogg",
        "./game/OGG/menu_option_back.ogg frequency 44100",
        "create ./game/OGG/menu_option_click.ogg",
        "./game/OGG/menu_option_click.ogg frequency 44100",
        "create ./game/OGG/menu_option_reset.ogg",
        "./game/OGG/menu_option_reset.ogg frequency 44100",
    };
    const std::string music = "./game/OGG/menu.ogg";
    struct Entry {
        const char* what;
        bool firstLaunch;
        Lines sounds;
    };
    // The entries run in this order on the same players, and each relies on the one before. The
    // second leaves the music playing, the third does not touch it, so the fourth logs a stop
    // before the play: the music starts again from its beginning.
    const Entry entries[] = {
        // An unwritable settings file reads the flag false on the first entry.
        {"first entry without the flag", false, created},
        {"back from a chapter", true, {music + " play"}},
        {"back from the settings", false, {}},
        {"back from another chapter, the music still playing", true, {music + " stop", music + " play"}},
    };
    for (const Entry& entry : entries) {
        enter(entry.firstLaunch);
        EXPECT_EQ(audio.log, entry.sounds) << entry.what;
    }
    // The recording manager registers each player it creates, so a count of zero shows that the
    // menu took all of them off the list again. Four players after four entries show that nothing
    // was created twice.
    EXPECT_EQ(audio.playerCount(), 0) << "the menu players are off the manager's list";
    ASSERT_EQ(audio.players.size(), 4u);
    EXPECT_EQ(menuMusicPlayer, audio.players[0].get());
    EXPECT_EQ(backSoundPlayer, audio.players[1].get());
    EXPECT_EQ(clickSoundPlayer, audio.players[2].get());
    EXPECT_EQ(resetSoundPlayer, audio.players[3].get());

    // The very first entry with the flag set creates and then plays.
    forgetMenuSoundPlayers();
    // With the global pointers forgotten, this entry has to create a second set. The first set
    // stays alive in the recording manager, which owns it.
    enter(true);
    Lines createdAndPlayed = created;
    createdAndPlayed.push_back(music + " play");
    EXPECT_EQ(audio.log, createdAndPlayed);

    // The other screens reach the players through the screen links.
    audio.log.clear();
    // None of the three effects in this new set has played yet, so each logs a bare play with no
    // stop in front.
    playClickSound();
    playBackSound();
    stopMenuMusic();
    playResetSound();
    EXPECT_EQ(audio.log, (Lines{"./game/OGG/menu_option_click.ogg play", "./game/OGG/menu_option_back.ogg play",
                                music + " stop", "./game/OGG/menu_option_reset.ogg play"}));
}

TEST_F(MainMenuTest, ButtonsStandByTheHeightOfTheBackground)
{
    struct Case {
        int height;                         // of the stored resolution, 1280 wide, and of its picture
        float play, settings, quit, corner; // corner: offset of the corner buttons
    };
    // Settings stands 72 below Play and Quit 144 below: for 1024 that is 512, 440 and 368. Play is
    // at half the height for 720 and 1024, but at 250 rather than 300 for 600. The corner offset
    // for 1024 is (1024 - 720) / 2 = 152, and it is 0 for the two lower heights.
    const Case cases[] = {
        {600, 250, 178, 106, 0},
        {720, 360, 288, 216, 0},
        {1024, 512, 440, 368, 152},
    };
    for (const Case& c : cases) {
        storeResolution(1280, c.height);
        // The menu is not put on stage: the layout has to be complete when node() returns.
        QMMainMenu* menu = enter(false);
        ASSERT_NE(menu->background(), nullptr);
        EXPECT_EQ(menu->background()->getContentSize().height, c.height);
        const std::vector<CCMenuItem*> items = itemsOf(menu->background());
        // Three pairs of button and label, then the two corner buttons. The check is fatal because
        // the indices up to 7 are used below.
        ASSERT_EQ(items.size(), 8u) << c.height;
        const float buttonYs[] = {c.play, c.settings, c.quit};
        const char* texts[] = {"Play", "Settings", "Quit"};
        for (int i = 0; i < 3; ++i) {
            // Buttons and labels alternate, so Quit, with i = 2, has its button at index 4 and its
            // label at index 5.
            CCMenuItem* button = items[static_cast<size_t>(2 * i)];
            auto* label = dynamic_cast<CCMenuItemLabel*>(items[static_cast<size_t>(2 * i + 1)]);
            EXPECT_EQ(button, menu->selectableItem(i));
            EXPECT_EQ(button->getPosition().x, 640) << c.height;
            EXPECT_EQ(button->getPosition().y, buttonYs[i]) << c.height << " button " << i;
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getPosition().x, 640);
            EXPECT_EQ(label->getPosition().y, buttonYs[i] + 8) << c.height << " label " << i;
            auto* ttf = dynamic_cast<CCLabelTTF*>(label->getLabel());
            ASSERT_NE(ttf, nullptr);
            EXPECT_STREQ(ttf->getString(), texts[i]);
            EXPECT_EQ(ttf->getFontName(), "ressources/fonts/Pixel Arial 11.ttf");
            EXPECT_EQ(ttf->getFontSize(), 20);
        }
        // The corner buttons: social (hidden), then credits, by their own heights.
        EXPECT_EQ(items[6]->getPosition().x, 1152);
        // The base heights are half of the pictures' heights, 30 for social and 40 for credits.
        // With the 1024 background they become 167 and 172.
        EXPECT_EQ(items[6]->getPosition().y, 15 + c.corner);
        EXPECT_FALSE(items[6]->getIsVisible());
        // Credits is the last of the eight items but number 3 of the selectable ones, since the
        // labels and the hidden social button are not selected by keys.
        EXPECT_EQ(items[7], menu->selectableItem(3));
        EXPECT_EQ(items[7]->getPosition().x, 128);
        EXPECT_EQ(items[7]->getPosition().y, 20 + c.corner);
        EXPECT_TRUE(items[7]->getIsVisible());
    }
}

// The expected x follows from the picture widths: a main button is 300 wide and centred on 640, so
// its left edge is 490 and 490 + 0.85 * 300 = 745. Credits is 100 wide around 128, which gives 78
// + 85 = 163. The y is the item's own, counted from the bottom.
TEST_F(MainMenuTest, KeysWrapOverPlaySettingsQuitAndCreditsAndThePointerFollows)
{
    // Window and background 1280x720: the pointer lands 85 % into each item.
    const Warp play{745, 360}, settingsButton{745, 288}, quit{745, 216}, credits{163, 20};
    QMMainMenu* menu = show(enter(false));
    EXPECT_EQ(warps, std::vector<Warp>{play}) << "the pointer starts on Play";
    struct Step {
        void (QMMainMenu::*key)();
        int32_t index;
        Warp warp;
    };
    // Each step starts from the selection the previous one left. The table crosses the wrap in
    // both directions, 3 to 0 and 0 to 3.
    const Step steps[] = {
        {&QMMainMenu::selectNext, 1, settingsButton},
        {&QMMainMenu::selectNext, 2, quit},
        {&QMMainMenu::selectNext, 3, credits},
        {&QMMainMenu::selectNext, 0, play},
        {&QMMainMenu::selectPrevious, 3, credits},
        {&QMMainMenu::selectPrevious, 2, quit},
        {&QMMainMenu::selectPrevious, 1, settingsButton},
        {&QMMainMenu::selectPrevious, 0, play},
        {&QMMainMenu::selectPrevious, 3, credits},
    };
    for (const Step& step : steps) {
        // Cleared before each key, so the comparison also proves that one key moves the pointer
        // exactly once.
        warps.clear();
        (menu->*step.key)();
        EXPECT_EQ(menu->selectedIndex(), step.index);
        EXPECT_EQ(warps, std::vector<Warp>{step.warp}) << "index " << step.index;
    }
}

TEST_F(MainMenuTest, TheBoundKeysReachTheScreenOnStageOnly)
{
    constexpr int kUp = 38, kDown = 40, kAction = 13;
    settings()->setIntegerForKey("pad_up_keyboard", kUp);
    settings()->setIntegerForKey("pad_down_keyboard", kDown);
    settings()->setIntegerForKey("btn_a_keyboard", kAction);
    KeyHandlerTable& keys = keyHandlerTable();
    // Sends the key down and then up, as a real press does; the pair must move the selection by
    // one step, not two.
    const auto press = [&keys](int code) {
        for (UINT kind : {UINT(WM_KEYDOWN), UINT(WM_KEYUP)}) {
            MSG message{};
            message.message = kind;
            message.wParam = static_cast<WPARAM>(code);
            keys.handleMessage(message, false);
        }
    };
    QMMainMenu* menu = QMMainMenu::node();
    // show() would run the frame itself and hide the moment checked next, when the scene change is
    // requested but the menu is not on stage yet.
    changeScene(menu, true);
    EXPECT_FALSE(keys.hasHandler(kDown)) << "not before the menu is on stage";
    frame();
    press(kDown);
    EXPECT_EQ(menu->selectedIndex(), 1);
    // The first press goes from 1 back to 0, the second wraps to 3, the credits.
    press(kUp);
    press(kUp);
    EXPECT_EQ(menu->selectedIndex(), 3);
    press(kAction);
    frame();
    auto* credits = dynamic_cast<QMCreditsSection*>(runningLayer());
    ASSERT_NE(credits, nullptr);
    // The menu gives up its up and down keys on leaving the stage. The action key is not checked
    // here because the credits use it themselves.
    EXPECT_FALSE(keys.hasHandler(kUp));
    EXPECT_FALSE(keys.hasHandler(kDown));
    EXPECT_FALSE(credits->getIsKeypadEnabled()) << "the back key does nothing in the credits";
    press(kAction);
    frame();
    EXPECT_NE(dynamic_cast<QMMainMenu*>(runningLayer()), nullptr) << "the action key leaves the credits";
    EXPECT_TRUE(keys.hasHandler(kDown));
    // Purged here rather than left to TearDown, so that the key table can be examined after the
    // running menu is gone.
    CCDirector::sharedDirector()->purgeDirector();
    EXPECT_FALSE(keys.hasHandler(kUp) || keys.hasHandler(kDown) || keys.hasHandler(kAction));
}

TEST_F(MainMenuTest, ItemsChangeTheSceneAtTheNextFrame)
{
    // The test keeps the reference from new, so the layer survives the scene that shows it and can
    // still be compared by pointer.
    auto* settingsScreen = new CCLayer();
    setSettingsFactory([settingsScreen] { return settingsScreen; });
    const std::string click = "./game/OGG/menu_option_click.ogg play";
    struct Case {
        const char* what;
        int32_t selection; // activated by the key; -1: Play clicked with the mouse
        bool firstLaunchAfter;
    };
    const Case cases[] = {
        {"play by the mouse", -1, true},
        {"settings by the key", 1, false},
        {"credits by the key", 3, false},
    };
    for (const Case& c : cases) {
        // Entering with false resets the flag for each case, so a true afterwards can only come
        // from Play.
        QMMainMenu* menu = show(enter(false));
        // Runs no step for -1, which leaves the selection on Play.
        for (int32_t i = 0; i < c.selection; ++i) {
            menu->selectNext();
        }
        // A recording player never finishes by itself. Without this, the click of an earlier case
        // would still count as playing and the next one would log a stop first.
        for (const auto& player : audio.players) {
            player->end();
        }
        audio.log.clear();
        cursor.clear();
        if (c.selection < 0) {
            // Turns Play's height of 360 above the bottom into a distance from the top of the 720
            // high window.
            view->pressAt(640, 720 - 360);
            view->releaseAt(640, 720 - 360);
        } else {
            menu->activateSelected();
        }
        // The click, the cursor and the flag take effect at once, while the scene change waits for
        // the next frame, so the menu outlives its own callback.
        EXPECT_EQ(runningLayer(), menu) << c.what << ": nothing changes inside the callback";
        EXPECT_EQ(audio.log, Lines{click}) << c.what;
        EXPECT_EQ(cursor, Lines{"show"}) << c.what;
        EXPECT_EQ(settings()->getBoolForKey("isFirstLaunch", false), c.firstLaunchAfter) << c.what;
        frame();
        CCNode* next = runningLayer();
        if (c.selection < 0) {
            EXPECT_NE(dynamic_cast<QMSelectMode*>(next), nullptr) << c.what;
        } else if (c.selection == 1) {
            EXPECT_EQ(next, settingsScreen) << c.what;
        } else {
            EXPECT_NE(dynamic_cast<QMCreditsSection*>(next), nullptr) << c.what;
        }
    }
    // Gives back the reference from new; otherwise the base class would count one live engine
    // object too many.
    settingsScreen->release();
}

TEST_F(MainMenuTest, AScreenThatDoesNotExistYetLeavesTheMenuShowing)
{
    QMMainMenu* menu = show(enter(false));
    logLines.clear();
    // No settings factory is installed in this test, so there is nothing to build the screen with.
    // The failure must be logged and the running scene kept.
    menu->onSettings(nullptr);
    frame();
    EXPECT_EQ(runningLayer(), menu);
    EXPECT_EQ(logLines, Lines{"cannot build the settings screen"});
}

TEST_F(MainMenuTest, TheBackKeyEndsTheDirectorOnceAndQuitAsksTheLoopToEnd)
{
    int ends = 0;
    CCDirector::sharedDirector()->setEndHook([&ends] { ++ends; });
    QMMainMenu* menu = show(enter(false));
    audio.log.clear();
    EXPECT_TRUE(menu->getIsKeypadEnabled());
    menu->keyBackClicked();
    // The second call arrives before any frame has passed. It must not end the director again, and
    // the keypad is off by then.
    menu->keyBackClicked();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(menu->getIsKeypadEnabled());

    // The menu is never handed this object; Quit finds it by itself, so it has to exist before the
    // item is activated.
    CCApplication application;
    application.running = true;
    menu->selectNext();
    menu->selectNext();
    menu->activateSelected();
    EXPECT_FALSE(application.running);
    // Still 1 from the back key: Quit only clears the running flag and does not end the director
    // itself.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(audio.log.empty()) << "no sound";
}

TEST_F(MainMenuTest, MissingPicturesLeaveTheirItemsOutAndTheKeysStillWork)
{
    // The rollover pictures stay in place, so a missing normal picture alone is enough to leave an
    // item out.
    for (const char* file : {"ressources/items/qm_main_button.png", "ressources/items/qm_credits.png",
                             "ressources/backgrounds/qm_bg_ppal_1280x720.png"}) {
        std::filesystem::remove(resources / file);
    }
    storeResolution(1280, 720);
    QMMainMenu* menu = show(enter(false));
    EXPECT_EQ(menu->background(), nullptr);
    // The background is tried first, then the items in menu order. The main button's line comes
    // three times, once for each button that wanted the picture.
    const Lines expected = {
        "cannot load the background ressources/backgrounds/qm_bg_ppal_1280x720",
        "cannot load the menu picture ressources/items/qm_main_button",
        "cannot load the menu picture ressources/items/qm_main_button",
        "cannot load the menu picture ressources/items/qm_main_button",
        "cannot load the menu picture ressources/items/qm_credits",
    };
    EXPECT_EQ(logLines, expected);
    // The labels stand in for their buttons; the missing credits button is
    // passed over by the pointer but still counts in the wrap.
    const std::vector<CCMenuItem*> items = itemsOf(menu);
    // Without a background the items hang from the menu layer itself, hence the different parent.
    ASSERT_EQ(items.size(), 4u) << "three labels and the social button";
    EXPECT_EQ(menu->selectableItem(0), items[0]);
    menu->selectNext();
    menu->selectNext();
    menu->selectNext();
    // Three steps have reached index 3, where no item exists. Activating it must do nothing, which
    // the unchanged running layer confirms after the frame below.
    menu->activateSelected();
    EXPECT_EQ(menu->selectedIndex(), 3);
    menu->selectNext();
    EXPECT_EQ(menu->selectedIndex(), 0);
    frame();
    EXPECT_EQ(runningLayer(), menu);
}

} // namespace
