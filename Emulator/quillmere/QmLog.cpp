/*
 * Formats each message into a 512-byte buffer, cutting it at 511 characters, then passes it to the
 * sink or, without one, standard error.
 */
#include "QmLog.h"

#include <cstdarg>
#include <cstdio>

namespace {
QmLogSink& sink()
{
    static QmLogSink instance;
    return instance;
}
} // namespace

void setLogSink(QmLogSink newSink) { sink() = std::move(newSink); }

void qmLog(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (sink()) {
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line);
    }
}
