/*
 * Turns the command line into HeadlessOptions, driven by one table that also supplies the usage
 * text. parseHeadlessOptions looks up each name with findOption, takes a value if the row names
 * one, and calls the row's apply; numeric values go through parseNumber. Rules that involve
 * several options wait until the loop is over, when a chapter is also turned into its part and
 * checkpoint. Bad input throws UsageError.
 */
#include "HeadlessOptions.h"

#include "CQmInterface.h"
#include "QmEngine.h"

#include <charconv>
#include <functional>
#include <string_view>

namespace {

constexpr int kMaxFrames = 100000000;
// Chapters count from 0, because the number serves directly as an index into checkpointTable.
constexpr int kLastChapter = kChapterCount - 1;
constexpr int kLastDifficulty = 2;
constexpr int kLastSlot = 9;

// Accepts a decimal number that fills the whole text and lies within both limits, ends included.
// "", "12x", "+5" and numbers too large for an int throw, with the option's name and range in the
// message.
int parseNumber(std::string_view option, std::string_view text, int minimum, int maximum)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) {
        throw UsageError(std::string(option) + " wants a number from " + std::to_string(minimum) + " to " +
                         std::to_string(maximum) + ", not \"" + std::string(text) + "\"");
    }
    return value;
}

// "N:SLOT": a frame and a slot.
SaveAt parseSaveAt(std::string_view text)
{
    // Splits at the first colon: "120:3" is frame 120, slot 3. In "120:3:4" the slot text is
    // "3:4", which parseNumber refuses.
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        throw UsageError("--save-at wants FRAME:SLOT, not \"" + std::string(text) + "\"");
    }
    return {parseNumber("--save-at", text.substr(0, colon), 1, kMaxFrames),
            parseNumber("--save-at", text.substr(colon + 1), 0, kLastSlot)};
}

// Every option of the runner: its name, the name of its value (empty for a
// flag) and how it sets the options.
struct OptionSpec {
    std::string_view name;
    // Also decides the parsing: when not empty, the next argument is consumed as the value; when
    // empty, apply gets an empty text.
    std::string_view value;
    std::function<void(HeadlessOptions&, std::string_view)> apply;
};

// A new row is enough to have an option parsed and listed in the usage line, which follows the
// order here.
const OptionSpec kOptionSpecs[] = {
    {"--root", "DIR", [](HeadlessOptions& o, std::string_view v) { o.root = std::string(v); }},
    {"--part", "N",
     [](HeadlessOptions& o, std::string_view v) {
         o.part = parseNumber("--part", v, QmEngine::kFirstPart, QmEngine::kLastPart);
     }},
    {"--checkpoint", "V",
     [](HeadlessOptions& o, std::string_view v) { o.checkpoint = parseNumber("--checkpoint", v, -32768, 32767); }},
    {"--chapter", "N",
     [](HeadlessOptions& o, std::string_view v) { o.chapter = parseNumber("--chapter", v, 0, kLastChapter); }},
    {"--difficulty", "D",
     [](HeadlessOptions& o, std::string_view v) { o.difficulty = parseNumber("--difficulty", v, 0, kLastDifficulty); }},
    {"--frames", "K",
     [](HeadlessOptions& o, std::string_view v) { o.frames = parseNumber("--frames", v, 1, kMaxFrames); }},
    {"--dump", "OUTDIR", [](HeadlessOptions& o, std::string_view v) { o.dump = std::string(v); }},
    {"--every", "N",
     [](HeadlessOptions& o, std::string_view v) { o.every = parseNumber("--every", v, 1, kMaxFrames); }},
    {"--trace", "", [](HeadlessOptions& o, std::string_view) { o.trace = true; }},
    {"--save-at", "N:SLOT", [](HeadlessOptions& o, std::string_view v) { o.saveAt = parseSaveAt(v); }},
    {"--load", "SLOT", [](HeadlessOptions& o, std::string_view v) { o.load = parseNumber("--load", v, 0, kLastSlot); }},
    {"--audio", "FILE.wav", [](HeadlessOptions& o, std::string_view v) { o.audio = std::string(v); }},
    {"--keys", "FILE", [](HeadlessOptions& o, std::string_view v) { o.keys = std::string(v); }},
};

// Matches the full name, so "--part=3" is not found. The result points into the table and is null
// for an unknown name.
const OptionSpec* findOption(std::string_view name)
{
    for (const OptionSpec& option : kOptionSpecs) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

std::string headlessUsage()
{
    std::string usage = "usage: qm-headless";
    for (const OptionSpec& option : kOptionSpecs) {
        usage += " [";
        usage += option.name;
        if (!option.value.empty()) {
            usage += ' ';
            usage += option.value;
        }
        usage += ']';
    }
    return usage;
}

// argv must start at the first option, without the program's name, since the loop begins at 0.
// When an option that sets a value is repeated, the last one wins.
HeadlessOptions parseHeadlessOptions(int argc, const char* const* argv)
{
    HeadlessOptions options;
    // Records that the option was present, so that it clashes with --chapter whatever its value,
    // even one equal to the default.
    bool checkpointGiven = false;
    for (int i = 0; i < argc; ++i) {
        std::string_view name = argv[i];
        checkpointGiven = checkpointGiven || name == "--checkpoint";
        const OptionSpec* option = findOption(name);
        if (!option) {
            throw UsageError("unknown option \"" + std::string(name) + "\"; " + headlessUsage());
        }
        std::string_view value;
        if (!option->value.empty()) {
            if (i + 1 >= argc) {
                throw UsageError(std::string(name) + " wants a value " + std::string(option->value));
            }
            // The next argument is taken as it stands, even if it looks like an option: "--root
            // --trace" sets the root to "--trace". Moving i on keeps it from being read as a name.
            value = argv[++i];
        }
        option->apply(options, value);
    }
    if (options.root.empty()) {
        throw UsageError("--root DIR is required");
    }
    // Done after the loop, so the clash is found whichever option comes first.
    if (options.chapter) {
        if (options.part || checkpointGiven) {
            throw UsageError("--chapter N replaces --part and --checkpoint");
        }
        // parseNumber has already held the chapter to 0..kLastChapter, so the index needs no
        // further check here.
        const CheckpointEntry& start = checkpointTable[static_cast<size_t>(*options.chapter)];
        options.part = start.part;
        options.checkpoint = start.position;
    }
    // Must follow the chapter step, which fills in the part; a chapter alone is then enough.
    if (!options.part) {
        throw UsageError("--part N is required, or --chapter N");
    }
    return options;
}
