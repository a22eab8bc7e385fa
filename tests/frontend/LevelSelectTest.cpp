/*
 * Tests the level select screen, from its static chapter lookups up to whole visits that end in
 * the game or the main menu. The fixture builds a temporary data folder, puts recorders in place
 * of the screens, sounds and pointer the level select reaches, and opens it over a chosen
 * progression. Tests then feed key messages, clicks or direct calls, step the director by fixed
 * amounts of time, and read back slots, positions, settings and the recorded events. Generated
 * picture heights encode chapter numbers, so what the carousel shows can be read without comparing
 * images. Engine singletons and the saved progression are shared state, which is why set-up and
 * tear-down mirror each other.
 */
#include "QMSelectMode.h"

#include "CCUserDefault.h"
#include "EmulatorHost.h"
#include "KeyHandlerTable.h"
#include "LayerCleanup.h"
#include "OneShotScheduler.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "ScreenLinks.h"
#include "SettingsFixture.h"
#include "SimpleAudioEngine.h"
#include "StringsLoader.h"
#include "SystemLanguage.h"
#include "TempDir.h"
#include "qmdata/PictureWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace cocos2d;
namespace fs = std::filesystem;

using Bits = QMSelectMode::ChapterBits;

// Packs chapter numbers the way the progression stores them: the word is chapter / 32 and the bit
// chapter % 32, so chapter 33 becomes bit 1 of word 1. Numbers are not range checked and must stay
// within 0 to 63. Repeats are harmless, because bits are only ORed in.
Bits bitsOf(std::initializer_list<int> chapters)
{
    Bits bits{};
    for (int chapter : chapters) {
        bits[chapter / 32] |= 1u << (chapter % 32);
    }
    return bits;
}

// The picture files of the chapters, as the English strings file names them.
const char* const kThumbNames[36] = {
    nullptr,         "Awakening_0",   "Lakeshore_10",  "Lakeshore_12", "Lakeshore_14",  "Caverns_20",
    "Caverns_24",    "Caverns_26",    "Citadel_30",    "Citadel_31",   "Citadel_32",    "Citadel_33",
    "Citadel_34",    "Citadel_35",    "Citadel_36",    "Citadel_37",   "Citadel_38",    "Citadel_39",
    "Citadel_40",    "Citadel_41",    "Citadel_42",    "Citadel_43",   "Citadel_44",    "Citadel_45",
    "Citadel_46",    "Citadel_47",    "Citadel_48",    "Citadel_49",   "Wastelands_64", "Wastelands_65",
    "Wastelands_66", "Wastelands_67", "Wastelands_68", "Arena_50",     "Palace_60",     "Brightwell_0",
};

// These lookups are static and take the bits as an argument, so the test needs neither the fixture
// nor a stage. A result of -1 means there is no unlocked chapter on that side.
TEST(LevelSelectNeighbours, TheNearestUnlockedChapterOnEachSide)
{
    struct Case {
        std::initializer_list<int> unlocked;
        int n;
        int previous;
        int next;
    };
    // The chapter asked about may itself lie outside 1 to 35: from 36 the search down still finds
    // 35, and from -1 the search up finds 1. Results stay inside the range, so bits 0, 36, 40 and
    // 63 are passed over.
    const Case cases[] = {
        {{}, 1, -1, -1},
        {{3, 9, 12, 20}, 9, 3, 12},
        {{3, 9, 12, 20}, 3, -1, 9},
        {{3, 9, 12, 20}, 20, 12, -1},
        {{3, 12}, 9, 3, 12},        // the chapter's own bit is not needed
        {{0, 1, 2}, 2, 1, -1},      // bit 0 is no chapter
        {{31, 32, 33}, 32, 31, 33}, // across the two words
        {{34, 35}, 35, 34, -1},     // nothing after the last chapter
        {{36, 40, 63}, 20, -1, -1}, // bits beyond the last chapter
        {{35}, 36, 35, -1},
        {{1, 2}, -1, -1, 1},
    };
    for (const Case& c : cases) {
        // The set is packed once and used for both directions, and the chapter number in the
        // failure message tells which row failed.
        const Bits bits = bitsOf(c.unlocked);
        EXPECT_EQ(QMSelectMode::previousUnlockedLevel(c.n, bits), c.previous) << "n " << c.n;
        EXPECT_EQ(QMSelectMode::nextUnlockedLevel(c.n, bits), c.next) << "n " << c.n;
    }
}

// A staged level select over generated pictures: a 1000 x 800 background
// (laid out 720 high from y 40, so the middle row is at y 400), chapter
// pictures 100 wide whose height is 20 + the chapter number, the shipped
// strings files with French as the menu language, and the screens, sounds
// and pointer it reaches recorded.
class LevelSelectTest : public ::testing::Test {
protected:
    // In background coordinates: half of the 720 laid out rows above the 40 left below, 360 + 40.
    static constexpr float kMiddleY = 400;

