// Fuzz target: arbitrary bytes as the settings file, read by the settings
// store; every reader, a write of a key, and the store's own write follow.
#include "CCUserDefault.h"
#include "FuzzDataFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The Documents folder's "Quillmere" folder in a home of the fuzzer's own.
const fs::path& settingsFolder()
{
    static const fs::path folder = [] {
        const fs::path home = fuzzHome("settings");
        return home / "Documents" / "Quillmere";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& folder = settingsFolder();
    // Files set aside from the last input go, so that every input starts alike.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    {
        std::ofstream file(folder / "QuillmereUserDef.xml", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    cocos2d::CCUserDefault* settings = cocos2d::CCUserDefault::sharedUserDefault();
    settings->getBoolForKey("fullScreen", false);
    settings->getIntegerForKey("volume", 3);
    settings->getStringForKey("language", "");
    settings->setIntegerForKey("volume", static_cast<int>(size));
    cocos2d::CCUserDefault::purgeSharedUserDefault();
    return 0;
}
