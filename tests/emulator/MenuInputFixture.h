/*
 * Gives menu input tests a known starting point and full control of time. Before each test the
 * settings file is removed and a clock reading nowMs is installed, so a test moves time by
 * changing that one field. Key bindings go through the shared user defaults, and window messages
 * are built by hand. Callables bound to Screen log which callback ran and count their own
 * deletions, which lets a test check both dispatch and ownership.
 */
#pragma once

#include "CCUserDefault.h"
#include "VostraMethod.h"
#include "Win32Backend.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace menutest {

// A tick counter that moves only when told, in milliseconds.
class ManualClock : public win32::Clock {
public:
    explicit ManualClock(int64_t* milliseconds) : now_(milliseconds) {}
    // One millisecond is 1000000 ns, so the starting nowMs of 1000000 reads as 1000000000000 ns.
    int64_t nanoseconds() override { return *now_ * 1000000; }
    // Returns at once and moves the shared counter instead, so code that sleeps still sees time
    // pass.
    void sleep(uint32_t milliseconds) override { *now_ += milliseconds; }

private:
    int64_t* now_;
};

// Starts every test from an empty settings file and a manual tick counter.
class MenuInputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSettings();
        win32::installClock(std::make_unique<ManualClock>(&nowMs));
    }
    void TearDown() override
    {
        // The clock points into this fixture, so it is taken out before nowMs goes away.
        win32::installClock(nullptr);
        resetSettings();
    }

    static void resetSettings()
    {
        cocos2d::CCUserDefault::sharedUserDefault();
        // Copied into a string before the purge, so the removal does not depend on the purged
        // instance.
        const std::string path = cocos2d::CCUserDefault::getXMLFilePath();
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    static void setBinding(const char* key, int code)
    {
        cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey(key, code);
    }
    static int binding(const char* key, int missing = INT32_MIN)
    {
        return cocos2d::CCUserDefault::sharedUserDefault()->getIntegerForKey(key, missing);
    }

    static MSG message(UINT kind, WPARAM wParam)
    {
        MSG m{};
        m.message = kind;
        m.wParam = wParam;
        return m;
    }

    int64_t nowMs = 1000000;
};

// A screen stand-in whose callbacks note their names, and which counts how
// many of its callables were deleted.
class Screen {
public:
    void up() { calls.push_back("up"); }
    void down() { calls.push_back("down"); }
    void left() { calls.push_back("left"); }
    void right() { calls.push_back("right"); }
    void select() { calls.push_back("select"); }

    std::vector<std::string> calls;
};

class CountedMethod : public Vostra::Method<Screen> {
public:
    CountedMethod(Screen* screen, Member member, int* deleted) : Method(screen, member), deleted_(deleted) {}
    ~CountedMethod() override { ++*deleted_; }

private:
    // Belongs to the test and must outlive the method, whose destructor writes to it.
    int* deleted_;
};

} // namespace menutest
