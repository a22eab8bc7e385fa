/*
 * Drives the controls screen with key messages and direct calls, and checks what it shows, stores
 * and registers. A test fills the settings store, calls show to build the screen and run one
 * director turn, then acts through press or the screen's own handlers, with tick passing the time
 * that the screen's polling needs. Results are read from the row labels, the store, the
 * application's two capture slots and the global key table. Selection indices run from 0 for the
 * kind row over 1 to 8 for the binding rows to 9 for reset and 10 for back. TearDown fails any
 * test that leaves a key callback or an engine object behind.
 */
#include "QMControlsSettings.h"

#include "BindingCapture.h"
#include "CCApplication.h"
#include "HostInput.h"
#include "KeyHandlerTable.h"
#include "QmLog.h"
#include "SettingsFixture.h"
#include "StringsLoader.h"
#include "TempDir.h"
#include "qmdata/PictureWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace cocos2d;
namespace fs = std::filesystem;
using Row = QMControlsSettings::Row;

// The key code of a letter is its capital's character code. None of the default bindings uses W,
// so a handler found at this code can only come from the test's own binding.
constexpr int kKeyW = 'W';

// The controls screen shown on a headless 1280x960 director, with generated
// pictures and menu texts, an application object for the captures and an
// empty settings store. Every case ends with the screen gone, its key
// callbacks out of the key table and every engine object freed.
class ControlsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the view, the director's scene and the screen exist, so that TearDown can
        // demand exactly this count again.
        baseline = CCObject::liveObjectCount();
        CCFileUtils::setResourcePath(resources.path().c_str());
        view = std::make_unique<CCHeadlessView>(1280, 960);
        CCDirector::sharedDirector()->setOpenGLView(view.get());
        // Swallows the log lines of the screen and the engine; TearDown puts the default back.
        setLogSink([](const std::string&) {});
        picture("ressources/backgrounds/qm_help_pad_1280x960.png", 640, 480);
        picture("ressources/backgrounds/qm_help_touch_1280x960.png", 640, 480);
        picture("ressources/items/qm_fleche_gauche.png", 16, 16);
        picture("ressources/items/qm_fleche_droite.png", 16, 16);
        picture("ressources/items/qm_back.png", 128, 64);
        writeStrings();
    }

    void TearDown() override
    {
        // The order matters. The director was given a plain pointer to the view, so it is purged
        // first, which also takes down the running scene. The checks for callbacks and live
        // objects come last, when nothing should hold the screen any more.
        CCDirector::sharedDirector()->purgeDirector();
        view.reset();
        CCFileUtils::setResourcePath("");
        setLogSink(nullptr);
        // Tests install links that capture their local variables by reference; these must not
        // outlive the test.
        resetControlsLinks();
        for (int code = 0; code < KeyHandlerTable::kKeyCount; ++code) {
            EXPECT_FALSE(keyHandlerTable().hasHandler(code)) << "key callback left at " << code;
        }
        EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
    }

    void picture(const std::string& file, int width, int height)
    {
        const fs::path path = resources / file;
        // The pictures lie in nested folders that a fresh temporary directory does not have.
        fs::create_directories(path.parent_path());
        qmdata::writeFile(path, qmdata::pngPicture(width, height, 40, 50, 60));
    }

    void writeStrings()
    {
        const char* keys[] = {"controls", "keyboard",       "pad",         "touch",        "up",
                              "down",     "left",           "right",       "action",       "jump",
                              "menu",     "reset_defaults", "press_a_key", "push_a_button"};
        std::ostringstream xml;
        xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
        for (const char* key : keys) {
            // Each text is its own key with "T-" in front, so a label reading "T-up" proves that
            // the name was looked up under "up" and not written in the code.
            xml << "<string name=\"" << key << "\">T-" << key << "</string>\n";
        }
        xml << "</resources>\n";
        const fs::path file = resources / "strings.xml";
        std::ofstream(file) << xml.str();
        // The temporary stream above is already closed here, so the loader reads the finished
        // file.
        ASSERT_TRUE(StringsLoader::instance()->load(file.string()));
    }

    static CCUserDefault& store() { return *CCUserDefault::sharedUserDefault(); }

    // The bindings a first run writes.
    static void defaultBindings()
    {
        // Codes 37 to 40 are the arrow keys, 17 is Ctrl, 16 is Shift and 80 is P; the pad values
        // are joystick button numbers. The pad has no direction entries and the keyboard no start
        // entry, and those are the rows the screen shows grey. Tests that steer with press need
        // these bindings, because the screen registers its keys at the stored codes.
        const std::pair<const char*, int> bindings[] = {
            {"pad_up_keyboard", 38}, {"pad_down_keyboard", 40}, {"pad_left_keyboard", 37}, {"pad_right_keyboard", 39},
            {"btn_a_keyboard", 17},  {"btn_b_keyboard", 16},    {"btn_hd_keyboard", 80},   {"btn_a_pad", 0},
            {"btn_b_pad", 1},        {"btn_hd_pad", 3},         {"btn_start_pad", 7},
        };
        for (const auto& [key, value] : bindings) {
            store().setIntegerForKey(key, value);
        }
    }

    // Builds the screen for the kind last used in play and shows it.
    QMControlsSettings* show(const char* lastUsed = "keyboard")
    {
        // Only the kind last used in play is set; the screen itself writes "usedController", the
        // kind it shows.
        store().setStringForKey("lastUsedController", lastUsed);
        QMControlsSettings* screen = QMControlsSettings::node();
        changeScene(screen, true);
        // A turn of zero length makes the new scene the running one, so the screen's keys are
        // registered when this returns. The scene owns the screen: a test that still needs the
        // pointer after a scene change has to retain it.
        tick(0);
        return screen;
    }

    static void tick(float seconds) { CCDirector::sharedDirector()->mainLoopWithDelta(seconds); }

    // A key pressed and released, as the loop hands it to a pending capture
    // and then to the key table.
    void press(int code)
    {
        MSG message{};
        message.message = WM_KEYDOWN;
        message.wParam = static_cast<WPARAM>(code);
        // A key that the capture takes must not go on to the table as well, or one press would
        // both end the capture and move or activate the selection. captureMenuKey returns true for
        // such a key, and its release is not sent either.
        if (application.isCapturing() && captureMenuKey(message, application.keyCapture, application.padCapture)) {
            return;
        }
        keyHandlerTable().handleMessage(message, false);
        message.message = WM_KEYUP;
        keyHandlerTable().handleMessage(message, false);
    }

    static std::string textOf(CCMenuItem* item)
    {
        // The item must be a label item and not null, so this is not for the touch kind, which has
        // no rows. A label of another class gives an empty text.
        auto* label = dynamic_cast<CCLabelTTF*>(static_cast<CCMenuItemLabel*>(item)->getLabel());
        return label != nullptr ? label->getString() : "";
    }

    static std::vector<std::string> valueTexts(QMControlsSettings* screen)
    {
        // One text for each row in the order of Row, so the enumerators can index the result, as
        // in valueTexts(screen)[Row::kMenuRow].
        std::vector<std::string> texts;
        for (int row = 0; row < QMControlsSettings::kRowCount; ++row) {
            texts.push_back(textOf(screen->valueItem(static_cast<Row>(row))));
        }
        return texts;
    }

    // The red part of the colour is enough to tell the two states apart: 255 is a row that can be
    // selected, 164 a grey one.
    static std::vector<int> valueReds(QMControlsSettings* screen)
    {
        std::vector<int> reds;
        for (int row = 0; row < QMControlsSettings::kRowCount; ++row) {
            reds.push_back(screen->valueItem(static_cast<Row>(row))->getColor().r);
        }
        return reds;
    }

    qmtest::TempDir resources;
    qmtest::SettingsFixture settings;
    CCApplication application;
    std::unique_ptr<CCHeadlessView> view;
    int baseline = 0;
};

