// The program's own shell parts hand window messages to the binding capture
// that the application has pending and to the menu key table.
#include "CCApplication.h"
#include "CCUserDefault.h"
#include "HostInput.h"
#include "KeyHandlerTable.h"
#include "ShellParts.h"
#include "VostraMethod.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Receiver {
    int fired = 0;
    void onKey() { ++fired; }
};

MSG keyDown(WPARAM key)
{
    MSG message{};
    message.message = WM_KEYDOWN;
    message.wParam = key;
    return message;
}

class ProgramShellPartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSettings();
        releaseMenuKeys();
    }
    void TearDown() override
    {
        releaseMenuKeys();
        resetSettings();
    }
    // The menu key table is the process's: a key another test (or an earlier
    // repeat of this one) left down would swallow this test's key-down.
    static void releaseMenuKeys()
    {
        MSG message{};
        message.message = WM_KEYUP;
        for (int code = 0; code < KeyHandlerTable::kKeyCount; ++code) {
            message.wParam = static_cast<WPARAM>(code);
            keyHandlerTable().handleMessage(message, false);
        }
    }
    static void resetSettings()
    {
        cocos2d::CCUserDefault::sharedUserDefault();
        const std::string path = cocos2d::CCUserDefault::getXMLFilePath();
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    ProgramShellParts parts;
};

TEST_F(ProgramShellPartsTest, APendingKeyboardCaptureTakesTheKeyAsTheButtonsBinding)
{
    EXPECT_FALSE(parts.captureKeyboardBinding(keyDown('Q'))) << "no application, no capture";
    CCApplication application;
    application.setKeyCapture(BtnA);
    EXPECT_TRUE(parts.captureKeyboardBinding(keyDown('Q')));
    EXPECT_EQ(cocos2d::CCUserDefault::sharedUserDefault()->getIntegerForKey("btn_a_keyboard", 0), 'Q');
    EXPECT_EQ(application.keyCapture, 0);

    // A pending pad capture: a key-down only cancels it; a key-up passes.
    application.setPadCapture(BtnB);
    MSG keyUp = keyDown('W');
    keyUp.message = WM_KEYUP;
    EXPECT_FALSE(parts.captureKeyboardBinding(keyUp));
    EXPECT_EQ(application.padCapture, static_cast<int32_t>(BtnB));
    EXPECT_TRUE(parts.captureKeyboardBinding(keyDown('W')));
    EXPECT_EQ(application.padCapture, 0);
    EXPECT_EQ(cocos2d::CCUserDefault::sharedUserDefault()->getIntegerForKey("btn_b_pad", -5), -5);
    EXPECT_EQ(cocos2d::CCUserDefault::sharedUserDefault()->getIntegerForKey("btn_b_keyboard", -5), -5);
}

TEST_F(ProgramShellPartsTest, KeyMessagesReachTheMenuKeyTable)
{
    Receiver receiver;
    cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("pad_up_keyboard", VK_UP);
    keyHandlerTable().putHandler("pad_up_keyboard", Vostra::method(&receiver, &Receiver::onKey));
    parts.handleKeyMessage(keyDown(VK_UP), false);
    EXPECT_EQ(receiver.fired, 1);
    // Released again, so that the table's held-key state starts clean next time.
    MSG keyUp = keyDown(VK_UP);
    keyUp.message = WM_KEYUP;
    parts.handleKeyMessage(keyUp, false);
    keyHandlerTable().removeHandler("pad_up_keyboard");
}

} // namespace