    // The strings and pictures have to be on disk before a language is loaded or a screen opened,
    // and the recorders must be in place before a screen can call them.
    void SetUp() override
    {
        // Taken before the test creates engine objects of its own, so that TearDown can demand
        // exactly this count again.
        baseline = CCObject::liveObjectCount();
        for (const char* language : {"en", "fr"}) {
            const std::string file = std::string("ressources/strings/qm_strings_") + language + ".xml";
            fs::create_directories(fs::path(file).parent_path());
            // The source is found through the source directory, while the target is relative and
            // lands in the temporary folder, because the chdir member has already changed the
            // working directory.
            fs::copy_file(fs::path(QM_SOURCE_DIR) / file, file);
        }
        CCFileUtils::setResourcePath(folder.path().c_str());
        CCDirector::sharedDirector()->setOpenGLView(&view);
        installOneShotScheduler();
        installLayerCleanup();
        // This sink and the lambdas below capture the fixture, so TearDown has to unhook them
        // before the fixture is destroyed.
        setLogSink([this](const std::string& line) { logLines.push_back(line); });

        picture("ressources/backgrounds/qm_bg_mission_1280x960.png", 1000, 800);
        picture("ressources/items/qm_arrow_left.png", 40, 40);
        picture("ressources/items/qm_arrow_right.png", 40, 40);
        picture("ressources/items/qm_back.png", 80, 80);
        for (int chapter = 1; chapter <= 35; ++chapter) {
            // The height carries the chapter number: chapter 9 gets a picture 29 high, and
            // chapterIn() takes the 20 off again. The width is the same for all, which keeps the
            // slot distance constant at 110.
            picture(std::string("thumbs/") + kThumbNames[chapter] + ".png", 100, 20 + chapter);
        }
        StringsLoader::instance()->loadLanguage(kLanguageFrench);

        setMainMenuFactory([this] { return screen("main menu"); });
        setEmuSceneFactory([this] {
            currentEmulatorHandler = &gameHandler;
            return screen("in-game scene");
        });
        // Sounds and screen changes go into the same list, so a test can compare their order as
        // well as their presence.
        setMenuSoundHooks({[this] { events.push_back("click"); }, [this] { events.push_back("back sound"); },
                           [this] { events.push_back("stop music"); }, {}});
        // Pointer moves are kept apart from the other events, since they carry coordinates;
        // showing and hiding the pointer joins the common list.
        setMenuPointer({[this](int x, int y) { warps.emplace_back(x, y); }, [this] { events.push_back("show"); },
                        [this] { events.push_back("hide"); }});
        CocosDenshion::SimpleAudioEngine::sharedEngine()->clearRecordedCalls();
        // The game state is a singleton that outlives the test, so what open() overwrites is kept
        // here for TearDown.
        saved = {state().lastChapter, state().chapterBits};
    }

    // Takes the stage down first and checks for leftovers last; between the two, each global set
    // in SetUp is put back.
    void TearDown() override
    {
        // Purging lets the running screen exit while the scheduler, the removal hook and the
        // recorders are still installed. The key and object checks below rely on that exit having
        // happened.
        CCDirector::sharedDirector()->purgeDirector();
        CCScheduler::setSharedScheduler(nullptr);
        CCLayer::setChildrenRemovalHook(nullptr);
        setMainMenuFactory(nullptr);
        setEmuSceneFactory(nullptr);
        setMenuSoundHooks({});
        setMenuPointer({});
        StringsLoader::instance()->loadLanguage(kLanguageEnglish);
        setLogSink(nullptr);
        CCFileUtils::setResourcePath("");
        state().lastChapter = saved.first;
        state().chapterBits = saved.second;
        currentEmulatorHandler = nullptr;
        // A screen that exits must take its key callbacks with it; one left in the table would
        // point at a released screen in the next test.
        for (int code = 0; code < KeyHandlerTable::kKeyCount; ++code) {
            EXPECT_FALSE(keyHandlerTable().hasHandler(code)) << "key callback left at " << code;
        }
        // Compared after the stage is gone, so a higher count points to a missing release and a
        // lower one to a release too many.
        EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
    }

    static QmGameState& state() { return QmGameState::instance(); }

    // Writes a PNG below the temporary folder, creating the directories on the way. The tests
    // depend on its size, not on its colour.
    void picture(const std::string& file, int width, int height)
    {
        const fs::path path = folder / file;
        fs::create_directories(path.parent_path());
        qmdata::writeFile(path, qmdata::pngPicture(width, height, 90, 90, 120));
    }

    // A stand-in for a screen the level select leaves for.
    CCLayer* screen(const char* name)
    {
        // The event is recorded before the tag is taken, so the tag is the list's length and at
        // least 1. When a start records click, stop music and this event, the layer gets tag 3.
        // The map keeps the newest tag for each name, which tests use to find the layer in the
        // running scene.
        events.push_back(std::string("built ") + name);
        CCLayer* layer = CCLayer::node();
        layer->setTag(static_cast<int>(events.size()));
        builtTags[name] = layer->getTag();
        return layer;
    }

