#pragma once

// One line to the diagnostic output (standard error), for malformed data and
// failed writes. The game core's only log channel.
void qmLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
