#pragma once

#include "QmGameState.h"
#include "QmLog.h"
#include "fmod_standin.h"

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

// A temporary folder that a fuzz target's game path and home point into, made
// on first use and removed at exit. The working folder stays, so that the fuzzer's own
// relative corpus paths keep working. Log lines of rejected data are silenced.
// The game state's audio renders to the loopback output that nothing drives,
// so no target opens a sound device.
inline const std::filesystem::path& fuzzDataFolder(const char* targetName)
{
    static const std::filesystem::path folder = [targetName] {
        std::string pattern = (fuzzTempRoot() / (std::string("qm-fuzz-") + targetName + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        // Files the game writes under its home (settings, progression, saves)
        // stay in the folder too.
        const std::filesystem::path home = std::filesystem::path(pattern) / "home";
        std::filesystem::create_directories(home / ".config");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL);
        QmGameState::instance().gamePath = (std::filesystem::path(pattern) / "game").string();
        setLogSink([](const std::string&) {});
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
