#pragma once
// The settings screen on the engine harness, over the profile screens' fixture (packaged texts and content, the
// Java side, a fake game-server socket with `sent` and `answer`): every image of the settings, its web page pop
// and the world chat bar as a blank frame, and `open` to run a settings scene in place of the home scene.

#include <string>
#include <vector>

#include "engine/gfx/SpriteFrameCache.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/home/SettingScene.h"
#include "src/store/TextDB.h"
#include "src/ui/AlertPop.h"
#include "tests/src/social/SocialFixture.h"

namespace home_test {

inline const std::vector<std::string>& settingImages() {
    static const std::vector<std::string> images = {
        "btn_selecedurl.png", "setting_bg.png",      "setting_title.png", "btn_close.png",    "music_off.png",
        "music_on.png",       "effect_off.png",      "effect_on.png",     "setting_help.png", "setting_about.png",
        "btn_exitSys.png",    "setting_opinion.png", "set_banding.png",   "game_out.png",     "package_btn.png",
        "guide_rect.png",     "bgRank.png",          "bar_bk.png",        "chat_bar.png",     "chat_siangle.png",
        "chat_bgblack.png",
    };
    return images;
}

// "title|content" of every open alert.
inline std::vector<std::string> alertTexts() {
    std::vector<std::string> out;
    for (AlertPop* alert : engine::testing::findAll<AlertPop>(nullptr))
        out.push_back(alert->getTitleLabel()->getString() + "|" + alert->getContentLabel()->getString());
    return out;
}

inline void closeAlerts() {
    for (AlertPop* alert : engine::testing::findAll<AlertPop>(nullptr))
        alert->removeFromParentAndCleanup(true);
}

class SettingTest : public social_test::SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        for (const std::string& image : settingImages())
            frames->addBlankFrame(image, engine::Size(60, 40));
    }

    // A new settings scene, running.
    SettingScene* open() {
        SettingScene* scene = SettingScene::createGameScene();
        runScene(scene->getScene());
        runFrames(1);
        return scene;
    }
    static engine::KeyValueStore* settings() { return engine::KeyValueStore::getInstance(); }
    static std::string key(int number) { return GameManager::useKey(number); }
    static std::string text(int id) { return TextDB::getInstance()->getStringById(id); }
    static std::vector<std::string> alerts() { return alertTexts(); }
};

} // namespace home_test
