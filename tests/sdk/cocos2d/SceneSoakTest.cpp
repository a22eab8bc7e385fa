/*
 * Runs a whole menu screen for a thousand frames, with timers, endless actions, text changes and
 * simulated presses, then leaves it and checks that its nodes and textures are gone. The pictures
 * are written to a temporary folder before the screen is made, because building the screen loads
 * them by path. Presses enter through the view, reach the menu items and end in the screen's
 * selectors. A separate test sends typed bytes through the shared input dispatcher and checks that
 * they reach just the attached field.
 */
#include "EngineTestSupport.h"
#include "TempDir.h"
#include "qmdata/PictureWriter.h"

namespace enginetest {
namespace {

// A menu screen of the usual kind: a background, picture buttons with their
// rollover pictures, label items, a scrolling text layer and bobbing arrows;
// its callbacks change texts, add and remove sprites and finally replace the
// scene from a menu selector.
class BusyScreen : public CCLayer {
public:
    // The folder must be set before init, which builds its picture paths from it. The result is
    // autoreleased, so a caller who wants to keep it past the pool must retain it.
    static BusyScreen* make(const std::string& folder)
    {
        auto* screen = new BusyScreen();
        screen->m_folder = folder;
        screen->init();
        screen->autorelease();
        return screen;
    }

    bool init() override
    {
        CCLayer::init();
        setIsTouchEnabled(true);
        CCSprite* background = CCSprite::spriteWithFile(path("background.png").c_str());
        // A 1024x768 picture centred here has its lower-left corner at (0, 0). The menu and the
        // text layer are children of the background and count from that corner, so their positions
        // equal screen positions.
        background->setPosition(ccp(512, 384));
        addChild(background, 0);

        CCMenuItemImage* play = CCMenuItemImage::itemFromNormalImage(
            path("button.png").c_str(), path("button_roll.jpg").c_str(), this, menu_selector(BusyScreen::onPlay));
        play->setPosition(ccp(512, 400));
        // Held as a plain pointer: the label item owns the title, so m_title is valid only while
        // the screen's children exist.
        m_title = CCLabelTTF::labelWithString("Play", "ressources/fonts/Pixel Arial 11.ttf", 20);
        CCMenuItemLabel* label = CCMenuItemLabel::itemWithLabel(m_title, this, menu_selector(BusyScreen::onPlay));
        // The label lies over the play button and both call onPlay, so a press there has the same
        // effect whichever item takes it.
        label->setPosition(ccp(512, 408));
        CCMenuItemImage* arrow = CCMenuItemImage::itemFromNormalImage(path("arrow.png").c_str(), nullptr, this,
                                                                      menu_selector(BusyScreen::onArrow));
        arrow->setPosition(ccp(700, 400));
        // The two moves cancel out, so the arrow swings between x 700 and 705 without drifting
        // away. At 40 wide it covers 685 to 720 at all times, which includes the test's press at
        // 700. NULL ends the variadic action list.
        arrow->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
            CCMoveBy::actionWithDuration(0.4f, ccp(5, 0)), CCMoveBy::actionWithDuration(0.4f, ccp(-5, 0)), NULL))));
        CCMenu* menu = CCMenu::menuWithItems(play, label, arrow, NULL);
        menu->setPosition(ccp(0, 0));
        background->addChild(menu, 1);

        CCLayer* text = new CCLayer();
        for (int i = 0; i < 10; ++i) {
            CCLabelTTF* line = CCLabelTTF::labelWithString(i % 3 ? "body line" : "Heading", "Thonburi-Bold", 18);
            line->setPosition(ccp(512, 300 - 30 * i));
            text->addChild(line);
        }
        // Rises by 300 once from its starting place, then repeats for good: jump to y -150, rise
        // to 150 in two seconds.
        text->runAction(CCSequence::actions(
            CCMoveBy::actionWithDuration(2, ccp(0, 300)),
            CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
                CCPlace::actionWithPosition(ccp(0, -150)), CCMoveBy::actionWithDuration(2, ccp(0, 300)), NULL))),
            NULL));
        background->addChild(text, 0);
        // The background now owns the layer, so the reference from new is given up.
        text->release();

        schedule(schedule_selector(BusyScreen::spawn), 0.25f);
        return true;
    }

    // Every quarter second: a sprite that fades in, fades out and removes itself.
    void spawn(ccTime)
    {
        CCSprite* spark = CCSprite::spriteWithFile(path("arrow.png").c_str());
        spark->setOpacity(0);
        // The counter is raised before use, so the first spark stands at x 1; the remainder keeps
        // x between 0 and 999.
        spark->setPosition(ccp(float(++m_spawned % 1000), 100));
        // Fading takes 0.2 seconds in all, less than the 0.25 between spawns, so sparks do not
        // pile up. The last step hands the spark to done.
        spark->runAction(CCSequence::actions(CCFadeIn::actionWithDuration(0.1f), CCFadeOut::actionWithDuration(0.1f),
                                             CCCallFuncN::actionWithTarget(this, callfuncN_selector(BusyScreen::done)),
                                             NULL));
        addChild(spark, 2);
        // Odd counts show "Play" and even ones "Play now", so the label's text keeps being
        // replaced while the menu is on screen.
        m_title->setString(m_spawned % 2 ? "Play" : "Play now");
    }
    // Called from the spark's own action, so the spark is removed while that action is still being
    // carried out.
    void done(CCNode* spark) { spark->removeFromParentAndCleanup(true); }
    void onArrow(CCObject*) { ++arrowClicks; }
    void onPlay(CCObject*)
    {
        unscheduleAllSelectors(); // the spawner must not touch the removed title
        // The item whose selector is running is among the nodes removed here, so the menu has to
        // cope with losing its items during the call.
        removeAllChildrenWithCleanup(true);
        CCDirector::sharedDirector()->replaceScene(CCScene::node());
    }

    int arrowClicks = 0;

