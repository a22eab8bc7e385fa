/*
 * Lets the player pick an unlocked chapter from a sliding row of pictures and starts the game
 * there. Five slots hold the shown chapter and up to two unlocked neighbours on each side. A slide
 * changes currentChapter_, shifts the picture pointers by one slot and moves carouselLayer_; when
 * the move ends, the pictures get their resting places and the layer returns to zero. sliding_ and
 * two queue flags keep slides from overlapping. Picture names need the English texts and titles
 * need the menu language, so the order of those calls matters. Each way out passes through
 * leave(), which succeeds once.
 */
#include "QMSelectMode.h"

#include "CCUserDefault.h"
#include "CQmInterface.h"
#include "EmulatorHost.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "ScreenLinks.h"
#include "SelectionRing.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "SimpleAudioEngine.h"
#include "StringsLoader.h"

#include <mutex>
#include <vector>

using namespace cocos2d;

namespace {

constexpr const char* kBackgroundName = "qm_bg_mission";
constexpr const char* kLeftArrowPicture = "qm_arrow_left";
constexpr const char* kRightArrowPicture = "qm_arrow_right";
constexpr const char* kBackPicture = "qm_back";
constexpr const char* kTitleFont = "Thonburi";
constexpr const char* kThumbsFolder = "thumbs/";
constexpr const char* kEnglishStringsFile = "ressources/strings/qm_strings_en.xml";

// Used when no resolution is stored; the size selects the background picture.
constexpr int kDefaultResolutionWidth = 1280;
constexpr int kDefaultResolutionHeight = 960;
constexpr int kDefaultDifficulty = 1;

constexpr float kArrowScale = 0.5f;
constexpr float kBackButtonScale = 0.25f;
// The arrows bob outward and back by this share of the background width.
constexpr float kBobShare = 0.005f;
// Positions in EmulatorHost::startParameters that startSelectedLevel fills.
constexpr int kStartParameterChapter = 2;
constexpr int kStartParameterDifficulty = 3;

// Chapters sharing a title, with the fixed picture name some of them use.
struct TitleRange {
    // Both ends belong to the range; a range of one chapter has first equal to last.
    int32_t first;
    int32_t last;
    const char* key;
    const char* fixedPictureName; // null: the English title
};

// The ranges follow each other without gaps from 1 to 35. The numbers in the keys are one lower
// than the chapters: chapter 9 lies in {8, 10} and uses "playmenu_level_7_9", with "Citadel" for
// its picture. A new chapter needs a range here, or it gets the title of the first one.
constexpr TitleRange kTitleRanges[] = {
    {1, 1, "playmenu_level_0", nullptr},         {2, 4, "playmenu_level_1_3", nullptr},
    {5, 7, "playmenu_level_4_6", nullptr},       {8, 10, "playmenu_level_7_9", "Citadel"},
    {11, 16, "playmenu_level_10_15", "Citadel"}, {17, 27, "playmenu_level_16_26", "Citadel"},
    {28, 32, "playmenu_level_27_31", nullptr},   {33, 33, "playmenu_level_32", nullptr},
    {34, 34, "playmenu_level_33", "Palace"},     {35, 35, "playmenu_level_34", nullptr},
};

const TitleRange& titleRange(int32_t chapter)
{
    for (const TitleRange& range : kTitleRanges) {
        if (chapter >= range.first && chapter <= range.last) {
            return range;
        }
    }
    // A chapter outside the table falls back to the first entry, so callers always get a valid
    // reference.
    return kTitleRanges[0];
}

bool unlocked(int32_t chapter, const QMSelectMode::ChapterBits& bits)
{
    // Also turns away -1, the "none" of the two search functions, so buildCarousel can pass their
    // results on untested. Without this check the index into bits could be negative.
    if (chapter < QMSelectMode::kFirstChapter || chapter > QMSelectMode::kLastChapter) {
        return false;
    }
    // 32 chapters per word, lowest bit first: chapter 35 is bit 3 of word 1. The shift binds
    // tighter than the &, so the bit is moved down before it is masked.
    return (bits[chapter / 32] >> (chapter % 32) & 1u) != 0;
}

// The English texts, for picture names, while it lives; the menu language
// (the index saved at the start) is loaded again at its end.
class EnglishTexts {
public:
    // The language must be noted before the English file is loaded, because the destructor goes
    // back to it.
    EnglishTexts() : language_(StringsLoader::instance()->language())
    {
        StringsLoader::instance()->load(kEnglishStringsFile);
    }
    ~EnglishTexts() { StringsLoader::instance()->loadLanguage(language_); }
    // A copy would load the menu language a second time, perhaps while the English texts are still
    // needed.
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;

private:
    int language_;
};

// A plain grey picture of the default size.
CCSprite* placeholderPicture()
{
    const int width = static_cast<int>(QMSelectMode::kDefaultPictureWidth);
    const int height = static_cast<int>(QMSelectMode::kDefaultPictureHeight);
    CCImage image;
    // Four bytes per pixel, all set to 64; the loop below then makes each fourth byte, the alpha,
    // fully opaque.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 64);
    for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) {
        pixels[alpha] = 255;
    }
    image.initWithRgba(width, height, std::move(pixels));
    auto* texture = new CCTexture2D();
    texture->initWithImage(image, "");
    // Gives up the reference that new created; the sprite holds its own from then on.
    texture->autorelease();
    return CCSprite::spriteWithTexture(texture);
}

} // namespace

