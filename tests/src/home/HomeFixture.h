#pragma once
// The fixture of the home-screen tests: the game's screen images and text database, the main database, and
// the sample square (scenery 17 on locations 170 to 173) with its two sheets, the drop icons and the travel,
// star, broom and collect animations below the resource root.

#include <string>

#include "engine/gfx/SpriteFrameCache.h"
#include "src/res/ResPathManager.h"
#include "tests/src/ui/GameUiFixture.h"
#include "tests/support/TestFolder.h"

namespace hometest {

inline const char* const kSampleFiles[] = {
    "scenery_json/scenery_17.json",
    "scene/scenery_17.plist",
    "scene/scenery_17.png",
    "scene/scenery_17m.plist",
    "scene/scenery_17m.png",
    "ui/home.plist",
    "ui/home.png",
    "ui/hud.plist",
    "ui/hud.png",
    "animation/san_xingxing.ExportJson",
    "animation/gantanhao.ExportJson",
    "animation/gantanhao0.plist",
    "animation/gantanhao0.png",
    "animation/xing_xing3.ExportJson",
    "animation/xingxing.ExportJson",
    "animation/saoba_1.ExportJson",
    "animation/feixing.ExportJson",
    "animation/car_1010.ExportJson",
    "animation/car_1010_man.ExportJson",
    "animation/sample_cat.ExportJson",
};
constexpr int kSquare = 170; // scenery type 2
constexpr int kOffice = 171; // 4
constexpr int kLounge = 172; // 7
constexpr int kPub = 173;    // 3
constexpr int kSampleScenery = 17;

// The main database in `writablePath` and the sample's files below `resPath`; false when one is missing.
inline bool installSample(const std::string& resPath, const std::string& writablePath) {
    if (!testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writablePath + "data_1.db3"))
        return false;
    ResPathManager::getInstance()->setDBVersion("1");
    for (const char* file : kSampleFiles) {
        if (!testing_support::copyFile(std::string(GROVE_RES_DIR "/") + file, resPath + file))
            return false;
    }
    return true;
}

// What an end-to-end test of a home scene lays out: the screen images, the packaged text database and the
// sample; false when a file is missing.
inline bool installHomeContent(const std::string& resPath, const std::string& writablePath) {
    gameui::writeScreenImages(resPath);
    return testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath + "textDB.db3") &&
           installSample(resPath, writablePath);
}

class HomeTest : public gameui::GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        ASSERT_TRUE(installSample(resPath(), writablePath()));
    }
    // The drop icons and the button pictures, as the home scene loads them.
    void loadIcons() { engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resPath() + "ui/home.plist"); }
};

} // namespace hometest
