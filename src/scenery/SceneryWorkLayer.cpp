/*
 * Extends the task scenery's set-up with one figure on place 20 and with the return to a work job
 * that is still running. The base set-up goes first, then the player's current location picks the
 * character and the stored job picks the figure's kind. One flag from that job check carries
 * through to the end, where it decides whether the pointers and the count-down bar come back.
 */
#include "src/scenery/SceneryWorkLayer.h"

#include <map>
#include <memory>
#include <utility>

#include "engine/base/Log.h"
#include "proto/base.data.pb.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/LoginDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/JobTaskData.h"
#include "src/task/ManagerTaskMenu.h"
#include "src/task/MenuTask.h"
#include "src/task/TemporaryTaskManager.h"

namespace {
const char* const kTag = "SceneryWorkLayer";
} // namespace

SceneryWorkLayer* SceneryWorkLayer::create() {
    return engine::createWithInit(new SceneryWorkLayer);
}

void SceneryWorkLayer::setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) {
    SceneryTaskLayer::setScenery(sceneryId, std::move(ownedFurniture), std::move(garbage));
    initRelationPerson();
}

void SceneryWorkLayer::initRelationPerson() {
    workLocationId = UserDB::getInstance()->getCurLocation();
    // Location 13 gives character 1, 103 gives 36 and any other place keeps 35.
    int uid = 35;
    if (workLocationId == 13)
        uid = 1;
    else if (workLocationId == 103)
        uid = 36;
    const protodata::PlayerDataPro* npc = LoginDB::getInstance()->getNpcDataByUID(uid);
    // Leaving here also skips the job check below, so without character data a stored job is
    // neither resumed nor dropped.
    if (!npc) {
        ENGINE_LOGW(kTag, "SceneryWorkLayer::initRelationPerson----npc data is null");
        return;
    }
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    DatePersonType kind = DatePerson_Work;
    bool resume = false;
    // A stored job counts as running only while point task 5 is active here. Otherwise it is
    // removed, and the figure keeps the plain work kind, as it does with no job at all.
    if (temporary->getSceneHaveTypeJob(workLocationId, JobType_Work)) {
        if (MPointerTaskManager::getInstance()->isInTask(workLocationId, 5)) {
            kind = DatePerson_Working;
            resume = true;
        } else {
            temporary->removeCompleteJob(workLocationId, JobType_Work);
        }
    }

    const std::map<int, SceneryNode*> persons = getPersonVec();
    // Without place 20 only the figure is left out; a running job still resumes below.
    const auto holder = persons.find(kWorkPlace);
    if (holder != persons.end() && holder->second) {
        if (RelationPerson* person = RelationPerson::create()) {
            person->setMsceneryLayer(this);
            person->initPeople(uid, kind, npc->clothes(), DialogueFront_Right);
            holder->second->addChild(person);
            person->setHomeScene(getHomeScene());
            if (holder->second->isSeat())
                person->setisSit(true);
        }
    }
    if (!resume)
        return;
    // The pointers come before the bar because startBar fills it from the running record and does
    // nothing when there is none.
    initPoints(5, 0);
    std::string title = TextDB::getInstance()->getStringById(kPointTitleText);
    if (const std::shared_ptr<MenuTask> work = ManagerTaskMenu::getInstance()->getWorkTask())
        title = work->title;
    startBar(ProgressType_Star, 0, title, false);
}