// ---- Helpers -----------------------------------------------------------------

std::string QMSelectMode::levelTitleKey(int32_t chapter, bool pictureMode)
{
    const TitleRange& range = titleRange(chapter);
    // Without a fixed name the picture is named after the title in whatever language is loaded, so
    // picture names are right only while an EnglishTexts object lives.
    if (pictureMode && range.fixedPictureName != nullptr) {
        return range.fixedPictureName;
    }
    // Despite the method's name the result is the text, not its key.
    return StringsLoader::instance()->get(range.key);
}

std::string QMSelectMode::pictureBaseName(int32_t chapter)
{
    // Keeps the index into checkpointTable within the chapters; any other number gets the first
    // chapter's picture.
    const int32_t entry = chapter >= kFirstChapter && chapter <= kLastChapter ? chapter : kFirstChapter;
    // Chapters can share a title, so the checkpoint position is part of the name: chapter 34 gives
    // "thumbs/Palace_" and its position.
    return kThumbsFolder + levelTitleKey(entry, true) + "_" + std::to_string(checkpointTable[entry].position);
}

int32_t QMSelectMode::previousUnlockedLevel(int32_t n, const ChapterBits& bits)
{
    // Starts below n, or at the last chapter when n is beyond the end. For n = -1 the loop does
    // not run and the result is -1 again.
    for (int32_t chapter = std::min(n - 1, kLastChapter); chapter >= kFirstChapter; --chapter) {
        if (unlocked(chapter, bits)) {
            return chapter;
        }
    }
    return -1;
}

int32_t QMSelectMode::nextUnlockedLevel(int32_t n, const ChapterBits& bits)
{
    // Nothing follows the last chapter; the early return also keeps n + 1 from overflowing.
    if (n >= kLastChapter) {
        return -1;
    }
    // For n = -1 the search would start at the first chapter and find one, so callers test for -1
    // before they ask for the next neighbour.
    for (int32_t chapter = std::max(n + 1, kFirstChapter); chapter <= kLastChapter; ++chapter) {
        if (unlocked(chapter, bits)) {
            return chapter;
        }
    }
    return -1;
}

const QMSelectMode::ChapterBits& QMSelectMode::chapterBits()
{
    // Read from the game state on each call, so a slide sees chapters unlocked since the screen
    // was built.
    return QmGameState::instance().chapterBits;
}

