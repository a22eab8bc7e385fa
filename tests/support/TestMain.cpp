// Test entry point: every suite runs with HOME, XDG_CONFIG_HOME and the working
// folder pointed at a temporary folder, so no test touches the real home.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qmtest::TempDir sandbox;
    std::filesystem::create_directories(sandbox / "home/.config");
    std::filesystem::create_directories(sandbox / "work");
    setenv("HOME", (sandbox / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (sandbox / "home/.config").c_str(), 1);
    std::filesystem::current_path(sandbox / "work");
    int result = RUN_ALL_TESTS();
    std::filesystem::current_path(sandbox.path());
    return result;
}
