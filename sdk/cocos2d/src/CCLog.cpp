/*
 * Formats a message and hands it to a replaceable sink, or to stderr if none is set.
 */
#include "CCLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace cocos2d {

namespace {
CCLogSink& sink()
{
    static CCLogSink instance;
    return instance;
}
} // namespace

void CCLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up a va_list, so it works on a copy. For "x=%d" with 42 the length is 4 and
    // the buffer 5, with room for the terminator.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    // One line per call, with or without the caller's own line feed.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (sink())
        sink()(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// An empty sink brings back stderr output.
void CCLogSetSink(CCLogSink newSink)
{
    sink() = std::move(newSink);
}

} // namespace cocos2d