CCSprite* QMSelectMode::picture(int slot) const
{
    // Slots count from the middle: negative to the left, positive to the right. The result is null
    // for an empty slot.
    switch (slot) {
    case -2:
        return secondPrevious_;
    case -1:
        return previous_;
    case 0:
        return middle_;
    case 1:
        return next_;
    case 2:
        return secondNext_;
    default:
        return nullptr;
    }
}

float QMSelectMode::pictureWidth() const
{
    // The default serves while there is no middle picture, as when buildCarousel places the first
    // one.
    return middle_ != nullptr ? middle_->getContentSize().width : kDefaultPictureWidth;
}

// ---- Building ----------------------------------------------------------------

bool QMSelectMode::init()
{
    if (!GenericMPScene::init()) {
        return false;
    }
    previous_ = secondPrevious_ = next_ = secondNext_ = nullptr;
    const int32_t lastChapter = QmGameState::instance().lastChapter;
    // The stored chapter may lie outside the valid range, and the search functions and the picture
    // name need a real chapter.
    if (lastChapter >= kFirstChapter && lastChapter <= kLastChapter) {
        currentChapter_ = lastChapter;
    } else {
        qmLog("last chapter %d is not a chapter, chapter %d is shown", lastChapter, kFirstChapter);
        currentChapter_ = kFirstChapter;
    }
    buildCarousel();
    // From "no target" the next step lands on the chapter, so the screen opens with the chapter
    // selected. The carousel has to exist first, since this step moves the arrows and the pointer.
    keyTarget_ = kNoTarget;
    moveKeyboardSelection();
    // The role is given back in onExit.
    becomeCurrentHandler();
    return true;
}

void QMSelectMode::buildCarousel()
{
    sliding_ = previousQueued_ = nextQueued_ = false;
    // Comes first: it creates carouselLayer_ and measures the layout that all later positions use.
    addBackground();
    {
        EnglishTexts english;
        // The middle picture comes before everything else in the carousel, because its width
        // spaces the slots and the arrows.
        middle_ = addPicture(currentChapter_, slotX(0));
        // An item without a picture of its own, laid over the middle picture to make it clickable.
        // It does not slide, so whichever chapter is in the middle is the one it starts.
        chapterButton_ = CCMenuItem::itemWithTarget(this, menu_selector(QMSelectMode::startSelectedLevel));
        chapterButton_->setContentSize(middle_->getContentSize());
        chapterButton_->setPosition(middle_->getPosition());
        addMenu();

        const ChapterBits& bits = chapterBits();
        // With chapters 1, 2, 5 and 9 unlocked and 5 shown, p1 is 2, p2 is 1, n1 is 9 and n2 is
        // -1, so the outer right slot stays empty.
        const int32_t p1 = currentChapter_ > kFirstChapter ? previousUnlockedLevel(currentChapter_, bits) : -1;
        const int32_t p2 = p1 > kFirstChapter ? previousUnlockedLevel(p1, bits) : -1;
        const int32_t n1 = nextUnlockedLevel(currentChapter_, bits);
        const int32_t n2 = n1 != -1 ? nextUnlockedLevel(n1, bits) : -1;
        // Positions all use the middle picture's width, so it is placed first.
        secondPrevious_ = unlocked(p2, bits) ? addPicture(p2, slotX(-2)) : nullptr;
        // unlocked() is false for -1, which leaves the slot null.
        previous_ = unlocked(p1, bits) ? addPicture(p1, slotX(-1)) : nullptr;
        next_ = unlocked(n1, bits) ? addPicture(n1, slotX(1)) : nullptr;
        secondNext_ = unlocked(n2, bits) ? addPicture(n2, slotX(2)) : nullptr;
        showArrows();
    }
    // Outside the block above on purpose: the end of EnglishTexts has loaded the menu language
    // again, which the title needs.
    titleLabel_ = addTitle(kTitleX);
}

