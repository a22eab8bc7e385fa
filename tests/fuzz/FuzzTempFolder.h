#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// Where the fuzz folders go: shared memory when the system has it, so that the
// files a target writes for every input (and their syncs) cost no disk work;
// else the temporary folder.
inline std::filesystem::path fuzzTempRoot()
{
    const std::filesystem::path shared = "/dev/shm";
    std::error_code error;
    if (std::filesystem::is_directory(shared, error) && access(shared.c_str(), W_OK | X_OK) == 0) {
        return shared;
    }
    return std::filesystem::temp_directory_path();
}

// A temporary folder of a fuzz target, made on first use and removed at exit.
inline const std::filesystem::path& fuzzTempFolder(const char* targetName)
{
    static const std::filesystem::path folder = [targetName] {
        std::string pattern = (fuzzTempRoot() / (std::string("qm-fuzz-") + targetName + "-XXXXXX")).string();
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
