#include "HeadlessKeys.h"

#include "HeadlessOptions.h"
#include "QuillmereGame.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

constexpr int kMaxFrame = 100000000;

struct ButtonName {
    std::string_view name;
    uint32_t bit;
};

const ButtonName kButtonNames[] = {
    {"left", QuillmereGame::kButtonLeft},
    {"right", QuillmereGame::kButtonRight},
    {"up", QuillmereGame::kButtonUp},
    {"down", QuillmereGame::kButtonDown},
    {"action", QuillmereGame::kButtonAction},
    {"jump", QuillmereGame::kButtonJump},
    {"hd", QuillmereGame::kButtonHighResolution},
    {"pause", QuillmereGame::kButtonPause},
};

// A whole-text number in the base given; false when it is not one.
template <typename T> bool parseWhole(std::string_view text, T& value, int base = 10)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseButton(std::string_view item, uint32_t& bits)
{
    for (const ButtonName& button : kButtonNames) {
        if (item == button.name) {
            bits = button.bit;
            return true;
        }
    }
    if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) {
        return parseWhole(item.substr(2), bits, 16);
    }
    return parseWhole(item, bits);
}

uint32_t parseButtons(std::string_view list, const std::string& where)
{
    uint32_t word = 0;
    size_t start = 0;
    while (true) {
        size_t comma = list.find(',', start);
        std::string_view item = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        uint32_t bits = 0;
        if (!parseButton(item, bits)) {
            throw UsageError(where + ": \"" + std::string(item) +
                             "\" is not a button (left, right, up, down, action, jump, hd, pause or a number)");
        }
        word |= bits;
        if (comma == std::string_view::npos) {
            return word;
        }
        start = comma + 1;
    }
}

} // namespace

uint32_t KeyScript::wordAt(int frame) const
{
    auto after = std::upper_bound(changes.begin(), changes.end(), frame,
                                  [](int f, const Change& change) { return f < change.frame; });
    return after == changes.begin() ? 0 : std::prev(after)->buttons;
}

KeyScript parseKeyScript(std::istream& in, const std::string& name)
{
    KeyScript script;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string frameText, buttonsText, extra;
        if (!(fields >> frameText)) {
            continue; // blank or a comment
        }
        const std::string where = "keys file " + name + " line " + std::to_string(number);
        if (!(fields >> buttonsText) || (fields >> extra)) {
            throw UsageError(where + ": want \"FRAME BUTTONS\"");
        }
        int frame = 0;
        if (!parseWhole(std::string_view(frameText), frame) || frame < 1 || frame > kMaxFrame) {
            throw UsageError(where + ": the frame wants a number from 1 to " + std::to_string(kMaxFrame) + ", not \"" +
                             frameText + "\"");
        }
        if (!script.changes.empty() && frame <= script.changes.back().frame) {
            throw UsageError(where + ": frame " + frameText + " does not come after frame " +
                             std::to_string(script.changes.back().frame));
        }
        script.changes.push_back({frame, parseButtons(buttonsText, where)});
    }
    return script;
}

KeyScript readKeyScript(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in) {
        throw UsageError("cannot read keys file " + path.string());
    }
    return parseKeyScript(in, path.string());
}