void QMSelectMode::addBackground()
{
    const int width = settingsStore().getIntegerForKey(SettingsKey::kResolutionWidth, kDefaultResolutionWidth);
    const int height = settingsStore().getIntegerForKey(SettingsKey::kResolutionHeight, kDefaultResolutionHeight);
    CCSprite* background = backgroundSprite(backgroundNameForResolution(kBackgroundName, width, height));
    if (background == nullptr) {
        // Without its picture the screen is laid out in a plain window-sized
        // node, so the carousel still works.
        qmLog("cannot load the level select background %s", kBackgroundName);
        // The reference from new is given up by autorelease; addChild below keeps the node alive.
        background = new CCSprite();
        background->init();
        background->autorelease();
        const CCSize window = CCDirector::sharedDirector()->getWinSize();
        // Sets the content size that is read below as the layout size.
        background->setTextureRect(CCRect(0, 0, window.width, window.height));
        background->setPosition(ccp(window.width / 2, window.height / 2));
    }
    addChild(background, 0);
    const CCSize size = background->getContentSize();
    backgroundWidth_ = size.width;
    backgroundHeight_ = size.height;
    verticalOffset_ = 0;
    if (backgroundHeight_ > kLayoutHeight) {
        // Centres the layout in a taller picture: one 240 higher than kLayoutHeight gets an offset
        // of 120.
        verticalOffset_ = (backgroundHeight_ - kLayoutHeight) / 2;
        backgroundHeight_ = kLayoutHeight;
    }

    // Pictures and titles share this layer, so one action slides them all.
    carouselLayer_ = new CCLayer();
    carouselLayer_->autorelease();
    carouselLayer_->setPosition(ccp(0, 0));
    background->addChild(carouselLayer_, 1);
}

void QMSelectMode::addMenu()
{
    backButton_ = menuItemWithRoll(kBackPicture, this, menu_selector(MenuScreen::onBackButton));
    if (backButton_ != nullptr) {
        backButton_->setScale(kBackButtonScale);
        backButton_->setPosition(ccp(0, 0));
        backButton_->setAnchorPoint(ccp(0, 0));
    }
    // chapterButton_ must exist by now, so buildCarousel makes it before calling addMenu.
    menu_ = CCMenu::menuWithItems(backButton_, chapterButton_);
    menu_->setPosition(ccp(0, 0));
    // The menu goes beside the carousel layer, not into it, so the buttons and arrows stay in
    // place during a slide.
    carouselLayer_->getParent()->addChild(menu_, 1);

    // The arrows call the same methods as the left and right keys, so clicks and presses obey the
    // same checks.
    rightArrow_ = menuItemFromImage(kRightArrowPicture, this, menu_selector(QMSelectMode::slideToNext));
    leftArrow_ = menuItemFromImage(kLeftArrowPicture, this, menu_selector(QMSelectMode::slideToPrevious));
    // Same order as arrows below: the right arrow lies to the right of the centre, the left one to
    // the left.
    const float arrowX[] = {kArrowSpacing, -kArrowSpacing};
    CCMenuItem* arrows[] = {rightArrow_, leftArrow_};
    for (int index = 0; index < 2; ++index) {
        if (arrows[index] != nullptr) {
            arrows[index]->setPosition(ccp(backgroundWidth_ / 2 + arrowX[index] * pictureWidth(), middleY()));
            arrows[index]->setScale(kArrowScale);
            menu_->addChild(arrows[index], 1);
        }
    }
}

CCSprite* QMSelectMode::addPicture(int32_t chapter, float x)
{
    // Works only while an EnglishTexts object lives, since the name may contain the English title.
    const std::string name = pictureBaseName(chapter);
    CCSprite* sprite = spriteForScreen(name.c_str());
    if (sprite == nullptr) {
        qmLog("cannot load the chapter picture %s", name.c_str());
        sprite = placeholderPicture();
    }
    sprite->setPosition(ccp(x, middleY()));
    carouselLayer_->addChild(sprite, 0);
    return sprite;
}

