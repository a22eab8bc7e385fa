// Any byte string loaded as a strings file, then every key it may have named
// looked up.
#include "FuzzDataFolder.h"
#include "QmLog.h"
#include "StringsLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// In the fuzzer's temporary folder, removed at exit.
const std::string& inputPath()
{
    static const std::string path = (fuzzDataFolder("strings_loader") / "strings.xml").string();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet =
        (setLogSink([](const std::string&) {}), std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16), true);
    (void)quiet;
    {
        std::ofstream file(inputPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    StringsLoader strings;
    strings.load(inputPath());
    strings.load(inputPath()); // a second load over the first one's table
    strings.get("");
    strings.get("play");
    return 0;
}
