/*
 * Drives the settings screen on a headless director and checks it by its row texts, its selected
 * row, the stored keys and the calls it makes outward. The fixture replaces the sounds, the
 * applying of options, the progression reset and the makers of the next screens with lambdas that
 * append to one `calls` list, so comparing that list checks both what happened and in what order.
 * A case writes its keys to the store and then calls show(), which builds the screen and empties
 * `calls`; keys that shape the screen have to be stored before show(). Small generated pictures
 * serve until the layout test, which switches to the demo data set because it checks positions and
 * scales.
 */
#include "QMSettings.h"

#include "CCUserDefault.h"
#include "DisplayModes.h"
#include "KeyHandlerTable.h"
#include "KeyPress.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "SettingsFixture.h"
#include "StringsLoader.h"
#include "TempDir.h"
#include "Win32Backend.h"
#include "Win32FakeBackend.h"
#include "qmdata/PictureWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace cocos2d;
namespace fs = std::filesystem;

// writeStrings() gives each key itself as its text, so a row that shows "difficulty_hard" tells
// which key was looked up. "resolution" is only the label in front of a size, as in "resolution :
// 800x600".
constexpr const char* kTextKeys[] = {
    "resolution",
    "full_screen_enabled",
    "full_screen_disabled",
    "high_resolution_enabled",
    "high_resolution_disabled",
    "music_remastering_enabled",
    "music_remastering_disabled",
    "difficulty_easy",
    "difficulty_normal",
    "difficulty_hard",
    "reset_save_question",
    "yes",
    "no",
};

// These heights go into the background file names, as in qm_bg_settings_1280x720.png. The
// generated picture behind that name is only 128x72.
constexpr int kPictureHeights[] = {1024, 720, 960, 600, 768, 800};

// Sets the size alone. The other fields stay as VideoMode initialises them, which is how the
// listed modes and the desktop mode come to agree on the refresh rate.
win32::VideoMode videoMode(int width, int height)
{
    win32::VideoMode mode;
    mode.width = width;
    mode.height = height;
    return mode;
}

