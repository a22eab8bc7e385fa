// Fuzz target: arbitrary bytes as the credits text, laid out by the credits
// screen on a headless director (every line a label, headings and body).
#include "FuzzDataFolder.h"
#include "QMCreditsSection.h"

#include "CCAutoreleasePool.h"
#include "CCDirector.h"
#include "CCEGLViewProtocol.h"
#include "CCFileUtils.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace cocos2d;

// The English credits file in a resource folder of the fuzzer's own; the
// screen runs without its pictures.
const fs::path& creditsPath()
{
    static const fs::path path = [] {
        const fs::path resources = fuzzDataFolder("credits");
        fs::create_directories(resources / "credits/Win32");
        CCFileUtils::setResourcePath(resources.c_str());
        static CCHeadlessView view(1024, 768);
        CCDirector::sharedDirector()->setOpenGLView(&view);
        return resources / "credits/Win32/about_en.html";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream file(creditsPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    QMCreditsSection::node();
    // The screen was never put on stage: draining the pool frees it.
    CCPoolManager::getInstance()->finalize();
    return 0;
}
