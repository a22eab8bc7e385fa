/*
 * Turns GLFW key codes into Win32 virtual keys and answers key state queries. A key is looked up
 * by position first, and the character the layout gives it may then replace that result, so
 * letters and punctuation follow the user's layout while digits, keypad and function keys stay
 * positional. The lookup tables are built on first use and not changed afterwards. Key state is
 * read from the desktop's syncKeys, which PeekMessageW updates as it removes messages, so it
 * reflects the messages taken so far rather than the keyboard at this instant.
 */
#include "Win32Desktop.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <unordered_map>

namespace win32 {

namespace {

// The code is shared by both keys of a pair, such as VK_SHIFT, while sided tells left from right,
// such as VK_LSHIFT; a sided value of 0 means the key has no such variant. The extended flag
// separates keys that share a code: Enter and keypad Enter are both VK_RETURN and differ only
// here.
struct KeyEntry {
    int code;
    int sided;
    bool extended;
};

// Keys by position (the US layout for the printable ones).
const std::unordered_map<int, KeyEntry>& positionalKeys()
{
    // The static is initialized once by running the lambda, so later calls just return a reference
    // to the finished map.
    static const std::unordered_map<int, KeyEntry> keys = [] {
        std::unordered_map<int, KeyEntry> table = {
            {GLFW_KEY_SPACE, {VK_SPACE, 0, false}},
            {GLFW_KEY_APOSTROPHE, {VK_OEM_7, 0, false}},
            {GLFW_KEY_COMMA, {VK_OEM_COMMA, 0, false}},
            {GLFW_KEY_MINUS, {VK_OEM_MINUS, 0, false}},
            {GLFW_KEY_PERIOD, {VK_OEM_PERIOD, 0, false}},
            {GLFW_KEY_SLASH, {VK_OEM_2, 0, false}},
            {GLFW_KEY_SEMICOLON, {VK_OEM_1, 0, false}},
            {GLFW_KEY_EQUAL, {VK_OEM_PLUS, 0, false}},
            {GLFW_KEY_LEFT_BRACKET, {VK_OEM_4, 0, false}},
            {GLFW_KEY_BACKSLASH, {VK_OEM_5, 0, false}},
            {GLFW_KEY_RIGHT_BRACKET, {VK_OEM_6, 0, false}},
            {GLFW_KEY_GRAVE_ACCENT, {VK_OEM_3, 0, false}},
            {GLFW_KEY_WORLD_1, {VK_OEM_102, 0, false}},
            {GLFW_KEY_ESCAPE, {VK_ESCAPE, 0, false}},
            {GLFW_KEY_ENTER, {VK_RETURN, 0, false}},
            {GLFW_KEY_TAB, {VK_TAB, 0, false}},
            {GLFW_KEY_BACKSPACE, {VK_BACK, 0, false}},
            {GLFW_KEY_INSERT, {VK_INSERT, 0, true}},
            {GLFW_KEY_DELETE, {VK_DELETE, 0, true}},
            {GLFW_KEY_RIGHT, {VK_RIGHT, 0, true}},
            {GLFW_KEY_LEFT, {VK_LEFT, 0, true}},
            {GLFW_KEY_DOWN, {VK_DOWN, 0, true}},
            {GLFW_KEY_UP, {VK_UP, 0, true}},
            {GLFW_KEY_PAGE_UP, {VK_PRIOR, 0, true}},
            {GLFW_KEY_PAGE_DOWN, {VK_NEXT, 0, true}},
            {GLFW_KEY_HOME, {VK_HOME, 0, true}},
            {GLFW_KEY_END, {VK_END, 0, true}},
            {GLFW_KEY_CAPS_LOCK, {VK_CAPITAL, 0, false}},
            {GLFW_KEY_SCROLL_LOCK, {VK_SCROLL, 0, false}},
            {GLFW_KEY_NUM_LOCK, {VK_NUMLOCK, 0, true}},
            {GLFW_KEY_PRINT_SCREEN, {VK_SNAPSHOT, 0, true}},
            {GLFW_KEY_PAUSE, {VK_PAUSE, 0, false}},
            {GLFW_KEY_KP_DECIMAL, {VK_DECIMAL, 0, false}},
            {GLFW_KEY_KP_DIVIDE, {VK_DIVIDE, 0, true}},
            {GLFW_KEY_KP_MULTIPLY, {VK_MULTIPLY, 0, false}},
            {GLFW_KEY_KP_SUBTRACT, {VK_SUBTRACT, 0, false}},
            {GLFW_KEY_KP_ADD, {VK_ADD, 0, false}},
            {GLFW_KEY_KP_ENTER, {VK_RETURN, 0, true}},
            {GLFW_KEY_LEFT_SHIFT, {VK_SHIFT, VK_LSHIFT, false}},
            {GLFW_KEY_RIGHT_SHIFT, {VK_SHIFT, VK_RSHIFT, false}},
            {GLFW_KEY_LEFT_CONTROL, {VK_CONTROL, VK_LCONTROL, false}},
            {GLFW_KEY_RIGHT_CONTROL, {VK_CONTROL, VK_RCONTROL, true}},
            {GLFW_KEY_LEFT_ALT, {VK_MENU, VK_LMENU, false}},
            {GLFW_KEY_RIGHT_ALT, {VK_MENU, VK_RMENU, true}},
            {GLFW_KEY_LEFT_SUPER, {VK_LWIN, 0, true}},
            {GLFW_KEY_RIGHT_SUPER, {VK_RWIN, 0, true}},
            {GLFW_KEY_MENU, {VK_APPS, 0, true}},
        };
        // GLFW and Win32 both number these runs consecutively, so an offset is enough: GLFW_KEY_0
        // + 7 becomes '7' and GLFW_KEY_KP_0 + 7 becomes VK_NUMPAD7.
        for (int k = 0; k <= 9; ++k) {
            table[GLFW_KEY_0 + k] = {'0' + k, 0, false};
            table[GLFW_KEY_KP_0 + k] = {VK_NUMPAD0 + k, 0, false};
        }
        for (int k = 0; k < 26; ++k) {
            table[GLFW_KEY_A + k] = {'A' + k, 0, false};
        }
        // Runs up to VK_F24, the last function key Win32 has a code for.
        for (int k = 0; k < 24; ++k) {
            table[GLFW_KEY_F1 + k] = {VK_F1 + k, 0, false};
        }
        return table;
    }();
    return keys;
}

// The key code of a printable key by the character the layout gives it
// unshifted: a letter, or punctuation of the US layout's own keys.
int codeOfLayoutName(const std::string& name)
{
    // Names come as UTF-8, so this turns away an empty name and also a single accented letter,
    // which takes two bytes. The 0 result makes translateKey keep the positional code.
    if (name.size() != 1) {
        return 0;
    }
    char c = name[0];
    // Virtual keys of letters are the upper-case ASCII values, so "q" gives 'Q'.
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 'A';
    }
    if (c >= 'A' && c <= 'Z') {
        return c;
    }
    // Both '=' and '+' lead to VK_OEM_PLUS, because some layouts have '+' unshifted on a key of
    // its own.
    static const std::unordered_map<char, int> punctuation = {
        {';', VK_OEM_1},     {'=', VK_OEM_PLUS},   {'+', VK_OEM_PLUS}, {',', VK_OEM_COMMA},
        {'-', VK_OEM_MINUS}, {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {'`', VK_OEM_3},
        {'[', VK_OEM_4},     {'\\', VK_OEM_5},     {']', VK_OEM_6},    {'\'', VK_OEM_7},
    };
    auto found = punctuation.find(c);
    return found == punctuation.end() ? 0 : found->second;
}

// Digits are excluded because some layouts put punctuation there: the French 6 key is named "-"
// and would otherwise turn into VK_OEM_MINUS. Keypad and function keys have GLFW codes above
// GLFW_KEY_WORLD_2 and fall outside the range.
bool followsLayout(int glfwKey)
{
    bool digit = glfwKey >= GLFW_KEY_0 && glfwKey <= GLFW_KEY_9;
    return glfwKey > GLFW_KEY_SPACE && glfwKey <= GLFW_KEY_WORLD_2 && !digit;
}

} // namespace

VirtualKey translateKey(int glfwKey, const std::string& layoutName)
{
    auto found = positionalKeys().find(glfwKey);
    VirtualKey key;
    if (found != positionalKeys().end()) {
        // Keys without a left or right variant repeat the general code in the second field.
        key = {found->second.code, found->second.sided ? found->second.sided : found->second.code,
               found->second.extended};
    }
    if (followsLayout(glfwKey)) {
        // With a French layout GLFW_KEY_Q is named "a", so the positional 'Q' is replaced by 'A'.
        // A name without a code leaves the positional entry in place.
        if (int code = codeOfLayoutName(layoutName)) {
            key = {code, code, false};
        }
    }
    return key;
}

} // namespace win32

// Bit 0x80 of the stored byte means down and becomes the sign bit of the result, so a held key
// reads as negative; bit 0x01 is the toggle state of keys such as Caps Lock and is passed through.
// Codes outside 0 to 255 read as up.
SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255) {
        return 0;
    }
    BYTE state = win32::desktop().syncKeys[static_cast<size_t>(virtualKey)];
    return static_cast<SHORT>((state & 0x80 ? 0x8000 : 0) | (state & 0x01));
}
