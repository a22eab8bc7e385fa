/*
 * Turns the window messages of the running game into button bits, touch events, save-state calls
 * and pause or quit requests. The dispatcher first passes a message to the pointer handler of the
 * host's control mode, then handles keys, focus loss, closing and system commands in the same way
 * for every mode. Keys and mouse buttons share one word of held bits in the host, and each change
 * to it is published straight away. Windows touches take another path, through a table that
 * persists between messages and reports to the game directly. Settings are read from the store at
 * each key message, not cached here.
 */
#include "GameInput.h"

#include "CCApplication.h"
#include "CCUserDefault.h"
#include "EmulatorHandler.h"
#include "EmulatorHost.h"
#include "ScreenRenderer.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <vector>

namespace {

// A keyboard binding: its settings key, the code this handler reads when the
// key is missing, and its bit.
struct KeyboardBinding {
    const char* key;
    int readDefault;
    uint32_t bit;
};

// In the order in which a key is tested.
constexpr KeyboardBinding kKeyboardBindings[] = {
    {SettingsKey::kPadUpKeyboard, 'Z', PadUp},     {SettingsKey::kPadLeftKeyboard, 'Q', PadLeft},
    {SettingsKey::kPadDownKeyboard, 'S', PadDown}, {SettingsKey::kPadRightKeyboard, 'D', PadRight},
    {SettingsKey::kBtnHdKeyboard, 'P', BtnHd},     {SettingsKey::kBtnAKeyboard, VK_CONTROL, BtnA},
    {SettingsKey::kBtnBKeyboard, VK_SPACE, BtnB},  {SettingsKey::kBtnCKeyboard, VK_SHIFT, BtnC},
};
// Fixed keys after the bindings.
constexpr int kKeyEscape = VK_ESCAPE;
constexpr int kKeyEnter = VK_RETURN;
// Letter keys have virtual-key codes equal to their uppercase ASCII letters, so this matches
// whether or not Shift is held.
constexpr int kKeyCoin = 'C';

// "saveStates": 0 off, 1 digit keys load, 2 Shift+digit saves as well.
constexpr int kSaveStatesWithSave = 2;

constexpr UINT kInputLost = WM_KILLFOCUS;

bool hostRunning()
{
    return !EmulatorHost::instance().stopped.load();
}

// Remembers the controller last used, but leaves the setting alone once the host has stopped.
void noteController(const char* controller)
{
    if (hostRunning()) {
        settingsStore().setStringForKey(SettingsKey::kLastUsedController, controller);
    }
}

// Changes one bit and leaves the others held. The mouse buttons of control mode 1 come through
// here too. Without the publish call the new word would not be passed on to the live one.
void holdKeyboardBit(uint32_t bit, bool held)
{
    EmulatorHost& host = EmulatorHost::instance();
    if (held) {
        host.keyboardButtons.fetch_or(bit);
    } else {
        host.keyboardButtons.fetch_and(~bit);
    }
    host.publishButtons();
}

// What a key does by the keyboard table.
struct KeyMatch {
    enum Kind { None, Bit, Escape } kind = None;
    // Meaningful only when the kind is Bit.
    uint32_t bit = 0;
};

// The first match wins and the bindings are tested before the fixed keys, so a binding can take
// over a fixed key: with 'C' bound to pad up, the result is PadUp and not BtnCoin. A key that
// matches nothing gives None.
KeyMatch matchKey(int key)
{
    const bool expoAccess = settingsStore().getBoolForKey(SettingsKey::kExpoAccess, false);
    for (const KeyboardBinding& binding : kKeyboardBindings) {
        // With this setting on, the HD binding is passed over, but its key can still match a later
        // binding or a fixed key.
        if (binding.bit == BtnHd && expoAccess) {
            continue;
        }
        if (settingsStore().getIntegerForKey(binding.key, binding.readDefault) == key) {
            return {KeyMatch::Bit, binding.bit};
        }
    }
    switch (key) {
    case kKeyEscape:
        return {KeyMatch::Escape, 0};
    case kKeyEnter:
        return {KeyMatch::Bit, BtnStart};
    case kKeyCoin:
        return {KeyMatch::Bit, BtnCoin};
    default:
        return {};
    }
}

// The save slot of a digit key (top row or numeric pad), or -1.
int digitSlot(WPARAM key)
{
    if (key >= '0' && key <= '9') {
        return static_cast<int>(key - '0');
    }
    // The numeric pad has its own codes: VK_NUMPAD3 gives slot 3, just as '3' does above.
    if (key >= static_cast<WPARAM>(VK_NUMPAD0) && key <= static_cast<WPARAM>(VK_NUMPAD9)) {
        return static_cast<int>(key - VK_NUMPAD0);
    }
    return -1;
}

// A digit's key-up with save states on asks the game to save (Shift held,
// with saves allowed) or to load that slot; true when the key was taken so.
bool handleSaveStateKey(const MSG& message)
{
    const int saveStates = settingsStore().getIntegerForKey(SettingsKey::kSaveStates, 0);
    const int slot = digitSlot(message.wParam);
    // A digit's key-down is not taken here, so it still goes through the binding table and may set
    // a bit.
    if (saveStates == 0 || message.message != WM_KEYUP || slot < 0) {
        return false;
    }
    // A digit bound to a button set its bit on its key-down; the key is up.
    const KeyMatch match = matchKey(static_cast<int>(message.wParam));
    if (match.kind == KeyMatch::Bit) {
        holdKeyboardBit(match.bit, false);
    }
    EmulatorBase* game = EmulatorHost::instance().game();
    // The key-up counts as taken even without a game, so the caller does not process it a second
    // time.
    if (game == nullptr) {
        return true;
    }
    const uint8_t slotByte = static_cast<uint8_t>(slot);
    // GetKeyState is negative while the key is down. With the setting at 1, Shift+digit therefore
    // loads like a plain digit.
    if (saveStates == kSaveStatesWithSave && GetKeyState(VK_SHIFT) < 0) {
        game->saveState(&slotByte, nullptr, 0);
    } else {
        game->loadState(&slotByte, 0, 0);
    }
    return true;
}

void handleKey(const MSG& message)
{
    // Save states come first: once they take a digit's key-up, the code below must not see it.
    if (handleSaveStateKey(message)) {
        return;
    }
    const KeyMatch match = matchKey(static_cast<int>(message.wParam));
    if (match.kind == KeyMatch::None) {
        return;
    }
    if (match.kind == KeyMatch::Escape) {
        if (!settingsStore().getBoolForKey(SettingsKey::kExpoAccess, false)) {
            EmulatorHost::instance().requestPause();
        }
        return;
    }
    // Reached only for keys that match a button, so Escape and unbound keys do not change the
    // remembered controller.
    noteController(ControllerKind::kKeyboard);
    if (message.message == WM_KEYUP) {
        holdKeyboardBit(match.bit, false);
    } else if (match.bit == BtnStart) {
        // Start never becomes a held bit here: its key-down asks for the pause instead, and its
        // key-up merely clears the bit.
        EmulatorHost::instance().requestPause();
    } else {
        holdKeyboardBit(match.bit, true);
    }
}

void handleInputLost()
{
    // Runs before the check, so keys are released even when there is no game to pause.
    releaseHeldKeys();
    EmulatorHost& host = EmulatorHost::instance();
    if (host.game() != nullptr && hostRunning()) {
        host.requestPause();
    }
}

// Alt+Enter: the view has just toggled full screen.
void handleSystemCommand(const MSG& message)
{
    // Windows uses the low four bits of this command internally, so they are masked off before
    // comparing: 0xF103 counts as SC_KEYMENU (0xF100). The Enter test leaves out other Alt key
    // commands.
    if ((message.wParam & ~static_cast<WPARAM>(0xF)) != SC_KEYMENU || GetKeyState(VK_RETURN) >= 0) {
        return;
    }
    ScreenRenderer& renderer = ScreenRenderer::instance();
    EmulatorBase* game = EmulatorHost::instance().game();
    if (renderer.ready && game != nullptr) {
        renderer.setSourceSize(game->frameWidth(1), game->frameHeight(1));
    }
}

// Touch input functions, looked up once.
using GetTouchInputInfoFunction = BOOL (*)(HTOUCHINPUT, UINT, PTOUCHINPUT, int);
using CloseTouchInputHandleFunction = BOOL (*)(HTOUCHINPUT);

// Either pointer stays null when its function is not found, so callers test each one before use.
struct TouchFunctions {
    GetTouchInputInfoFunction getTouchInputInfo = nullptr;
    CloseTouchInputHandleFunction closeTouchInputHandle = nullptr;
};

const TouchFunctions& touchFunctions()
{
    // The static initialiser runs once, and a failed lookup is kept as well. GetModuleHandleA adds
    // no reference to the module, so there is nothing to free.
    static const TouchFunctions functions = [] {
        TouchFunctions found;
        HMODULE user32 = GetModuleHandleA("user32.dll");
        if (user32 != nullptr) {
            found.getTouchInputInfo =
                reinterpret_cast<GetTouchInputInfoFunction>(GetProcAddress(user32, "GetTouchInputInfo"));
            found.closeTouchInputHandle =
                reinterpret_cast<CloseTouchInputHandleFunction>(GetProcAddress(user32, "CloseTouchInputHandle"));
        }
        return found;
    }();
    return functions;
}

// One table for the whole process: a touch must find its slot again in later messages, because the
// game knows it by slot index.
TouchTable& touchTable()
{
    static TouchTable table;
    return table;
}

} // namespace