    // The level select over the given progression, on stage with its keys.
    QMSelectMode* open(int lastChapter, const Bits& bits)
    {
        // The progression must be in the state before the node is created, because the screen
        // reads it while it is being built.
        state().lastChapter = lastChapter;
        state().chapterBits = bits;
        QMSelectMode* select = QMSelectMode::node();
        // A failed creation is passed on as null instead of being staged, so callers assert on the
        // result before using it.
        if (select != nullptr) {
            changeScene(select, true);
            // The director swaps scenes in its main loop, so one frame is needed for the screen to
            // enter and register its keys. Its length of zero keeps animations from advancing.
            frames(1, 0);
        }
        // Drops what opening recorded, including what the screen left behind did on its exit. Log
        // lines are kept, since some tests look for messages written while the screen was built.
        events.clear();
        warps.clear();
        return select;
    }

    // Steps the director without waiting for real time. At the default step a slide of 0.2 s needs
    // four frames, plus one because an interval action counts no time on its first tick; the tests
    // therefore allow six.
    static void frames(int count, ccTime dt = 0.05f)
    {
        for (int i = 0; i < count; ++i) {
            CCDirector::sharedDirector()->mainLoopWithDelta(dt);
        }
    }

    // Presses and releases the key the binding names.
    static void press(const char* bindingKey)
    {
        // The code is looked up in the settings at each press, and an unset binding gives code 0.
        const int code = CCUserDefault::sharedUserDefault()->getIntegerForKey(bindingKey, 0);
        // Both messages go straight to the key table, so the callback has run when this returns,
        // though animations wait for the next frames().
        MSG message{};
        message.wParam = static_cast<WPARAM>(code);
        message.message = WM_KEYDOWN;
        keyHandlerTable().handleMessage(message, false);
        message.message = WM_KEYUP;
        keyHandlerTable().handleMessage(message, false);
    }

    // Belongs before open(): the screen registers its callbacks at the codes stored when it
    // enters, and a later change would leave press() sending codes that nothing listens to.
    void bindKeys()
    {
        const std::pair<const char*, int> bindings[] = {{"pad_left_keyboard", VK_LEFT},
                                                        {"pad_right_keyboard", VK_RIGHT},
                                                        {"btn_a_keyboard", VK_RETURN},
                                                        {"pad_down_keyboard", VK_DOWN},
                                                        {"pad_up_keyboard", VK_UP}};
        for (const auto& [key, code] : bindings) {
            CCUserDefault::sharedUserDefault()->setIntegerForKey(key, code);
        }
    }

    // The chapter a slot's picture shows (by its height), 0 for the plain
    // stand-in picture, -1 for an empty slot.
    static int chapterIn(const QMSelectMode* select, int slot)
    {
        const CCSprite* sprite = select->picture(slot);
        if (sprite == nullptr) {
            return -1;
        }
        if (sprite->getTexture() == nullptr || sprite->getTexture()->getKey().empty()) {
            return 0;
        }
        return static_cast<int>(sprite->getContentSize().height) - 20;
    }

    // Lists the carousel from left to right, so index 2 is the middle. With only chapters 9 and 12
    // unlocked and 9 open, the result is -1, -1, 9, 12, -1.
    static std::vector<int> slots(const QMSelectMode* select)
    {
        std::vector<int> chapters;
        for (int slot = -2; slot <= 2; ++slot) {
            chapters.push_back(chapterIn(select, slot));
        }
        return chapters;
    }

    // Every picture at its slot (middle at x 500, a slot 110 apart), the
    // carousel unmoved and the title at x 300, 180 below the middle row.
    static void expectSettled(const QMSelectMode* select)
    {
        EXPECT_FALSE(select->isSliding());
        EXPECT_EQ(select->carouselLayer()->getPosition().x, 0);
        for (int slot = -2; slot <= 2; ++slot) {
            // Empty slots are skipped, as near either end of the unlocked chapters fewer than five
            // pictures exist.
            if (const CCSprite* sprite = select->picture(slot)) {
                EXPECT_FLOAT_EQ(sprite->getPosition().x, 500 + 110.0f * slot) << "slot " << slot;
                EXPECT_FLOAT_EQ(sprite->getPosition().y, kMiddleY) << "slot " << slot;
            }
        }
        EXPECT_FLOAT_EQ(select->titleLabel()->getPosition().x, 300);
        EXPECT_FLOAT_EQ(select->titleLabel()->getPosition().y, kMiddleY - 180);
        // The carousel layer should hold one title and the pictures in the slots. With three
        // chapters shown that makes 4 children; a fifth would be a picture or title kept after a
        // slide.
        const std::vector<int> shown = slots(select);
        const auto pictures = std::count_if(shown.begin(), shown.end(), [](int chapter) { return chapter != -1; });
        EXPECT_EQ(select->carouselLayer()->getChildrenCount(), 1u + static_cast<unsigned>(pictures))
            << "pictures that left the slots are released";
    }

    // The text follows whichever strings file is loaded at the time of the call, so expected
    // titles are only valid while the menu language is active.
    static std::string titleOf(int chapter) { return QMSelectMode::levelTitleKey(chapter, false); }