TEST(ControlsNames, KeyAndJoystickButtonNames)
{
    // Besides the named keys, the list holds the codes just outside each range: 47 and 58 around
    // the digits, 64 and 91 around the letters, 112 after the numpad, and 108 as a gap within it.
    // 256 + 'A' must not be cut down to a byte and read as "A".
    const std::pair<int, std::string> keys[] = {
        {8, "Backspace"},  {9, "Tab"},        {13, "Enter"},     {16, "Shift"},       {17, "Ctrl"},
        {32, "Space"},     {'0', "0"},        {'9', "9"},        {'A', "A"},          {'Q', "Q"},
        {'Z', "Z"},        {96, "Numpad 0"},  {101, "Numpad 5"}, {105, "Numpad 9"},   {106, "Numpad *"},
        {107, "Numpad +"}, {109, "Numpad -"}, {110, "Numpad ."}, {111, "Numpad /"},   {108, "None"},
        {0, "None"},       {12, "None"},      {-3, "None"},      {47, "None"},        {58, "None"},
        {64, "None"},      {91, "None"},      {112, "None"},     {256 + 'A', "None"},
    };
    for (const auto& [code, name] : keys) {
        EXPECT_EQ(keyDisplayName(code), name) << "code " << code;
    }
    // Button 0 is a real button, unlike key code 0, so only a negative number gives "None".
    EXPECT_EQ(joystickButtonName(0), "Joystick_0");
    EXPECT_EQ(joystickButtonName(12), "Joystick_12");
    EXPECT_EQ(joystickButtonName(-1), "None");
}

