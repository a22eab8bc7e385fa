#pragma once

#include "FuzzTempFolder.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "fmod_standin.h"

#include <filesystem>
#include <string>

// Points HOME and XDG_CONFIG_HOME at HOME (made with its configuration folder).
inline void pointHomeInto(const std::filesystem::path& home)
{
    std::filesystem::create_directories(home / ".config");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
}

// A temporary folder that a fuzz target's game path and home point into, made
// on first use and removed at exit. The working folder stays, so that the fuzzer's own
// relative corpus paths keep working. Log lines of rejected data are silenced.
// The game state's audio renders to the loopback output that nothing drives,
// so no target opens a sound device.
inline const std::filesystem::path& fuzzDataFolder(const char* targetName)
{
    static const std::filesystem::path& folder = [targetName]() -> const std::filesystem::path& {
        const std::filesystem::path& made = fuzzTempFolder(targetName);
        // Files the game writes under its home (settings, progression, saves)
        // stay in the folder too.
        pointHomeInto(made / "home");
        FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL);
        QmGameState::instance().gamePath = (made / "game").string();
        setLogSink([](const std::string&) {});
        return made;
    }();
    return folder;
}

// The home in the target's folder, with its configuration folder, that HOME
// and XDG_CONFIG_HOME point at from the first call on.
inline std::filesystem::path fuzzHome(const char* targetName) { return fuzzDataFolder(targetName) / "home"; }