    // The order of these members matters: the folder exists before the working directory moves
    // into it, and as destruction runs backwards, the directory is left again before the folder is
    // removed.
    qmtest::TempDir folder;
    qmtest::ScopedChdir chdir{folder.path()};
    qmtest::SettingsFixture settings;
    // The window is 1024 x 768, so the 800 high background is scaled by 768 / 800 = 0.96.
    CCHeadlessView view{1024, 768};
    std::vector<std::string> logLines;
    std::vector<std::string> events;
    std::vector<std::pair<int, int>> warps;
    std::map<std::string, int> builtTags;
    // Only its address matters, as the mark that the game's scene holds the handler role.
    struct GameHandler : EmulatorHandler {
        const char* name() override { return "game"; }
    } gameHandler;
    std::pair<int32_t, Bits> saved;
    int baseline = 0;
};

// Entering the screen chains to its base scene's entering, so what the
// screen holds is told that the transition finished too.
TEST_F(LevelSelectTest, EnteringChainsToTheBaseScenesEntering)
{
    // Counts its own notifications and passes them on to its base. It hears of the transition only
    // if the screen's override calls the base scene's version, which hands the call to the
    // children.
    struct EnterRecorder : CCNode {
        void onEnterTransitionDidFinish() override
        {
            ++entered;
            CCNode::onEnterTransitionDidFinish();
        }
        int entered = 0;
    };
    // The steps of open() are written out here, because the recorder has to be a child before the
    // scene change that it is meant to observe.
    state().lastChapter = 9;
    state().chapterBits = bitsOf({9});
    QMSelectMode* select = QMSelectMode::node();
    ASSERT_NE(select, nullptr);
    auto* recorder = new EnterRecorder;
    // The parent retains the recorder on addChild, so after autorelease it lives as long as the
    // screen does.
    recorder->autorelease();
    select->addChild(recorder);
    changeScene(select, true);
    frames(1, 0);
    // Exactly one: none means the chain is broken, two that the children were told twice.
    EXPECT_EQ(recorder->entered, 1);
}

TEST_F(LevelSelectTest, PictureNamesAreEnglishWhileTitlesAreInTheMenuLanguage)
{
    struct Case {
        int chapter;
        const char* picture;
        const char* title;
    };
    const Case cases[] = {
        {1, "thumbs/Awakening_0", "Réveil"},   {4, "thumbs/Lakeshore_14", "Rivage du lac"},
        {7, "thumbs/Caverns_26", "Cavernes"},  {9, "thumbs/Citadel_31", "Portes de la citadelle"},
        {16, "thumbs/Citadel_38", nullptr},    {27, "thumbs/Citadel_49", "Flèches de la citadelle"},
        {32, "thumbs/Wastelands_68", nullptr}, {33, "thumbs/Arena_50", "Arène"},
        {34, "thumbs/Palace_60", "Palais"},    {35, "thumbs/Brightwell_0", "Brightwell"},
    };
    for (const Case& c : cases) {
        // Rows without a title check only the picture name.
        if (c.title != nullptr) {
            EXPECT_EQ(titleOf(c.chapter), c.title) << c.chapter;
        }
    }
    // Both lookups read the strings that are loaded, so the titles are checked first under French,
    // and English has to be in place before the picture names are compared.
    StringsLoader::instance()->load("ressources/strings/qm_strings_en.xml");
    for (const Case& c : cases) {
        EXPECT_EQ(QMSelectMode::pictureBaseName(c.chapter), c.picture) << c.chapter;
    }
}

TEST_F(LevelSelectTest, TheCarouselShowsTheLastChapterAndItsUnlockedNeighbours)
{
    // Each row opens a fresh screen, which also replaces the one from the row before.
    struct Case {
        int lastChapter;
        std::initializer_list<int> unlocked;
        std::vector<int> slots; // second previous to second next
        bool leftArrow;
        bool rightArrow;
    };
    // The chapter opened is shown even when its own bit is clear, and an arrow is visible exactly
    // when the slot next to the middle on its side is filled. Chapters more than two unlocked
    // steps away stay out: with 1, 33, 34 and 35 unlocked, opening 35 leaves out 1.
    const Case cases[] = {
        {1, {}, {-1, -1, 1, -1, -1}, false, false},      {9, {3, 9, 12, 20}, {-1, 3, 9, 12, 20}, true, true},
        {9, {2, 3, 9}, {2, 3, 9, -1, -1}, true, false},  {35, {1, 33, 34, 35}, {33, 34, 35, -1, -1}, true, false},
        {5, {4, 6}, {-1, 4, 5, 6, -1}, true, true}, // its own bit clear
        {2, {1, 3, 4, 5}, {-1, 1, 2, 3, 4}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("last chapter " + std::to_string(c.lastChapter));
        QMSelectMode* select = open(c.lastChapter, bitsOf(c.unlocked));
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(slots(select), c.slots);
        EXPECT_EQ(select->currentChapter(), c.lastChapter);
        EXPECT_EQ(select->leftArrow()->getIsVisible(), c.leftArrow);
        EXPECT_EQ(select->rightArrow()->getIsVisible(), c.rightArrow);
        EXPECT_FLOAT_EQ(select->leftArrow()->getPosition().x, 440);
        EXPECT_FLOAT_EQ(select->rightArrow()->getPosition().x, 560);
        EXPECT_FLOAT_EQ(select->chapterButton()->getPosition().x, 500);
        EXPECT_FLOAT_EQ(select->chapterButton()->getPosition().y, kMiddleY);
        // The button over the middle takes the size of its picture, so for chapter 9 it is 29 high
        // and a click area of another chapter's size would show.
        EXPECT_EQ(select->chapterButton()->getContentSize().height, 20 + c.lastChapter);
        expectSettled(select);
        // The title is in the menu language, which is loaded again.
        EXPECT_EQ(select->titleLabel()->getString(), titleOf(c.lastChapter));
        EXPECT_EQ(titleOf(1), "Réveil");
        // Entering the screen makes it the current emulator handler, and the name below is the one
        // it reports in that role.
        EXPECT_EQ(currentEmulatorHandler, static_cast<EmulatorHandler*>(select));
        EXPECT_STREQ(currentEmulatorHandler->name(), "GenericMPScene");
        // Opening puts the key target on the picture: the arrows bob.
        EXPECT_EQ(select->keyTarget(), QMSelectMode::kChapterTarget);
        EXPECT_EQ(select->rightArrow()->numberOfRunningActions(), 1u);
    }
    // The log gathers over all rows, so a single picture that failed to load in one of them fails
    // here.
    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find("cannot load"), std::string::npos) << line;
    }
}