CCLabelTTF* QMSelectMode::addTitle(float x)
{
    // Takes currentChapter_ as it is now, so a slide sets the new chapter before it asks for the
    // title. The menu language must be loaded.
    const std::string title = levelTitleKey(currentChapter_, false);
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(title.c_str(), kTitleFont, static_cast<float>(smallFontSize(fontSize_)));
    label->setPosition(ccp(x, middleY() - kTitleBelowMiddle));
    carouselLayer_->addChild(label, 1);
    return label;
}

void QMSelectMode::showArrows()
{
    // An arrow shows only when there is a picture on its side, so this has to run after the slots
    // have been filled or shifted.
    if (leftArrow_ != nullptr) {
        leftArrow_->setIsVisible(previous_ != nullptr);
    }
    if (rightArrow_ != nullptr) {
        rightArrow_->setIsVisible(next_ != nullptr);
    }
}

// ---- Slides ------------------------------------------------------------------

void QMSelectMode::slideToNext(CCObject*)
{
    // Ignored while the back button is selected. This holds for clicks on the arrow too, as they
    // arrive here as well.
    if (leaving_ || keyTarget_ != kChapterTarget) {
        return;
    }
    if (sliding_) {
        // A flag, not a count: several presses during one slide lead to a single further slide.
        nextQueued_ = true;
        return;
    }
    const ChapterBits& bits = chapterBits();
    const int32_t next = currentChapter_ != -1 ? nextUnlockedLevel(currentChapter_, bits) : -1;
    if (next == -1) {
        return;
    }
    sliding_ = true;
    currentChapter_ = next;
    // The search starts from the new chapter. With 2, 5, 9 and 12 unlocked and 2 shown, the new
    // chapter is 5, nn is 9 and nnn is 12; the picture of 9 is usually loaded already, so only 12
    // is added.
    const int32_t nn = nextUnlockedLevel(currentChapter_, bits);
    const int32_t nnn = nn != -1 ? nextUnlockedLevel(nn, bits) : -1;

    // Placed one slot to the right, so the move brings it to where the old title stood. Title and
    // move both take their width from the old middle picture and therefore come before the
    // pointers shift.
    incomingTitle_ = addTitle(kTitleX + kSlotSpacing * pictureWidth());
    carouselLayer_->runAction(
        CCSequence::actions(CCMoveBy::actionWithDuration(kSlideDuration, ccp(-kSlotSpacing * pictureWidth(), 0)),
                            CCCallFunc::actionWithTarget(this, callfunc_selector(QMSelectMode::onSlideLeftDone))));

    // The outermost picture has no slot after the shift, and the next assignment overwrites its
    // pointer, so it is removed first.
    if (secondPrevious_ != nullptr) {
        carouselLayer_->removeChild(secondPrevious_, true);
    }
    // Runs from the outer left inwards, so each pointer is copied before it is overwritten.
    // Afterwards previous_ holds the old middle picture.
    secondPrevious_ = previous_;
    previous_ = middle_;
    middle_ = next_;
    next_ = secondNext_;
    // Its picture now belongs to next_; keeping both would put one picture in two slots.
    secondNext_ = nullptr;
    {
        EnglishTexts english;
        if (nnn != -1) {
            secondNext_ = addPicture(nnn, slotX(2));
        }
        // Fills a neighbour for which no picture was waiting, as when its chapter was unlocked
        // after the slots were last filled.
        if (next_ == nullptr && nn != -1) {
            next_ = addPicture(nn, slotX(1));
        }
    }
    showArrows();
}

