#pragma once

#include <functional>
#include <string>

// The host's log: one line per call, for the messages the engine's log carries
// (missing files, malformed XML, failed writes). Lines go to standard error
// unless a sink is installed; tests install one to see what was logged.
using HostLogSink = std::function<void(const std::string&)>;

// Installs a sink for every later line; an empty sink restores standard error.
void setHostLogSink(HostLogSink sink);

// Formats like printf. One trailing line feed of the message is dropped, so a
// message written with or without one gives the same single line.
void hostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