TEST_F(LevelSelectTest, ALastChapterOutsideTheChaptersOpensAtTheFirst)
{
    // Values just below and just above the range, a negative one and one far outside.
    for (int lastChapter : {0, -7, 36, 1000000}) {
        // Cleared on each pass, so the count below can demand exactly one message for this value.
        logLines.clear();
        QMSelectMode* select = open(lastChapter, bitsOf({1, 2}));
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->currentChapter(), 1) << lastChapter;
        EXPECT_EQ(slots(select), (std::vector<int>{-1, -1, 1, 2, -1}));
        // Counts lines that begin with these words, as find() returns 0 only for a match at the
        // start.
        EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                                [](const std::string& line) { return line.find("last chapter") == 0; }),
                  1)
            << lastChapter;
    }
}

// One press may wait while a slide runs; further presses are dropped. From 9 the first press goes
// to 12, the second waits and leads to 20, and the third, which would have led to 25, is lost.
TEST_F(LevelSelectTest, ThreeQuickPressesGiveTwoSlides)
{
    bindKeys();
    QMSelectMode* select = open(9, bitsOf({3, 9, 12, 20, 25, 30}));
    for (int press = 0; press < 3; ++press) {
        // The qualified name is needed because the loop counter hides the function called press.
        LevelSelectTest::press("pad_right_keyboard");
        frames(1);
    }
    EXPECT_TRUE(select->isSliding());
    frames(3); // the first slide ends (0.2 s), the queued one starts
    EXPECT_TRUE(select->isSliding());
    // The current chapter is already the one being moved to, although its slide is still running.
    EXPECT_EQ(select->currentChapter(), 20);
    frames(6);
    EXPECT_EQ(select->currentChapter(), 20);
    EXPECT_EQ(slots(select), (std::vector<int>{9, 12, 20, 25, 30}));
    EXPECT_EQ(select->titleLabel()->getString(), titleOf(20));
    expectSettled(select);
    EXPECT_TRUE(select->leftArrow()->getIsVisible());
    EXPECT_TRUE(select->rightArrow()->getIsVisible());

    // Back to the first unlocked chapter and no further.
    for (int press = 0; press < 6; ++press) {
        // Each press gets six frames, enough for its slide to end. The way back is 12, 9, 3, and
        // the other three presses find no earlier chapter.
        LevelSelectTest::press("pad_left_keyboard");
        frames(6);
    }
    EXPECT_EQ(select->currentChapter(), 3);
    EXPECT_EQ(slots(select), (std::vector<int>{-1, -1, 3, 9, 12}));
    EXPECT_FALSE(select->leftArrow()->getIsVisible());
    expectSettled(select);
}

TEST_F(LevelSelectTest, DuringASlideTheTitlesMoveWithThePictures)
{
    QMSelectMode* select = open(9, bitsOf({9, 12}));
    select->slideToNext(nullptr);
    // The first frame starts the slide without moving it, which makes the 0.1 s that follow
    // exactly half of its 0.2 s and half of the 110 distance.
    frames(1, 0);
    frames(1, 0.1f); // half way
    EXPECT_FLOAT_EQ(select->carouselLayer()->getPosition().x, -55);
    // The old title moves out to the left with the pictures.
    EXPECT_FLOAT_EQ(select->titleLabel()->getPosition().x + select->carouselLayer()->getPosition().x, 245);
    // The outgoing and the incoming title, and the pictures of 9 and 12.
    ASSERT_EQ(select->carouselLayer()->getChildrenCount(), 4u);
    // The arrows already follow the chapter being moved to, before the slide is over.
    EXPECT_FALSE(select->rightArrow()->getIsVisible()) << "no chapter after 12";
    frames(2, 0.1f);
    // At the end the carousel layer is back at x 0 and the pictures have changed slots instead, so
    // offsets do not add up over several slides.
    expectSettled(select);
    EXPECT_EQ(select->currentChapter(), 12);
    EXPECT_EQ(slots(select), (std::vector<int>{-1, 9, 12, -1, -1}));
}

