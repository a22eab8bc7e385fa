// The GL view on the fake window system: creation, resize's full-screen state
// table, activation, the cursor, and the window procedure's routing.
#include "CCApplication.h"
#include "CCDirector.h"
#include "CCSet.h"
#include "CCTouch.h"
#include "CCUserDefault.h"
#include "SettingsKeys.h"
#include "ShellFixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using cocos2d::CCEGLView;
using cocos2d::CCUserDefault;
using shelltest::ShellFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Differs from both "true" and "false", the values the view writes, so a test can tell a setting
// that was left alone from one written as "false".
constexpr const char* kUnset = "unset";

// The sentinel is also the default, so a key that is absent and a key that was forgotten read the
// same.
std::string fullScreenSetting()
{
    return CCUserDefault::sharedUserDefault()->getStringForKey(SettingsKey::kFullScreen, kUnset);
}

// Overwrites the stored value with the sentinel instead of removing the key. Call it just before
// the step under test, so that a later read shows that step's write and no earlier one.
void forgetFullScreenSetting()
{
    CCUserDefault::sharedUserDefault()->setStringForKey(SettingsKey::kFullScreen, kUnset);
}

// The primary monitor's mode now, as "WxH".
std::string displayMode()
{
    DEVMODEW mode{};
    // The caller has to fill in dmSize before the call, because it tells the system which layout
    // of the structure it is given.
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight);
}

// GetWindowLongW returns a signed LONG, and WS_POPUP is the top bit. The cast gives the unsigned
// type that the style constants are compared in.
DWORD styleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

std::string clientSize(HWND window)
{
    // A client rectangle starts at 0,0, so right and bottom are the width and height themselves.
    RECT client{};
    GetClientRect(window, &client);
    return std::to_string(client.right) + "x" + std::to_string(client.bottom);
}

class ViewTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so that the sentinel is in place when the test body starts,
        // whatever the base's set-up does to the settings.
        ShellFixture::SetUp();
        forgetFullScreenSetting();
    }

    // Full screen at 800x600, entered by a resize.
    CCEGLView* fullScreenView()
    {
        // The request has to be set before the resize, which uses it up. The window is shown first
        // because the style tables expect WS_VISIBLE. The entry itself writes the setting, so the
        // sentinel is put back before returning and callers see just the writes they cause.
        CCEGLView* view = makeView(800, 600);
        ShowWindow(view->getHWnd(), SW_SHOW);
        view->setFullScreenRequested(true);
        view->resize(800, 600);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_TRUE(view->isFullScreen());
        forgetFullScreenSetting();
        return view;
    }

    // Sends the window system's events and takes every message, as the loop.
    void pump()
    {
        MSG msg{};
        // A quit message ends the loop, but PM_REMOVE has taken it from the queue by then, so it
        // cannot be peeked again afterwards.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
            // Key-downs yield their character messages here. Those are posted to the queue, so a
            // later turn of this same loop takes them.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // Queues the event and delivers nothing; pump() has to follow. Several calls before one pump
    // arrive in the order they were queued, which is how a modifier comes to be held when the next
    // key goes down.
    void key(int glfwKey, int action)
    {
        win32::Event event;
        event.kind = win32::Event::Kind::Key;
        // The number the fake gives the test's window, the same 1 that appears in logged calls
        // such as "resize 1 640x480".
        event.window = 1;
        event.key = glfwKey;
        event.action = action;
        script->events.push_back(event);
    }
};

TEST_F(ViewTest, CreateMakesAHiddenWindowOfTheClientSizeWithAContextAndCentredViewport)
{
    CCEGLView* view = makeView(800, 600);
    HWND window = view->getHWnd();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(styleOf(window) & WS_VISIBLE);
    EXPECT_EQ(clientSize(window), "800x600");
    // Compared whole and not masked, so an extra bit such as WS_VISIBLE would fail here.
    EXPECT_EQ(styleOf(window), CCEGLView::kWindowedStyle);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), CCEGLView::kWindowedExStyle);
    EXPECT_TRUE(view->hasGLContext());
    EXPECT_EQ(view->viewport().right - view->viewport().left, 800);
    EXPECT_EQ(view->viewport().bottom - view->viewport().top, 600);
    EXPECT_EQ(view->getSize().width, 800.0f);
    // A windowed creation leaves the setting alone; the full-screen creation in the next test
    // writes it, even when it falls back.
    EXPECT_EQ(fullScreenSetting(), kUnset);
    // A second Create is refused while the view has its window.
    EXPECT_FALSE(view->Create(L"again", 640, 480));
}

