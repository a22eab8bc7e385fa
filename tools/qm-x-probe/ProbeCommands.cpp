/*
 * Implements commands that read colours from an X display, either once or repeatedly until a
 * condition holds. Each command parses its arguments, opens a RootImage and turns the outcome into
 * an exit status, all inside a wrapper that maps exceptions to status 2. Coordinates stay
 * unresolved until the screen object exists, because percentages need its size. The waiting
 * commands measure their deadline on the steady clock, while reported times use the wall clock so
 * that a calling script can compare them.
 */
#include "ProbeCommands.h"

#include "PngWriter.h"
#include "RootImage.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// Bad arguments: the message goes to stderr and the status is 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A coordinate in window pixels, or a share of the window's width or height
// ("50%").
struct Coordinate {
    double value = 0;
    bool percent = false;

    // The fraction is cut off, not rounded. 50% of 1280 gives 640, and 100% gives 1280, which
    // suits a width but as a position is one past the last column.
    int resolve(int extent) const
    {
        return percent ? static_cast<int>(value * extent / 100.0) : static_cast<int>(value);
    }
};

struct PixelCheck {
    // The argument as typed, kept for the report after a timeout.
    std::string text;
    Coordinate x, y;
    Rgb colour;
    bool different = false; // "!=": the pixel must not show the colour
};

// The options every command shares, and what is left after them.
struct Options {
    // 0 means the whole screen.
    unsigned long window = 0;
    // Largest difference accepted in any one colour channel, inclusive.
    int tolerance = 8;
    long timeoutMs = 10000;
    // Pause between two reads of the screen.
    long everyMs = 2;
    // Wall-clock start for the printed elapsed time; it does not move the deadline. When unset,
    // the command's own start is used.
    std::optional<long long> sinceNs;
    std::string region;
    bool any = false; // wait-pixels: one matching pixel is enough
    // The words that are not options, in their order; each command gives them its own meaning.
    Arguments rest;
};

// Base 0 lets the prefix choose the base, so a window id may be written in hexadecimal: "0x1a" is
// 26, but "010" is octal 8. Trailing characters, as in "12px", and values out of range end in the
// same UsageError.
long long parseNumber(const std::string& text, const char* what)
{
    try {
        size_t used = 0;
        const long long value = std::stoll(text, &used, 0);
        if (used == text.size()) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw UsageError(std::string("bad ") + what + ": " + text);
}

Coordinate parseCoordinate(const std::string& text)
{
    Coordinate coordinate;
    std::string number = text;
    if (!number.empty() && number.back() == '%') {
        coordinate.percent = true;
        number.pop_back();
    }
    try {
        size_t used = 0;
        coordinate.value = std::stod(number, &used);
        // The whole text must have been consumed, so "12abc" is refused. A lone "%" leaves an
        // empty number, for which stod throws.
        if (used == number.size() && !number.empty()) {
            return coordinate;
        }
    } catch (const std::exception&) {
    }
    throw UsageError("bad coordinate: " + text);
}

Rgb parseColour(const std::string& text)
{
    // Checking the characters first keeps out the signs, spaces and "0x" that stoul would accept,
    // and means that the conversion below cannot fail.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        throw UsageError("bad colour (RRGGBB): " + text);
    }
    const unsigned long value = std::stoul(text, nullptr, 16);
    // The casts keep the low eight bits: "ff8000" gives 255, 128 and 0.
    return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// "X,Y"
std::pair<Coordinate, Coordinate> parsePoint(const std::string& text)
{
    // Only the first comma splits. In "10,20,30" the second half is "20,30", which parseCoordinate
    // refuses.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        throw UsageError("bad point (X,Y): " + text);
    }
    return {parseCoordinate(text.substr(0, comma)), parseCoordinate(text.substr(comma + 1))};
}

