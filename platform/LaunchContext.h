#pragma once

#include <cstdint>
#include <string>

// How the program was launched: the launch name, which the start-up sets to
// "Quillmere" and the in-game scene compares when a game ends; two further
// texts that stay empty and a flag that stays 1 (nothing reads them). One
// record per process, built on first use.
struct LaunchContext {
    static constexpr const char* kQuillmereLaunchName = "Quillmere";

    static LaunchContext& instance();

    std::string launchName;
    std::string secondText;
    std::string thirdText;
    int32_t flag = 1;
};
