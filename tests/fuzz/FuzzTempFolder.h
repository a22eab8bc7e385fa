#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// A temporary folder of a fuzz target, made on first use and removed at exit.
inline const std::filesystem::path& fuzzTempFolder(const char* targetName)
{
    static const std::filesystem::path folder = [targetName] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string("qm-fuzz-") + targetName + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    static const struct Remover {
        ~Remover()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remover;
    return folder;
}
