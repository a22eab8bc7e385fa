#pragma once

// The keyboard selection of a menu screen: entries 0 to count - 1 in a ring.
// A move goes one entry at a time in its direction, wrapping at both ends,
// and passes over the entries the screen cannot select at the moment (for
// example its disabled rows).

#include <functional>

struct SelectionRing {
    int count = 0;
    // Whether an entry can be selected now; empty: every entry can.
    std::function<bool(int)> selectable;

    // The index after a move from `index`: a move of 0 keeps a selectable
    // index; any other move (0 too, from an entry that cannot be selected or
    // from outside the ring) goes one entry forward, or back for a negative
    // step, to the first selectable entry, trying each entry at most once.
    // When none can be selected the index comes round to where it started.
    int moved(int index, int step) const;

private:
    bool canSelect(int index) const;
};
