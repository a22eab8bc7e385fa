#pragma once

// GoogleTest base for tests that need GL: skipped when no X display can be
// opened, failed when a display exists but GL 2.0 does not work on it.

#include "GlContext.h"

#include <gtest/gtest.h>

namespace qmtest {

class GlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const GlStatus& gl = glContext();
        if (gl.noDisplay) {
            GTEST_SKIP() << gl.reason;
        }
        ASSERT_TRUE(gl.available) << gl.reason;
    }
};

} // namespace qmtest