// "X,Y=RRGGBB" or "X,Y!=RRGGBB"
PixelCheck parsePixelCheck(const std::string& text)
{
    PixelCheck check;
    check.text = text;
    size_t equals = text.find('=');
    // An equals sign at index 0 has no point before it; refusing it also keeps the index equals -
    // 1 below valid.
    if (equals == std::string::npos || equals == 0) {
        throw UsageError("bad pixel (X,Y=RRGGBB or X,Y!=RRGGBB): " + text);
    }
    // The point ends before the operator, which is one or two characters long. In "10,20!=ff0000"
    // the equals sign is at 6 and the point ends at 5, leaving "10,20".
    size_t pointEnd = equals;
    if (text[equals - 1] == '!') {
        check.different = true;
        pointEnd = equals - 1;
    }
    std::tie(check.x, check.y) = parsePoint(text.substr(0, pointEnd));
    check.colour = parseColour(text.substr(equals + 1));
    return check;
}

// Options and plain words may be mixed in any order, and a repeated option takes its last value.
// Every command accepts all the options, including those it does not use.
Options parseOptions(const Arguments& arguments)
{
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument and moves the loop index past it, so a value is not read again
        // as an option or a word, even if it starts with "--". The reference named argument still
        // refers to the option itself.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw UsageError(argument + " needs a value");
            }
            return arguments[++i];
        };
        if (argument == "--window") {
            options.window = static_cast<unsigned long>(parseNumber(value(), "window"));
        } else if (argument == "--tolerance") {
            options.tolerance = static_cast<int>(parseNumber(value(), "tolerance"));
        } else if (argument == "--timeout-ms") {
            options.timeoutMs = static_cast<long>(parseNumber(value(), "timeout"));
        } else if (argument == "--every-ms") {
            options.everyMs = static_cast<long>(parseNumber(value(), "poll period"));
        } else if (argument == "--since-ns") {
            options.sinceNs = parseNumber(value(), "start time");
        } else if (argument == "--any") {
            options.any = true;
        } else if (argument == "--region") {
            options.region = value();
        } else if (argument.rfind("--", 0) == 0) {
            throw UsageError("unknown option " + argument);
        } else {
            options.rest.push_back(argument);
        }
    }
    return options;
}

// Wall-clock time, comparable with `date +%s%N` in the calling script.
long long realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// With tolerance 8, a distance of 8 still counts as the colour and 9 does not; "!=" turns that
// result round.
bool matches(const PixelCheck& check, const Rgb& shown, int tolerance)
{
    const bool near = colourDistance(shown, check.colour) <= tolerance;
    return check.different ? !near : near;
}

// Runs a command's body and returns its status. Exceptions, including a display or window that
// cannot be opened, become 2, which leaves 1 for a command that ran without getting its result.
template <typename Body> int guarded(Body body)
{
    try {
        return body();
    } catch (const UsageError& error) {
        std::fprintf(stderr, "qm-x-probe: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qm-x-probe: %s\n", error.what());
        return 2;
    }
}

} // namespace

// Polls until the checks hold in a single pass over the pixels: all of them, or at least one with
// --any. Matches from different passes are not added up.
int waitPixelsCommand(const Arguments& arguments)
{
    return guarded([&] {
        const Options options = parseOptions(arguments);
        std::vector<PixelCheck> checks;
        for (const std::string& text : options.rest) {
            checks.push_back(parsePixelCheck(text));
        }
        if (checks.empty()) {
            throw UsageError("wait-pixels needs at least one pixel");
        }
        const RootImage screen(options.window);
        const long long startNs = options.sinceNs.value_or(realtimeNs());
        // The steady clock keeps changes of the system time from stretching or shortening the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
        std::vector<Rgb> shown(checks.size());
        for (;;) {
            // The time is taken before the read: the pictures were on screen
            // by then at the latest.
            const long long readNs = realtimeNs();
            size_t matched = 0;
            for (size_t i = 0; i < checks.size(); ++i) {
                const PixelCheck& check = checks[i];
                shown[i] = screen.pixel(check.x.resolve(screen.width()), check.y.resolve(screen.height()));
                if (matches(check, shown[i], options.tolerance)) {
                    ++matched;
                } else if (!options.any) {
                    // One failed check already decides the pass when all must match, so the
                    // remaining pixels are not fetched.
                    break;
                }
            }
            if (options.any ? matched > 0 : matched == checks.size()) {
                // Nanoseconds become milliseconds: a start of 1000000000 and a read at 1250000000
                // print 250.0.
                std::printf("elapsed_ms=%.1f at_ns=%lld\n", static_cast<double>(readNs - startNs) / 1e6, readNs);
                return 0;
            }
            // Tested after the read, so the screen is looked at least once even with a timeout of
            // 0.
            if (std::chrono::steady_clock::now() > deadline) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(options.everyMs));
        }
        // Reads every pixel again, since the last pass may have stopped early and left later
        // entries stale. The screen can change in between, so a line may say "ok" although the
        // command still returns 1.
        for (size_t i = 0; i < checks.size(); ++i) {
            const PixelCheck& check = checks[i];
            const int x = check.x.resolve(screen.width());
            const int y = check.y.resolve(screen.height());
            shown[i] = screen.pixel(x, y);
            std::fprintf(stderr, "qm-x-probe: pixel %s (at %d,%d) shows %s, %s %s within %d: %s\n", check.text.c_str(),
                         x, y, hexColour(shown[i]).c_str(), check.different ? "must not be" : "must be",
                         hexColour(check.colour).c_str(), options.tolerance,
                         matches(check, shown[i], options.tolerance) ? "ok" : "WRONG");
        }
        std::fprintf(stderr, "qm-x-probe: timed out after %ld ms\n", options.timeoutMs);
        return 1;
    });
}