void handleCloseRequest()
{
    if (CCApplication* application = CCApplication::sharedApplication()) {
        application->requestQuit();
    }
    if (currentEmulatorHandler != nullptr) {
        currentEmulatorHandler->quit();
    }
}

// Clears the whole word at once, then publishes it so that the live word follows.
void releaseHeldKeys()
{
    EmulatorHost& host = EmulatorHost::instance();
    host.keyboardButtons.store(0);
    host.publishButtons();
}

void handleGameWindowMessage(const MSG& message)
{
    // A message handled here still goes on to the second switch. A control mode other than these
    // three leaves only the common messages.
    switch (EmulatorHost::instance().controlMode) {
    case 0:
        handleTouchMessage(message);
        break;
    case 1:
        mouseButtonsToButtons(message);
        break;
    case 2:
        mouseAsTouch(message);
        break;
    default:
        break;
    }
    switch (message.message) {
    case kInputLost:
        handleInputLost();
        break;
    case WM_CLOSE:
        handleCloseRequest();
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        handleKey(message);
        break;
    case WM_SYSCOMMAND:
        handleSystemCommand(message);
        break;
    default:
        break;
    }
}

void mouseButtonsToButtons(const MSG& message)
{
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        holdKeyboardBit(BtnA, message.message == WM_LBUTTONDOWN);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        holdKeyboardBit(BtnB, message.message == WM_RBUTTONDOWN);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        holdKeyboardBit(BtnC, message.message == WM_MBUTTONDOWN);
        break;
    default:
        break;
    }
}

