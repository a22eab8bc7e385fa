/*
 * Steps through the ring until canSelect accepts an index or count steps are used.
 */
#include "SelectionRing.h"

bool SelectionRing::canSelect(int index) const
{
    if (index < 0 || index >= count) {
        return false;
    }
    return !selectable || selectable(index);
}

int SelectionRing::moved(int index, int step) const
{
    if (step == 0 && canSelect(index)) {
        return index;
    }
    const int direction = step < 0 ? -1 : 1;
    int next = index;
    for (int tries = 0; tries < count; ++tries) {
        // C++ remainders keep the sign: from 0 going back with count 5, -1 % 5 is -1, and adding
        // count gives 4.
        next = ((next + direction) % count + count) % count;
        if (canSelect(next)) {
            break;
        }
    }
    return next;
}
