#pragma once

#include <functional>
#include <string>

// The program's log: one line per call to the diagnostic output (standard
// error), for missing or malformed files and failed writes. Formats like
// printf; one trailing line feed of the message is dropped, so a message
// written with or without one gives the same single line.
void qmLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Hands every later line to a sink instead of standard error (tests that check
// what was logged, tools that run untrusted data in bulk); an empty sink
// restores standard error.
using QmLogSink = std::function<void(const std::string&)>;
void setLogSink(QmLogSink sink);
