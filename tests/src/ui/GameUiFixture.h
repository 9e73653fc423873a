#pragma once
// The engine test fixture with what the game's screens load: the dim and spinner images, the pop frames and
// buttons as blank sprite frames, and the packaged text database in the writable path.

#include <string>

#include "engine/fs/FileUtils.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/testing/EngineTest.h"
#include "tests/support/TestFolder.h"

namespace gameui {

// The dim and spinner images below `resPath` and the pop frames and buttons as blank sprite frames.
inline void writeScreenImages(const std::string& resPath) {
    engine::PngFixture::writeSolid(resPath + "bblock.png", 4, 4, 0x000000ffu);
    engine::PngFixture::writeSolid(resPath + "loading_r.png", 8, 8, 0xffffffffu);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->addBlankFrame("bg_prop.png", engine::Size(40, 40));
    frames->addBlankFrame("icon_prompt.png", engine::Size(30, 30));
    frames->addBlankFrame("btn_ok.png", engine::Size(160, 60));
    frames->addBlankFrame("btn_not.png", engine::Size(160, 60));
    frames->addBlankFrame("btn_wait.png", engine::Size(160, 60));
    frames->addBlankFrame("white.png", engine::Size(10, 10));
}

class GameUiTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        writeScreenImages(resPath());
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath() + "textDB.db3"));
    }
};

} // namespace gameui
