#include "SelectionRing.h"

#include <gtest/gtest.h>

namespace {

struct RingCase {
    const char* what;
    int from;
    int step;
    int expected;
};

TEST(SelectionRingTest, MovesWrapAndPassOverEntriesThatCannotBeSelected)
{
    // Eight rows with row 6 disabled, as the settings screen opened from the
    // pause menu has them.
    const SelectionRing rows{8, [](int row) { return row != 6; }};
    const RingCase cases[] = {
        {"forward", 2, 1, 3},
        {"back", 2, -1, 1},
        {"over the disabled row forward", 5, 1, 7},
        {"over the disabled row back", 7, -1, 5},
        {"wrap forward", 7, 1, 0},
        {"wrap back", 0, -1, 7},
        {"a move of 0 stays", 3, 0, 3},
        {"a move of 0 from the disabled row goes forward", 6, 0, 7},
        {"from outside the ring", -1, 1, 0},
    };
    for (const RingCase& c : cases) {
        EXPECT_EQ(rows.moved(c.from, c.step), c.expected) << c.what;
    }
    // Without a test every entry can be selected.
    EXPECT_EQ((SelectionRing{4, {}}.moved(3, 1)), 0);
    EXPECT_EQ((SelectionRing{2, {}}.moved(-1, 1)), 0);
    EXPECT_EQ((SelectionRing{2, {}}.moved(1, 1)), 0);
    // With nothing selectable the index comes round to where it started.
    EXPECT_EQ((SelectionRing{5, [](int) { return false; }}.moved(2, -1)), 2);
}

} // namespace
