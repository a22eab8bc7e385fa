/*
 * Keeps the process's one metrics record in a function-local static; only the first
 * initScreenMetrics call writes it, and later calls return false and leave it unchanged.
 */
#include "ScreenMetrics.h"

namespace {
bool metricsInitialised = false;
}

ScreenMetrics& screenMetrics()
{
    static ScreenMetrics metrics;
    return metrics;
}

bool initScreenMetrics(int32_t windowWidth, int32_t windowHeight)
{
    if (metricsInitialised) {
        return false;
    }
    metricsInitialised = true;
    ScreenMetrics& metrics = screenMetrics();
    metrics.designHeight = ScreenMetrics::kDesignHeight;
    metrics.designWidth = ScreenMetrics::kDesignWidth;
    metrics.windowWidth = windowWidth;
    metrics.windowHeight = windowHeight;
    return true;
}
