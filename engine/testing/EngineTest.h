#pragma once
// The GoogleTest fixture over TestEngine: every test starts from fresh engine state.
//
//     class PopTest : public engine::testing::EngineTest {};
//     TEST_F(PopTest, ClosesOnOutsideTap) { runLayer(layer); tap({50, 50}); advance(0.2); ... }
//
// Override `options()` for another frame size or no pre-made view. A failed test prints the captured
// log lines and the scene tree.

#include <cstdio>

#include <gtest/gtest.h>

#include "engine/testing/TestEngine.h"

namespace engine::testing {

class EngineTest : public ::testing::Test, public TestEngine {
protected:
    virtual TestEngineOptions options() const { return {}; }
    void SetUp() override { start(options()); }
    void TearDown() override {
        if (HasFailure())
            std::fprintf(stderr, "--- log ---\n%s--- scene tree ---\n%s", log().text().c_str(), tree().c_str());
        stop();
    }
};

} // namespace engine::testing
