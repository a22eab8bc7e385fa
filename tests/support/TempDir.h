#pragma once

#include <filesystem>
#include <string>

namespace qmtest {

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The demo data set, written once per process into a TempDir by the
// qm-demo-data program at `tool` (the suite's QM_DEMO_DATA_PATH); the folder
// goes at exit. Throws std::runtime_error when the program fails.
const TempDir& sharedDemoData(const std::string& tool);

// Changes the working folder for the lifetime of the object, then restores it.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::filesystem::path& to);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace qmtest
