/*
 * Makes and removes temporary folders, fills one with the demo data on first use, and switches the
 * working folder. The destructors pass an error_code, so failed cleanup is ignored rather than
 * thrown.
 */
#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace qmtest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qmtest-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs a writable copy that ends in a null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

const TempDir& sharedDemoData(const std::string& tool)
{
    static const TempDir data;
    // A throw leaves `written` uninitialized: the next call runs the tool again in the same
    // folder.
    static const bool written = [&tool] {
        const std::string command = tool + " " + data.path().string();
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("cannot write the demo data: " + command);
        }
        return true;
    }();
    (void)written;
    return data;
}

ScopedChdir::ScopedChdir(const std::filesystem::path& to) : previous_(std::filesystem::current_path())
{
    std::filesystem::current_path(to);
}

ScopedChdir::~ScopedChdir()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

} // namespace qmtest
