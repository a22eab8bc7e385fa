// Messages from the window system: what is posted, what is sent, keys,
// characters and the keyboard state as of the message being handled.
#include "Win32Fixture.h"

namespace {

using namespace win32test;
using Kind = win32::Event::Kind;
using ::testing::ElementsAre;

// These tests queue window system events through the fixture, take messages with PeekMessageW or
// drain, and compare them with what the window procedure recorded in received. Queued events turn
// into messages only when the program asks for them: input becomes posted messages, while focus,
// close and size changes call the procedure directly. Keyboard state moves forward with each
// message taken, so the order of queueing, peeking and checking matters throughout. Draining with
// true also translates and dispatches, which is what makes control characters and default handling
// appear in received.
TEST_F(FakeDesktop, InputIsPostedWhileFocusCloseAndSizeGoStraightToTheProcedure)
{
    HWND window = createWindow();
    ShowWindow(window, SW_SHOW);
    // Drops what creating and showing the window sent, so that the indices below count from the
    // first queued event.
    received.clear();
    key(GLFW_KEY_A, GLFW_PRESS);
    simple(Kind::Focus, true);
    character('a');
    simple(Kind::Close);
    win32::Event size;
    size.kind = Kind::Size;
    size.width = 800;
    size.height = 600;
    queue(size);
    simple(Kind::Focus, false);

    MSG msg{};
    // One peek works through all six queued events: the four sent messages have reached the
    // procedure by the time it returns, even those queued after the key, while the key and the
    // character wait in the queue.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_THAT(messagesOf(received), ElementsAre(WM_SETFOCUS, WM_CLOSE, WM_SIZE, WM_KILLFOCUS));
    EXPECT_EQ(received[2].wParam, SIZE_RESTORED);
    EXPECT_EQ(received[2].lParam, MAKELPARAM(800, 600));

    received.clear();
    PostMessageW(window, WM_USER, 7, 8);
    PostQuitMessage(3);
    // Posted after the quit request yet expected before WM_QUIT, which is held back until no other
    // posted message is left. WM_CHAR comes first because it is still waiting from the earlier
    // batch.
    PostMessageW(nullptr, WM_USER + 1, 0, 0);
    std::vector<MSG> rest = drain();
    EXPECT_THAT(messagesOf(rest), ElementsAre(WM_CHAR, WM_USER, WM_USER + 1, WM_QUIT));
    EXPECT_EQ(rest.back().wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)); // WM_QUIT comes once
    EXPECT_TRUE(received.empty());                              // nothing dispatched by peeking

    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_THAT(messagesOf(received), ElementsAre(WM_ERASEBKGND));
}

