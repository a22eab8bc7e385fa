/*
 * Turns a printf-style call into one string and passes it to the current sink, or to standard
 * error while the sink is empty.
 */
#include "QmLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

QmLogSink& sink()
{
    static QmLogSink instance;
    return instance;
}

std::string formatLine(const char* format, va_list args)
{
    // Measuring uses up its va_list, so it runs on a copy and args stays fresh for the second
    // vsnprintf.
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A formatting error and an empty message both give an empty string, which qmLog still writes
    // as a blank line.
    if (length <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

} // namespace

void setLogSink(QmLogSink newSink) { sink() = std::move(newSink); }

void qmLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    if (sink()) {
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}