TEST_F(LevelSelectTest, APressTheOtherWayDuringASlideIsTakenOnceWhenItEnds)
{
    bindKeys();
    QMSelectMode* select = open(9, bitsOf({3, 9, 12, 20}));
    press("pad_right_keyboard");
    frames(1);
    press("pad_left_keyboard");
    // Twelve frames are 0.6 s, enough for the slide to 12 and the waiting one back to 9.
    frames(12);
    EXPECT_EQ(select->currentChapter(), 9) << "the slide back follows the slide";
    expectSettled(select);
    // No press is left over for a later slide.
    press("pad_right_keyboard");
    // Again long enough for two slides: a press still stored from before would have moved the
    // carousel on from 12.
    frames(12);
    EXPECT_EQ(select->currentChapter(), 12);
    press("pad_left_keyboard");
    frames(12);
    EXPECT_EQ(select->currentChapter(), 9);
}

TEST_F(LevelSelectTest, TheDownAndUpKeysMoveTheKeyTargetToTheBackButtonAndBack)
{
    bindKeys();
    QMSelectMode* select = open(9, bitsOf({3, 9, 12}));
    // Moving the target down also stops the bobbing of both arrows, so the running actions show
    // which target is active.
    press("pad_down_keyboard");
    EXPECT_EQ(select->keyTarget(), QMSelectMode::kBackTarget);
    EXPECT_EQ(select->leftArrow()->numberOfRunningActions(), 0u);
    EXPECT_EQ(select->rightArrow()->numberOfRunningActions(), 0u);
    press("pad_right_keyboard");
    // The direct call must be ignored like the key press, so the check on the target belongs to
    // the slide methods and not only to the key callbacks.
    select->slideToPrevious(nullptr);
    frames(6);
    EXPECT_EQ(select->currentChapter(), 9) << "the arrows act only on the picture";

    // Each change of target moves the pointer, giving two warps. The background is 960 wide in the
    // window and starts at x 32, so the back button's point is 32 + 17 * 0.96 = 48.32 and 10 *
    // 0.96 = 9.6, cut to 48 and 9. The picture's x is 32 + 535 * 0.96 = 545.6, cut to 545.
    press("pad_up_keyboard");
    EXPECT_EQ(select->keyTarget(), QMSelectMode::kChapterTarget);
    EXPECT_EQ(select->rightArrow()->numberOfRunningActions(), 1u);
    // Pointer: the back button is at the background's lower left corner,
    // the picture in the middle of the window (background scaled 0.96).
    // The pointer goes near the right end of each, at half its height: the
    // back button, 80 x 80 at a quarter scale in the background's lower left
    // corner, at (17, 10) of the background; the picture, 100 x 29 in the
    // middle, at (535, 400). The background is centred in the window and
    // scaled 0.96.
    EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{{48, 9}, {545, 384}}));

    press("pad_down_keyboard");
    // The confirm key acts on the current target, so here it goes back to the main menu instead of
    // starting chapter 9.
    press("btn_a_keyboard");
    EXPECT_EQ(events, (std::vector<std::string>{"back sound", "built main menu", "show"}));
}

