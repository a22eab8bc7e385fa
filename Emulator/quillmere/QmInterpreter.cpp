#include "QmEngine.h"

uint16_t QmEngine::executeThread(uint16_t /*pc*/) { return kNoThread; }