// A settings screen on a headless director, over generated pictures, a
// strings table whose texts are their keys, a scripted display, an empty
// settings store, and links that write down what leaves the screen.
class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counted before the view and the screens exist, so that the comparison at the end of
        // TearDown() covers what the test creates.
        baseline = CCObject::liveObjectCount();
        CCFileUtils::setResourcePath(resources.path().c_str());
        view = std::make_unique<CCHeadlessView>(1280, 960);
        CCDirector::sharedDirector()->setOpenGLView(view.get());
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
        writePictures();
        writeStrings();
        useModes({{800, 600}, {1024, 768}, {1280, 960}});

        // The links are global and these lambdas capture the fixture, so TearDown() has to put the
        // links back before the fixture goes away.
        SettingsLinks& links = settingsLinks();
        links.clickSound = [this] { calls.push_back("click"); };
        links.backSound = [this] { calls.push_back("back"); };
        links.resetSound = [this] { calls.push_back("reset"); };
        // onApply is looked up at the time of the call, so a test can set it after the screen is
        // already shown. "apply" is recorded first, ahead of anything onApply does.
        links.applyOptions = [this] {
            calls.push_back("apply");
            if (onApply) {
                onApply();
            }
        };
        // The result tells the screen whether the progression was written; with false the screen
        // is expected to log the failure.
        links.resetProgression = [this] {
            calls.push_back("reset progression");
            return resetWritten;
        };
        links.mainMenu = maker("main menu");
        links.inGame = maker("in-game");
        links.controls = maker("controls");
        // The first member stays empty. The other two write into the same list as the links, so a
        // test can see that the pointer changes after the next screen was made.
        setMenuPointer({nullptr, [this] { calls.push_back("show"); }, [this] { calls.push_back("hide"); }});
    }

    // Undoes SetUp(). The pointer hooks, the links and the log sink capture the fixture and must
    // not outlive it. The director is purged before its view is destroyed, because it was given
    // only a plain pointer to it.
    void TearDown() override
    {
        setMenuPointer({});
        CCDirector::sharedDirector()->purgeDirector();
        view.reset();
        resetSettingsLinks();
        setLogSink(nullptr);
        // Cached textures are engine objects too, so they have to be released before the count
        // below.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        CCFileUtils::setResourcePath("");
        // A backend with an empty script takes the place of the test's monitor, so the next test
        // does not inherit its modes. Forgetting the modes follows the swap, as in useModes().
        win32::installBackend(std::make_unique<win32::FakeBackend>(std::make_shared<win32::FakeBackend::Script>()));
        forgetDisplayModes();
        EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
    }

    void writePictures()
    {
        // Backgrounds at a tenth of their size keep the set-up fast.
        for (int height : kPictureHeights) {
            // Integer division: 1280x1024 becomes 128x102, and 1280x600 becomes 128x60.
            picture("backgrounds/qm_bg_settings_1280x" + std::to_string(height) + ".png", 128, height / 10);
        }
        // Each item needs two files, the plain one and its "_roll" partner. All have the same
        // 200x40 size, so positions that depend on real picture sizes cannot be checked with this
        // set.
        for (const char* item : {"qm_btn_option", "qm_btn_controls", "qm_btn_reset", "qm_btn_reset_720", "qm_back"}) {
            picture(std::string("items/") + item + ".png", 200, 40);
            picture(std::string("items/") + item + "_roll.png", 200, 40);
        }
    }

    // `file` is relative to the "ressources" folder under the resource path. Its parent folders
    // are created on demand, so a picture in a new subfolder needs no extra set-up.
    void picture(const std::string& file, int width, int height)
    {
        const fs::path path = resources / ("ressources/" + file);
        fs::create_directories(path.parent_path());
        qmdata::writeFile(path, qmdata::pngPicture(width, height, 40, 60, 80));
    }

    // Called again, it would load the same table. The assertion at the end returns from this
    // helper only; SetUp() carries on after a failed load, with the failure recorded.
    void writeStrings()
    {
        std::string body = "<resources>";
        // The key is pasted into the XML twice, as name and as text, without escaping, so keys
        // must be free of markup characters.
        for (const char* key : kTextKeys) {
            body += std::string("<string name=\"") + key + "\">" + key + "</string>";
        }
        body += "</resources>";
        const fs::path path = resources / "strings.xml";
        qmdata::writeFile(path, body);
        ASSERT_TRUE(StringsLoader::instance()->load(path.string()));
    }

    // The primary display's modes, all at the desktop's refresh rate.
    void useModes(const std::vector<std::pair<int, int>>& sizes)
    {
        // A new script and a new backend are made on each call, so the sizes replace the earlier
        // list and are not added to it. An empty list gives a monitor without modes.
        auto script = std::make_shared<win32::FakeBackend::Script>();
        win32::Monitor monitor;
        // The desktop size is in none of the lists the tests pass. A row that showed 1280x1024
        // would have taken the desktop mode instead of a stored or listed one.
        monitor.desktopMode = videoMode(1280, 1024);
        for (const auto& [width, height] : sizes) {
            monitor.modes.push_back(videoMode(width, height));
        }
        script->monitors = {monitor};
        win32::installBackend(std::make_unique<win32::FakeBackend>(script));
        // Follows the installation, so that the next look at the modes meets the new backend.
        forgetDisplayModes();
    }

    // `name` is captured by value because the returned maker outlives this call. `made` is a plain
    // pointer to an autoreleased layer, without a retain, so it can be used only while a scene
    // holds the layer.
    SettingsLinks::ScreenMaker maker(std::string name)
    {
        return [this, name]() -> CCLayer* {
            calls.push_back(name);
            CCLayer* layer = CCLayer::node();
            made = layer;
            return layer;
        };
    }

    // The screen, built and put on stage as the director shows it.
    QMSettings* show()
    {
        // A function that returns a value cannot use ASSERT_NE, so a missing screen is recorded
        // here and the callers assert on the returned pointer before they use it.
        QMSettings* screen = QMSettings::node();
        EXPECT_NE(screen, nullptr);
        if (screen != nullptr) {
            changeScene(screen, true);
            // The director takes up a new scene at the start of a frame. A frame of length 0 does
            // that without moving any action forward.
            CCDirector::sharedDirector()->mainLoopWithDelta(0);
        }
        // Putting the screen on stage may already have recorded a pointer call. Clearing the list
        // leaves only what the test itself causes.
        calls.clear();
        return screen;
    }

    // Fetched anew on each use, because settings.reset() purges the shared store; a reference kept
    // across a reset would point to the old object.
    static CCUserDefault& store() { return *CCUserDefault::sharedUserDefault(); }

    // Reads the file on disk and not the store in memory, which shows what has really been written
    // out. A file that cannot be opened gives an empty string.
    static std::string settingsFile()
    {
        std::ifstream in(CCUserDefault::getXMLFilePath());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Moves the selection to the row with the down key.
    static void selectRow(QMSettings* screen, int row)
    {
        // Stops after kRowCount presses, so a row that navigation skips ends in the failed
        // assertion below and not in an endless loop. No key is pressed when the row is already
        // selected.
        for (int i = 0; i < QMSettings::kRowCount && screen->selectedRow() != row; ++i) {
            screen->selectNext();
        }
        ASSERT_EQ(screen->selectedRow(), row);
    }

    // Its constructor runs before SetUp() and its destructor after TearDown(), so the settings
    // file is removed on both sides of each test.
    qmtest::SettingsFixture settings;
    qmtest::TempDir resources;
    std::unique_ptr<CCHeadlessView> view;
    std::vector<std::string> logLines;
    std::vector<std::string> calls;
    // Extra work for the applyOptions link, empty unless a test sets it.
    std::function<void()> onApply;
    // What the resetProgression link reports back to the screen.
    bool resetWritten = true;
    CCLayer* made = nullptr;
    int baseline = 0;
};