void QMSelectMode::slideToPrevious(CCObject*)
{
    if (leaving_ || keyTarget_ != kChapterTarget) {
        return;
    }
    if (sliding_) {
        previousQueued_ = true;
        return;
    }
    const ChapterBits& bits = chapterBits();
    // The mirror of slideToNext: the search, the title, the move and the shift all run the other
    // way.
    const int32_t previous = currentChapter_ > kFirstChapter ? previousUnlockedLevel(currentChapter_, bits) : -1;
    if (previous == -1) {
        return;
    }
    sliding_ = true;
    currentChapter_ = previous;
    // With 2, 5, 9 and 12 unlocked and 12 shown, the new chapter is 9, pp is 5 and ppp is 2, and
    // only the picture of 2 has to be loaded.
    const int32_t pp = currentChapter_ > kFirstChapter ? previousUnlockedLevel(currentChapter_, bits) : -1;
    const int32_t ppp = pp > kFirstChapter ? previousUnlockedLevel(pp, bits) : -1;

    // One slot to the left, since the layer moves right. The width is read before middle_ changes.
    incomingTitle_ = addTitle(kTitleX - kSlotSpacing * pictureWidth());
    carouselLayer_->runAction(
        CCSequence::actions(CCMoveBy::actionWithDuration(kSlideDuration, ccp(kSlotSpacing * pictureWidth(), 0)),
                            CCCallFunc::actionWithTarget(this, callfunc_selector(QMSelectMode::onSlideRightDone))));

    if (secondNext_ != nullptr) {
        carouselLayer_->removeChild(secondNext_, true);
    }
    // Runs from the outer right inwards, for the same reason as the shift in slideToNext.
    secondNext_ = next_;
    next_ = middle_;
    middle_ = previous_;
    previous_ = secondPrevious_;
    secondPrevious_ = nullptr;
    {
        EnglishTexts english;
        // Loaded inside the block for its English name; the title above was made before it, in the
        // menu language.
        if (ppp != -1) {
            secondPrevious_ = addPicture(ppp, slotX(-2));
        }
        if (previous_ == nullptr && pp != -1) {
            previous_ = addPicture(pp, slotX(-1));
        }
    }
    showArrows();
}

void QMSelectMode::onSlideLeftDone()
{
    // Pictures take their resting places and the layer goes back to zero in one call, so no frame
    // shows one without the other.
    const float y = middleY();
    if (secondPrevious_ != nullptr) {
        secondPrevious_->setPosition(ccp(slotX(-2), y));
    }
    // Not tested for null: after a slide to the next chapter it holds the former middle picture.
    previous_->setPosition(ccp(slotX(-1), y));
    middle_->setPosition(ccp(slotX(0), y));
    if (next_ != nullptr) {
        next_->setPosition(ccp(slotX(1), y));
    }
    // Must come before updateTitle, which reads the layer's position.
    carouselLayer_->setPosition(ccp(0, 0));
    updateTitle();
    // Cleared before a queued slide is started, or that call would only queue itself again.
    sliding_ = false;
    // A queued press in this slide's direction goes first; either way no
    // press outlives the end of the slide.
    const bool again = nextQueued_;
    const bool reverse = previousQueued_;
    // Cleared before the call below, so that one press does not cause slide after slide.
    nextQueued_ = previousQueued_ = false;
    // With both flags set, the slide goes on in its direction and the reverse press is dropped.
    if (again) {
        slideToNext(nullptr);
    } else if (reverse) {
        slideToPrevious(nullptr);
    }
}

void QMSelectMode::onSlideRightDone()
{
    const float y = middleY();
    if (secondNext_ != nullptr) {
        secondNext_->setPosition(ccp(slotX(2), y));
    }
    // After a slide to the previous chapter this slot holds the former middle picture, so here it
    // is next_ that needs no test.
    next_->setPosition(ccp(slotX(1), y));
    middle_->setPosition(ccp(slotX(0), y));
    if (previous_ != nullptr) {
        previous_->setPosition(ccp(slotX(-1), y));
    }
    carouselLayer_->setPosition(ccp(0, 0));
    updateTitle();
    sliding_ = false;
    // The priority is mirrored as well: a queued press to the left wins after a slide in that
    // direction.
    const bool again = previousQueued_;
    const bool reverse = nextQueued_;
    nextQueued_ = previousQueued_ = false;
    if (again) {
        slideToPrevious(nullptr);
    } else if (reverse) {
        slideToNext(nullptr);
    }
}