TEST_F(FakeDesktop, PeekFiltersAndCanLeaveTheMessageQueued)
{
    HWND window = createWindow();
    PostMessageW(window, WM_USER, 1, 0);
    PostMessageW(window, WM_USER + 5, 2, 0);
    MSG msg{};
    // The filter skips the older WM_USER message, and PM_NOREMOVE leaves the match in place, so
    // the next peek finds the same one again.
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_USER + 1, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // WM_USER lies just below the range, so it isn't reported here although it is still queued;
    // the unfiltered peek below gets it.
    EXPECT_FALSE(PeekMessageW(&msg, window, WM_USER + 1, WM_USER + 9, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
}

TEST_F(FakeDesktop, KeysBecomeVirtualKeyCodesLettersAndPunctuationByTheLayout)
{
    // One key press: the physical key, the name the layout gives it, and the expected code.
    // Letters and punctuation follow the name, so the semicolon key named "m" gives 'M', and
    // without a name the position decides. Digits, and keys such as Enter or the arrows, ignore
    // the name. The extended flag is what tells the keypad Enter from the main one, and right Ctrl
    // from left.
    struct Case {
        int glfwKey;
        const char* layoutName;
        WPARAM code;
        bool extended;
    };
    const Case cases[] = {
        {GLFW_KEY_A, "a", 'A', false},
        {GLFW_KEY_Q, "a", 'A', false}, // AZERTY: the key left of Z types 'a'
        {GLFW_KEY_W, "z", 'Z', false},
        {GLFW_KEY_Z, "", 'Z', false}, // no name: by position
        {GLFW_KEY_SEMICOLON, "m", 'M', false},
        {GLFW_KEY_M, ",", VK_OEM_COMMA, false},
        {GLFW_KEY_1, "&", '1', false}, // digits stay digits
        {GLFW_KEY_6, "-", '6', false},
        {GLFW_KEY_9, "", '9', false},
        {GLFW_KEY_SLASH, "", VK_OEM_2, false},
        {GLFW_KEY_SPACE, " ", VK_SPACE, false},
        {GLFW_KEY_ENTER, "", VK_RETURN, false},
        {GLFW_KEY_KP_ENTER, "", VK_RETURN, true},
        {GLFW_KEY_ESCAPE, "", VK_ESCAPE, false},
        {GLFW_KEY_BACKSPACE, "", VK_BACK, false},
        {GLFW_KEY_TAB, "", VK_TAB, false},
        {GLFW_KEY_LEFT, "", VK_LEFT, true},
        {GLFW_KEY_UP, "", VK_UP, true},
        {GLFW_KEY_RIGHT, "", VK_RIGHT, true},
        {GLFW_KEY_DOWN, "", VK_DOWN, true},
        {GLFW_KEY_DELETE, "", VK_DELETE, true},
        {GLFW_KEY_PAGE_DOWN, "", VK_NEXT, true},
        {GLFW_KEY_F1, "", VK_F1, false},
        {GLFW_KEY_F2, "", VK_F2, false},
        {GLFW_KEY_F12, "", VK_F12, false},
        {GLFW_KEY_KP_0, "", VK_NUMPAD0, false},
        {GLFW_KEY_KP_9, "", VK_NUMPAD9, false},
        {GLFW_KEY_KP_ADD, "", VK_ADD, false},
        {GLFW_KEY_LEFT_SHIFT, "", VK_SHIFT, false},
        {GLFW_KEY_RIGHT_SHIFT, "", VK_SHIFT, false},
        {GLFW_KEY_LEFT_CONTROL, "", VK_CONTROL, false},
        {GLFW_KEY_RIGHT_CONTROL, "", VK_CONTROL, true},
        {GLFW_KEY_PAUSE, "", VK_PAUSE, false},
    };
    createWindow();
    for (const Case& c : cases) {
        // Replaces the whole table, so a name from an earlier case can't influence this one.
        script->keyNames = {{c.glfwKey, c.layoutName}};
        key(c.glfwKey, GLFW_PRESS, 38);
        key(c.glfwKey, GLFW_RELEASE, 38);
        std::vector<MSG> messages = drain();
        // Exactly two, because this drain doesn't translate and so adds no character messages.
        ASSERT_EQ(messages.size(), 2u) << c.glfwKey;
        EXPECT_EQ(messages[0].message, WM_KEYDOWN) << c.glfwKey;
        EXPECT_EQ(messages[0].wParam, c.code) << c.glfwKey;
        EXPECT_EQ((messages[0].lParam >> 24 & 1) != 0, c.extended) << c.glfwKey;
        // Bits 16 to 23 of lParam carry the scan code; X key codes are offset by 8, so 38 - 8 =
        // 30.
        EXPECT_EQ(messages[0].lParam >> 16 & 0xFF, 30) << c.glfwKey; // X key code 38 is scan code 30
        EXPECT_EQ(messages[1].message, WM_KEYUP) << c.glfwKey;
        EXPECT_EQ(messages[1].wParam, c.code) << c.glfwKey;
    }
    // A key with no known identity yields no message at all, not one with code 0.
    key(GLFW_KEY_UNKNOWN, GLFW_PRESS);
    EXPECT_TRUE(drain().empty());
}

TEST_F(FakeDesktop, LeftAndRightModifiersAreTheGenericCodeAndEachKeysOwnState)
{
    createWindow();
    key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
    key(GLFW_KEY_RIGHT_SHIFT, GLFW_PRESS);
    key(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE);
    key(GLFW_KEY_RIGHT_SHIFT, GLFW_RELEASE);
    // The state expected right after taking each message. The generic Shift is down while either
    // side is: in the third row the left key is up, yet shift stays true because the right one is
    // held.
    struct Expect {
        UINT message;
        bool shift, left, right;
    };
    const Expect expected[] = {
        {WM_KEYDOWN, true, true, false},
        {WM_KEYDOWN, true, true, true},
        {WM_KEYUP, true, false, true},
        {WM_KEYUP, false, false, false},
    };
    MSG msg{};
    for (const Expect& e : expected) {
        // Takes one message at a time, since draining all four first would leave only the final
        // state to look at. GetKeyState reports a held key in the sign bit, hence the tests for
        // less than 0.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, e.message);
        EXPECT_EQ(msg.wParam, WPARAM(VK_SHIFT));
        EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, e.shift);
        EXPECT_EQ(GetKeyState(VK_LSHIFT) < 0, e.left);
        EXPECT_EQ(GetKeyState(VK_RSHIFT) < 0, e.right);
    }
}

TEST_F(FakeDesktop, KeyStateIsThatOfTheMessageBeingHandledNotOfTheKeyboardNow)
{
    HWND window = createWindow();
    key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
    key(GLFW_KEY_F1, GLFW_PRESS);
    key(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE);
    key(GLFW_KEY_F1, GLFW_RELEASE);
    // All four events are queued but no message has been taken, so Shift still reads as up.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0); // nothing taken yet
    drain(true);
    ASSERT_THAT(messagesOf(received), ElementsAre(WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_KEYUP));
    EXPECT_EQ(received[1].wParam, WPARAM(VK_F1));
    EXPECT_TRUE(received[1].shiftDown); // Shift+F1, though Shift is up by now
    EXPECT_FALSE(received[3].shiftDown);

    // A sent message sees the state of the last message taken.
    received.clear();
    key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    SendMessageW(window, WM_USER, 0, 0);
    EXPECT_TRUE(received.back().shiftDown);
}

TEST_F(FakeDesktop, KeyToggleFlipsOnEveryPressButNotOnRepeats)
{
    createWindow();
    key(GLFW_KEY_CAPS_LOCK, GLFW_PRESS);
    key(GLFW_KEY_CAPS_LOCK, GLFW_REPEAT);
    key(GLFW_KEY_CAPS_LOCK, GLFW_RELEASE);
    drain();
    // Bit 0 is the toggle and the sign bit means held. The first press sets the toggle, and the
    // repeat must leave it alone: had it flipped too, the value here would be 0.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    key(GLFW_KEY_CAPS_LOCK, GLFW_PRESS);
    drain();
    // The second press clears the toggle while the key is still held, leaving only the top bit.
    // The cast matches the signed 16-bit return value; a plain 0x8000 would compare as 32768 and
    // not as -32768.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), static_cast<SHORT>(0x8000));
}

TEST_F(FakeDesktop, AutoRepeatIsKeyDownsWithThePreviousStateBitAndOneKeyUp)
{
    createWindow();
    key(GLFW_KEY_RIGHT, GLFW_PRESS);
    key(GLFW_KEY_RIGHT, GLFW_REPEAT);
    key(GLFW_KEY_RIGHT, GLFW_REPEAT);
    key(GLFW_KEY_RIGHT, GLFW_RELEASE);
    std::vector<MSG> messages = drain();
    ASSERT_THAT(messagesOf(messages), ElementsAre(WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP));
    // Bit 30 says the key was already down before this message, bit 31 that it is being released.
    // A first press has neither, a repeat has the former, and a release has both.
    const LPARAM previous = LPARAM(1) << 30;
    const LPARAM transition = LPARAM(1) << 31;
    EXPECT_EQ(messages[0].lParam & (previous | transition), 0);
    EXPECT_EQ(messages[1].lParam & (previous | transition), previous);
    EXPECT_EQ(messages[2].lParam & (previous | transition), previous);
    EXPECT_EQ(messages[3].lParam & (previous | transition), previous | transition);
    for (const MSG& msg : messages) {
        // Repeats aren't merged: two repeat events give two messages with a count of 1 each.
        EXPECT_EQ(msg.lParam & 0xFFFF, 1); // repeat count
    }
}

TEST_F(FakeDesktop, AltMakesSystemKeysUnlessCtrlIsHeld)
{
    createWindow();
    script->keyNames = {{GLFW_KEY_X, "x"}};
    key(GLFW_KEY_LEFT_ALT, GLFW_PRESS);
    key(GLFW_KEY_X, GLFW_PRESS);
    key(GLFW_KEY_X, GLFW_RELEASE);
    key(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS);
    key(GLFW_KEY_X, GLFW_PRESS);
    key(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE);
    key(GLFW_KEY_LEFT_ALT, GLFW_RELEASE);
    key(GLFW_KEY_F10, GLFW_PRESS);
    std::vector<MSG> messages = drain();
    // Ctrl turns the second X press into a plain WM_KEYDOWN, and so is its own press. Its release
    // is a system key again, because by then Alt is held alone. F10 is a system key even without
    // Alt, which is why its context bit is expected clear below.
    ASSERT_THAT(messagesOf(messages), ElementsAre(WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYDOWN, WM_KEYDOWN,
                                                  WM_SYSKEYUP, WM_SYSKEYUP, WM_SYSKEYDOWN));
    EXPECT_EQ(messages[0].wParam, WPARAM(VK_MENU));
    EXPECT_EQ(messages[1].wParam, WPARAM('X'));
    EXPECT_NE(messages[1].lParam & LPARAM(1) << 29, 0); // context code: Alt is down
    EXPECT_EQ(messages[7].wParam, WPARAM(VK_F10));
    EXPECT_EQ(messages[7].lParam & LPARAM(1) << 29, 0);
}

TEST_F(FakeDesktop, AltReturnReachesTheProcedureAsKeyMenuWithReturnStillDown)
{
    createWindow();
    key(GLFW_KEY_LEFT_ALT, GLFW_PRESS);
    key(GLFW_KEY_ENTER, GLFW_PRESS);
    key(GLFW_KEY_ENTER, GLFW_RELEASE);
    key(GLFW_KEY_LEFT_ALT, GLFW_RELEASE);
    drain(true);
    // Translating the Return key-down yields WM_SYSCHAR, whose default handling sends
    // WM_SYSCOMMAND with the typed character in lParam. All of this happens before the Return
    // release is taken, so the key still counts as held at index 3.
    ASSERT_THAT(messagesOf(received),
                ElementsAre(WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSCOMMAND, WM_SYSKEYUP, WM_SYSKEYUP));
    EXPECT_EQ(received[2].wParam, WPARAM('\r'));
    // The low four bits of a WM_SYSCOMMAND wParam are reserved for the system, so they are masked
    // off before comparing.
    EXPECT_EQ(received[3].wParam & 0xFFF0, SC_KEYMENU);
    EXPECT_EQ(received[3].lParam, LPARAM('\r'));
    EXPECT_TRUE(received[3].returnDown);
}

TEST_F(FakeDesktop, AltF4ClosesTheWindowThroughTheDefaults)
{
    HWND window = createWindow();
    // Hands each message to the default procedure, which the rest depends on: the F4 key-down
    // becomes WM_SYSCOMMAND, that becomes WM_CLOSE, and the default answer to WM_CLOSE destroys
    // the window. F4 has no character, so no WM_SYSCHAR appears in between.
    procedureHook = [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); };
    key(GLFW_KEY_LEFT_ALT, GLFW_PRESS);
    key(GLFW_KEY_F4, GLFW_PRESS);
    drain(true);
    EXPECT_THAT(messagesOf(received),
                ElementsAre(WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(FakeDesktop, TranslationAddsControlCharactersOfKeysAndTypedCharactersComeAsUtf16)
{
    createWindow();
    for (int glfwKey : {GLFW_KEY_BACKSPACE, GLFW_KEY_ENTER, GLFW_KEY_ESCAPE, GLFW_KEY_TAB, GLFW_KEY_LEFT}) {
        key(glfwKey, GLFW_PRESS);
        key(glfwKey, GLFW_RELEASE);
    }
    character('a');
    character(0xE9);
    character(0x1F600);
    character(0xD800); // not a character
    drain(true);
    std::vector<WPARAM> characters;
    for (const Received& r : received) {
        if (r.message == WM_CHAR) {
            characters.push_back(r.wParam);
        }
    }
    // The first four come from Backspace, Enter, Escape and Tab; the left arrow adds none. U+1F600
    // needs two units: less 0x10000 it is 0xF600, whose upper bits 0x3D give 0xD83D and whose
    // lower ten bits 0x200 give 0xDE00. The lone surrogate 0xD800 is dropped.
    EXPECT_THAT(characters, ElementsAre(8, 13, 27, 9, 'a', 0xE9, 0xD83D, 0xDE00));
    ASSERT_GE(received.size(), 2u);
    // The character goes ahead of the key-up, although that event was queued before translation
    // took place.
    EXPECT_EQ(received[1].message, WM_CHAR); // right after its key-down
}

TEST_F(FakeDesktop, MouseButtonsAndMovesInClientCoordinatesOnePendingMoveAtMost)
{
    HWND window = createWindow();
    // Moves the window off the origin so that client and screen coordinates differ; SWP_NOSIZE
    // makes the zero width and height be ignored.
    SetWindowPos(window, nullptr, 100, 50, 0, 0, SWP_NOSIZE);
    win32::Event move;
    move.kind = Kind::CursorMove;
    move.x = 10.7;
    move.y = 20;
    queue(move);
    move.x = 30;
    move.y = 40;
    queue(move);
    win32::Event button;
    button.kind = Kind::MouseButton;
    button.key = GLFW_MOUSE_BUTTON_LEFT;
    button.action = GLFW_PRESS;
    queue(button);
    key(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS);
    button.action = GLFW_RELEASE;
    queue(button);
    std::vector<MSG> messages = drain();
    // Two moves queued back to back leave one WM_MOUSEMOVE with the later position, so (10.7, 20)
    // is never seen.
    ASSERT_THAT(messagesOf(messages), ElementsAre(WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_KEYDOWN, WM_LBUTTONUP));
    EXPECT_EQ(messages[0].lParam, MAKELPARAM(30, 40));
    EXPECT_EQ(messages[1].wParam, MK_LBUTTON);
    // The button event carries no position of its own here; the message takes the last cursor
    // position. The pt field is in screen coordinates: 100 + 30 = 130 and 50 + 40 = 90.
    EXPECT_EQ(messages[1].lParam, MAKELPARAM(30, 40));
    EXPECT_EQ(messages[1].pt.x, 130);
    EXPECT_EQ(messages[1].pt.y, 90);
    // wParam holds the state after the event: the press includes its own button, while the release
    // no longer does and shows only the Ctrl key pressed in between.
    EXPECT_EQ(messages[3].wParam, MK_CONTROL);
    DWORD pos = GetMessagePos();
    EXPECT_EQ(LOWORD(pos), 130);
    EXPECT_EQ(HIWORD(pos), 90);
}

TEST_F(FakeDesktop, WaitingEndsAtASetEventOrAQueuedMessageElseAtTheTimeout)
{
    HWND window = createWindow();
    HANDLE autoReset = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(autoReset, nullptr);
    HANDLE both[] = {autoReset, manual};
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);

    SetEvent(manual);
    SetEvent(autoReset);
    // With both events set, the lowest index wins, and only that event is consumed.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    // The auto-reset event was taken by the wait; the manual one stays set.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    // Needed before the message checks: a manual event left set would end those waits with its own
    // index.
    ResetEvent(manual);

    // Input from the window system, and messages already queued, end it too
    // (and stay queued for PeekMessageW); without the wake mask they do not.
    character('a');
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0), WAIT_TIMEOUT);
    // A wait ended by input returns the index just past the handles: 2 with two handles, and 0 for
    // the waits below that pass none.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 4, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    PostMessageW(window, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 4, QS_ALLINPUT), WAIT_OBJECT_0);
    drain();
    PostQuitMessage(0);
    // A pending quit request counts as a queued message too, though nothing was posted with
    // PostMessageW.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 4, QS_ALLINPUT), WAIT_OBJECT_0);
    drain();

    // Nothing comes: the wait times out.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 1, QS_ALLINPUT), WAIT_TIMEOUT);

    EXPECT_TRUE(CloseHandle(autoReset));
    EXPECT_TRUE(CloseHandle(manual));
    // Clears the error so that the code checked below must come from the failed wait on the closed
    // handle.
    SetLastError(0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &manual, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(manual));
    EXPECT_FALSE(CloseHandle(manual));
    // Waiting for all handles and input together is refused, even with no handles given, and so is
    // a named event below.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, TRUE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, L"named"), nullptr);
}

} // namespace
