#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

// A save to a slot (0-9) after the given displayed frame.
struct SaveAt {
    int frame;
    int slot;
};

// The command line of qm-headless.
struct HeadlessOptions {
    std::filesystem::path root;                // holds "game/"
    std::optional<int> part;                   // 16000-16009
    int checkpoint = 0;                        // value of variable 0x00 at the start
    std::optional<int> chapter;                // 0-35: start at this entry of the checkpoint table
    int difficulty = 1;                        // 0-2, kept for the game state
    int frames = 1;                            // displayed frames to run
    std::optional<std::filesystem::path> dump; // folder of the per-frame dumps
    int every = 1;                             // dump every N-th frame
    bool trace = false;                        // print one line per request
    std::optional<SaveAt> saveAt;              // save to a slot after a frame
    std::optional<int> load;                   // slot loaded before the first frame
    std::optional<std::filesystem::path> audio; // WAV file of the game's audio
    std::optional<std::filesystem::path> keys; // button words by frame
};

// A bad command line; the message is the one line shown to the user.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name; throws UsageError.
HeadlessOptions parseHeadlessOptions(int argc, const char* const* argv);

// One line naming the options.
std::string headlessUsage();
