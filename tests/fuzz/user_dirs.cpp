// Fuzz target: arbitrary bytes as user-dirs.dirs, from which the Documents
// folder is found.
#include "FuzzDataFolder.h"

#include <shlobj.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const fs::path& userDirsFile()
{
    static const fs::path file = [] {
        const fs::path home = fuzzHome("user_dirs");
        return home / ".config" / "user-dirs.dirs";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream file(userDirsFile(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Without CSIDL_FLAG_CREATE: no folder the input names is made.
    WCHAR documents[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    return 0;
}