using Strings = std::vector<std::string>;

// A press goes to the next listed mode and wraps at the end. A stored size that is not listed
// gives an index equal to the length of the list, 3 for three modes, and the first press from
// there lands on entry 0. With no modes the index is 0 and presses leave the stored size alone.
TEST_F(SettingsScreenTest, ResolutionPressesWalkTheModeList)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> modes;
        int storedWidth;
        int storedHeight;
        int startIndex;
        Strings shownAfterEachPress; // the row's text after the first, second, ... press
    };
    const std::vector<std::pair<int, int>> three = {{800, 600}, {1024, 768}, {1280, 960}};
    const Case cases[] = {
        {"listed, then wraps", three, 1280, 960, 2, {"resolution : 800x600", "resolution : 1024x768"}},
        {"listed in the middle", three, 1024, 768, 1, {"resolution : 1280x960", "resolution : 800x600"}},
        {"not listed", three, 1000, 700, 3, {"resolution : 800x600", "resolution : 1024x768"}},
        {"one entry", {{800, 600}}, 800, 600, 0, {"resolution : 800x600", "resolution : 800x600"}},
        {"no modes", {}, 1000, 700, 0, {"resolution : 1000x700", "resolution : 1000x700"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.reset();
        useModes(c.modes);
        store().setIntegerForKey("resolutionWidth", c.storedWidth);
        store().setIntegerForKey("resolutionHeight", c.storedHeight);
        QMSettings* screen = show();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->displayModeIndex(), c.startIndex);
        // Before the first press the row shows the stored size, even one the display does not
        // list, such as 1000x700.
        EXPECT_EQ(std::string(screen->rowText(QMSettings::kResolutionRow)),
                  "resolution : " + std::to_string(c.storedWidth) + "x" + std::to_string(c.storedHeight));
        for (const std::string& shown : c.shownAfterEachPress) {
            screen->cycleResolution(nullptr);
            EXPECT_EQ(screen->rowText(QMSettings::kResolutionRow), shown);
            // Rebuilt in the row's own format so that one comparison covers both numbers. A
            // missing key would read as 0 and fail.
            const std::string stored =
                "resolution : " + std::to_string(store().getIntegerForKey("resolutionWidth", 0)) + "x" +
                std::to_string(store().getIntegerForKey("resolutionHeight", 0));
            EXPECT_EQ(stored, shown) << "the stored size is the one shown";
        }
        // Each press clicks once, also where the size cannot change, as with one entry or no
        // modes.
        EXPECT_EQ(calls, Strings(c.shownAfterEachPress.size(), "click"));
    }
}

