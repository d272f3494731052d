/*
 * Render tests build their headless engine from the options made here, which set the screen size
 * and register the render components, and they compare vectors axis by axis within one absolute
 * tolerance.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/headless/Harness.h"
#include "platform/registry/PlatformComponents.h"

namespace fp::test {

inline HarnessOptions renderHarness(int width = 1280, int height = 720) {
    HarnessOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    options.setup = [](Engine& engine) { registerRenderComponents(engine.registry()); };
    return options;
}

inline void expectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace fp::test