TEST_F(LevelSelectTest, StartingAChapterRequestsItsStartAndLeavesForTheGame)
{
    struct Case {
        int lastChapter;
        int difficulty; // -1: not stored
        int startIndex;
        int startDifficulty;
    };
    // The start index counts from 0, so chapter 9 is requested as 8. With no difficulty stored, 1
    // is used; that row comes first, while the settings are still untouched by the others.
    const Case cases[] = {{1, -1, 0, 1}, {9, 2, 8, 2}, {35, 0, 34, 0}};
    bindKeys();
    EmulatorHost& host = EmulatorHost::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE("chapter " + std::to_string(c.lastChapter));
        if (c.difficulty >= 0) {
            CCUserDefault::sharedUserDefault()->setIntegerForKey("difficulty", c.difficulty);
        }
        // The flag, the ready mark and the parameters are set to values the start must replace, so
        // leftovers from the row before cannot satisfy the checks.
        CCUserDefault::sharedUserDefault()->setBoolForKey("isFirstLaunch", false);
        host.inputSource.ready = false;
        host.startParameters = {7, 7, 7, 7};
        QMSelectMode* select = open(c.lastChapter, bitsOf({1, c.lastChapter, 20}));
        CocosDenshion::SimpleAudioEngine::sharedEngine()->clearRecordedCalls();

        press("btn_a_keyboard");
        {
            // The start request is shared under this mutex. The braces end the lock before the
            // test goes on to send more keys.
            std::lock_guard<std::recursive_mutex> lock(host.startRequestMutex);
            EXPECT_TRUE(host.inputSource.ready);
            EXPECT_EQ(host.inputSource.localPlayer, 1);
            EXPECT_EQ(host.startParameters, (std::array<int32_t, 4>{-1, -1, c.startIndex, c.startDifficulty}));
        }
        EXPECT_TRUE(CCUserDefault::sharedUserDefault()->getBoolForKey("isFirstLaunch", false));
        EXPECT_EQ(CocosDenshion::SimpleAudioEngine::sharedEngine()->recordedCalls(),
                  (std::vector<std::string>{"stopBackgroundMusic"}));
        // All of this happens within the key press, before another frame has run.
        EXPECT_EQ(events, (std::vector<std::string>{"click", "stop music", "built in-game scene", "hide"}));
        // The screen empties itself at once, although it stays the running scene until the next
        // frame.
        EXPECT_EQ(select->getChildrenCount(), 0u);
        // Left, right and confirm are removed early; down and up stay until the screen exits.
        EXPECT_FALSE(keyHandlerTable().hasHandler(VK_LEFT));
        EXPECT_FALSE(keyHandlerTable().hasHandler(VK_RIGHT));
        EXPECT_FALSE(keyHandlerTable().hasHandler(VK_RETURN));
        // Keys still registered until the exit do nothing now.
        EXPECT_TRUE(keyHandlerTable().hasHandler(VK_DOWN));
        press("pad_down_keyboard");
        EXPECT_EQ(select->keyTarget(), QMSelectMode::kChapterTarget);
        // Called directly, to show that the screen's own methods are inert after leaving. A second
        // start would have added to the four events.
        select->slideToNext(nullptr);
        select->slideToPrevious(nullptr);
        select->startSelectedLevel(nullptr);
        EXPECT_EQ(events.size(), 4u);

        // This frame swaps the scenes, and with the exit the remaining key callbacks go.
        frames(1);
        EXPECT_NE(CCDirector::sharedDirector()->getRunningScene()->getChildByTag(builtTags["in-game scene"]), nullptr);
        EXPECT_FALSE(keyHandlerTable().hasHandler(VK_DOWN));
        EXPECT_EQ(currentEmulatorHandler, &gameHandler) << "the game's scene keeps the handler role";
        CCUserDefault::sharedUserDefault()->setIntegerForKey("difficulty", 1);
    }

    // Without stored bindings every key callback sits at code 0, and the
    // early removal finds them there too.
    settings.reset();
    QMSelectMode* select = open(9, bitsOf({9}));
    EXPECT_TRUE(keyHandlerTable().hasHandler(0));
    // Removal goes by key code, and with all callbacks sharing code 0 nothing is left there,
    // unlike above, where down had a code of its own.
    select->startSelectedLevel(nullptr);
    EXPECT_FALSE(keyHandlerTable().hasHandler(0));
}

TEST_F(LevelSelectTest, ClickingTheMiddlePictureStartsTheChapterTheCarouselMovesTo)
{
    QMSelectMode* select = open(9, bitsOf({9, 12}));
    select->slideToNext(nullptr);
    // One frame begins the slide to 12 but leaves it far from finished when the click comes.
    frames(1);
    // The picture's middle, in the window: the background is centred there.
    view.pressAt(512, 384);
    // Menu items act on release, so both halves of the click are needed.
    view.releaseAt(512, 384);
    std::lock_guard<std::recursive_mutex> lock(EmulatorHost::instance().startRequestMutex);
    // Index 11 is chapter 12; a result of 8 would mean that the chapter being left was started.
    EXPECT_EQ(EmulatorHost::instance().startParameters[2], 11);
}