// A missing value counts as 1, normal. Values outside 0 to 2 are shown as hard and continue as if
// they were 2, so the press stores 0. Simply adding one would turn 7 into 8 and -3 into -2.
TEST_F(SettingsScreenTest, DifficultyCyclesThroughTheThreeLevels)
{
    struct Case {
        int stored; // SettingsFixture::kAbsent: not stored
        const char* shown;
        int storedAfterPress;
        const char* shownAfterPress;
    };
    const int absent = qmtest::SettingsFixture::kAbsent;
    const Case cases[] = {
        {absent, "difficulty_normal", 2, "difficulty_hard"}, {0, "difficulty_easy", 1, "difficulty_normal"},
        {1, "difficulty_normal", 2, "difficulty_hard"},      {2, "difficulty_hard", 0, "difficulty_easy"},
        {7, "difficulty_hard", 0, "difficulty_easy"},        {-3, "difficulty_hard", 0, "difficulty_easy"},
        {-1, "difficulty_hard", 0, "difficulty_easy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.reset();
        // The marker itself must not be stored, or the case would test a very low number instead
        // of a missing key.
        if (c.stored != absent) {
            store().setIntegerForKey("difficulty", c.stored);
        }
        QMSettings* screen = show();
        ASSERT_NE(screen, nullptr);
        EXPECT_STREQ(screen->rowText(QMSettings::kDifficultyRow), c.shown);
        screen->cycleDifficulty(nullptr);
        EXPECT_EQ(store().getIntegerForKey("difficulty", absent), c.storedAfterPress);
        EXPECT_STREQ(screen->rowText(QMSettings::kDifficultyRow), c.shownAfterPress);
        EXPECT_EQ(calls, Strings{"click"});
    }
}

// With an empty store, full screen starts off while high resolution and music remastering start
// on. The first press stores the opposite of the default, the second stores the default itself.
TEST_F(SettingsScreenTest, TogglesStartFromTheirDefaultsWhenTheKeyIsMissing)
{
    struct Case {
        const char* key;
        int row;
        const char* shown;
        bool storedAfterPress;
        const char* shownAfterPress;
    };
    const Case cases[] = {
        {"fullScreen", QMSettings::kFullScreenRow, "full_screen_disabled", true, "full_screen_enabled"},
        {"highResolution", QMSettings::kHighResolutionRow, "high_resolution_enabled", false,
         "high_resolution_disabled"},
        {"musicRemastering", QMSettings::kMusicRemasteringRow, "music_remastering_enabled", false,
         "music_remastering_disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        settings.reset();
        QMSettings* screen = show();
        ASSERT_NE(screen, nullptr);
        EXPECT_STREQ(screen->rowText(c.row), c.shown);
        // The press goes through the row, as the action key sends it.
        selectRow(screen, c.row);
        screen->onActionKey();
        // The fallback is the opposite of the expected value, so a key that was never written
        // fails the check. For "fullScreen" the expected value is true and the fallback false.
        EXPECT_EQ(store().getBoolForKey(c.key, !c.storedAfterPress), c.storedAfterPress);
        EXPECT_STREQ(screen->rowText(c.row), c.shownAfterPress);
        screen->onActionKey();
        EXPECT_EQ(store().getBoolForKey(c.key, c.storedAfterPress), !c.storedAfterPress);
        EXPECT_STREQ(screen->rowText(c.row), c.shown);
        // The extra parentheses keep the preprocessor from splitting the list at its comma into
        // separate macro arguments.
        EXPECT_EQ(calls, (Strings{"click", "click"}));
    }
}

// Each list is a full round that starts and ends at row 0. From the game, row 6 is disabled and
// passed over in both directions: down goes from 5 to 7, up from 7 to 5.
TEST_F(SettingsScreenTest, NavigationWrapsAndSkipsResetSaveWhenOpenedFromThePauseMenu)
{
    struct Case {
        bool fromGame;
        std::vector<int> downFromDifficulty;
        std::vector<int> upFromDifficulty;
    };
    const Case cases[] = {
        {false, {1, 2, 3, 4, 5, 6, 7, 0}, {7, 6, 5, 4, 3, 2, 1, 0}},
        {true, {1, 2, 3, 4, 5, 7, 0}, {7, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromGame);
        settings.reset();
        // Has to be stored before show(), since the screen comes up with its reset row already
        // enabled or disabled.
        store().setBoolForKey("comeFromEmuScene", c.fromGame);
        QMSettings* screen = show();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->selectedRow(), QMSettings::kDifficultyRow);
        EXPECT_EQ(screen->rowItem(QMSettings::kResetSaveRow)->getIsEnabled(), !c.fromGame);
        std::vector<int> seen;
        // The length of the expected list sets the number of presses: eight for a full round,
        // seven when one row is skipped.
        for (std::size_t i = 0; i < c.downFromDifficulty.size(); ++i) {
            screen->selectNext();
            seen.push_back(screen->selectedRow());
        }
        EXPECT_EQ(seen, c.downFromDifficulty);
        seen.clear();
        for (std::size_t i = 0; i < c.upFromDifficulty.size(); ++i) {
            screen->selectPrevious();
            seen.push_back(screen->selectedRow());
        }
        EXPECT_EQ(seen, c.upFromDifficulty);
    }
}

// Right takes an option row to row 5, and left takes rows 5 and 6 to row 0. The row left behind is
// not remembered: 4 goes right to 5, and 5 goes left to 0. Row 7 answers to neither key, and
// neither does an option row to left or a button to right.
TEST_F(SettingsScreenTest, LeftAndRightJumpBetweenTheOptionsAndTheButtons)
{
    struct Case {
        int from;
        bool right;
        int to;
    };
    const Case cases[] = {
        {0, true, 5},  {4, true, 5},  {5, true, 5},  {6, true, 6},  {7, true, 7},
        {5, false, 0}, {6, false, 0}, {7, false, 7}, {3, false, 3},
    };
    QMSettings* screen = show();
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.right ? " right" : " left"));
        // The cases share one screen, so this walks on from wherever the previous case ended.
        selectRow(screen, c.from);
        c.right ? screen->onRightKey() : screen->onLeftKey();
        EXPECT_EQ(screen->selectedRow(), c.to);
    }
    EXPECT_TRUE(calls.empty()) << "a jump activates nothing";
}

