// The content files of a downloaded package through the code that uses them: the input's first byte picks a
// file, the rest is its text. The JSON files ("xml/*.json") are read by the content registry and then asked by
// the guide, the task menu, the date and couple rewards and the talks; a scenery file ("scenery_json/
// scenery_17.json") is built by the scenery builder on the sample square, entered on a running home scene for a
// few frames. The sample content (the resource tree) stands around the file.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Vec2.h"
#include "engine/data/JsonNode.h"
#include "engine/fs/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestEngine.h"
#include "fuzz/FuzzSupport.h"
#include "src/app/GameManager.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "src/home/HomeScene.h"
#include "src/res/ResPathManager.h"
#include "src/res/SourceCtrl.h"
#include "src/scenery/SceneryDB.h"
#include "src/store/FriendDB.h"
#include "src/task/Guide.h"
#include "src/task/ManagerTaskMenu.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {
    "xml/phoneTalk.json", "xml/menu_task_info.json",     "xml/date_talk.json",
    "xml/date_data.json", "xml/couple_data.json",        "xml/newbieGuide.json",
    "xml/guide.json",     "xml/task_start_content.json", "scenery_json/scenery_17.json",
};
constexpr size_t kSceneryFile = 8;
constexpr int kSquare = 170; // the sample square, scenery 17

// The resource tree below the fuzz resource root, the main and text databases in the writable path; once.
void installContent() {
    static const bool installed = [] {
        std::error_code ec;
        fs::copy(GROVE_RES_DIR, fuzz::resPath(), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
        fuzz::check(!ec, "the resource tree is copied");
        return true;
    }();
    (void)installed;
}

void useDatabases() {
    std::error_code ec;
    fs::copy_file(fuzz::resPath() + "data_1.db3", fuzz::writablePath() + "data_1.db3",
                  fs::copy_options::overwrite_existing, ec);
    fs::copy_file(fuzz::resPath() + "textDB.db3", fuzz::writablePath() + "textDB.db3",
                  fs::copy_options::overwrite_existing, ec);
    ResPathManager::getInstance()->setDBVersion("1");
}

void askTheUsers() {
    engine::Scene* scene = fuzz::engine().runScene(engine::Scene::create());
    for (int step = 0; step < 40; ++step)
        Guide::getInstance()->showGuide(scene, step, engine::Vec2(100, 100));
    Guide::getInstance()->closeGuide();
    ManagerTaskMenu* menu = ManagerTaskMenu::getInstance();
    menu->getMenuTaskVec();
    menu->getTaskPopVec();
    menu->getInfoTask();
    menu->getMainTask();
    menu->getDateTask();
    FriendDB* friends = FriendDB::getInstance();
    ManagerTalkDB* talks = ManagerTalkDB::getInstance();
    for (int id = -1; id < 8; ++id) {
        friends->getIntimacyLevel(id, id * 50);
        talks->getTaskContent(id, id);
        talks->getDateTalk(id);
        talks->getDatingtalk(id);
        talks->getDatePraiseTalk(id, id);
        talks->getDateSarcasmTalk(id, id);
        talks->getMainStartPhotoTak(id);
    }
    talks->getBartenderTalk();
    talks->getStewardessTalk();
    talks->getWaiterTalk();
    talks->getPartyTalk();
    talks->getStartBranchTaskTalkStr();
}

void buildScenery() {
    SceneryDB::getInstance()->clearJson();
    GameManager::getInstance()->setcurLocationId(kSquare);
    GameManager::getInstance()->setpointerTaskType(4);
    HomeScene* home = HomeScene::createGameScene();
    home->setData(kSquare, 4);
    engine::testing::TestEngine& engine = fuzz::engine();
    engine.runScene(home->getScene());
    engine.runFrames(3);
    engine.runScene(engine::Scene::create());
    engine.runFrames(2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fuzz::engine();
    installContent();
    fuzz::resetEngineState();
    useDatabases();
    const size_t file = data[0] % (sizeof kFiles / sizeof kFiles[0]);
    const std::string text = std::string(fuzz::text(data + 1, size - 1));
    std::error_code ec;
    if (file == kSceneryFile) {
        fuzz::check(fuzz::writeFile(fuzz::resPath() + kFiles[file], text), "the scenery file is written");
        buildScenery();
        fs::copy_file(std::string(GROVE_RES_DIR "/") + kFiles[file], fuzz::resPath() + kFiles[file],
                      fs::copy_options::overwrite_existing, ec);
        engine::FileUtils::invalidateLookup(fuzz::resPath() + kFiles[file]);
        fuzz::endInput();
        return 0;
    }
    fs::create_directories(fuzz::writablePath() + "xml", ec);
    fuzz::check(fuzz::writeFile(fuzz::writablePath() + kFiles[file], text), "the content file is written");
    SourceCtrl::getInstance()->initSource();
    askTheUsers();
    fs::remove(fuzz::writablePath() + kFiles[file], ec);
    engine::FileUtils::invalidateLookup(fuzz::writablePath() + kFiles[file]);
    fuzz::endInput();
    return 0;
}
