/*
 * Reads a list of button changes and tells which buttons are held at a frame. read goes through
 * the file line by line, parseWord turns each button list into bits, and the result is stored in a
 * map sorted by frame. wordAt then finds the latest change that has taken effect. A bad line
 * throws, so a partly read list is never returned.
 */
#include "HeadlessKeys.h"

#include "HeadlessRunner.h"
#include "HostInput.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

struct ButtonWord {
    const char* name;
    uint32_t bits;
};

constexpr ButtonWord kButtonWords[] = {
    {"left", PadLeft}, {"right", PadRight}, {"up", PadUp}, {"down", PadDown},
    {"action", BtnA},  {"jump", BtnB},      {"hd", BtnHd}, {"pause", BtnPause},
};

// Joins the items with OR, so names and decimal numbers can be mixed and repeats do no harm. On
// false, word may hold the items read so far.
bool parseWord(std::string_view list, uint32_t& word)
{
    word = 0;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        bool known = false;
        for (const ButtonWord& button : kButtonWords) {
            if (item == button.name) {
                word |= button.bits;
                known = true;
            }
        }
        if (!known) {
            uint32_t number = 0;
            const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
            // The number must fill the whole item: "4x", "0x10" and the empty item in "left,,jump"
            // are refused, as are values beyond 32 bits.
            if (item.empty() || error != std::errc() || end != item.data() + item.size()) {
                return false;
            }
            word |= number;
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return true;
}

} // namespace

HeadlessKeys HeadlessKeys::read(const std::filesystem::path& path)
{
    std::ifstream file(path);
    if (!file) {
        throw DataError("cannot read " + path.string());
    }
    HeadlessKeys keys;
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        // Without a '#', find gives npos and the whole line is kept.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string frameText;
        std::string buttons;
        std::string extra;
        // Blank and comment lines are skipped but still counted, so the line number in an error
        // matches the file.
        if (!(fields >> frameText)) {
            continue;
        }
        int frame = 0;
        const auto [end, error] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
        uint32_t word = 0;
        // The checks run left to right, and the reads depend on that order. A third field is an
        // error, so "left, jump" with a space is refused.
        if (error != std::errc() || end != frameText.data() + frameText.size() || frame < 1 || !(fields >> buttons) ||
            (fields >> extra) || !parseWord(buttons, word)) {
            throw DataError(path.string() + ":" + std::to_string(lineNumber) + ": want \"FRAME BUTTONS\"");
        }
        // Lines may come in any frame order; a later line for the same frame replaces the earlier
        // one.
        keys.changes_[frame] = word;
    }
    return keys;
}

uint32_t HeadlessKeys::wordAt(int frame) const
{
    // Finds the first change after the frame and steps back one. With changes at 10 and 20, frame
    // 9 gives 0, frames 10 to 19 the first word, and 20 onwards the second. An empty map also
    // gives 0.
    auto next = changes_.upper_bound(frame);
    return next == changes_.begin() ? 0 : std::prev(next)->second;
}