TEST_F(ViewTest, CreateInFullScreenTakesTheDisplayModeOrFallsBackToAWindow)
{
    struct Case {
        int width;
        int height;
        bool fullScreen;
        DWORD style;
        const char* setting;
        const char* mode;
    };
    // The display offers 1024x768 but not 1000x700. The second row therefore ends as a plain
    // hidden window with the desktop's mode unchanged, and the setting is turned to "false" to
    // match.
    const Case cases[] = {
        // The creation's own resize re-applies the mode with the bare popup style.
        {1024, 768, true, WS_POPUP | WS_VISIBLE, "true", "1024x768"},
        {1000, 700, false, CCEGLView::kWindowedStyle, "false", "1280x1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        forgetFullScreenSetting();
        CCEGLView* view = makeView(c.width, c.height, true);
        EXPECT_EQ(view->isFullScreen(), c.fullScreen);
        EXPECT_EQ(styleOf(view->getHWnd()), c.style);
        EXPECT_EQ(fullScreenSetting(), c.setting);
        EXPECT_EQ(displayMode(), c.mode);
        // Released inside the loop, so that the next row creates its own view and starts from the
        // desktop's mode.
        view->release();
        EXPECT_EQ(displayMode(), "1280x1024") << "leaving the view gives the desktop its mode";
    }
}

TEST_F(ViewTest, ResizeStateTable)
{
    // The rows compare complete styles. A window that enters full screen carries the two clip
    // bits, while one already in full screen that takes a new size ends with the bare popup style.
    // Leaving full screen is expected to give the union of the entered and the windowed bits.
    const DWORD windowed = CCEGLView::kWindowedStyle | WS_VISIBLE;
    const DWORD enteredFullScreen = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    struct Case {
        const char* name;
        bool startFullScreen;
        bool requested;
        int width;
        int height;
        bool fullScreen;
        const char* setting;
        DWORD style;
        const char* mode;
    };
    // The request is a toggle, not a target state: with it set, a window enters full screen and a
    // full-screen view leaves it. Without it the view keeps its state, unless the display lacks
    // the size. For example, full screen at 800x600 resized to 1000x700 with no request ends as a
    // window with "false" stored and the desktop back at 1280x1024.
    const Case cases[] = {
        {"window, toggle, mode exists", false, true, 800, 600, true, "true", enteredFullScreen, "800x600"},
        {"window, toggle, no such mode", false, true, 1000, 700, false, "false", windowed, "1280x1024"},
        {"window, no toggle", false, false, 1024, 768, false, kUnset, windowed, "1280x1024"},
        {"full screen, toggle", true, true, 800, 600, false, "false", enteredFullScreen | windowed, "1280x1024"},
        {"full screen, new size", true, false, 1024, 768, true, "true", WS_POPUP | WS_VISIBLE, "1024x768"},
        {"full screen, new size refused", true, false, 1000, 700, false, "false", enteredFullScreen | windowed,
         "1280x1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCEGLView* view = nullptr;
        if (c.startFullScreen) {
            view = fullScreenView();
        } else {
            view = makeView(800, 600);
            ShowWindow(view->getHWnd(), SW_SHOW);
        }
        // Set after the starting state is reached, because fullScreenView() makes a request of its
        // own and its resize uses that up.
        view->setFullScreenRequested(c.requested);
        view->resize(c.width, c.height);
        EXPECT_EQ(view->isFullScreen(), c.fullScreen);
        EXPECT_EQ(fullScreenSetting(), c.setting);
        EXPECT_EQ(styleOf(view->getHWnd()), c.style);
        EXPECT_EQ(displayMode(), c.mode);
        // The client gets the requested size in every row, including those where the display
        // refuses the mode and the view ends as a window.
        EXPECT_EQ(clientSize(view->getHWnd()), std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(view->getSize().width, static_cast<float>(c.width));

        // The request is used up: the same resize again changes nothing.
        forgetFullScreenSetting();
        // Marks the current end of the call log; callsSince(before) then gives just what the
        // repeated resize adds.
        size_t before = script->calls.size();
        view->resize(c.width, c.height);
        EXPECT_EQ(view->isFullScreen(), c.fullScreen);
        // Silence is asked of windowed results alone. In full screen a resize without a toggle
        // still writes the setting, as the "full screen, new size" row shows.
        if (!c.fullScreen) {
            EXPECT_EQ(fullScreenSetting(), kUnset);
            EXPECT_THAT(callsSince(before), IsEmpty()) << "a client of the size already is not fitted again";
        }
        // The view goes before the setting is forgotten, so the next row starts with the desktop's
        // mode and the sentinel.
        view->release();
        forgetFullScreenSetting();
    }
}

TEST_F(ViewTest, ResizeFitsTheWindowOnlyWhenTheClientSizeDiffers)
{
    CCEGLView* view = makeView(800, 600);
    size_t before = script->calls.size();
    view->resize(800, 600);
    EXPECT_THAT(callsSince(before), IsEmpty());
    // Drops what creating the view may have logged, so the one line expected below comes from the
    // resize to 640x480.
    logged.clear();
    view->resize(640, 480);
    EXPECT_THAT(callsSince(before), ElementsAre("resize 1 640x480"));
    EXPECT_THAT(logged, ElementsAre("640x480"));
    EXPECT_EQ(view->viewport().right, 640);

    // Once the director shows the view, a resize reshapes its projection.
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(view);
    view->resize(1024, 768);
    EXPECT_EQ(director->getWinSize().width, 1024.0f);
    EXPECT_EQ(director->getWinSize().height, 768.0f);
    // The director is shared by the whole process and outlives this test, so it must not keep the
    // view.
    director->setOpenGLView(nullptr);
}

TEST_F(ViewTest, ActivationReappliesTheModeOnlyAfterTheFirstAndOnlyInFullScreen)
{
    CCEGLView* view = fullScreenView();
    HWND window = view->getHWnd();
    ASSERT_EQ(displayMode(), "800x600");
    // With no mode given, the display returns to its default, 1280x1024. The view is not told, so
    // it still counts itself as full screen at 800x600, and any later return to 800x600 must come
    // from an activation.
    ChangeDisplaySettingsW(nullptr, 0); // the desktop's mode, as after a switch elsewhere
    // SendMessageW runs the window procedure before it returns, so the effects can be checked at
    // once without pump().
    SendMessageW(window, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(displayMode(), "1280x1024") << "the first activation never switches";

    // Losing the focus minimises the window but leaves the display's mode and the full-screen
    // state alone. The next activation relies on that state to know that it has a mode to put
    // back.
    SendMessageW(window, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(displayMode(), "1280x1024");
    EXPECT_TRUE(view->isFullScreen()) << "still full screen while minimised";
    EXPECT_TRUE(styleOf(window) & WS_MINIMIZE);

    SendMessageW(window, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(displayMode(), "800x600");
    EXPECT_TRUE(view->isFullScreen());
    // Putting the same mode back is not a change of the user's choice, so nothing is written to
    // the setting.
    EXPECT_EQ(fullScreenSetting(), kUnset);
    // The log gives message numbers in hexadecimal: 7 is WM_SETFOCUS and 8 is WM_KILLFOCUS. Held
    // keys are released before the loss of focus is forwarded.
    EXPECT_THAT(parts.log, ElementsAre("game 7", "release-keys", "game 8", "game 7"));
}

TEST_F(ViewTest, AWindowedViewIsNotTouchedByActivation)
{
    CCEGLView* view = makeView(800, 600);
    HWND window = view->getHWnd();
    ShowWindow(window, SW_SHOW);
    // Taken after ShowWindow, so that showing the window does not count against the view.
    size_t before = script->calls.size();
    for (UINT message : {WM_SETFOCUS, WM_KILLFOCUS, WM_SETFOCUS}) {
        SendMessageW(window, message, 0, 0);
    }
    EXPECT_THAT(callsSince(before), IsEmpty());
    EXPECT_EQ(displayMode(), "1280x1024");
    EXPECT_THAT(parts.log, ElementsAre("game 7", "release-keys", "game 7"))
        << "input lost is forwarded in full screen only; held keys are released in any mode";
}

TEST_F(ViewTest, AReactivationTheDisplayRefusesFallsBackToAWindow)
{
    CCEGLView* view = fullScreenView();
    HWND window = view->getHWnd();
    // The first activation does not re-apply the mode, so one round of gaining and losing the
    // focus has to come before the refusal can be met.
    SendMessageW(window, WM_SETFOCUS, 0, 0);
    SendMessageW(window, WM_KILLFOCUS, 0, 0);
    script->monitors.front().modes.clear(); // the display offers no mode any more
    SendMessageW(window, WM_SETFOCUS, 0, 0);
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_EQ(fullScreenSetting(), "false");
    // Masked, because the window may keep bits from full screen; what matters is that every
    // windowed bit is present.
    EXPECT_EQ(styleOf(window) & CCEGLView::kWindowedStyle, CCEGLView::kWindowedStyle);
    EXPECT_EQ(displayMode(), "1280x1024");
}

TEST_F(ViewTest, AltReturnTogglesFullScreenAndTheSettingFollows)
{
    CCEGLView* view = makeView(800, 600);
    ShowWindow(view->getHWnd(), SW_SHOW);
    // The first pass enters full screen from the window and the second leaves it, both through the
    // same four key events.
    for (const char* expected : {"true", "false"}) {
        SCOPED_TRACE(expected);
        // Alt must already be down when Return is pressed. Both are let go again so that the
        // second pass sends fresh presses.
        key(GLFW_KEY_LEFT_ALT, GLFW_PRESS);
        key(GLFW_KEY_ENTER, GLFW_PRESS);
        key(GLFW_KEY_ENTER, GLFW_RELEASE);
        key(GLFW_KEY_LEFT_ALT, GLFW_RELEASE);
        pump();
        EXPECT_EQ(fullScreenSetting(), expected);
        EXPECT_EQ(view->isFullScreen(), std::string(expected) == "true");
    }
    EXPECT_EQ(styleOf(view->getHWnd()) & CCEGLView::kWindowedStyle, CCEGLView::kWindowedStyle)
        << "caption, system menu and minimise box come back";
    // Hexadecimal 112 is WM_SYSCOMMAND. It reaches the game once per pass, so the toggle does not
    // swallow it.
    EXPECT_EQ(std::count(parts.log.begin(), parts.log.end(), "game 112"), 2);

    view->resize(1000, 700); // a size the display cannot take
    key(GLFW_KEY_LEFT_ALT, GLFW_PRESS);
    key(GLFW_KEY_ENTER, GLFW_PRESS);
    pump();
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_EQ(fullScreenSetting(), "false");
}

// Windows keeps a display count and shows the cursor while it is zero or more. Repeated calls to
// the view must not pile up in it, or one showCursor() would no longer undo several hideCursor()
// calls.
TEST_F(ViewTest, TheCursorCountMovesOneStepEitherWay)
{
    CCEGLView* view = makeView();
    // ShowCursor has no form that just reads the count. One step up and one down leaves it as it
    // was, and the second call returns it: at -1 the pair goes to 0 and back to -1.
    auto count = [] {
        ShowCursor(TRUE);
        return ShowCursor(FALSE);
    };
    view->showCursor();
    EXPECT_EQ(count(), 0);
    view->hideCursor();
    view->hideCursor();
    EXPECT_EQ(count(), -1);
    view->showCursor();
    view->showCursor();
    EXPECT_EQ(count(), 0);
}

// Scene y counts up from the bottom of the view and screen y down from the top. In a view 600
// high, y 20 is 600 - 20 = 580 below the top edge. With the window at 100,50 the cursor lands at
// 110,630.
TEST_F(ViewTest, SetCursorPosTakesScenePointsWithYUp)
{
    CCEGLView* view = makeView(800, 600);
    // SWP_NOSIZE makes the two zero sizes ignored, so the client stays 800x600 and the flip below
    // still uses 600.
    SetWindowPos(view->getHWnd(), nullptr, 100, 50, 0, 0, SWP_NOSIZE);
    view->setCursorPos(10.0f, 20.0f);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 110);
    EXPECT_EQ(cursor.y, 50 + 580);
}

TEST_F(ViewTest, CenteringWithoutAWindowDoesNothing)
{
    // Takes the shared view without calling Create, so it has no window yet.
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    ASSERT_EQ(view->getHWnd(), nullptr);
    const size_t calls = script->calls.size();
    // A Win32 call given a null window would fail and leave its error code here. Clearing it first
    // lets the check below detect such a call even if the fake logs nothing.
    SetLastError(ERROR_SUCCESS);
    view->centerWindow();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "no call on a window that does not exist";
    EXPECT_THAT(callsSince(calls), IsEmpty());
}

TEST_F(ViewTest, CenterWindowPlacesTheWindowInTheMiddleOfTheDesktop)
{
    CCEGLView* view = makeView(800, 600);
    view->centerWindow();
    RECT rect{};
    GetWindowRect(view->getHWnd(), &rect);
    EXPECT_EQ(rect.left, (1280 - 800) / 2);
    EXPECT_EQ(rect.top, (1024 - 600) / 2);
    // At the full desktop size both margins come to zero: (1280 - 1280) / 2 = 0.
    view->resize(1280, 1024);
    view->centerWindow();
    GetWindowRect(view->getHWnd(), &rect);
    EXPECT_EQ(rect.left, 0) << "a window as wide as the desktop goes to its edge";
}

// Writes one line per callback: the callback's name, then the number and whole-point position of
// each touch in the set, as in "began 0 10,20". Several touches in one set would share a line, so
// the log also shows how they were grouped.
class RecordingTouches : public cocos2d::EGLTouchDelegate {
public:
    void touchesBegan(cocos2d::CCSet* touches, cocos2d::CCEvent*) override { add("began", touches); }
    void touchesMoved(cocos2d::CCSet* touches, cocos2d::CCEvent*) override { add("moved", touches); }
    void touchesEnded(cocos2d::CCSet* touches, cocos2d::CCEvent*) override { add("ended", touches); }
    void touchesCancelled(cocos2d::CCSet* touches, cocos2d::CCEvent*) override { add("cancelled", touches); }
    void add(const char* what, cocos2d::CCSet* touches)
    {
        std::string line = what;
        for (cocos2d::CCObject* object : *touches) {
            // The set hands out plain CCObject pointers; the cast relies on the view putting
            // nothing but touches in it.
            auto* touch = static_cast<cocos2d::CCTouch*>(object);
            cocos2d::CCPoint point = touch->locationInView();
            line += " " + std::to_string(touch->view()) + " " + std::to_string(static_cast<int>(point.x)) + "," +
                    std::to_string(static_cast<int>(point.y));
        }
        log.push_back(line);
    }
    std::vector<std::string> log;
};

TEST_F(ViewTest, TouchZeroComesFromTheLeftButtonAloneInsideTheViewport)
{
    CCEGLView* view = makeView(800, 600);
    HWND window = view->getHWnd();
    RecordingTouches touches;
    view->setTouchDelegate(&touches);
    struct Step {
        UINT message;
        WPARAM keys;
        int x;
        int y;
    };
    // The steps share one window and their order matters. A move or release counts only after an
    // accepted press, and the press at 10,20 is the first that is accepted. The move with Shift
    // held is skipped without ending the touch, so the move to 30,40 and the release still follow.
    const Step steps[] = {
        {WM_LBUTTONUP, 0, 5, 5},                         // no press: nothing
        {WM_MOUSEMOVE, MK_LBUTTON, 5, 5},                // not captured: nothing
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 5, 5},   // with Shift: nothing
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 5, 5}, // with Ctrl: nothing
        {WM_LBUTTONDOWN, MK_LBUTTON, 900, 5},            // outside: nothing
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, 11, 21}, // not the left button alone
        {WM_MOUSEMOVE, MK_LBUTTON, 30, 40},
        {WM_LBUTTONUP, 0, 31, 41},
        {WM_MOUSEMOVE, MK_LBUTTON, 50, 50}, // released: nothing
    };
    for (const Step& step : steps) {
        // Ignored steps return 0 as well, so the result does not tell whether a touch was made;
        // the log does.
        EXPECT_EQ(SendMessageW(window, step.message, step.keys, MAKELPARAM(step.x, step.y)), 0);
    }
    EXPECT_THAT(touches.log, ElementsAre("began 0 10,20", "moved 0 30,40", "ended 0 31,41"));
    EXPECT_FALSE(view->isCaptured());
    // The release must also give the mouse capture back to the system, or this window would go on
    // receiving the mouse.
    EXPECT_EQ(GetCapture(), nullptr);
    // The delegate is a local of this test, so it is detached before it goes out of scope and
    // leaves the view a dangling pointer.
    view->setTouchDelegate(nullptr);
}

TEST_F(ViewTest, KeysAndCharactersReachTheKeypadAndTextInput)
{
    CCEGLView* view = makeView();
    struct Case {
        std::vector<std::pair<int, int>> keys; // GLFW key, action
        std::vector<std::string> expected;
    };
    // F1 and F2 reach the keypad with either Shift held, and F1 alone does nothing. Backspace
    // deletes, Return inserts a line feed and Tab inserts nothing.
    const Case cases[] = {
        {{{GLFW_KEY_F1, GLFW_PRESS}}, {}},
        {{{GLFW_KEY_LEFT_SHIFT, GLFW_PRESS}, {GLFW_KEY_F1, GLFW_PRESS}}, {"keypad 1"}},
        {{{GLFW_KEY_RIGHT_SHIFT, GLFW_PRESS}, {GLFW_KEY_F2, GLFW_PRESS}}, {"keypad 2"}},
        {{{GLFW_KEY_BACKSPACE, GLFW_PRESS}}, {"delete"}},
        {{{GLFW_KEY_ENTER, GLFW_PRESS}}, {"text \n"}},
        {{{GLFW_KEY_TAB, GLFW_PRESS}}, {}},
    };
    for (const Case& c : cases) {
        parts.log.clear();
        for (auto [glfwKey, action] : c.keys) {
            key(glfwKey, action);
        }
        pump();
        // Releases every key of the case. A Shift left down would turn a later plain key into a
        // shifted one. The log is compared after this, so the releases must add nothing to it.
        for (auto [glfwKey, action] : c.keys) {
            key(glfwKey, GLFW_RELEASE);
        }
        pump();
        EXPECT_EQ(parts.log, c.expected);
    }

    // Characters arrive as UTF-16 units and leave as UTF-8: 0xE9 takes two bytes and 0x20AC three.
    // An empty expectation means that no text call is made, as for the control character 0x07;
    // 0x7F does pass.
    const std::pair<WPARAM, std::string> characters[] = {
        {'a', "text a"}, {0x7F, "text \x7f"}, {0xE9, "text \xC3\xA9"}, {0x20AC, "text \xE2\x82\xAC"}, {0x07, ""},
    };
    for (const auto& [character, expected] : characters) {
        parts.log.clear();
        SendMessageW(view->getHWnd(), WM_CHAR, character, 1);
        EXPECT_EQ(parts.log, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
    }
    parts.log.clear();
    // The first half gives 0xD83D - 0xD800 = 0x3D and the second 0xDE00 - 0xDC00 = 0x200. Together
    // they make 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes in UTF-8. The first half
    // inserts nothing by itself, so the log has a single entry.
    SendMessageW(view->getHWnd(), WM_CHAR, 0xD83D, 1); // U+1F600 as a surrogate pair
    SendMessageW(view->getHWnd(), WM_CHAR, 0xDE00, 1);
    EXPECT_THAT(parts.log, ElementsAre("text \xF0\x9F\x98\x80"));

    // A first half followed by an ordinary character is dropped: the next
    // lone second half pairs with nothing and inserts nothing.
    const std::pair<WPARAM, std::string> ordinary[] = {{'a', "text a"}, {0xE9, "text \xC3\xA9"}};
    // Tried with a one-byte and a two-byte character, since both must clear the half that is
    // waiting.
    for (const auto& [character, expected] : ordinary) {
        parts.log.clear();
        SendMessageW(view->getHWnd(), WM_CHAR, 0xD83D, 1);
        SendMessageW(view->getHWnd(), WM_CHAR, character, 1);
        SendMessageW(view->getHWnd(), WM_CHAR, 0xDE00, 1);
        EXPECT_THAT(parts.log, ElementsAre(expected));
    }
}

// Records the two life-cycle calls in a log separate from the shell parts' log, so the table can
// check each route by itself.
class ForegroundApplication : public CCApplication {
public:
    void applicationDidEnterBackground() override { log.push_back("background"); }
    void applicationWillEnterForeground() override { log.push_back("foreground"); }
    std::vector<std::string> log;
};

TEST_F(ViewTest, WindowProcedureTable)
{
    ForegroundApplication application;
    CCEGLView* view = makeView();
    HWND window = view->getHWnd();
    struct Case {
        UINT message;
        WPARAM wParam;
        LRESULT result;
        std::vector<std::string> parts;
        std::vector<std::string> application;
    };
    // The view is windowed throughout, so WM_KILLFOCUS releases held keys but is not forwarded to
    // the game. WM_ERASEBKGND answers 1, which tells Windows that the background is dealt with and
    // keeps it from painting over the picture.
    const Case cases[] = {
        {WM_SIZE, SIZE_RESTORED, 0, {}, {"foreground"}},
        {WM_SIZE, SIZE_MINIMIZED, 0, {}, {"background"}},
        {WM_SETFOCUS, 0, 0, {"game 7"}, {"foreground"}},
        {WM_KILLFOCUS, 0, 0, {"release-keys"}, {"background"}},
        {WM_SYSCOMMAND, SC_KEYMENU, 0, {"game 112"}, {}},
        {WM_TOUCH, 0, 0, {"game 240"}, {}},
        {WM_ERASEBKGND, 0, 1, {}, {}},
        {WM_PAINT, 0, 0, {}, {}},
        {WM_KEYUP, VK_F1, 0, {}, {}},
        {WM_USER, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Both logs start empty for each row, so a row is judged by its own message alone.
        parts.log.clear();
        application.log.clear();
        EXPECT_EQ(SendMessageW(window, c.message, c.wParam, 0), c.result);
        EXPECT_EQ(parts.log, c.parts);
        EXPECT_EQ(application.log, c.application);
    }
    EXPECT_FALSE(view->isFullScreen()) << "Alt without Return toggles nothing";

    // Closing: forwarded, then the default destroys the window; the context
    // goes before the window, and the quit message follows.
    parts.log.clear();
    EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 0);
    // Hexadecimal 10 is WM_CLOSE. The game hears of it first, and the loss of the context is
    // reported after that.
    EXPECT_THAT(parts.log, ElementsAre("game 10", "gl-lost"));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(view->hasGLContext());
    EXPECT_EQ(view->getHWnd(), nullptr);
    // Counted after the close, because destroying the window may make calls of its own.
    size_t before = script->calls.size();
    view->swapBuffers();
    view->resize(640, 480);
    EXPECT_THAT(callsSince(before), IsEmpty()) << "nothing reaches a window that is gone";
    MSG msg{};
    // Fatal on failure, since without a message the checks below would read an empty structure. It
    // peeks directly because pump() would remove the quit message without handing it back.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(ViewTest, SwapPresentsTheWindowsBuffers)
{
    CCEGLView* view = makeView();
    size_t before = script->calls.size();
    view->swapBuffers();
    EXPECT_THAT(callsSince(before), ElementsAre("swap 1"));
}

TEST_F(ViewTest, ReleaseDropsTheContextBeforeTheWindowAndForgetsTheView)
{
    CCEGLView* view = makeView();
    size_t before = script->calls.size();
    view->release();
    // "current 0" takes the context off the thread, and it has to come before "destroy 1", while
    // the window still exists.
    EXPECT_THAT(callsSince(before), ElementsAre("current 0", "destroy 1"));
    EXPECT_EQ(FindWindowW(CCEGLView::kWindowClassName, nullptr), nullptr);
    CCEGLView* next = makeView();
    EXPECT_NE(next->getHWnd(), nullptr) << "the class registers again";
}

} // namespace
