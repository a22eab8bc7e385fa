#pragma once

#include <functional>
#include <string>

// An optional sink for one line per drawing, sound, music and part-switch
// request of the game core. Debugging tools and tests install one; when none is
// installed, tracing costs a single test of an empty function object.
using QmTraceSink = std::function<void(const std::string&)>;

void setTraceSink(QmTraceSink sink);
bool traceEnabled();

// Formats like printf and hands the line to the sink, if any.
void qmTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