TEST_F(ControlsScreenTest, ArrowKeysShowTheirLocalisedNames)
{
    // These four names come from the loaded texts, which is why this test needs the fixture while
    // the one above does without it.
    EXPECT_EQ(keyDisplayName(37), "T-left");
    EXPECT_EQ(keyDisplayName(38), "T-up");
    EXPECT_EQ(keyDisplayName(39), "T-right");
    EXPECT_EQ(keyDisplayName(40), "T-down");
}

TEST_F(ControlsScreenTest, DefaultBindingsShownForKeyboardAndPad)
{
    defaultBindings();
    QMControlsSettings* screen = show("keyboard");
    // The rows are up, down, left, right, action, jump, HD and menu. On the keyboard the menu row
    // shows a fixed "Esc" and is grey, since no key is stored for it.
    EXPECT_EQ(valueTexts(screen),
              (std::vector<std::string>{"T-up", "T-down", "T-left", "T-right", "Ctrl", "Shift", "P", "Esc"}));
    EXPECT_EQ(valueReds(screen), (std::vector<int>{255, 255, 255, 255, 255, 255, 255, 164}));
    EXPECT_EQ(store().getStringForKey("usedController", ""), "keyboard");

    screen->nextControllerKind(nullptr);
    // The direction rows keep showing the arrow names for the pad, but all four turn grey; the
    // menu row becomes selectable with button 7.
    EXPECT_EQ(valueTexts(screen), (std::vector<std::string>{"T-up", "T-down", "T-left", "T-right", "Joystick_0",
                                                            "Joystick_1", "Joystick_3", "Joystick_7"}));
    EXPECT_EQ(valueReds(screen), (std::vector<int>{164, 164, 164, 164, 255, 255, 255, 255}));
    EXPECT_EQ(store().getStringForKey("usedController", ""), "pad");
    // The kind shown is not the kind used in play.
    EXPECT_EQ(store().getStringForKey("lastUsedController", ""), "keyboard");
}

TEST_F(ControlsScreenTest, UnstoredBindingsReadAsZero)
{
    store().setIntegerForKey("btn_b_pad", -1);
    QMControlsSettings* screen = show("keyboard");
    // Nothing is stored for this row, so it reads as 0, which names no key. The same 0 for the
    // pad's action row is a real button and shows as "Joystick_0"; only the stored -1 gives "None"
    // there.
    EXPECT_EQ(valueTexts(screen)[Row::kUpRow], "None");
    screen->nextControllerKind(nullptr);
    EXPECT_EQ(valueTexts(screen)[Row::kActionRow], "Joystick_0");
    EXPECT_EQ(valueTexts(screen)[Row::kJumpRow], "None");
}

