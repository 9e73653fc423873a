// Jobs the player takes at a place: the Sample Office's own shift work. Maple Street's plane list to the Sample
// Square, whose scene button leads into the office (a work place): its manager, Kim, offers shifts of 1, 4, 8 or 12
// hours; the one-hour shift taken, the office is entered again with the shift's point task running and Kim at
// work; its bubbles tapped until its stars are in, the shift's pay on the reward pop, the pop's OK and the shift's
// strip, and back to the street by the office's travel list.

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/scenery/PointTask.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryWorkLayer.h"
#include "src/store/LocationDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/JobTaskData.h"
#include "src/task/TaskProgressBar.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kSquare = 170;     // the Sample Square, on the street's plane list
constexpr int kOffice = 171;     // the Sample Office, a work place (scenery type 4) behind the square's scene button
constexpr int kWorkTaskType = 5; // the pointer-task type of a work shift
// Kim, the office's manager: the work place's character, a non-player character of the world.
constexpr int kKim = 35;
constexpr const char* kKimClothes = "1002,2001,3001,5002";
// The shifts the manager's talk offers, by their choice codes: 1, 4, 8 and 12 hours.
constexpr int kOneHour = 510;
const std::vector<int> kShifts{510, 520, 530, 540};
constexpr int kLeave = 1;
// What the one-hour shift asks and pays (the couple data's work row of 1 hour).
constexpr int kShiftStars = 2;
constexpr int kShiftSeconds = 3600;
constexpr int kShiftCoins = 40;
constexpr int kShiftExp = 5;
// The shift's record in the progress text's job list: place, uid 0, work, not started, 0, 0.
constexpr const char* kShiftJob = "171_0_2_0_0_0";

bool atLocation(GameRoad& road, int location) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home && home->getLocationId() == location;
}

SceneryWorkLayer* workLayer(GameRoad& road) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home ? dynamic_cast<SceneryWorkLayer*>(home->getCurCity()) : nullptr;
}

long long coins() {
    return UserDB::getInstance()->getUserData()->getmoney();
}

// The office's manager standing in the work layer, or null.
RelationPerson* manager(GameRoad& road) {
    SceneryWorkLayer* layer = workLayer(road);
    if (!layer)
        return nullptr;
    return dynamic_cast<RelationPerson*>(road.findIn(layer, [](engine::Node* n) {
        auto* person = dynamic_cast<RelationPerson*>(n);
        return person && person->getM_PeopleID() == kKim && person->isEffectivelyVisible();
    }));
}

DialogueTalk* bubble(GameRoad& road) {
    RelationPerson* person = manager(road);
    return person ? person->getTalkDialog() : nullptr;
}

std::vector<BaseButton*> choices(GameRoad& road) {
    return openChoices(bubble(road));
}

// The running scenery's unlocked scene button to `to`, or null.
engine::Node* sceneButtonTo(GameRoad& road, int to) {
    auto* node = dynamic_cast<SceneryNode*>(road.findInScene([to](engine::Node* n) {
        auto* scenery = dynamic_cast<SceneryNode*>(n);
        return scenery && scenery->getButton() && scenery->getLocationId() == to && scenery->isEffectivelyVisible();
    }));
    return node && !node->getisLock() ? node->getButton() : nullptr;
}

std::unique_ptr<PointerRecordData> shiftRecord() {
    return LocationDB::getInstance()->getRecord(kOffice, kWorkTaskType);
}

bool shiftOnClient() {
    return TemporaryTaskManager::getInstance()->getSceneHaveTypeJob(kOffice, JobType_Work);
}

bool shiftInWorld(const standin::WorldData& world) {
    return world.role.des().find(kShiftJob) != std::string::npos;
}

// The client's and the world's word on the shift's job record ("" when both hold `recorded`).
std::string shiftJob(GameRoad& road, bool recorded) {
    std::string wrong;
    if (shiftOnClient() != recorded)
        wrong += recorded ? " no shift recorded on the client;" : " a shift is still recorded on the client;";
    if (shiftInWorld(road.peers().world().data()) != recorded)
        wrong += recorded ? " the world's progress text lacks the shift " + std::string(kShiftJob) + ";"
                          : " the world's progress text still holds the shift;";
    return wrong;
}