void mouseAsTouch(const MSG& message)
{
    // Kept between calls so that mouse moves count as a drag only after a left button press and
    // until its release.
    static bool tracking = false;
    EmulatorHost& host = EmulatorHost::instance();
    const auto x = static_cast<int32_t>(LOWORD(static_cast<UINT_PTR>(message.lParam)));
    const auto y = static_cast<int32_t>(HIWORD(static_cast<UINT_PTR>(message.lParam)));
    switch (message.message) {
    case WM_LBUTTONDOWN:
        host.touchBegan(x, y);
        tracking = true;
        break;
    case WM_MOUSEMOVE:
        if (tracking) {
            host.touchMoved(x, y);
        }
        break;
    case WM_LBUTTONUP:
        host.touchEnded();
        tracking = false;
        break;
    default:
        break;
    }
}

void handleTouchMessage(const MSG& message)
{
    if (message.message != WM_TOUCH) {
        return;
    }
    const TouchFunctions& functions = touchFunctions();
    if (functions.getTouchInputInfo == nullptr) {
        return;
    }
    const UINT count = LOWORD(message.wParam);
    auto* handle = reinterpret_cast<HTOUCHINPUT>(message.lParam);
    std::vector<TOUCHINPUT> records(count);
    // The source is noted as touch only if the table took at least one record; a message with only
    // ignored or dropped records changes nothing.
    if (count > 0 && functions.getTouchInputInfo(handle, count, records.data(), sizeof(TOUCHINPUT))) {
        if (touchTable().apply(records.data(), count, message.hwnd, message.time, EmulatorHost::instance().game())) {
            noteController(ControllerKind::kTouch);
        }
    }
    // The handle is closed whether or not the records could be read, since a program that handles
    // WM_TOUCH itself must release it.
    if (functions.closeTouchInputHandle != nullptr) {
        functions.closeTouchInputHandle(handle);
    }
}