TEST_F(ControlsScreenTest, KindArrowsFollowTheirTable)
{
    struct Case {
        const char* current;
        const char* previous;
        const char* next;
    };
    // From either of the two common kinds both arrows lead to the other one. Touch is left by both
    // arrows but never reached by them, and an unknown kind goes to the keyboard either way.
    const Case cases[] = {{"keyboard", "pad", "pad"},
                          {"pad", "keyboard", "keyboard"},
                          {"touch", "pad", "keyboard"},
                          {"gyro", "keyboard", "keyboard"}};
    for (const Case& c : cases) {
        QMControlsSettings* screen = show(c.current);
        screen->previousControllerKind(nullptr);
        EXPECT_EQ(store().getStringForKey("usedController", ""), c.previous) << c.current;
        // The first arrow has already changed the stored kind. Putting it back lets the second
        // arrow start from the same kind, since the screen takes the current kind from the store.
        store().setStringForKey("usedController", c.current);
        screen->nextControllerKind(nullptr);
        EXPECT_EQ(store().getStringForKey("usedController", ""), c.next) << c.current;
    }
}

TEST_F(ControlsScreenTest, KeyboardSelectionSkipsInertRowsAndWraps)
{
    defaultBindings();
    struct Case {
        const char* kind;
        std::vector<int> steps;
        int expected;
    };
    // Traced for the keyboard with three steps up: 0 wraps to back at 10, then reset at 9, then
    // past the grey menu row at 8 to 7. With touch neither the rows nor the reset item can be
    // selected, so the selection only changes between 0 and 10.
    const Case cases[] = {
        {"pad", {+1}, 5},                                  // the four grey direction rows skipped
        {"pad", {+1, -1}, 0},                              // and on the way back
        {"pad", {-1}, 10},                                 // back from the kind row: the back item
        {"pad", {-1, +1}, 0},                              // forward from the back item: the kind row
        {"keyboard", {+1, +1, +1, +1, +1, +1, +1}, 7},     // every row selectable down to HD
        {"keyboard", {+1, +1, +1, +1, +1, +1, +1, +1}, 9}, // the grey menu row skipped
        {"keyboard", {-1, -1, -1}, 7},
        {"touch", {+1}, 10}, // no rows on screen
        {"touch", {+1, +1}, 0},
        {"touch", {-1, -1}, 0},
    };
    for (const Case& c : cases) {
        QMControlsSettings* screen = show(c.kind);
        for (int step : c.steps) {
            press(step > 0 ? VK_DOWN : VK_UP);
        }
        const int index = screen->selectionIndex();
        EXPECT_EQ(index, c.expected) << c.kind << " after " << c.steps.size() << " steps";
        // Only a row or the reset item pulses; the arrows bob only on the kind row.
        for (int other = 1; other <= QMControlsSettings::kResetIndex; ++other) {
            // Null for a row that does not exist, as with the touch kind.
            if (CCMenuItem* item = screen->selectionItem(other)) {
                EXPECT_EQ(item->numberOfRunningActions(), other == index ? 1u : 0u) << c.kind << " item " << other;
            }
        }
        tick(0.2f);
        // The position is sampled twice, 0.2 seconds apart; a moving arrow has another x the
        // second time, a resting one the same.
        const float arrowX = screen->rightArrow()->getPosition().x;
        tick(0.2f);
        EXPECT_EQ(screen->rightArrow()->getPosition().x != arrowX, index == 0) << c.kind;
    }
}

TEST_F(ControlsScreenTest, SideKeysChangeTheKindOnlyOnTheKindRow)
{
    defaultBindings();
    QMControlsSettings* screen = show("keyboard");
    press(VK_RIGHT);
    EXPECT_EQ(store().getStringForKey("usedController", ""), "pad");
    press(VK_DOWN); // the action row
    press(VK_LEFT);
    // The left key would have brought back "keyboard" if it worked outside the kind row.
    EXPECT_EQ(store().getStringForKey("usedController", ""), "pad");
    EXPECT_EQ(screen->selectionIndex(), 5);
    // Activating the kind row is the right arrow.
    press(VK_UP);
    // Ctrl is the default of the action button, which activates the selected item. From the pad
    // the right arrow leads to the keyboard.
    press(VK_CONTROL);
    EXPECT_EQ(store().getStringForKey("usedController", ""), "keyboard");
}