void QMSelectMode::updateTitle()
{
    // The incoming title was only there for the move. The lasting label takes over its text and
    // place.
    if (incomingTitle_ != nullptr) {
        carouselLayer_->removeChild(incomingTitle_, true);
        incomingTitle_ = nullptr;
    }
    titleLabel_->setString(levelTitleKey(currentChapter_, false).c_str());
    // Subtracting the layer's x keeps the title at kTitleX on the background wherever the layer
    // stands; at rest this is just kTitleX.
    titleLabel_->setPosition(ccp(kTitleX - carouselLayer_->getPosition().x, middleY() - kTitleBelowMiddle));
}

// ---- Keys --------------------------------------------------------------------

void QMSelectMode::onEnterTransitionDidFinish()
{
    // Keys and keypad start only after the transition, so a press during it does nothing here.
    setIsKeypadEnabled(true);
    static constexpr KeyCallback<QMSelectMode> kKeyCallbacks[] = {
        {SettingsKey::kPadLeftKeyboard, &QMSelectMode::onLeftKey},
        {SettingsKey::kPadRightKeyboard, &QMSelectMode::onRightKey},
        {SettingsKey::kBtnAKeyboard, &QMSelectMode::onActionKey},
        {SettingsKey::kPadDownKeyboard, &QMSelectMode::moveKeyboardSelection},
        {SettingsKey::kPadUpKeyboard, &QMSelectMode::moveKeyboardSelection}};
    keys_.put(this, kKeyCallbacks);
    GenericMPScene::onEnterTransitionDidFinish();
}

void QMSelectMode::onExit()
{
    keys_.removeAll();
    // Undoes becomeCurrentHandler from init.
    releaseHandlerRole();
    GenericMPScene::onExit();
}

void QMSelectMode::onLeftKey()
{
    slideToPrevious(nullptr);
}

void QMSelectMode::onRightKey()
{
    slideToNext(nullptr);
}

void QMSelectMode::onActionKey()
{
    if (leaving_) {
        return;
    }
    // The action key follows the selection: the chapter starts the game, the back button leaves.
    if (keyTarget_ == kChapterTarget) {
        startSelectedLevel(nullptr);
    } else {
        back();
    }
}

void QMSelectMode::moveKeyboardSelection()
{
    if (leaving_) {
        return;
    }
    // Both keys toggle between the chapter and the back button, the chapter
    // first.
    keyTarget_ = SelectionRing{kKeyTargetCount, {}}.moved(keyTarget_, 1);
    if (keyTarget_ == kChapterTarget) {
        // The selection alternates, so the arrows were stopped in between and do not gather a
        // second movement.
        bobArrows();
        warpCursorToNode(chapterButton_);
    } else {
        for (CCMenuItem* arrow : {leftArrow_, rightArrow_}) {
            if (arrow != nullptr) {
                // The arrows move only while the left and right keys have an effect, that is while
                // the chapter is selected.
                arrow->stopAllActions();
            }
        }
        warpCursorToNode(backButton_);
    }
}

void QMSelectMode::bobArrows()
{
    // A background 1280 wide gives 6.4.
    const float outward = kBobShare * backgroundWidth_;
    const std::pair<CCMenuItem*, float> arrows[] = {{leftArrow_, -outward}, {rightArrow_, outward}};
    for (const auto& [arrow, distance] : arrows) {
        if (arrow != nullptr) {
            // The two moves cancel out, so the arrow ends each round where it began and does not
            // wander off.
            arrow->runAction(CCRepeatForever::actionWithAction(
                CCSequence::actions(CCMoveBy::actionWithDuration(kBobDuration, ccp(distance, 0)),
                                    CCMoveBy::actionWithDuration(kBobDuration, ccp(-distance, 0)))));
        }
    }
}

