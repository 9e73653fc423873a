#pragma once
// The fixture of the platform tests: a fresh engine with the app's Java side installed, the gateway lookup
// pointed at a refused loopback port (a login scene's lookup fails at once, never leaving the machine), and a
// count of the start-up login scenes that became running (through the director's swap observer).

#include <cstddef>
#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "platform/java/JavaSide.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/LoginScene.h"
#include "standin/LoopbackHttpServer.h"

class PlatformTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::JavaSide::install();
        engine::KeyValueStore::getInstance()->setString(
            ClientInfoDB::kDnsQueryBaseKey,
            "http://127.0.0.1:" + std::to_string(loopback::LoopbackHttpServer::unusedPort()) + "/");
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
