/*
 * Makes unique scratch folders and switches the working folder by scope; constructors throw on
 * failure, destructors ignore errors.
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
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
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

ScopedChdir::ScopedChdir(const std::filesystem::path& to) : previous_(std::filesystem::current_path())
{
    std::filesystem::current_path(to);
}

ScopedChdir::~ScopedChdir()
{
    // An exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

} // namespace qmtest