// Searches the whole table before settling for a free slot, because a touch may be held behind
// one. With slot 0 free and slot 1 holding 7, identifier 7 gives 1 and identifier 9 gives 0. A
// full table gives -1 for an unknown identifier.
int TouchTable::slotFor(DWORD id) const
{
    int firstFree = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        const int32_t held = slots_[static_cast<size_t>(i)].id;
        if (held != kFree && static_cast<DWORD>(held) == id) {
            return i;
        }
        if (held == kFree && firstFree < 0) {
            firstFree = i;
        }
    }
    return firstFree;
}

bool TouchTable::apply(const TOUCHINPUT* records, UINT count, HWND window, DWORD time, EmulatorBase* game)
{
    bool taken = false;
    for (UINT i = 0; i < count; ++i) {
        const TOUCHINPUT& record = records[i];
        // Identifier 0 is no touch; the one that reads as a free slot's mark
        // cannot be held either.
        if (record.dwID == 0 || static_cast<int32_t>(record.dwID) == kFree) {
            continue;
        }
        const int index = slotFor(record.dwID);
        if (index < 0) {
            continue;
        }
        taken = true;
        Slot& slot = slots_[static_cast<size_t>(index)];
        // Integer division drops the fraction: 12345 becomes pixel 123. The result is still in
        // screen coordinates until the next call makes it relative to the window.
        POINT point{record.x / 100, record.y / 100};
        ScreenToClient(window, &point);
        if (record.dwFlags & TOUCHEVENTF_UP) {
            if (game != nullptr) {
                game->touchEvent(kTouchEnded, index);
            }
            // Cleared only after the game was told, so during that call the slot still holds the
            // touch's last stored position.
            slot = Slot{};
            continue;
        }
        // Any record without the up flag can start a touch, not just a down record. One dropped
        // while the table was full thus gets a slot at a later record, once one is free. Setting
        // both positions to the same point keeps this record from also being reported as a move.
        if (slot.id == kFree) {
            slot.id = static_cast<int32_t>(record.dwID);
            slot.x = slot.previousX = point.x;
            slot.y = slot.previousY = point.y;
            slot.time = time;
            if (game != nullptr) {
                game->touchEvent(kTouchBegan, index);
            }
        }
        if ((record.dwFlags & TOUCHEVENTF_MOVE) && (point.x != slot.previousX || point.y != slot.previousY)) {
            // The old position is saved before it is overwritten, so the slot holds both ends of
            // the step when the game is called.
            slot.previousX = slot.x;
            slot.previousY = slot.y;
            slot.x = point.x;
            slot.y = point.y;
            slot.time = time;
            if (game != nullptr) {
                game->touchEvent(kTouchMoved, index);
            }
        }
    }
    return taken;
}
