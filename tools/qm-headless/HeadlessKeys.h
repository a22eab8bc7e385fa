#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

// A script of input for the runner: from each listed frame on, the button word
// of port 1 is the line's word, until the next line.
class KeyScript {
public:
    struct Change {
        int frame; // numbered from 1, as the runner counts frames
        uint32_t buttons;
    };

    // The button word of a frame: the word of the last change at or before it,
    // 0 before the first.
    uint32_t wordAt(int frame) const;

    std::vector<Change> changes; // in rising frame order
};

// Reads lines "FRAME BUTTONS": BUTTONS is a comma-separated list of button
// names (left, right, up, down, action, jump, hd, pause) and numbers (decimal
// or 0x-hexadecimal button words), joined; '#' starts a comment. Frames rise
// from line to line. Throws UsageError naming the file and line of a
// malformed line.
KeyScript parseKeyScript(std::istream& in, const std::string& name);
// The same from a file; an unreadable file is a UsageError too.
KeyScript readKeyScript(const std::filesystem::path& path);