TEST_F(ControlsScreenTest, CaptureStartsCancelsMovesAndCompletes)
{
    defaultBindings();
    QMControlsSettings* screen = show("keyboard");
    ASSERT_TRUE(keyHandlerTable().hasHandler(VK_UP));

    // Started: the prompt shows and the screen's keys are out of the table.
    screen->onUpRow(nullptr);
    // While a capture waits, the slot holds the button whose binding is being chosen. Keyboard and
    // pad have a slot each.
    EXPECT_EQ(application.keyCapture, static_cast<int32_t>(PadUp));
    EXPECT_EQ(textOf(screen->valueItem(Row::kUpRow)), "T-press_a_key");
    EXPECT_FALSE(keyHandlerTable().hasHandler(VK_UP));
    EXPECT_FALSE(keyHandlerTable().hasHandler(VK_CONTROL));
    // Long enough for the screen to poll; a poll that finds the capture still waiting must leave
    // the prompt alone.
    tick(0.25f);
    EXPECT_EQ(textOf(screen->valueItem(Row::kUpRow)), "T-press_a_key") << "still waiting";
    // A joystick's menu path cannot move or activate anything meanwhile.
    screen->selectNext();
    // Called directly because the keys are out of the table at this point. Activating the kind row
    // would have changed the stored kind to the pad.
    screen->activateSelected();
    EXPECT_EQ(screen->selectionIndex(), QMControlsSettings::kKindIndex);
    EXPECT_EQ(store().getStringForKey("usedController", ""), "keyboard");

    // Cancelled by the same row; the poll brings the keys back.
    screen->onUpRow(nullptr);
    EXPECT_FALSE(application.isCapturing());
    EXPECT_EQ(textOf(screen->valueItem(Row::kUpRow)), "T-up");
    // The text came back at once, but the keys return only when the screen polls, hence the 0.3
    // seconds passed in two turns.
    tick(0.15f);
    tick(0.15f);
    EXPECT_TRUE(keyHandlerTable().hasHandler(VK_UP));

    // Moved by another row.
    screen->onUpRow(nullptr);
    screen->onJumpRow(nullptr);
    // Choosing another row while one waits does not need a cancel first: the old row gets its name
    // back and the new one takes over the slot and the prompt.
    EXPECT_EQ(application.keyCapture, static_cast<int32_t>(BtnB));
    EXPECT_EQ(textOf(screen->valueItem(Row::kUpRow)), "T-up");
    EXPECT_EQ(textOf(screen->valueItem(Row::kJumpRow)), "T-press_a_key");
    screen->onJumpRow(nullptr);
    tick(0.15f);
    tick(0.15f);

    // Completed by a key: stored, shown, and the callbacks at the new code.
    screen->onUpRow(nullptr);
    press(kKeyW);
    EXPECT_FALSE(application.isCapturing());
    tick(0.15f);
    tick(0.15f);
    // The new code has to arrive in three places: the store, the row's label and the key table,
    // where the callback leaves the old code.
    EXPECT_EQ(store().getIntegerForKey("pad_up_keyboard", 0), kKeyW);
    EXPECT_EQ(textOf(screen->valueItem(Row::kUpRow)), "W");
    EXPECT_TRUE(keyHandlerTable().hasHandler(kKeyW));
    EXPECT_FALSE(keyHandlerTable().hasHandler(VK_UP));
    // W now means up. The selection has stayed on the kind row through all the captures, so one
    // step up wraps to the back item.
    press(kKeyW);
    EXPECT_EQ(screen->selectionIndex(), QMControlsSettings::kBackIndex);

    // A pad capture shows its own prompt.
    screen->nextControllerKind(nullptr);
    screen->onHdRow(nullptr);
    EXPECT_EQ(application.padCapture, static_cast<int32_t>(BtnHd));
    EXPECT_EQ(textOf(screen->valueItem(Row::kHdRow)), "T-push_a_button");
}