int shotCommand(const Arguments& arguments)
{
    return guarded([&] {
        const Options options = parseOptions(arguments);
        if (options.rest.size() != 1) {
            throw UsageError("shot needs one file name");
        }
        const RootImage screen(options.window);
        // These are variables because rgba takes references and cuts the rectangle to the screen.
        // For an 800 pixel wide window whose left edge is at -100, w becomes 700, and the PNG must
        // be written with that size.
        int x = 0;
        int y = 0;
        int w = screen.width();
        int h = screen.height();
        const std::vector<uint8_t> pixels = screen.rgba(x, y, w, h);
        if (pixels.empty() || !writeRgbaPng(options.rest[0], pixels.data(), w, h)) {
            std::fprintf(stderr, "qm-x-probe: cannot save the screen to %s\n", options.rest[0].c_str());
            return 1;
        }
        return 0;
    });
}

namespace {

// Where pixels of some colours are in a rectangle: their centre and count.
struct Found {
    // While locate scans, x and y hold the sums of the matching coordinates; they become the mean
    // at its end.
    long long x = 0;
    long long y = 0;
    long long count = 0;
};

struct Region {
    int x = 0, y = 0, w = 0, h = 0;
};

// "X,Y,W,H", each a number or a share of the window; the whole window when
// empty.
Region parseRegion(const std::string& text, const RootImage& screen)
{
    if (text.empty()) {
        return {0, 0, screen.width(), screen.height()};
    }
    // Finds the second comma, so "10,20,50%,50%" splits into "10,20" and "50%,50%". With no comma
    // at all, the inner find returns npos, adding 1 wraps to 0, and the outer find fails as well.
    const size_t middle = text.find(',', text.find(',') + 1);
    if (middle == std::string::npos) {
        throw UsageError("bad region (X,Y,W,H): " + text);
    }
    const auto [left, top] = parsePoint(text.substr(0, middle));
    const auto [width, height] = parsePoint(text.substr(middle + 1));
    // Left and width are shares of the width, top and height of the height: "50%,0,50%,100%" in a
    // 1280x720 window gives 640,0,640,720, its right half.
    return {left.resolve(screen.width()), top.resolve(screen.height()), width.resolve(screen.width()),
            height.resolve(screen.height())};
}

// Averages the positions of the pixels that are near one of the colours. Separate patches are not
// told apart, so the centre can lie between them on a pixel that does not match.
Found locate(const RootImage& screen, Region region, const std::vector<Rgb>& colours, int tolerance)
{
    // Region is passed by value because this call cuts it to the visible part. The loops and the
    // row stride must use the cut size; if nothing is visible, both sizes are 0 and the empty
    // buffer is not indexed.
    const std::vector<uint8_t> pixels = screen.rgba(region.x, region.y, region.w, region.h);
    Found found;
    for (int row = 0; row < region.h; ++row) {
        for (int column = 0; column < region.w; ++column) {
            const uint8_t* p = &pixels[(static_cast<size_t>(row) * static_cast<size_t>(region.w) + column) * 4];
            const Rgb shown{p[0], p[1], p[2]};
            for (const Rgb& colour : colours) {
                if (colourDistance(shown, colour) <= tolerance) {
                    // Adding the region's corner gives coordinates relative to the window, not to
                    // the region.
                    found.x += region.x + column;
                    found.y += region.y + row;
                    ++found.count;
                    // A pixel near several of the colours counts once.
                    break;
                }
            }
        }
    }
    // Without a match there is nothing to divide by. The division drops the fraction: columns 10
    // and 11 give 10.
    if (found.count > 0) {
        found.x /= found.count;
        found.y /= found.count;
    }
    return found;
}

std::vector<Rgb> parseColours(const Arguments& texts)
{
    std::vector<Rgb> colours;
    for (const std::string& text : texts) {
        colours.push_back(parseColour(text));
    }
    if (colours.empty()) {
        throw UsageError("at least one colour is needed");
    }
    return colours;
}

} // namespace

