#pragma once
// The newbie guide's test ground: the runners' ground (a home scene, the player record) running on screen,
// with the packaged guide records, the guide's sprite sheet and hole pictures, and helpers that put the
// player at a story point and read the overlay.

#include <string>

#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "src/task/Guide.h"
#include "src/task/GuideManager.h"
#include "tests/src/task/TaskRunnerFixture.h"
#include "tests/support/TestFolder.h"

namespace tasktest {

class GuideTestBase : public TaskRunnerTest {
protected:
    void SetUp() override {
        TaskRunnerTest::SetUp();
        for (const char* file :
             {"xml/guide.json", "ui/guide.plist", "ui/guide.png", "guide_circle.png", "guide_rect.png"})
            ASSERT_TRUE(testing_support::copyFile(std::string(GROVE_RES_DIR "/") + file, resPath() + file));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/guide.plist"));
        guide = GuideManager::getInstance();
        overlay = Guide::getInstance();
        runLayer(home.get());
    }

    // The player at main task `mainId`, child `child`, standing at `location`.
    void story(int mainId, int child, int location) {
        user->setMainTaskId(mainId);
        user->setChildTaskId(child);
        at(location);
    }
    // Offers `step` at the current location over the home scene.
    void offer(int step, engine::Node* parent = nullptr) {
        guide->openGuide(parent ? parent : home.get(), GameManager::getInstance()->getcurLocationId(), step);
    }
    bool shown() const { return overlay->getParent() != nullptr; }
    static engine::Size win() { return engine::Director::getInstance()->getWinSize(); }

    GuideManager* guide = nullptr;
    Guide* overlay = nullptr;
};

} // namespace tasktest