private:
    std::string path(const char* name) const { return m_folder + "/" + name; }
    std::string m_folder;
    CCLabelTTF* m_title = nullptr;
    int m_spawned = 0;
};

class SceneSoakTest : public EngineTest {};

TEST_F(SceneSoakTest, AMenuSceneRunsAThousandFramesAndFreesEverything)
{
    qmtest::TempDir dir;
    qmdata::writeFile(dir / "background.png", qmdata::pngPicture(1024, 768, 10, 20, 30));
    qmdata::writeFile(dir / "button.png", qmdata::pngPicture(300, 80, 200, 200, 200, 255));
    qmdata::writeFile(dir / "button_roll.jpg", qmdata::jpegPicture(300, 80, 250, 250, 250));
    qmdata::writeFile(dir / "arrow.png", qmdata::pngPicture(40, 40, 255, 0, 0, 200));
    // Applies to the whole process, so the last line of the test turns it back on.
    CCFileUtils::setIsPopupNotify(false);

    BusyScreen* screen = runLayer(BusyScreen::make(dir.path().string()));
    // Keeps the screen alive after the scene change so that its children and its reference count
    // can still be read.
    screen->retain();
    for (int frame = 0; frame < 1000; ++frame) {
        CCDirector::sharedDirector()->mainLoopWithDelta(1.0f / 60);
        // True at frames 50, 150 and so on up to 950, which makes ten clicks. The view counts y
        // from the top: 768 - 368 = 400, the height of the arrow and the play button.
        if (frame % 100 == 50) {
            view.pressAt(700, 368); // the arrow, wherever its bob has taken it
            view.releaseAt(700, 368);
        }
    }
    EXPECT_EQ(screen->arrowClicks, 10);
    // Background, button, title and arrow make 4 and the text lines add 10, so 14 nodes have
    // something to draw, plus a spark at times.
    EXPECT_GT(renderer().lastFrame().size(), 12u);

    view.pressAt(512, 368); // Play: the selector clears the screen and replaces the scene
    view.releaseAt(512, 368);
    frames(2);
    EXPECT_EQ(screen->getChildrenCount(), 0u);
    EXPECT_EQ(screen->retainCount(), 1u) << "nothing but this test holds the old screen";
    screen->release();
    // Drops textures that nothing but the cache holds. A count of 0 afterwards therefore also
    // shows that no leaked sprite or label still uses a cached one.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 0u);
    CCFileUtils::setIsPopupNotify(true);
}

// A text field that takes typed text once attached.
class Field : public CCIMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    // The length counts bytes, not characters, and deleteBackward likewise takes off one byte.
    void insertText(const char* text, int length) override { typed.append(text, static_cast<size_t>(length)); }
    void deleteBackward() override
    {
        if (!typed.empty())
            typed.pop_back();
    }
    std::string typed;
};

TEST(IMEDispatcherTest, TypedTextReachesOnlyTheAttachedDelegate)
{
    Field first;
    Field second;
    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    // No delegate is attached yet, so this text is dropped.
    ime->dispatchInsertText("lost", 4);
    EXPECT_TRUE(first.typed.empty());
    ASSERT_TRUE(second.attachWithIME());
    ime->dispatchInsertText("ab", 2);
    ime->dispatchInsertText("\xc3\xa9", 2);
    ime->dispatchDeleteBackward();
    ime->dispatchInsertText("c", 1);
    // The two-byte letter loses its second byte to the delete, leaving "ab\xc3", and then "c" is
    // added. The literal is split because "c" is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(second.typed, "ab\xc3"
                            "c");
    EXPECT_TRUE(first.typed.empty());
    EXPECT_TRUE(second.detachWithIME());
    ime->dispatchInsertText("z", 1);
    EXPECT_EQ(second.typed, "ab\xc3"
                            "c");
}

} // namespace
} // namespace enginetest