void workSteps(std::vector<RoadStep>& steps) {
    // The square's scene button takes the player into the office as a work visit: the work layer with Kim, who is
    // not at work yet.
    RoadStep square = step(
        "the square for the office", "HomeScene", [](GameRoad& road) { return atLocation(road, kSquare); },
        travelBy("the street's plane list", kSquare));
    square.keeps = [](GameRoad& road) { return sameAsWorld(road); };
    steps.push_back(square);
    std::vector<RoadMove> toOffice;
    toOffice.push_back(scrollTo("the square's scene button to the office",
                                [](GameRoad& road) { return sceneButtonTo(road, kOffice); }));
    toOffice.push_back(
        tap("the square's scene button to the office", [](GameRoad& road) { return sceneButtonTo(road, kOffice); }));
    toOffice.push_back(scrollTo("the manager's bubble", [](GameRoad& road) -> engine::Node* {
        DialogueTalk* talk = bubble(road);
        return talk ? talk->getBubbleSprite() : nullptr;
    }));
    RoadStep office = step(
        "work place", "SceneryWorkLayer",
        [](GameRoad& road) { return atLocation(road, kOffice) && manager(road) && bubble(road); }, toOffice);
    office.keeps = [](GameRoad& road) -> std::string {
        std::string wrong = kept("location", kOffice, UserDB::getInstance()->getCurLocation(),
                                 road.peers().world().data().role.cur_scene_id());
        if (GameManager::getInstance()->getpointerTaskType() != kWorkTaskType)
            wrong += " the visit's pointer-task type is " +
                     std::to_string(GameManager::getInstance()->getpointerTaskType()) + ", the work's expected;";
        if (manager(road)->getM_PersonType() != DatePerson_Work)
            wrong += " the manager stands as person kind " + std::to_string(manager(road)->getM_PersonType()) +
                     ", not as the work place's character;";
        if (workLayer(road)->getWorkLocationId() != kOffice)
            wrong += " the work layer's place is " + std::to_string(workLayer(road)->getWorkLocationId()) + ";";
        // The way here cost nothing; no shift is recorded yet.
        return wrong + shiftJob(road, false) + sameAsWorld(road);
    };
    steps.push_back(office);

    RoadStep talk = step("work place's talk", "DialogueTalk", [](GameRoad& road) { return !choices(road).empty(); },
                         {tap("the manager's bubble", [](GameRoad& road) -> engine::Node* {
                             DialogueTalk* open = bubble(road);
                             return open && !open->getIsOpen() ? open->getBubbleSprite() : nullptr;
                         })});
    talk.keeps = [](GameRoad& road) -> std::string {
        // The four shifts in their order, and a way out.
        std::vector<int> expected = kShifts;
        expected.push_back(kLeave);
        const std::vector<int> shown = choiceCodes(bubble(road));
        if (shown == expected)
            return std::string();
        std::string list;
        for (int code : shown)
            list += " " + std::to_string(code);
        return "the talk offers" + list + ", not the four shifts and leave";
    };
    steps.push_back(talk);

    // The one-hour shift: its point task starts and the office is entered again with it running.
    const auto working = [](GameRoad& road) {
        SceneryWorkLayer* layer = workLayer(road);
        RelationPerson* kim = manager(road);
        return atLocation(road, kOffice) && layer && layer->getCurProgressBar() && road.findFirst<PointTask>() && kim &&
               kim->getM_PersonType() == DatePerson_Working;
    };
    RoadStep started =
        step("work shift started", "ProgressBar", working,
             {tap("the one-hour shift", [](GameRoad& road) { return choiceOf(bubble(road), kOneHour); })});
    started.keeps = [](GameRoad& road) -> std::string {
        const std::unique_ptr<PointerRecordData> record = shiftRecord();
        if (!record)
            return "no shift's point task recorded at the office";
        std::string wrong = kept("the shift's stars", kShiftStars, record->progressNum, kShiftStars);
        wrong += kept("the shift's seconds", kShiftSeconds, record->duration, kShiftSeconds);
        wrong += kept("the bar's stars", kShiftStars, workLayer(road)->getCurProgressBar()->getmaxStar(), kShiftStars);
        if (bubble(road))
            wrong += " the manager at work still talks;";
        // The trip back into the office carried the job list up.
        return wrong + shiftJob(road, true) + sameAsWorld(road);
    };
    steps.push_back(started);

    // The bubbles tapped until the stars are in: the shift's pay by its hours on the reward pop.
    const auto paidOut = [](GameRoad& road) {
        SceneryWorkLayer* layer = workLayer(road);
        return layer && layer->getGeneralPop() && !layer->getCurProgressBar() && !dropsLying(road);
    };
    RoadStep pop = step("work shift's pay", "GeneralPop", paidOut,
                        {scrollTo("the shift's bubbles",
                                  [](GameRoad& road) -> engine::Node* {
                                      auto* point = road.findFirst<PointTask>();
                                      return point ? static_cast<engine::Node*>(point->getBubble()) : nullptr;
                                  }),
                         tapPointers("the shift's bubbles", paidOut)});
    pop.randomDrops = true;
    pop.keeps = [](GameRoad& road) -> std::string {
        const RewardStruct& reward = workLayer(road)->getGeneralPop()->getRewardData();
        return kept("the pop's coins", kShiftCoins, reward.money, kShiftCoins) +
               kept("the pop's experience", kShiftExp, reward.exp, kShiftExp);
    };
    steps.push_back(pop);

    // The pop's OK pays the shift; its strip ends the job and tells the world.
    auto before = std::make_shared<long long>(0);
    auto tasksBefore = std::make_shared<size_t>(0);
    const auto done = [](GameRoad& road) {
        SceneryWorkLayer* layer = workLayer(road);
        return layer && !layer->getGeneralPop() && !road.findFirst<TaskProgressBar>() && !shiftOnClient() &&
               !dropsLying(road);
    };
    RoadStep paid = step("work shift done", "SceneryWorkLayer", done,
                         {playTask("the reward pop and the shift's strip", done), collectDrops("the pay's drops")});
    paid.begin = [before, tasksBefore](GameRoad& road) {
        *before = coins();
        *tasksBefore = road.peers().world().data().completedTasks.size();
    };
    paid.change.coins = kShiftCoins;
    paid.change.exp = kShiftExp;
    paid.keeps = [before, tasksBefore](GameRoad& road) -> std::string {
        const standin::WorldData world = road.peers().world().data();
        std::string wrong = kept("coins", *before + kShiftCoins, coins(), world.role.money());
        if (world.completedTasks.size() != *tasksBefore + 1)
            return wrong + " the world took " + std::to_string(world.completedTasks.size() - *tasksBefore) +
                   " completions for the shift, 1 expected";
        // A shift is nobody's favour.
        const standin::WorldData::CompletedTask& told = world.completedTasks.back();
        wrong += kept("the completion's friend", 0, 0, told.friendUid);
        wrong += kept("the completion's favour", 0, 0, told.addGoodOption);
        if (shiftRecord())
            wrong += " the shift's point task is still recorded at the office;";
        return wrong + shiftJob(road, false);
    };
    steps.push_back(paid);

    RoadStep back = step(
        "back to the street from the office", "HomeScene",
        [](GameRoad& road) { return atLocation(road, kFirstStreet); },
        travelBy("the office's travel list", kFirstStreet));
    back.keeps = [](GameRoad& road) { return sameAsWorld(road); };
    steps.push_back(back);
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    workSteps(steps);
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The office is open from the first day; its manager is one of the world's characters.
        openWithFirstTask(data, std::to_string(kOffice));
        protodata::PlayerDataPro kim;
        kim.set_uid(kKim);
        kim.set_playname("Kim");
        kim.set_sex(1);
        kim.set_clothes(kKimClothes);
        kim.set_lv(6);
        data.npcs.push_back(kim);
    });
}

} // namespace

RoadChapter jobsChapter() {
    return RoadChapter{"jobs", "Jobs at a place", {"bar"}, makeSteps, prepare};
}

} // namespace player
