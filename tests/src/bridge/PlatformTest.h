#pragma once
// The fixture of the platform tests: a fresh engine with the app's Java side installed, and a count
// of the start-up login scenes that became running (through the director's swap observer).

#include <cstddef>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"
#include "platform/java/JavaSide.h"
#include "src/login/LoginScene.h"

class PlatformTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::JavaSide::install();
        swapHook = engine::Director::getInstance()->addSceneSwapObserver(
            [this](engine::Scene*, engine::Scene* scene) { loginScenesRun += holdsLoginScene(scene) ? 1 : 0; });
    }
    void TearDown() override {
        engine::Director::getInstance()->removeHook(swapHook);
        EngineTest::TearDown();
    }

    static bool holdsLoginScene(engine::Scene* scene) {
        if (scene == nullptr) {
            return false;
        }
        for (engine::Node* child : scene->getChildren()) {
            if (dynamic_cast<LoginScene*>(child) != nullptr) {
                return true;
            }
        }
        return false;
    }

    size_t loginScenesRun = 0;

private:
    int swapHook = 0;
};