int locateCommand(const Arguments& arguments)
{
    return guarded([&] {
        const Options options = parseOptions(arguments);
        const std::vector<Rgb> colours = parseColours(options.rest);
        const RootImage screen(options.window);
        // The region can be parsed only now, as its percentages need the size of the opened
        // screen.
        const Found found = locate(screen, parseRegion(options.region, screen), colours, options.tolerance);
        if (found.count == 0) {
            std::printf("none\n");
            return 1;
        }
        std::printf("%lld %lld %lld\n", found.x, found.y, found.count);
        return 0;
    });
}

// Polls like wait-pixels, but waits for the centre of the matching pixels to come into a
// horizontal range. Window size and region are worked out once, before the loop.
int waitLocateCommand(const Arguments& arguments)
{
    return guarded([&] {
        Options options = parseOptions(arguments);
        // The first word is the range the centre's x must come into.
        if (options.rest.empty()) {
            throw UsageError("wait-locate needs MIN,MAX and colours");
        }
        // Reuses the "X,Y" syntax for MIN,MAX. Both are x positions, so both are resolved against
        // the width below.
        const auto [low, high] = parsePoint(options.rest.front());
        // Only colours may remain, because parseColours takes every word left.
        options.rest.erase(options.rest.begin());
        const std::vector<Rgb> colours = parseColours(options.rest);
        const RootImage screen(options.window);
        const Region region = parseRegion(options.region, screen);
        const int min = low.resolve(screen.width());
        const int max = high.resolve(screen.width());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
        Found found;
        for (;;) {
            found = locate(screen, region, colours, options.tolerance);
            // The count is tested first because an empty result has x 0, which would pass for a
            // range that starts at 0. Both ends of the range are included.
            if (found.count > 0 && found.x >= min && found.x <= max) {
                std::printf("%lld %lld %lld\n", found.x, found.y, found.count);
                return 0;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(options.everyMs));
        }
        // Uses the result of the last read to tell colours that were absent from colours in the
        // wrong place.
        if (found.count == 0) {
            std::fprintf(stderr, "qm-x-probe: none of the colours shows in the region\n");
        } else {
            std::fprintf(stderr, "qm-x-probe: their centre is at x %lld, not within %d..%d\n", found.x, min, max);
        }
        return 1;
    });
}

// Prints each point as typed, followed by its colour, a form that wait-pixels accepts as a check.
// Points are handled one by one, so lines before a bad point are already printed when the status
// becomes 2.
int pixelCommand(const Arguments& arguments)
{
    return guarded([&] {
        const Options options = parseOptions(arguments);
        const RootImage screen(options.window);
        for (const std::string& text : options.rest) {
            const auto [x, y] = parsePoint(text);
            std::printf("%s=%s\n", text.c_str(),
                        hexColour(screen.pixel(x.resolve(screen.width()), y.resolve(screen.height()))).c_str());
        }
        return 0;
    });
}
