#pragma once
// Shop tests: the screen images and texts, the packaged content (the wardrobe sheet, the background, the mark
// armature) on the search paths, the packaged clothes catalogue in the writable path, and a lady player at
// level 2 with 500 coins and 30 diamonds, wearing and owning hair 1001, top 2001 and jeans 3001.

#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/shop/NewClothesScene.h"
#include "src/store/BaseDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/TabButtonGroup.h"
#include "tests/src/ui/GameUiFixture.h"

namespace shoptest {

inline void installContent(const std::string& writable) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(GROVE_RES_DIR "/");
    files->createDirectory(writable + "db");
    testing_support::copyFile(GROVE_RES_DIR "/db/clothes_db.db3", writable + "db/clothes_db.db3");
}

inline void dressPlayer() {
    UserData* record = UserDB::getInstance()->getUserData();
    record->setGender(1);
    record->setlevel(2);
    record->setmoney(500);
    record->setkValue(30);
    record->setclothes("1001,2001,3001");
    record->setclothesOwned("1001,2001,3001");
}

class ShopTest : public gameui::GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        installContent(writablePath());
        TextDB::getInstance()->initData();
        dressPlayer();
    }

    UserData* player() const { return UserDB::getInstance()->getUserData(); }

    // The wardrobe as the router (no figure) or role creation opens it, running.
    NewClothesScene* openWardrobe(UserSkeletonModel* model = nullptr, bool fromCreateRole = false) {
        NewClothesScene* wardrobe = NewClothesScene::createGameScene();
        wardrobe->initSceneWithModel(model, fromCreateRole);
        runScene(wardrobe->getScene());
        return wardrobe;
    }

    static std::vector<int> listed(const NewClothesScene* wardrobe, int category) {
        std::vector<int> ids;
        const auto entry = wardrobe->getClothesByType().find(category);
        if (entry != wardrobe->getClothesByType().end())
            for (const SkeletonDataPro::Clothing& clothing : entry->second)
                ids.push_back(clothing.id);
        return ids;
    }

    // The contents of the alerts on the running scene, in order.
    std::vector<std::string> alerts() const {
        std::vector<std::string> texts;
        for (AlertPop* alert : all<AlertPop>())
            texts.push_back(alert->getContentLabel() ? alert->getContentLabel()->getString() : "");
        return texts;
    }

    // Where the last location change went (0 when none was asked).
    static int leftTo() {
        ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
        return change ? change->toLocationId : 0;
    }
};

} // namespace shoptest