TEST_F(ControlsScreenTest, ResetWritesTheElevenDefaultsAndNothingElse)
{
    const char* buttons[] = {"pad_up", "pad_down", "pad_left",  "pad_right", "btn_a",     "btn_b",
                             "btn_c",  "btn_d",    "btn_start", "btn_coin",  "btn_pause", "btn_hd"};
    // Each of the 24 keys gets its own value from 200 to 223, so a later look shows exactly which
    // ones were changed.
    int sentinel = 200;
    for (const char* button : buttons) {
        for (const char* kind : {"_keyboard", "_pad"}) {
            store().setIntegerForKey((std::string(button) + kind).c_str(), sentinel++);
        }
    }
    QMControlsSettings* screen = show("pad");
    // Brings the file up to date first, so that any difference found after the reset would be the
    // reset's own writing.
    store().flush();
    std::stringstream before;
    before << std::ifstream(CCUserDefault::getXMLFilePath()).rdbuf();

    screen->resetDefaults(nullptr);

    const std::map<std::string, int> defaults = {
        {"pad_up_keyboard", 38}, {"pad_down_keyboard", 40}, {"pad_left_keyboard", 37}, {"pad_right_keyboard", 39},
        {"btn_a_keyboard", 17},  {"btn_b_keyboard", 16},    {"btn_hd_keyboard", 80},   {"btn_a_pad", 0},
        {"btn_b_pad", 1},        {"btn_hd_pad", 3},         {"btn_start_pad", 7},
    };
    // Walks the keys in the same order and counts for every one, including those with a default,
    // to stay in step with the first loop. For example "pad_up_keyboard" had 200 and must now be
    // 38, while "pad_up_pad" must still be 201.
    sentinel = 200;
    for (const char* button : buttons) {
        for (const char* kind : {"_keyboard", "_pad"}) {
            const std::string key = std::string(button) + kind;
            const auto found = defaults.find(key);
            // The fallback of -99 matches no expected value, so a key that the reset had removed
            // would show up here.
            EXPECT_EQ(store().getIntegerForKey(key.c_str(), -99), found != defaults.end() ? found->second : sentinel)
                << key;
            ++sentinel;
        }
    }
    EXPECT_EQ(valueTexts(screen)[Row::kMenuRow], "Joystick_7");
    // The callbacks moved to the default codes; the file is not written here.
    EXPECT_TRUE(keyHandlerTable().hasHandler(VK_DOWN));
    // 202 was the test value of "pad_down_keyboard", the code at which the down key was registered
    // before the reset.
    EXPECT_FALSE(keyHandlerTable().hasHandler(202));
    std::stringstream after;
    after << std::ifstream(CCUserDefault::getXMLFilePath()).rdbuf();
    EXPECT_EQ(after.str(), before.str());
}

TEST_F(ControlsScreenTest, BackReturnsToTheSettingsScreen)
{
    defaultBindings();
    std::vector<std::string> calls;
    // The links stand in for the next screen and the sound; together they record the order of the
    // calls.
    controlsLinks().backSound = [&calls] { calls.push_back("sound"); };
    controlsLinks().settings = [&calls]() -> CCLayer* {
        calls.push_back("settings");
        return CCLayer::node();
    };
    QMControlsSettings* screen = show("keyboard");
    // Leaving takes the screen out of its scene, which would free it; the extra reference keeps it
    // valid for the checks below.
    screen->retain();
    // One step up from the kind row wraps to the back item, which Ctrl then activates.
    press(VK_UP);
    ASSERT_EQ(screen->selectionIndex(), QMControlsSettings::kBackIndex);
    press(VK_CONTROL);
    // The scene change takes effect in a director turn, not in the key callback.
    tick(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"sound", "settings"}));
    // The fallback is true, so this passes only if false was really stored.
    EXPECT_FALSE(store().getBoolForKey("isFirstLaunch", true));
    EXPECT_NE(screen->getParent(), CCDirector::sharedDirector()->getRunningScene());
    EXPECT_FALSE(keyHandlerTable().hasHandler(VK_UP));
    // Given back before TearDown counts the live objects.
    screen->release();
}

// The faults found in use, each with the sequence that showed it.

