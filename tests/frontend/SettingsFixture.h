#pragma once

#include "CCUserDefault.h"

#include <climits>
#include <filesystem>
#include <string>

namespace qmtest {

// The settings store's "language" value, set and read by tests; reset() starts
// over from an empty settings file.
class SettingsFixture {
public:
    static constexpr int kAbsent = INT_MIN;

    SettingsFixture() { reset(); }
    ~SettingsFixture() { reset(); }
    SettingsFixture(const SettingsFixture&) = delete;
    SettingsFixture& operator=(const SettingsFixture&) = delete;

    void reset()
    {
        cocos2d::CCUserDefault::sharedUserDefault();
        const std::string path = cocos2d::CCUserDefault::getXMLFilePath();
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }

    // Stores the language, or nothing for kAbsent.
    void setLanguage(int language)
    {
        if (language != kAbsent) {
            cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("language", language);
        }
    }

    // The stored language, kAbsent when none is stored.
    int language() const { return cocos2d::CCUserDefault::sharedUserDefault()->getIntegerForKey("language", kAbsent); }
};

} // namespace qmtest
