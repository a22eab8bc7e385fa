#pragma once

#include <functional>
#include <string>

// One line to the diagnostic output (standard error), for malformed data and
// failed writes. The game core's only log channel.
void qmLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Hands every log line to a sink instead of standard error (tools that run
// untrusted data in bulk); an empty sink restores standard error.
using QmLogSink = std::function<void(const std::string&)>;
void setLogSink(QmLogSink sink);
