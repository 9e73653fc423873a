#pragma once
// The GoogleTest fixture over TestEngine: every test starts from fresh engine state.
//
//     class PopTest : public engine::testing::EngineTest {};
//     TEST_F(PopTest, ClosesOnOutsideTap) { runLayer(layer); tap({50, 50}); advance(0.2); ... }
//
// Override `options()` for another frame size or no pre-made view.

#include <gtest/gtest.h>

#include "engine/testing/TestEngine.h"

namespace engine::testing {

class EngineTest : public ::testing::Test, public TestEngine {
protected:
    virtual TestEngineOptions options() const { return {}; }
    void SetUp() override { start(options()); }
    void TearDown() override { stop(); }
};

} // namespace engine::testing
