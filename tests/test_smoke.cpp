/*
 * Passes once the test program builds with the engine header included.
 */
#include <gtest/gtest.h>
#include "platform/core/Engine.h"
TEST(Smoke, Builds) { EXPECT_TRUE(true); }
