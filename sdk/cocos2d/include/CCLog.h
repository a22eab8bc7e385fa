#pragma once

#include <functional>
#include <string>

namespace cocos2d {

// One line of the engine's log; printf format. The line goes to the sink, by
// default standard error; the program points the sink at its own log channel.
void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

using CCLogSink = std::function<void(const std::string& line)>;
// An empty sink restores standard error.
void CCLogSetSink(CCLogSink sink);

} // namespace cocos2d