TEST_F(LevelSelectTest, BackAndTheHostsQuitReturnToTheMainMenu)
{
    // A row tells how to leave, which events must come during the call and which only with the
    // next frame. The two boolean columns are the settings expected afterwards.
    struct Case {
        const char* name;
        void (*leave)(QMSelectMode*);
        bool firstLaunch;
        std::vector<std::string> immediately;
        std::vector<std::string> atTheNextTick;
        bool alert;
    };
    const std::vector<std::string> toMenu = {"built main menu", "show"};
    // Going back acts at once, while the host's quit only schedules the return. In the last row
    // back() leaves first, so the scheduled return finds the screen gone and must not build a
    // second menu.
    const Case cases[] = {
        {"back button",
         [](QMSelectMode* s) { s->backButton()->activate(); },
         false,
         {"back sound", "built main menu", "show"},
         {},
         false},
        {"keypad back",
         [](QMSelectMode* s) { s->keyBackClicked(); },
         false,
         {"back sound", "built main menu", "show"},
         {},
         false},
        {"quit", [](QMSelectMode* s) { s->quit(); }, true, {}, toMenu, false},
        {"alert and quit", [](QMSelectMode* s) { s->alertAndQuit(); }, true, {}, toMenu, true},
        // A return already scheduled does nothing once the screen has left.
        {"quit, then back",
         [](QMSelectMode* s) { s->quit(), s->back(); },
         false,
         {"back sound", "built main menu", "show"},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.reset();
        // Stored as the opposite of what is expected, so the check only passes if leaving really
        // writes the flag.
        CCUserDefault::sharedUserDefault()->setBoolForKey("isFirstLaunch", !c.firstLaunch);
        QMSelectMode* select = open(9, bitsOf({3, 9, 12}));
        c.leave(select);
        EXPECT_EQ(events, c.immediately);
        events.clear();
        frames(1);
        EXPECT_EQ(events, c.atTheNextTick);
        // A menu built during the previous frame needs one more to become the running scene.
        frames(1);
        // The default is the wrong value as well, so a missing entry fails too.
        EXPECT_EQ(CCUserDefault::sharedUserDefault()->getBoolForKey("isFirstLaunch", !c.firstLaunch), c.firstLaunch);
        EXPECT_EQ(CCUserDefault::sharedUserDefault()->getBoolForKey("showAlertView", false), c.alert);
        EXPECT_NE(CCDirector::sharedDirector()->getRunningScene()->getChildByTag(builtTags["main menu"]), nullptr);
        EXPECT_EQ(currentEmulatorHandler, nullptr);
    }
}

TEST_F(LevelSelectTest, AMissingChapterPictureIsStoodInForByAPlainOne)
{
    // This is the picture of chapter 12. It has to go before the screen opens, since opening loads
    // the neighbours' pictures too.
    fs::remove(folder / "thumbs/Citadel_34.png");
    QMSelectMode* select = open(9, bitsOf({9, 12, 20}));
    EXPECT_EQ(slots(select), (std::vector<int>{-1, -1, 9, 0, 20}));
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "cannot load the chapter picture thumbs/Citadel_34"),
              logLines.end());
    select->slideToNext(nullptr);
    frames(6);
    EXPECT_EQ(select->currentChapter(), 12);
    EXPECT_EQ(chapterIn(select, 0), 0);
    EXPECT_EQ(select->picture(0)->getContentSize().width, QMSelectMode::kDefaultPictureWidth);
    EXPECT_EQ(select->picture(0)->getContentSize().height, QMSelectMode::kDefaultPictureHeight);
    EXPECT_TRUE(select->leftArrow()->getIsVisible());
    EXPECT_TRUE(select->rightArrow()->getIsVisible());
    // The slots now follow the stand-in's width.
    EXPECT_FLOAT_EQ(select->picture(1)->getPosition().x, 500 + 1.1f * QMSelectMode::kDefaultPictureWidth);
}

TEST_F(LevelSelectTest, WithoutItsBackgroundTheScreenIsLaidOutInTheWindow)
{
    fs::remove(folder / "ressources/backgrounds/qm_bg_mission_1280x960.png");
    QMSelectMode* select = open(9, bitsOf({9, 12}));
    ASSERT_NE(select, nullptr);
    // The window, 1024 x 768, laid out 720 high from y 24.
    EXPECT_EQ(select->backgroundWidth(), 1024);
    // The laid out height stays 720, so the offset is (768 - 720) / 2 = 24, and the middle moves
    // to half the window's width, 512.
    EXPECT_EQ(select->backgroundHeight(), 720);
    EXPECT_EQ(select->verticalOffset(), 24);
    EXPECT_FLOAT_EQ(select->picture(1)->getPosition().x, 512 + 110);
    // Sliding must work on the fallback layout as well.
    select->slideToNext(nullptr);
    frames(6);
    EXPECT_EQ(select->currentChapter(), 12);
}

TEST_F(LevelSelectTest, TheDemoDataHoldsEveryPictureTheScreenAsksFor)
{
    // Removes the fixture's own pictures but keeps the strings, so whatever loads below comes from
    // the demo data program.
    for (const char* generated : {"thumbs", "ressources/items", "ressources/backgrounds"}) {
        fs::remove_all(folder / generated);
    }
    const std::string command = std::string(QM_DEMO_DATA_PATH) + " " + folder.path().string() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::pair<int, int> resolutions[] = {{1280, 1024}, {1920, 1080}, {1024, 768},
                                               {2560, 1200}, {1280, 768},  {1680, 1050}};
    // Opens the screen once per resolution; a background or item picture missing for one of them
    // shows up in the log check at the end.
    for (const auto& [width, height] : resolutions) {
        CCUserDefault::sharedUserDefault()->setIntegerForKey("resolutionWidth", width);
        CCUserDefault::sharedUserDefault()->setIntegerForKey("resolutionHeight", height);
        ASSERT_NE(open(1, bitsOf({1})), nullptr);
    }
    // Chapters 1 to 35 unlocked.
    const Bits everything{~1u, 0xFu};
    for (int chapter = 1; chapter <= 35; ++chapter) {
        QMSelectMode* select = open(chapter, everything);
        ASSERT_NE(select, nullptr);
        EXPECT_NE(chapterIn(select, 0), 0) << "chapter " << chapter;
        EXPECT_NE(select->backButton(), nullptr);
        EXPECT_NE(select->leftArrow(), nullptr);
    }
    // Covers both loops, and with them the neighbour pictures that the slot check does not look
    // at.
    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find("cannot load"), std::string::npos) << line;
    }
}

} // namespace