TEST_F(ControlsScreenTest, AKindThatGreysTheSelectedRowMovesTheSelectionForward)
{
    defaultBindings();
    QMControlsSettings* screen = show("keyboard");
    // Steps to index 2. The pad greys rows 1 to 4, so the first item ahead that can be selected is
    // the action row at 5.
    press(VK_DOWN);
    press(VK_DOWN);                      // the down row
    screen->nextControllerKind(nullptr); // with the mouse: the pad greys it
    EXPECT_EQ(screen->selectionIndex(), 5);
    // The menu row, greyed by the keyboard, moves on to reset.
    press(VK_DOWN);
    // With the pad, the steps go from 5 over 6 and 7 to the menu row at 8, which is selectable
    // there. Back on the keyboard it turns grey, and the next item is reset at 9.
    press(VK_DOWN);
    press(VK_DOWN);
    ASSERT_EQ(screen->selectionIndex(), 8);
    screen->nextControllerKind(nullptr);
    EXPECT_EQ(screen->selectionIndex(), QMControlsSettings::kResetIndex);
}

TEST_F(ControlsScreenTest, TouchKindKeepsTheKeysWorking)
{
    defaultBindings();
    QMControlsSettings* screen = show("touch");
    screen->onActionRow(nullptr); // no row exists: nothing starts
    EXPECT_FALSE(application.isCapturing());
    // With no rows on screen the first step lands on the back item and the second wraps to the
    // kind row, where Ctrl works as the right arrow and switches to the keyboard.
    press(VK_DOWN);
    EXPECT_EQ(screen->selectionIndex(), QMControlsSettings::kBackIndex);
    press(VK_DOWN);
    press(VK_CONTROL);
    EXPECT_EQ(store().getStringForKey("usedController", ""), "keyboard");
    // The switch rebuilt the items; the keys must still be registered afterwards.
    EXPECT_TRUE(keyHandlerTable().hasHandler(VK_DOWN));
}

TEST_F(ControlsScreenTest, AKindChangeDuringACaptureEndsItAndBringsTheKeysBack)
{
    defaultBindings();
    QMControlsSettings* screen = show("keyboard");
    screen->onActionRow(nullptr);
    // Changing the kind rebuilds the rows, so the item that showed the prompt no longer exists and
    // the capture cannot go on.
    screen->nextControllerKind(nullptr);
    EXPECT_FALSE(application.isCapturing());
    EXPECT_EQ(screen->captureItem(), nullptr) << "the captured item is gone with the rebuild";
    // Pressed without a tick in between: the keys are back with the kind change itself and do not
    // wait for the poll. The pad is shown now, so one step down goes to the action row.
    press(VK_DOWN);
    EXPECT_EQ(screen->selectionIndex(), 5);
    // A capture started after the rebuild waits on its own row only.
    screen->onJumpRow(nullptr);
    EXPECT_EQ(screen->captureItem(), screen->valueItem(Row::kJumpRow));
    EXPECT_EQ(textOf(screen->valueItem(Row::kActionRow)), "Joystick_0");
}

TEST_F(ControlsScreenTest, AKeyEndsAJoystickCaptureAndDoesNothingElse)
{
    // No joystick: the keyboard is the only way out of a pad capture.
    defaultBindings();
    QMControlsSettings* screen = show("pad");
    press(VK_DOWN);
    ASSERT_EQ(screen->selectionIndex(), 5) << "the action row; the direction rows are grey";
    // The four keys are one that moves the selection, two that the screen has no binding for, and
    // the one that started the capture. 'Q' is converted because all elements of the list must
    // have the same type.
    for (int key : {VK_DOWN, VK_ESCAPE, int{'Q'}, VK_CONTROL}) {
        SCOPED_TRACE(key);
        // Starts the capture through the key table, so each round also depends on the round before
        // having brought the keys back and left the selection at 5.
        press(VK_CONTROL);
        ASSERT_EQ(application.padCapture, static_cast<int32_t>(BtnA));
        EXPECT_EQ(textOf(screen->valueItem(Row::kActionRow)), "T-push_a_button");
        press(key);
        EXPECT_FALSE(application.isCapturing());
        tick(0.15f);
        tick(0.15f);
        EXPECT_EQ(textOf(screen->valueItem(Row::kActionRow)), "Joystick_0");
        EXPECT_EQ(screen->selectionIndex(), 5) << "the key only ended the capture";
        // Button 0 is a valid binding, so the fallback has to be another number to tell a kept
        // value from a missing one.
        EXPECT_EQ(store().getIntegerForKey("btn_a_pad", -5), 0);
        // The ending key must not slip into the keyboard bindings either.
        EXPECT_EQ(store().getIntegerForKey("btn_a_keyboard", 0), VK_CONTROL);
        EXPECT_EQ(store().getIntegerForKey("pad_down_keyboard", 0), VK_DOWN);
        EXPECT_TRUE(keyHandlerTable().hasHandler(VK_DOWN)) << "the screen's keys are back";
    }
    press(VK_DOWN);
    EXPECT_EQ(screen->selectionIndex(), 6);
    // A keyboard capture still takes the next key as its binding.
    screen->previousControllerKind(nullptr);
    // The selection is still on the jump row, which stays selectable on the keyboard, so Ctrl
    // starts a capture for BtnB this time.
    press(VK_CONTROL);
    ASSERT_EQ(application.keyCapture, static_cast<int32_t>(BtnB));
    press('Q');
    EXPECT_FALSE(application.isCapturing());
    EXPECT_EQ(store().getIntegerForKey("btn_b_keyboard", 0), 'Q');
}

