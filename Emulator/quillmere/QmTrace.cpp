/*
 * Formats trace lines and passes them to one process-wide sink; installing an empty function turns
 * tracing off.
 */
#include "QmTrace.h"

#include <cstdarg>
#include <cstdio>

namespace {
QmTraceSink& sink()
{
    static QmTraceSink instance;
    return instance;
}
} // namespace

void setTraceSink(QmTraceSink newSink) { sink() = std::move(newSink); }

bool traceEnabled() { return static_cast<bool>(sink()); }

void qmTrace(const char* format, ...)
{
    if (!traceEnabled()) {
        return;
    }
    // Longer lines are cut to 511 characters.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink()(line);
}