// The row is disabled after it was selected, a state that navigation alone does not reach. One
// press of the action key both moves on to the next enabled row and activates it, so the reset
// question is open at once.
TEST_F(SettingsScreenTest, ActionOnARowThatWentDisabledActivatesTheNextEnabledOne)
{
    QMSettings* screen = show();
    ASSERT_NE(screen, nullptr);
    selectRow(screen, QMSettings::kControlsRow);
    screen->rowItem(QMSettings::kControlsRow)->setIsEnabled(false);
    screen->onActionKey();
    EXPECT_EQ(screen->selectedRow(), QMSettings::kResetSaveRow);
    EXPECT_TRUE(screen->questionShown());
    EXPECT_EQ(calls, Strings{"reset"});
}

TEST_F(SettingsScreenTest, TheResetQuestionOpensAndLeftAndRightChooseTheAnswer)
{
    QMSettings* screen = show();
    ASSERT_NE(screen, nullptr);
    CCMenuItem* reset = screen->rowItem(QMSettings::kResetSaveRow);
    EXPECT_FALSE(screen->questionShown());
    EXPECT_FALSE(screen->yesItem()->getIsVisible());
    selectRow(screen, QMSettings::kResetSaveRow);
    screen->onActionKey();
    EXPECT_EQ(calls, Strings{"reset"});
    EXPECT_TRUE(screen->questionShown());
    EXPECT_TRUE(screen->yesItem()->getIsVisible());
    EXPECT_TRUE(screen->noItem()->getIsVisible());
    // While the question is open its row cannot be pressed again, yet it stays highlighted to show
    // what the question belongs to.
    EXPECT_FALSE(reset->getIsEnabled());
    EXPECT_TRUE(reset->getIsSelected());

    // The chosen answer pulses, the other rests at its own size.
    auto pulsing = [&] {
        // Looks at the running actions and not at yesChosen(). If the old answer kept pulsing
        // after a change, both names would come back and the comparison would fail.
        Strings answers;
        if (screen->yesItem()->numberOfRunningActions() > 0) {
            answers.push_back("yes");
        }
        if (screen->noItem()->numberOfRunningActions() > 0) {
            answers.push_back("no");
        }
        return answers;
    };
    // A new question starts on "no", so pressing the action key twice on the reset row does not
    // wipe anything.
    EXPECT_FALSE(screen->yesChosen());
    EXPECT_EQ(pulsing(), Strings{"no"});
    // The answers do not wrap: right on "no" and, further down, left on "yes" change nothing.
    screen->onRightKey();
    EXPECT_EQ(pulsing(), Strings{"no"});
    screen->onLeftKey();
    EXPECT_TRUE(screen->yesChosen());
    EXPECT_EQ(pulsing(), Strings{"yes"});
    // Stopping the pulse could leave the item at some size in between, so its scale has to be set
    // back to exactly 1.
    EXPECT_EQ(screen->noItem()->getScale(), 1.0f);
    screen->onLeftKey();
    EXPECT_EQ(pulsing(), Strings{"yes"});
    screen->onRightKey();
    EXPECT_FALSE(screen->yesChosen());
    EXPECT_EQ(pulsing(), Strings{"no"});
    // With the question open, left and right belong to the answers. Otherwise left on row 6 would
    // have jumped to row 0.
    EXPECT_EQ(screen->selectedRow(), QMSettings::kResetSaveRow);
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "reset progression") == calls.end());
}