TEST_F(ControlsScreenTest, LeavingDuringACaptureEndsIt)
{
    defaultBindings();
    controlsLinks().settings = []() -> CCLayer* { return CCLayer::node(); };
    // Two ways out: the screen's own back action, and a scene change from elsewhere that the
    // screen only notices when it is taken down. Both must clear the application's capture slot.
    for (bool throughBack : {true, false}) {
        QMControlsSettings* screen = show("keyboard");
        screen->onActionRow(nullptr);
        if (throughBack) {
            screen->back();
        } else {
            changeScene(CCLayer::node(), false);
        }
        tick(0);
        EXPECT_FALSE(application.isCapturing()) << (throughBack ? "back" : "exit");
        // If the capture were still waiting, press would hand it this key and the action binding
        // would change from Ctrl to Q.
        press('Q'); // on the next screen
        EXPECT_EQ(store().getIntegerForKey("btn_a_keyboard", 0), VK_CONTROL);
    }
}

TEST_F(ControlsScreenTest, CodesOutsideTheKeyTableAreNeverRegistered)
{
    defaultBindings();
    // Cut down to a byte, 256 + 'W' would become 'W' and -1 would become 255. Those are the two
    // codes checked below; neither may have a handler, while the valid binding for down is
    // registered as usual.
    store().setIntegerForKey("pad_up_keyboard", 256 + kKeyW);
    store().setIntegerForKey("btn_a_keyboard", -1);
    QMControlsSettings* screen = show("keyboard");
    EXPECT_EQ(textOf(screen->valueItem(Row::kUpRow)), "None");
    EXPECT_FALSE(keyHandlerTable().hasHandler(kKeyW));
    EXPECT_FALSE(keyHandlerTable().hasHandler(255));
    EXPECT_TRUE(keyHandlerTable().hasHandler(VK_DOWN));
}

} // namespace

namespace {

TEST_F(ControlsScreenTest, WideWindowsShrinkTheTexts)
{
    int32_t band = 0;
    // The font size before any shrinking; the title and the values are both measured against it.
    const float tiny = static_cast<float>(tinyFontSize(band));
    const struct {
        int width;
        int height;
        float shrink;
    } cases[] = {{1280, 960, 0}, {1280, 801, 0}, {1280, 800, 4}, {1280, 601, 4}, {1280, 600, 7}};
    for (const auto& c : cases) {
        // The size comes from the stored resolution, not from the view, which stays at 1280x960.
        // It is stored before show because the fonts are chosen when the screen is built.
        store().setIntegerForKey("resolutionWidth", c.width);
        store().setIntegerForKey("resolutionHeight", c.height);
        QMControlsSettings* screen = show("keyboard");
        EXPECT_EQ(screen->titleLabel()->getFontSize(), tiny - c.shrink) << c.width << "x" << c.height;
        auto* value = static_cast<CCMenuItemLabel*>(screen->valueItem(Row::kUpRow));
        // The values are 4 smaller than the title at every size, so 1280x800 gives tiny - 8 and
        // 1280x600 gives tiny - 11.
        EXPECT_EQ(static_cast<CCLabelTTF*>(value->getLabel())->getFontSize(), tiny - c.shrink - 4);
    }
}

} // namespace
