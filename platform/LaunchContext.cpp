#include "LaunchContext.h"

// Keeps the record in a function-local static, so construction waits for the first call.
LaunchContext& LaunchContext::instance()
{
    static LaunchContext context;
    return context;
}