void QMSelectMode::keyBackClicked()
{
    // Switched off first, so no second back key is accepted on the way out.
    setIsKeypadEnabled(false);
    back();
}

// ---- Leaving -----------------------------------------------------------------

bool QMSelectMode::leave()
{
    // Only the first caller gets true, so one scene change follows however many keys, clicks or
    // scheduled calls arrive.
    if (leaving_) {
        return false;
    }
    leaving_ = true;
    // The cleanup also stops running actions, so the end of a slide under way cannot call back
    // into the pointers cleared below.
    removeAllChildrenWithCleanup(true);
    titleLabel_ = incomingTitle_ = nullptr;
    carouselLayer_ = nullptr;
    menu_ = nullptr;
    // The pictures went with their parent. currentChapter_ is kept, since startSelectedLevel still
    // needs it.
    previous_ = secondPrevious_ = next_ = secondNext_ = middle_ = nullptr;
    leftArrow_ = rightArrow_ = chapterButton_ = backButton_ = nullptr;
    return true;
}

void QMSelectMode::startSelectedLevel(CCObject*)
{
    if (leaving_) {
        return;
    }
    // No further press acts on this screen; the down and up keys stay until
    // the exit.
    keys_.remove({SettingsKey::kPadLeftKeyboard, SettingsKey::kPadRightKeyboard, SettingsKey::kBtnAKeyboard});
    // Makes the main menu start its music from the beginning on the next visit, as it is stopped
    // here.
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, true);
    CocosDenshion::SimpleAudioEngine::sharedEngine()->stopBackgroundMusic(false);
    // The result can be ignored, because leaving_ was tested above.
    leave();
    playClickSound();
    stopMenuMusic();

    EmulatorHost& host = EmulatorHost::instance();
    host.requestStart();
    {
        // Held over both writes, so another thread that takes the same mutex sees both values or
        // neither.
        std::lock_guard<std::recursive_mutex> lock(host.startRequestMutex);
        // The host gets one less than the chapter number used here: chapter 5 is passed as 4.
        host.startParameters[kStartParameterChapter] = currentChapter_ - 1;
        host.startParameters[kStartParameterDifficulty] =
            settingsStore().getIntegerForKey(SettingsKey::kDifficulty, kDefaultDifficulty);
    }
    if (CCLayer* game = makeEmuSceneLayer()) {
        changeScene(game, false);
    }
}

void QMSelectMode::back()
{
    if (!leave()) {
        return;
    }
    playBackSound();
    // The music was not stopped on this screen, so the main menu must not start it over.
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, false);
    if (CCLayer* menu = makeMainMenuLayer()) {
        changeScene(menu, true);
    }
}

void QMSelectMode::returnToMainMenu(ccTime)
{
    // Does nothing when the screen is already leaving, so repeated scheduler calls have no effect.
    if (!leave()) {
        return;
    }
    // Unlike back(), this has the menu music start from its beginning, and no back sound is
    // played.
    settingsStore().setBoolForKey(SettingsKey::kIsFirstLaunch, true);
    if (CCLayer* menu = makeMainMenuLayer()) {
        changeScene(menu, true);
    }
}

void QMSelectMode::scheduleReturnToMainMenu()
{
    // The scene change runs from a scheduler tick, not inside the caller of quit or alertAndQuit.
    // The interval of 0 means the next tick.
    CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(QMSelectMode::returnToMainMenu), this, 0, false,
                                                     false);
}

void QMSelectMode::quit()
{
    scheduleReturnToMainMenu();
}

void QMSelectMode::alertAndQuit()
{
    // Stored before the return is scheduled, so the setting is in place when the main menu is
    // built.
    settingsStore().setBoolForKey(SettingsKey::kShowAlertView, true);
    scheduleReturnToMainMenu();
}
