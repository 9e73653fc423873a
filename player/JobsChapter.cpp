// Jobs the player takes at a place: the Sample Office's own shift work. Maple Street's plane list to the Sample
// Square, whose scene button leads into the office (a work place): its manager, Kim, offers shifts of 1, 4, 8 or 12
// hours; the one-hour shift taken, the office is entered again with the shift's point task running and Kim at
// work; its bubbles tapped until its stars are in, the shift's pay on the reward pop, the pop's OK and the shift's
// strip, and back to the street by the office's travel list.
//
// A party job, after the side job of the work chapter: the call the player declined is called back from the task
// bar's call entry and its offers heard for premium currency until one is a party at a bar; the square's scene
// button to that bar leads first to the Sample Party Hall, whose host judges the dress and starts the job; the bar
// with the job running and its party person, Ada, whose talk answers with her own line; the job's bubbles to its
// grade and pay, its strip, and back to the street, where the next call is declined.

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/dialogue/IncomingTelegramBar.h"
#include "src/home/FallCollect.h"
#include "src/home/FeedUpWidget.h"
#include "src/home/HomeScene.h"
#include "src/scenery/People.h"
#include "src/scenery/PointTask.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryWorkLayer.h"
#include "src/store/BranchData.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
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

SceneryWorkLayer* workLayer(GameRoad& road) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home ? dynamic_cast<SceneryWorkLayer*>(home->getCurCity()) : nullptr;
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
        return layer && layer->getGeneralPop() && !layer->getGeneralPop()->getIsLevelPop() &&
               !layer->getCurProgressBar() && !dropsLying(road);
    };
    RoadStep pop = step("work shift's pay", "GeneralPop", paidOut,
                        {scrollTo("the shift's bubbles", pointBubble),
                         levelUpsFirst(tapPointers("the shift's bubbles", paidOut), std::make_shared<LevelUps>())});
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
    auto levels = std::make_shared<LevelUps>();
    RoadStep paid = step("work shift done", "SceneryWorkLayer", done,
                         {levelUpsFirst(playTask("the reward pop and the shift's strip", done), levels),
                          collectDrops("the pay's drops")});
    paid.worldLags = true; // a level-up's pay may follow the completion
    paid.begin = [before, tasksBefore, levels](GameRoad& road) {
        *levels = LevelUps();
        *before = coins();
        *tasksBefore = road.peers().world().data().completedTasks.size();
    };
    paid.change.coins = kShiftCoins;
    paid.change.exp = kShiftExp;
    paid.keeps = [before, tasksBefore, levels](GameRoad& road) -> std::string {
        const standin::WorldData world = road.peers().world().data();
        std::string wrong = paidKept(*before + kShiftCoins, *levels, world);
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

// ---- the party job ------------------------------------------------------------------------------------------------

constexpr int kPartyHall = 300; // where a party job at a bar starts: its host judges the dress
constexpr int kHost = 14;       // the party host
constexpr int kAda = 7;         // the world's one party person
constexpr const char* kAdaLine = "So glad you came! Save me a dance.";
constexpr int kCallPrice = 1; // premium currency for hearing a call's offers within the hour of a refusal
constexpr int kJobRule = 0;   // the world's grading rule of a new player's job
constexpr int kSideJobType = 2;
const char* const kStart = "Let's start!";
const char* const kPayCoins = "Pay with coins";
const char* const kHi = "Hi...";
const char* const kBye = "...";

bool isBar(int location) {
    const int type = LocationDB::getInstance()->getSceneryType(location);
    return type == 3 || type == 7;
}

std::unique_ptr<BranchData> partyJob() {
    std::unique_ptr<BranchData> job = ManagerUserDataDes::getInstance()->getBranchData();
    return job && isBar(job->locationId) ? std::move(job) : nullptr;
}

long long premium() {
    return UserDB::getInstance()->getUserData()->getkValue();
}

const protodata::PunishmentDataPro* jobRule(const standin::WorldData& world) {
    return gradingRule(world, kJobRule);
}

People* figure(GameRoad& road, int id) {
    return dynamic_cast<People*>(road.findInScene([id](engine::Node* n) {
        auto* person = dynamic_cast<People*>(n);
        return person && person->getPeopleID() == id && person->isEffectivelyVisible();
    }));
}

DialogueTalk* figureBubble(GameRoad& road, int id) {
    People* person = figure(road, id);
    return person ? person->getTalkDialog() : nullptr;
}

void partySteps(std::vector<RoadStep>& steps) {
    // The call is heard again, paid for, until it offers a party; the job is the player's on taking it.
    auto paid = std::make_shared<long long>(0);
    RoadStep taken = step("party job by a call back", "DialoguePhone",
                          [](GameRoad& road) { return partyJob() && !road.findFirst<IncomingTelegramBar>(); },
                          {hearOffers(
                              [](const std::string& line) {
                                  return line.find("Sample Pub") != std::string::npos ||
                                         line.find("Sample Lounge") != std::string::npos;
                              },
                              [](GameRoad&) { return partyJob() != nullptr; }, paid)});
    auto premiumBefore = std::make_shared<long long>(0);
    taken.begin = [paid, premiumBefore](GameRoad&) {
        *paid = 0;
        *premiumBefore = premium();
    };
    taken.keeps = [paid, premiumBefore](GameRoad&) -> std::string {
        const std::unique_ptr<BranchData> job = partyJob();
        std::string wrong;
        if (job->personId != kAda)
            wrong += " the party person is " + std::to_string(job->personId) + ", not Ada;";
        if (job->fansRuleId != kJobRule)
            wrong += " the job's grading rule is " + std::to_string(job->fansRuleId) + ";";
        if (*paid < kCallPrice)
            wrong += " the offers were heard without paying;";
        // Each hearing took its price at once; the world hears of them with the next request.
        return wrong + kept("premium currency", *premiumBefore - *paid, premium(), *premiumBefore - *paid);
    };
    taken.worldLags = true; // the premium paid goes up with the next request
    steps.push_back(taken);

    // The square, where the bar's scene button now leads to the job.
    RoadStep square = step(
        "the square for the party", "HomeScene", [](GameRoad& road) { return atLocation(road, kSquare); },
        travelBy("the street's plane list", kSquare));
    square.keeps = [](GameRoad& road) -> std::string {
        const std::unique_ptr<BranchData> job = partyJob();
        if (!job)
            return "the party job is gone";
        // The trip carried the job and the premium paid up.
        const standin::WorldData world = road.peers().world().data();
        // The world's record: hours/place/done/rule/content/party person/name.
        std::vector<std::string> fields;
        std::stringstream record(desRecord(world.role.des(), "BR"));
        for (std::string field; std::getline(record, field, '/');)
            fields.push_back(field);
        if (fields.size() < 6)
            return "the world's progress text holds no side job";
        std::string wrong = kept("the job's place", job->locationId, job->locationId, std::atoi(fields[1].c_str()));
        wrong += kept("the job's party person", kAda, job->personId, std::atoi(fields[5].c_str()));
        wrong += kept("premium currency", premium(), premium(), world.role.kvalue());
        return wrong + sameAsWorld(road);
    };
    steps.push_back(square);

    const Finder barButton = [](GameRoad& road) -> engine::Node* {
        const std::unique_ptr<BranchData> job = partyJob();
        return job ? sceneButtonTo(road, job->locationId) : nullptr;
    };
    RoadStep hall = step("party hall", "HomeScene",
                         [](GameRoad& road) { return atLocation(road, kPartyHall) && figureBubble(road, kHost); },
                         {scrollTo("the square's scene button to the party's bar", barButton),
                          tap("the square's scene button to the party's bar", barButton),
                          scrollTo("the host's bubble", [](GameRoad& road) -> engine::Node* {
                              DialogueTalk* talk = figureBubble(road, kHost);
                              return talk ? talk->getBubbleSprite() : nullptr;
                          })});
    hall.keeps = [](GameRoad& road) -> std::string {
        std::string wrong = kept("location", kPartyHall, UserDB::getInstance()->getCurLocation(),
                                 road.peers().world().data().role.cur_scene_id());
        if (GameManager::getInstance()->getpointerTaskType() != kSideJobType)
            wrong += " the visit's pointer-task type is not the side job's;";
        if (figure(road, kAda))
            wrong += " the party person is at the hall;";
        return wrong + sameAsWorld(road);
    };
    steps.push_back(hall);

    RoadStep talk = step("party host's start talk", "DialogueTalk",
                         [](GameRoad& road) { return !openChoices(figureBubble(road, kHost)).empty(); },
                         {tap("the host's bubble", [](GameRoad& road) -> engine::Node* {
                             DialogueTalk* open = figureBubble(road, kHost);
                             return open && !open->getIsOpen() ? open->getBubbleSprite() : nullptr;
                         })});
    talk.keeps = [](GameRoad& road) -> std::string {
        DialogueTalk* open = figureBubble(road, kHost);
        return labelled(open, kStart) || labelled(open, kPayCoins) ? std::string() : "the host's talk offers no start";
    };
    steps.push_back(talk);

    // The start: the job's point task at the bar, entered with it running; Ada waits there with her party talk.
    auto startPrice = std::make_shared<long long>(0);
    const auto atParty = [](GameRoad& road) {
        const std::unique_ptr<BranchData> job = partyJob();
        HomeScene* home = road.layerAs<HomeScene>();
        auto* layer = home ? dynamic_cast<SceneryTaskLayer*>(home->getCurCity()) : nullptr;
        return job && atLocation(road, job->locationId) && layer && layer->getCurProgressBar() &&
               road.findFirst<PointTask>() && figureBubble(road, kAda);
    };
    RoadStep started = step("party job started", "ProgressBar", atParty,
                            {tap("the host's start", [startPrice](GameRoad& road) -> engine::Node* {
                                DialogueTalk* open = figureBubble(road, kHost);
                                BaseButton* start = labelled(open, kStart);
                                if (!start && (start = labelled(open, kPayCoins))) {
                                    const protodata::PunishmentDataPro* rule =
                                        LoginDB::getInstance()->getPunishmentDataById(kJobRule);
                                    *startPrice = rule ? std::atoi(rule->fomula4c().c_str()) : 0;
                                }
                                return start;
                            })});
    started.begin = [startPrice](GameRoad&) { *startPrice = 0; };
    started.changeOf = [startPrice](GameRoad&) { return RoadChange{-*startPrice, 0, 0, 0, 0}; };
    started.keeps = [](GameRoad& road) -> std::string {
        const std::unique_ptr<BranchData> job = partyJob();
        const standin::WorldData world = road.peers().world().data();
        const protodata::PunishmentDataPro* rule = jobRule(world);
        const std::unique_ptr<PointerRecordData> record =
            LocationDB::getInstance()->getRecord(job->locationId, kSideJobType);
        if (!record || !rule)
            return "no party job's point task at the bar, or no grading rule";
        std::string wrong = kept("the job's stars", rule->starnum(), record->progressNum, rule->starnum());
        wrong += kept("the job's seconds", rule->time(), record->duration, rule->time());
        // Ada stands at the bar's party place, apart from the player.
        People* ada = figure(road, kAda);
        People* own = figure(road, 0);
        auto* holder = dynamic_cast<SceneryNode*>(ada->getParent());
        const std::string place = holder ? "," + holder->getactionCommand() + "," : "";
        if (place.find(",3,") == std::string::npos || !own || own->getParent() == ada->getParent())
            wrong += "Ada stands on person node \"" + place + "\", not on the party's place 3 apart from the player; ";
        return wrong + sameAsWorld(road);
    };
    steps.push_back(started);

    // Ada's party talk: the hall's welcome, then her own line.
    RoadStep greeted = step("party person's talk", "DialogueTalk",
                            [](GameRoad& road) { return labelled(figureBubble(road, kAda), kBye) != nullptr; },
                            {scrollTo("the party person's bubble",
                                      [](GameRoad& road) -> engine::Node* {
                                          DialogueTalk* open = figureBubble(road, kAda);
                                          return open ? open->getBubbleSprite() : nullptr;
                                      }),
                             tap("the party person's bubble",
                                 [](GameRoad& road) -> engine::Node* {
                                     DialogueTalk* open = figureBubble(road, kAda);
                                     return open && !open->getIsOpen() ? open->getBubbleSprite() : nullptr;
                                 }),
                             tap("\"Hi...\"", [](GameRoad& road) { return labelled(figureBubble(road, kAda), kHi); })});
    greeted.keeps = [](GameRoad& road) -> std::string {
        const std::string line = lineOf(figureBubble(road, kAda));
        return line == kAdaLine ? std::string() : "Ada answers \"" + line + "\", not her own line";
    };
    steps.push_back(greeted);
    steps.push_back(step("party person's talk ended", "HomeScene",
                         [](GameRoad& road) {
                             DialogueTalk* open = figureBubble(road, kAda);
                             return !open || !open->getIsOpen();
                         },
                         {tap("\"...\"", [](GameRoad& road) { return labelled(figureBubble(road, kAda), kBye); })}));

    // The bubbles tapped to the job's grade and pay.
    auto pay = std::make_shared<long long>(0);
    auto payExp = std::make_shared<long long>(0);
    const auto graded = [](GameRoad& road) {
        HomeScene* home = road.layerAs<HomeScene>();
        auto* layer = home ? dynamic_cast<SceneryTaskLayer*>(home->getCurCity()) : nullptr;
        return layer && layer->getGeneralPop() && !layer->getGeneralPop()->getIsLevelPop() &&
               !layer->getCurProgressBar() && !dropsLying(road);
    };
    RoadStep pop = step("party job's grade and pay", "GeneralPop", graded,
                        {scrollTo("the job's bubbles", pointBubble),
                         levelUpsFirst(tapPointers("the job's bubbles", graded), std::make_shared<LevelUps>())});
    pop.randomDrops = true;
    pop.keeps = [pay, payExp](GameRoad& road) -> std::string {
        HomeScene* home = road.layerAs<HomeScene>();
        auto* layer = dynamic_cast<SceneryTaskLayer*>(home->getCurCity());
        const standin::WorldData world = road.peers().world().data();
        const protodata::PunishmentDataPro* rule = jobRule(world);
        const std::unique_ptr<BranchData> job = partyJob();
        if (!rule || !job)
            return "no grading rule or no party job";
        const int grade = layer->getCurManyPointTaskStarNum(kSideJobType, 0);
        if (grade != 5)
            return "the party job's grade is " + std::to_string(grade) + ", 5 expected";
        const int percent = gradePercent(world, grade);
        const std::string reward = rule->reward();
        *pay = static_cast<long long>(std::atoi(reward.c_str())) * percent / 100;
        *payExp = static_cast<long long>(std::atoi(reward.c_str() + reward.find('/') + 1)) * percent / 100;
        const RewardStruct& shown = layer->getGeneralPop()->getRewardData();
        return kept("the pop's coins", *pay, shown.money, *pay) +
               kept("the pop's experience", *payExp, shown.exp, *payExp);
    };
    steps.push_back(pop);

    auto before = std::make_shared<long long>(0);
    auto tasksBefore = std::make_shared<size_t>(0);
    const auto done = [](GameRoad& road) {
        return road.layerAs<HomeScene>() && !road.findFirst<GeneralPop>() && !road.findFirst<TaskProgressBar>() &&
               !ManagerUserDataDes::getInstance()->getBranchData() && !dropsLying(road);
    };
    auto levels = std::make_shared<LevelUps>();
    RoadStep paidOut = step(
        "party job done", "HomeScene", done,
        {levelUpsFirst(playTask("the reward pop and the job's strip", done), levels), collectDrops("the pay's drops")});
    paidOut.worldLags = true; // a level-up's pay may follow the completion
    paidOut.begin = [before, tasksBefore, levels](GameRoad& road) {
        *levels = LevelUps();
        *before = coins();
        *tasksBefore = road.peers().world().data().completedTasks.size();
    };
    paidOut.changeOf = [pay, payExp](GameRoad&) { return RoadChange{*pay, 0, 0, *payExp, 0}; };
    paidOut.keeps = [before, tasksBefore, pay, levels](GameRoad& road) -> std::string {
        const standin::WorldData world = road.peers().world().data();
        std::string wrong = paidKept(*before + *pay, *levels, world);
        if (world.completedTasks.size() != *tasksBefore + 1)
            return wrong + " the world took " + std::to_string(world.completedTasks.size() - *tasksBefore) +
                   " completions for the party job, 1 expected";
        if (!desRecord(world.role.des(), "BR").empty())
            wrong += " the job is still recorded in the world: " + desRecord(world.role.des(), "BR");
        return wrong;
    };
    steps.push_back(paidOut);

    // The job is news: its post rises at the bar; its OK.
    const auto news = [](GameRoad& road) { return road.findFirst<FeedUpWidget>(); };
    steps.push_back(
        step("news of the party", "FeedUpWidget", [news](GameRoad& road) { return news(road) != nullptr; }));
    steps.push_back(step("party news answered", "HomeScene", [news](GameRoad& road) { return !news(road); },
                         {tap("the post's OK", feedPostOk)}));

    RoadStep back = step(
        "back to the street from the party", "HomeScene", [](GameRoad& road) { return atLocation(road, kFirstStreet); },
        travelBy("the bar's travel list", kFirstStreet));
    back.keeps = [](GameRoad& road) { return sameAsWorld(road); };
    steps.push_back(back);

    // With no job the side jobs' call rings again, and is declined, so that it does not ring at every place after.
    const auto call = [](GameRoad& road) { return road.findFirst<IncomingTelegramBar>(); };
    steps.push_back(step(
        "side jobs' call after the party", "IncomingTelegramBar",
        [call](GameRoad& road) { return call(road) != nullptr; }, {}, 0.2));
    const auto over = [call](GameRoad& road) { return !call(road); };
    RoadStep declined = step("side jobs' call after the party declined", "HomeScene", over,
                             {playTask("the call", over, declineOffers())});
    declined.keeps = [](GameRoad&) -> std::string {
        if (ManagerUserDataDes::getInstance()->getCallPhoneResidueTime().empty())
            return "the call ended without the refusal kept";
        return ManagerUserDataDes::getInstance()->getBranchData() ? "a job was taken in the call declined" : "";
    };
    steps.push_back(declined);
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

std::vector<RoadStep> makePartySteps() {
    std::vector<RoadStep> steps;
    partySteps(steps);
    return steps;
}

void preparePartyJob(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // Hearing a call's offers again within the hour costs one diamond, so that a few hearings leave the day's
        // purchases affordable.
        data.rules.set_timetodiamond(kCallPrice);
        // Ada, the party person, has a line of her own; the hall's host is one of the world's characters.
        for (protodata::PlayerDataPro& npc : data.npcs) {
            if (npc.uid() == kAda)
                npc.set_resulttalk(kAdaLine);
        }
        protodata::PlayerDataPro host;
        host.set_uid(kHost);
        host.set_playname("Zoe");
        host.set_sex(1);
        host.set_clothes("1003,2001,3001,5002");
        data.npcs.push_back(host);
    });
}

} // namespace

RoadChapter partyJobChapter() {
    return RoadChapter{"party", "A party job", {"work"}, makePartySteps, preparePartyJob};
}

RoadChapter jobsChapter() {
    return RoadChapter{"jobs", "Jobs at a place", {"bar"}, makeSteps, prepare};
}

} // namespace player
