#pragma once
// Shared bits of the gfx tests: a temp folder per test, a log capture, engine-state reset.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/core/Ref.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"

namespace gfxtest {

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("grove-gfx-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previous_ = engine::setLogSink([this](engine::LogLevel level, const std::string&, const std::string& message) {
            if (level == engine::LogLevel::Error)
                errors_.push_back(message);
        });
    }
    void TearDown() override {
        engine::ResetRegistry::resetAll();
        engine::EngineQueue::clear();
        engine::AutoreleasePool::drain();
        engine::setLogSink(previous_);
        std::filesystem::remove_all(dir_);
    }

    // One engine tick as far as these modules care: the queue drain, then the pool. Before it the texture
    // loader finishes the decodes asked (unless held), as the test engine's tick lets it.
    void tick() {
        engine::TextureCache::getInstance()->waitForDecodes(std::chrono::milliseconds(5000));
        engine::EngineQueue::drain();
        engine::AutoreleasePool::drain();
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
    std::vector<std::string> errors_;
    engine::LogSink previous_;
};

// With a director running a window of w x h points, the writable path in the temp folder and
// the resource root at its "res/".
class SceneTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        std::filesystem::create_directories(dir_ / "res");
        std::filesystem::create_directories(dir_ / "writable");
        engine::FileUtils::getInstance()->setWritablePath(path("writable"));
        engine::FileUtils::getInstance()->setResourceRoot(path("res"));
        engine::Director::getInstance()->setOpenGLView(
            engine::GLView::createWithRect("gfx test", engine::Rect(0, 0, float(kWidth), float(kHeight))));
    }
    // A full engine tick.
    void frame() { engine::Director::getInstance()->tick(1.f / 60); }
    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        return scene;
    }

    static constexpr int kWidth = 40;
    static constexpr int kHeight = 30;
};

} // namespace gfxtest
