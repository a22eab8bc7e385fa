#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

// The button words of a run, from a keys file: lines "FRAME BUTTONS", where
// BUTTONS is a comma-separated list of left, right, up, down, action, jump,
// hd, pause or a number (the button word); a word holds from its frame until
// the next line's; '#' starts a comment. Throws DataError on a bad file.
class HeadlessKeys {
public:
    static HeadlessKeys read(const std::filesystem::path& path);

    // The word in force at a frame (frames count from 1); 0 before the first.
    uint32_t wordAt(int frame) const;

private:
    std::map<int, uint32_t> changes_;
};
