// Save states in the numbered slot files. For now a save writes nothing and a
// load finds nothing; both show in the trace.
#include "QmGameState.h"

#include "QmTrace.h"

void QmGameState::saveStateToSlot(int32_t slot)
{
    if (gameStarted) {
        qmTrace("save slot %d", slot);
    }
}

bool QmGameState::loadStateFromSlot(const std::string& name)
{
    qmTrace("load %s", name.c_str());
    return false;
}