// Moving the selection, answering no or changing an option each dismisses the question. The
// "action on no" case relies on "no" being the answer a newly opened question starts with.
TEST_F(SettingsScreenTest, AnyOtherRowClosesTheQuestionWithoutAReset)
{
    using Action = void (*)(QMSettings*);
    struct Case {
        const char* what;
        Action action;
    };
    const Case cases[] = {
        {"down", [](QMSettings* s) { s->selectNext(); }},
        {"up", [](QMSettings* s) { s->selectPrevious(); }},
        {"action on no", [](QMSettings* s) { s->onActionKey(); }},
        {"no clicked", [](QMSettings* s) { s->noItem()->activate(); }},
        {"difficulty", [](QMSettings* s) { s->cycleDifficulty(nullptr); }},
        {"music", [](QMSettings* s) { s->toggleMusicRemastering(nullptr); }},
        {"high resolution", [](QMSettings* s) { s->toggleHighResolution(nullptr); }},
        {"full screen", [](QMSettings* s) { s->toggleFullScreen(nullptr); }},
        {"resolution", [](QMSettings* s) { s->cycleResolution(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.reset();
        QMSettings* screen = show();
        ASSERT_NE(screen, nullptr);
        // Opened through the row's handler, without moving the selection there first. The handlers
        // are called with a null sender, as they are throughout these tests.
        screen->askResetSave(nullptr);
        ASSERT_TRUE(screen->questionShown());
        c.action(screen);
        EXPECT_FALSE(screen->questionShown());
        EXPECT_FALSE(screen->yesItem()->getIsVisible());
        EXPECT_FALSE(screen->noItem()->getIsVisible());
        // The reset row must be usable again and no longer highlighted, the reverse of its state
        // while the question is open.
        CCMenuItem* reset = screen->rowItem(QMSettings::kResetSaveRow);
        EXPECT_TRUE(reset->getIsEnabled());
        EXPECT_FALSE(reset->getIsSelected());
        EXPECT_TRUE(std::find(calls.begin(), calls.end(), "reset progression") == calls.end());
    }
}

// Runs once with a reset that succeeds and once with one that fails. The screen behaves the same
// in both, and only the log line differs.
TEST_F(SettingsScreenTest, YesResetsOnceClosesTheQuestionAndMovesToBack)
{
    for (bool written : {true, false}) {
        SCOPED_TRACE(written);
        resetWritten = written;
        // Both rounds share the list, so a line from an earlier round must not count for a later
        // one.
        logLines.clear();
        QMSettings* screen = show();
        ASSERT_NE(screen, nullptr);
        selectRow(screen, QMSettings::kResetSaveRow);
        screen->onActionKey();
        // Needed because the question opens on "no"; the next action key then answers yes.
        screen->onLeftKey();
        screen->onActionKey();
        // "reset" is the sound of the question opening, "click" that of the answer. The
        // progression is reset once, after the click.
        EXPECT_EQ(calls, (Strings{"reset", "click", "reset progression"}));
        EXPECT_FALSE(screen->questionShown());
        EXPECT_TRUE(screen->rowItem(QMSettings::kResetSaveRow)->getIsEnabled());
        EXPECT_EQ(screen->selectedRow(), QMSettings::kBackRow);
        const bool logged =
            std::find(logLines.begin(), logLines.end(), "the saved progression could not be reset") != logLines.end();
        // Checks both directions: the line is present after a failure and absent after a success.
        EXPECT_EQ(logged, !written);
    }
}

// Runs the reset through the screen's own link down to the file, where the other tests stop at the
// recording lambda.
TEST_F(SettingsScreenTest, YesResetsTheGameStatesProgressionFile)
{
    // Drops the recording links of SetUp() so that the built-in reset is used. Only the click
    // sound is replaced again.
    resetSettingsLinks();
    settingsLinks().clickSound = [this] { calls.push_back("click"); };
    qmtest::TempDir folder;
    QmGameState& state = QmGameState::instance();
    // The game state is shared by the whole process, which is why the folder is set back at the
    // end of the test.
    state.setStoreInstallFolder(folder.path().string());
    state.lastChapter = 9;
    QMSettings* screen = show();
    ASSERT_NE(screen, nullptr);
    // Calls the handler of the "yes" answer directly; the question was never opened here.
    screen->confirmResetSave(nullptr);
    EXPECT_EQ(state.lastChapter, QmGameState::kFirstChapter);
    EXPECT_TRUE(fs::exists(folder / "progression.dat"));
    EXPECT_TRUE(logLines.empty() || logLines.back() != "the saved progression could not be reset");

    // A folder that cannot hold the file: the failure is logged.
    state.setStoreInstallFolder((folder / "missing" / "folder").string());
    // Neither "missing" nor "folder" was created, so the file cannot be opened for writing and the
    // reset reports failure.
    screen->confirmResetSave(nullptr);
    ASSERT_FALSE(logLines.empty());
    EXPECT_EQ(logLines.back(), "the saved progression could not be reset");
    state.setStoreInstallFolder("");
}

// In each case the sound comes first, then the options are applied, then the next screen is made
// and the pointer set. Going back to the game clears comeFromEmuScene and sets
// comeFromVideoOptions, while opening the controls keeps comeFromEmuScene, so the way back into
// the game is not lost.
TEST_F(SettingsScreenTest, LeavingAppliesTheOptionsThenWritesTheFileThenChangesTheScene)
{
    using Leave = void (*)(QMSettings*);
    struct Case {
        const char* what;
        bool fromGame;
        Leave leave;
        Strings calls;
        bool fromGameAfter;
        bool fromVideoOptionsAfter;
    };
    const Case cases[] = {
        {"back to the main menu",
         false,
         [](QMSettings* s) { s->back(); },
         {"back", "apply", "main menu", "show"},
         false,
         false},
        {"keypad back into the game",
         true,
         [](QMSettings* s) { s->keyBackClicked(); },
         {"back", "apply", "in-game", "hide"},
         false,
         true},
        {"controls from the game",
         true,
         [](QMSettings* s) { s->openControls(nullptr); },
         {"click", "apply", "controls", "show"},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.reset();
        store().setBoolForKey("comeFromEmuScene", c.fromGame);
        QMSettings* screen = show();
        ASSERT_NE(screen, nullptr);
        // A display switch rewrites a setting while the options are applied.
        onApply = [] { store().setIntegerForKey("resolutionWidth", 1024); };
        // onApply stores 1024 during the "apply" step. The file can contain that number only if it
        // is written after the options were applied; writing it earlier would lose the change on
        // disk.
        c.leave(screen);
        EXPECT_EQ(calls, c.calls);
        const std::string file = settingsFile();
        EXPECT_NE(file.find("<resolutionWidth>1024</resolutionWidth>"), std::string::npos) << file;
        EXPECT_EQ(store().getBoolForKey("comeFromEmuScene", false), c.fromGameAfter);
        EXPECT_EQ(store().getBoolForKey("comeFromVideoOptions", false), c.fromVideoOptionsAfter);
        const bool isBack = c.calls.front() == "back";
        // Going back stores false. Opening the controls leaves the key unset, so the fallback true
        // is read.
        EXPECT_EQ(store().getBoolForKey("isFirstLaunch", true), !isBack);
        // The new scene is only queued until the next frame, so the layer's parent is compared
        // after it.
        CCDirector::sharedDirector()->mainLoopWithDelta(0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getParent(), CCDirector::sharedDirector()->getRunningScene());
    }
}

// Leaving must not strand the player on an empty stage: if the next layer cannot be made, the
// settings screen stays in the running scene and the failure is logged.
TEST_F(SettingsScreenTest, AScreenThatCannotBeBuiltLeavesTheSettingsShown)
{
    // The in-game maker of the fixture goes with the other links; the built-in one yields no
    // screen here. applyOptions is replaced by a function that does nothing, so the built-in one
    // does not run.
    resetSettingsLinks();
    settingsLinks().applyOptions = [] {};
    store().setBoolForKey("comeFromEmuScene", true);
    QMSettings* screen = show();
    ASSERT_NE(screen, nullptr);
    screen->back();
    CCDirector::sharedDirector()->mainLoopWithDelta(0);
    EXPECT_EQ(screen->getParent(), CCDirector::sharedDirector()->getRunningScene());
    ASSERT_FALSE(logLines.empty());
    EXPECT_EQ(logLines.back(), "cannot build the in-game scene");
}

// Walks the screen with real key codes, so it also checks that the stored bindings lead to the
// right handlers.
TEST_F(SettingsScreenTest, NavigationKeysAreBoundWhileTheScreenIsShown)
{
    const std::pair<const char*, int> bindings[] = {
        {"pad_down_keyboard", VK_DOWN}, {"pad_up_keyboard", VK_UP},       {"btn_a_keyboard", VK_RETURN},
        {"pad_left_keyboard", VK_LEFT}, {"pad_right_keyboard", VK_RIGHT},
    };
    // Stored before show(), because the screen binds its keys from the store when it comes up.
    for (const auto& [key, code] : bindings) {
        store().setIntegerForKey(key, code);
    }
    store().setStringForKey("lastUsedController", "pad");
    QMSettings* screen = show();
    ASSERT_NE(screen, nullptr);
    // The controller used last becomes the one in use when the screen is shown.
    EXPECT_EQ(store().getStringForKey("usedController", ""), "pad");
    const auto press = menutest::pressKey;
    press(VK_DOWN);
    EXPECT_EQ(screen->selectedRow(), QMSettings::kMusicRemasteringRow);
    // Up twice from row 1 passes row 0 and wraps to row 7, Back, where left then does nothing.
    press(VK_UP);
    press(VK_UP);
    EXPECT_EQ(screen->selectedRow(), QMSettings::kBackRow);
    press(VK_LEFT);
    EXPECT_EQ(screen->selectedRow(), QMSettings::kBackRow);
    // Down wraps from row 7 to row 0, and right goes from there to row 5, the controls.
    press(VK_DOWN);
    press(VK_RIGHT);
    EXPECT_EQ(screen->selectedRow(), QMSettings::kControlsRow);
    press(VK_RETURN);
    EXPECT_EQ(calls, (Strings{"click", "apply", "controls", "show"}));

    // Once the next screen is on stage the keys are the screen's no more.
    CCDirector::sharedDirector()->mainLoopWithDelta(0);
    for (const auto& binding : bindings) {
        EXPECT_FALSE(keyHandlerTable().hasHandler(binding.second)) << binding.first;
    }
}

// The demo data set, written once for the suite.
const fs::path& demoData()
{
    // Function statics: the tool runs at the first call and the returned reference stays good for
    // the rest of the process. A failed run is remembered, so each later call records a failure as
    // well.
    static qmtest::TempDir folder;
    static const bool written = [] {
        const std::string command = std::string(QM_DEMO_DATA_PATH) + " " + folder.path().string();
        return std::system(command.c_str()) == 0;
    }();
    EXPECT_TRUE(written);
    return folder.path();
}

// Above 720 pixels the extra height is split evenly. At 960, (960 - 720) / 2 = 120 is added, so
// the controls sit at 504 + 120 = 624 and the top option at 150 + 120 + 228 = 498. At 600 the rows
// are 53.5 apart from a base of 125, which puts the top one at 339.
TEST_F(SettingsScreenTest, TheDemoPicturesLayOutTheScreenForEachWindowShape)
{
    struct Case {
        int width;
        int height;
        // Distance from the left edge for the option rows and from the right edge for the controls
        // button. With 1280 / 3.3, about 388, the button lies at about 892.
        float column;
        float controlsY;
        float difficultyY; // the top option row
        float buttonScale;
        // Listed in full because it does not follow the centring rule: 960 and 1024 share y 315,
        // and 1200x800 differs from 1280x800 only here, 275 against 270.
        CCPoint resetSave;
    };
    // The demo's option button is 52 pixels high; pictures above 720 pixels
    // keep the layout in their middle 720.
    const Case cases[] = {
        {1280, 600, 1280 / 3.0f, 0.7f * 600, 600 / 4.8f + 4 * (52 + 1.5f), 0.75f, {1280 - 362, 215}},
        {1280, 720, 1280 / 3.3f, 0.7f * 720, 150 + 4 * 57.0f, 1, {1280 - 285, 250}},
        {1280, 800, 1280 / 3.3f, 0.7f * 720 + 40, 150 + 40 + 4 * 57.0f, 1, {1280 - 285, 270}},
        {1280, 960, 1280 / 3.3f, 0.7f * 720 + 120, 150 + 120 + 4 * 57.0f, 1, {1280 - 285, 315}},
        {1280, 1024, 1280 / 3.3f, 0.7f * 720 + 152, 150 + 152 + 4 * 57.0f, 1, {1280 - 285, 315}},
        {1200, 800, 1280 / 3.3f, 0.7f * 720 + 40, 150 + 40 + 4 * 57.0f, 1, {1280 - 285, 275}},
    };
    CCFileUtils::setResourcePath(demoData().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        settings.reset();
        // Makes each case load its pictures afresh and not reuse textures from the case before.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        store().setIntegerForKey("resolutionWidth", c.width);
        store().setIntegerForKey("resolutionHeight", c.height);
        QMSettings* screen = show();
        ASSERT_NE(screen, nullptr);
        // A row whose picture failed to load would be null; this stops the test before the rows
        // are dereferenced below.
        for (int row = 0; row < QMSettings::kRowCount; ++row) {
            ASSERT_NE(screen->rowItem(row), nullptr) << "row " << row;
        }
        CCNode* controls = screen->rowItem(QMSettings::kControlsRow);
        CCNode* difficulty = screen->rowItem(QMSettings::kDifficultyRow);
        CCNode* reset = screen->rowItem(QMSettings::kResetSaveRow);
        EXPECT_FLOAT_EQ(controls->getPosition().x, 1280 - c.column);
        EXPECT_FLOAT_EQ(controls->getPosition().y, c.controlsY);
        EXPECT_FLOAT_EQ(difficulty->getPosition().x, c.column);
        EXPECT_FLOAT_EQ(difficulty->getPosition().y, c.difficultyY);
        EXPECT_FLOAT_EQ(difficulty->getScale(), c.buttonScale);
        EXPECT_FLOAT_EQ(controls->getScale(), c.buttonScale);
        EXPECT_FLOAT_EQ(reset->getPosition().x, c.resetSave.x);
        EXPECT_FLOAT_EQ(reset->getPosition().y, c.resetSave.y);
    }
}

} // namespace
