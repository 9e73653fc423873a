// A side job: the photo shoot the side jobs' call offered at the Sample Square (taken in the guide chapter's call).
// Maple Street's scene button to the square, unlocked with the job's star, leads there as the job's visit; the
// photographer's start talk judges the player's dress; "Let's start!" starts the job's point task. The job's
// couple-work button opens the phone book of work partners, whose call brings Cleo to work beside the player; the
// job's bubbles are tapped to their stars; the grade and reward pop, its OK, the job's strip and the completion (with
// Cleo's favour), the news of the job; back on the street the next side jobs' call is declined.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialoguePop.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/dialogue/IncomingTelegramBar.h"
#include "src/home/FallCollect.h"
#include "src/home/FeedUpWidget.h"
#include "src/home/HomeScene.h"
#include "src/scenery/People.h"
#include "src/scenery/PointTask.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/social/PhonePop.h"
#include "src/store/BranchData.h"
#include "src/store/FriendDB.h"
#include "src/store/LocationDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/TaskProgressBar.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kJobPlace = 170;      // the Sample Square, the second place the call offers (a photo scenery)
constexpr int kCafe = 13;           // the Harbour Cafe, the other photo place the story has opened by then
constexpr int kPhotographer = 3;    // the side job's photographer
constexpr int kJobRule = 0;         // the world's grading rule of a new player's job (grade -1)
constexpr int kSideJobType = 2;     // the pointer-task type of a side job
constexpr int kJobFeedPlace = 1001; // the microblog post about a photo job
constexpr const char* kStart = "Let's start!";
constexpr const char* kLater = "Maybe later.";
constexpr const char* kPayDiamonds = "Pay with diamonds";
constexpr const char* kPayCoins = "Pay with coins";
constexpr const char* kPayFans = "Pay with fans";
constexpr const char* kChangeClothes = "Let me change clothes";
// The couple work: the job's couple-work button (a photo place, scenery type 2, asks for a work partner) calls Cleo,
// a character of the contacts whose relation is work, to the job; the job's favour (its stars) goes to her.
constexpr int kWorkRelation = 2;
constexpr int kCleo = 10;
constexpr const char* kCleoClothes = "1004,2001,3001,5002"; // pink bun, the blouse, the trousers, sneakers
constexpr int kPartnerPlace = 34;                           // the photo place's person node of a called partner

// The world's grading rule of the job, or null.
const protodata::PunishmentDataPro* jobRule(const standin::WorldData& world) {
    return gradingRule(world, kJobRule);
}

// The first of the two numbers of a "first/second" rule text.
int firstOf(const std::string& text) {
    return std::atoi(text.c_str());
}

int secondOf(const std::string& text) {
    const size_t slash = text.find('/');
    return slash == std::string::npos ? 0 : std::atoi(text.c_str() + slash + 1);
}

// The running scenery's unlocked scene button to `to`, or null.
engine::Node* sceneButtonTo(GameRoad& road, int to) {
    auto* node = dynamic_cast<SceneryNode*>(road.findInScene([to](engine::Node* n) {
        auto* scenery = dynamic_cast<SceneryNode*>(n);
        return scenery && scenery->getButton() && scenery->getLocationId() == to && scenery->isEffectivelyVisible();
    }));
    return node && !node->getisLock() ? node->getButton() : nullptr;
}

People* photographer(GameRoad& road) {
    return dynamic_cast<People*>(road.findInScene([](engine::Node* n) {
        auto* figure = dynamic_cast<People*>(n);
        return figure && figure->getPeopleID() == kPhotographer && figure->isEffectivelyVisible();
    }));
}

// The photographer's talk bubble when it is open with its choices showing, or null.
DialoguePop* startTalk(GameRoad& road) {
    auto* bubble = dynamic_cast<DialoguePop*>(road.findInScene([](engine::Node* n) {
        auto* talk = dynamic_cast<DialoguePop*>(n);
        return talk && talk->isEffectivelyVisible() && talk->getPersonId() == kPhotographer && talk->getIsOpen() &&
               !talk->getIsScaleAct() && !talk->getListBtnVec().empty();
    }));
    return bubble && bubble->getListBtnTouchable() ? bubble : nullptr;
}

std::vector<std::string> labelsOf(DialoguePop* bubble) {
    std::vector<std::string> labels;
    for (BaseButton* choice : bubble->getListBtnVec()) {
        if (choice && choice->getContentLabel())
            labels.push_back(choice->getContentLabel()->getString());
    }
    return labels;
}

// The job's point task record on the client, or null.
std::unique_ptr<PointerRecordData> jobRecord() {
    return LocationDB::getInstance()->getRecord(kJobPlace, kSideJobType);
}

// The called partner standing at the job, or null.
RelationPerson* partner(GameRoad& road) {
    SceneryTaskLayer* layer = taskLayer(road);
    const std::map<int, SceneryNode*> places = layer ? layer->getPersonVec() : std::map<int, SceneryNode*>();
    const auto place = places.find(kPartnerPlace);
    if (place == places.end() || !place->second)
        return nullptr;
    return dynamic_cast<RelationPerson*>(road.findIn(place->second, [](engine::Node* n) {
        auto* person = dynamic_cast<RelationPerson*>(n);
        return person && person->getM_PeopleID() == kCleo && person->isEffectivelyVisible();
    }));
}

// Cleo's favour in the world's friend list (-1 when she is not listed).
int worldFavour(const standin::WorldData& world) {
    for (const protodata::PlayerDataPro& person : world.friends) {
        if (person.uid() == kCleo)
            return person.goodoptional();
    }
    return -1;
}

int clientFavour() {
    const FriendDB::Friend cleo = FriendDB::getInstance()->getPlayerFriendDataById(kCleo);
    return cleo ? cleo->goodoptional() : -1;
}

// The couple work: the job's couple-work button, its phone book of work partners, Cleo called to the job, which
// goes on where it was with her beside the player.
void coupleWorkSteps(std::vector<RoadStep>& steps) {
    RoadStep button =
        step("couple-work button at the job", "HomeScene",
             [](GameRoad& road) { return atLocation(road, kJobPlace) && coupleWorkHeart(road) != nullptr; },
             {scrollTo("the job's couple-work button", coupleWorkHeart)});
    button.keeps = [](GameRoad& road) -> std::string {
        const int tag = coupleWorkHeart(road)->getTag();
        return tag == kWorkRelation ? std::string()
                                    : "the job's couple-work button stands for relation " + std::to_string(tag) + ", " +
                                          std::to_string(kWorkRelation) + " (work) expected";
    };
    steps.push_back(button);

    const auto book = [](GameRoad& road) { return road.findFirst<PhonePop>(); };
    RoadStep opened = step("phone book of work partners", "PhonePop",
                           [book](GameRoad& road) {
                               PhonePop* pop = book(road);
                               return pop && pop->getCallButton() && pop->getCallButton()->isEffectivelyVisible();
                           },
                           {scrollTo("the job's couple-work button", coupleWorkHeart), tapCoupleWorkHeart()});
    // The book lists the contacts of the work relation only, Cleo first (and selected).
    opened.keeps = [book](GameRoad& road) -> std::string {
        PhonePop* pop = book(road);
        if (pop->getFriendType() != kWorkRelation)
            return "the phone book's friend type is " + std::to_string(pop->getFriendType());
        const std::vector<PhonePop::Person>& contacts = pop->getContacts();
        if (contacts.size() != 1 || !contacts.front() || contacts.front()->uid() != kCleo)
            return "the phone book lists " + std::to_string(contacts.size()) + " contacts, Cleo alone expected";
        return std::string();
    };
    steps.push_back(opened);

    // The call records Cleo's job at the square and enters it again: the job's bubbles and bar where they were, Cleo
    // on the partner's place, no couple-work button while she works there.
    auto starsBefore = std::make_shared<int>(-1);
    RoadStep called = step("work partner called", "HomeScene",
                           [book](GameRoad& road) {
                               SceneryTaskLayer* layer = taskLayer(road);
                               return atLocation(road, kJobPlace) && !book(road) && partner(road) && layer &&
                                      layer->getCurProgressBar() && road.findFirst<PointTask>();
                           },
                           {tap("the phone book's call button", [book](GameRoad& road) -> engine::Node* {
                               PhonePop* pop = book(road);
                               return pop ? pop->getCallButton() : nullptr;
                           })});
    called.begin = [starsBefore](GameRoad&) {
        const std::unique_ptr<PointerRecordData> record = jobRecord();
        *starsBefore = record ? record->stars : -1;
    };
    called.keeps = [starsBefore](GameRoad& road) -> std::string {
        const std::unique_ptr<JobTaskData> job =
            TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kJobPlace, JobType_Call);
        if (!job || job->uid != kCleo)
            return "no job with Cleo recorded at the square";
        // The job list rides in the progress text (record EN: place_uid_type_state_done_favour).
        const std::string entry = std::to_string(kJobPlace) + "_" + std::to_string(kCleo) + "_0_0_0_0";
        if (road.peers().world().data().role.des().find(entry) == std::string::npos)
            return "the world's progress text lacks the job with Cleo " + entry;
        const std::unique_ptr<PointerRecordData> record = jobRecord();
        if (!record || record->stars != *starsBefore)
            return "the job's stars moved with the call: " + std::to_string(record ? record->stars : -1) + ", " +
                   std::to_string(*starsBefore) + " before";
        if (coupleWorkHeart(road))
            return std::string("the couple-work button still shows with Cleo at the job");
        return std::string();
    };
    steps.push_back(called);
    // She stands beside the job's bubbles, on the partner's place.
    steps.push_back(step("working with the partner", "HomeScene",
                         [](GameRoad& road) {
                             RelationPerson* cleo = partner(road);
                             return cleo && GameRoad::inWindow(cleo->convertToWorldSpace(engine::Vec2(0, 0)));
                         },
                         {scrollTo("Cleo at the job", [](GameRoad& road) -> engine::Node* { return partner(road); })}));
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    // The job taken, the street's scene button to its place is unlocked (a photo place's button stays locked
    // without a task there).
    const auto buttonShown = [](GameRoad& road) {
        return atLocation(road, kFirstStreet) && sceneButtonTo(road, kJobPlace) != nullptr;
    };
    RoadStep shown = step("side job on the street", "HomeScene", buttonShown,
                          {scrollTo("the street's scene button to the job",
                                    [](GameRoad& road) { return sceneButtonTo(road, kJobPlace); })});
    // The job's record went up with the trip back to the street.
    shown.keeps = [](GameRoad& road) -> std::string {
        const std::unique_ptr<BranchData> job = ManagerUserDataDes::getInstance()->getBranchData();
        if (!job)
            return "no side job on the client";
        const standin::WorldData world = road.peers().world().data();
        const protodata::PunishmentDataPro* rule = jobRule(world);
        if (!rule)
            return "the world has no grading rule " + std::to_string(kJobRule);
        const std::string worldJob = desRecord(world.role.des(), "BR");
        std::string wrong = kept("the job's place", kJobPlace, job->locationId, secondOf(worldJob));
        if (wrong.empty())
            wrong = kept("the job's time", rule->time(), job->hours, firstOf(worldJob));
        if (wrong.empty() && job->fansRuleId != kJobRule)
            wrong = "the job's grading rule " + std::to_string(job->fansRuleId) + ", " + std::to_string(kJobRule) +
                    " expected";
        if (wrong.empty() && job->isComplete)
            wrong = "the job is complete before it started";
        return wrong;
    };
    steps.push_back(shown);

    // The scene button's one entry is the job's: the square entered as the job's visit, where the photographer waits.
    RoadStep place = step(
        "side job's place", "HomeScene",
        [](GameRoad& road) { return atLocation(road, kJobPlace) && photographer(road); },
        {tap("the street's scene button to the job", [](GameRoad& road) { return sceneButtonTo(road, kJobPlace); })});
    place.keeps = [](GameRoad& road) {
        std::string wrong = kept("location", kJobPlace, UserDB::getInstance()->getCurLocation(),
                                 road.peers().world().data().role.cur_scene_id());
        if (wrong.empty() && GameManager::getInstance()->getpointerTaskType() != kSideJobType)
            wrong = "the visit's pointer-task type is " +
                    std::to_string(GameManager::getInstance()->getpointerTaskType()) + ", the side job's expected";
        return wrong;
    };
    steps.push_back(place);

    // The photographer's start talk: the player's stars against the rule's dress formula at their level.
    const Finder bubble = [](GameRoad& road) -> engine::Node* {
        People* figure = photographer(road);
        DialogueTalk* talk = figure ? figure->getTalkDialog() : nullptr;
        return talk && !talk->getIsOpen() && !talk->getIsScaleAct() ? talk->getBubbleSprite() : nullptr;
    };
    RoadStep talk =
        step("side job's start talk", "DialogueTalk", [](GameRoad& road) { return startTalk(road) != nullptr; },
             {scrollTo("the photographer", [](GameRoad& road) -> engine::Node* { return photographer(road); }),
              tap("the photographer's bubble", bubble)});
    talk.keeps = [](GameRoad& road) -> std::string {
        DialoguePop* open = startTalk(road);
        const standin::WorldData world = road.peers().world().data();
        const protodata::PunishmentDataPro* rule = jobRule(world);
        if (!open || !rule)
            return "no start talk or no grading rule";
        // The rule's formula "a-1" of the level: the dress passes with more stars than that; else the talk asks
        // for a payment to start anyway, the fans' one only of a player who has that many.
        const int level = UserDB::getInstance()->getUserData()->getlevel();
        const int stars = UserDB::getInstance()->getStar();
        const bool passes = level - 1 < stars;
        std::vector<std::string> expected{kStart, kLater};
        if (!passes) {
            expected = {kPayDiamonds, kPayCoins};
            if (UserDB::getInstance()->getFans() >= std::atoi(rule->fomula4f().c_str()))
                expected.push_back(kPayFans);
            expected.push_back(kChangeClothes);
            expected.push_back(kLater);
        }
        const std::vector<std::string> labels = labelsOf(open);
        if (labels == expected)
            return std::string();
        std::string wrong = "level " + std::to_string(level) + ", " + std::to_string(stars) + " stars, " +
                            std::to_string(UserDB::getInstance()->getFans()) + " fans: the talk offers";
        for (const std::string& label : labels)
            wrong += " \"" + label + "\"";
        wrong += ", expected";
        for (const std::string& label : expected)
            wrong += " \"" + label + "\"";
        return wrong;
    };
    steps.push_back(talk);

    // "Let's start!" starts the job's point task and enters the square again: the bubbles and the count-down bar.
    const auto barShown = [](GameRoad& road) {
        SceneryTaskLayer* layer = taskLayer(road);
        return layer && layer->getCurProgressBar() && road.findFirst<PointTask>();
    };
    // The start: "Let's start!" after the praise, else the coins paid to start anyway (the rule's fomula4C).
    auto coinsBefore = std::make_shared<long long>(0);
    auto paidCoins = std::make_shared<bool>(false);
    RoadStep started =
        step("side job's point task", "ProgressBar", barShown,
             {tap("the start talk's start", [paidCoins](GameRoad& road) -> engine::Node* {
                 DialoguePop* open = startTalk(road);
                 if (!open)
                     return nullptr;
                 BaseButton* start = chosen(open->getListBtnVec(), {kStart, kPayCoins});
                 *paidCoins = start && start->getContentLabel() && start->getContentLabel()->getString() == kPayCoins;
                 return start;
             })});
    started.begin = [coinsBefore](GameRoad&) { *coinsBefore = coins(); };
    started.changeOf = [paidCoins](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        const protodata::PunishmentDataPro* rule = jobRule(world);
        RoadChange paid;
        paid.coins = *paidCoins && rule ? -std::atoi(rule->fomula4c().c_str()) : 0;
        return paid;
    };
    started.keeps = [coinsBefore, paidCoins](GameRoad& road) -> std::string {
        const standin::WorldData world = road.peers().world().data();
        const std::unique_ptr<PointerRecordData> record = jobRecord();
        const protodata::PunishmentDataPro* rule = jobRule(world);
        if (!record || !rule)
            return "no point task record of the job on the square";
        std::string wrong = kept("the job's stars", rule->starnum(), record->progressNum, rule->starnum());
        if (wrong.empty())
            wrong = kept("the job's seconds", rule->time(), record->duration, rule->time());
        // The start's price went up with the square entered again.
        const long long price = *paidCoins ? std::atoi(rule->fomula4c().c_str()) : 0;
        if (wrong.empty())
            wrong = kept("coins", *coinsBefore - price, coins(), world.role.money());
        return wrong;
    };
    steps.push_back(started);
    coupleWorkSteps(steps);

    // The bubbles tapped until the stars are in: the grade and its pay on the reward pop.
    const auto graded = [](GameRoad& road) {
        SceneryTaskLayer* layer = taskLayer(road);
        return layer && layer->getGeneralPop() && !layer->getCurProgressBar() && !road.findInScene([](engine::Node* n) {
            auto* drop = dynamic_cast<FallCollect*>(n);
            return drop && !drop->isCollected();
        });
    };
    auto grade = std::make_shared<int>(0);
    auto pay = std::make_shared<long long>(0);
    RoadStep pop = step("side job's grade and reward", "GeneralPop", graded,
                        {scrollTo("the bubbles", pointBubble),
                         levelUpsFirst(tapPointers("the job's bubbles", graded), std::make_shared<LevelUps>())});
    pop.randomDrops = true;
    pop.keeps = [grade, pay](GameRoad& road) -> std::string {
        SceneryTaskLayer* layer = taskLayer(road);
        GeneralPop* shown = layer ? layer->getGeneralPop() : nullptr;
        const standin::WorldData world = road.peers().world().data();
        const protodata::PunishmentDataPro* rule = jobRule(world);
        const std::unique_ptr<PointerRecordData> record = jobRecord();
        if (!shown || !rule || !record)
            return "no reward pop, grading rule or point task record";
        // Every star in: the top grade, 5 (the dress bonus adds none to it).
        *grade = layer->getCurManyPointTaskStarNum(kSideJobType, 0);
        if (*grade != 5)
            return "the job's grade is " + std::to_string(*grade) + " stars with " + std::to_string(record->stars) +
                   " of " + std::to_string(record->progressNum) + " in, 5 expected";
        const int percent = gradePercent(world, *grade);
        *pay = static_cast<long long>(firstOf(rule->reward())) * percent / 100;
        std::string wrong = kept("the pop's coins", *pay, shown->getRewardData().money, *pay);
        if (wrong.empty())
            wrong = kept("the pop's experience", secondOf(rule->reward()) * percent / 100, shown->getRewardData().exp,
                         secondOf(rule->reward()) * percent / 100);
        return wrong;
    };
    steps.push_back(pop);

    // The pop's OK, then the job's strip: the job is done, the world told once, the pay collected.
    auto before = std::make_shared<long long>(0);
    auto tasksBefore = std::make_shared<size_t>(0);
    auto favourBefore = std::make_shared<int>(0);
    const auto done = [](GameRoad& road) {
        SceneryTaskLayer* layer = taskLayer(road);
        return layer && !layer->getGeneralPop() && !road.findFirst<TaskProgressBar>() &&
               !ManagerUserDataDes::getInstance()->getBranchData();
    };
    auto levels = std::make_shared<LevelUps>();
    RoadStep paid = step(
        "side job done", "HomeScene", done,
        {levelUpsFirst(playTask("the reward pop and the job's strip", done), levels), collectDrops("the pay's drops")});
    paid.worldLags = true; // a level-up's pay may follow the completion
    paid.begin = [before, tasksBefore, favourBefore, levels](GameRoad& road) {
        *levels = LevelUps();
        *before = coins();
        *tasksBefore = road.peers().world().data().completedTasks.size();
        *favourBefore = clientFavour();
    };
    paid.changeOf = [pay, grade](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        const protodata::PunishmentDataPro* rule = jobRule(world);
        RoadChange change;
        change.coins = *pay;
        change.exp = rule ? secondOf(rule->reward()) * gradePercent(world, *grade) / 100 : 0;
        return change;
    };
    paid.keeps = [before, tasksBefore, favourBefore, pay, grade, levels](GameRoad& road) -> std::string {
        const standin::WorldData world = road.peers().world().data();
        // The completion carried the paid role up; a level the job's experience crossed pays as well.
        std::string wrong = paidKept(*before + *pay, *levels, world);
        if (!wrong.empty())
            return wrong;
        if (world.completedTasks.size() != *tasksBefore + 1)
            return "the world took " + std::to_string(world.completedTasks.size() - *tasksBefore) +
                   " task completions for the job, 1 expected";
        // The job done with Cleo: the completion names her with the job's stars as her favour, which both sides
        // add; her job is over.
        const protodata::PunishmentDataPro* jobStars = jobRule(world);
        const int favour = jobStars ? jobStars->starnum() : 0;
        const standin::WorldData::CompletedTask& told = world.completedTasks.back();
        wrong = kept("the job's partner", kCleo, kCleo, told.friendUid);
        if (wrong.empty())
            wrong = kept("Cleo's favour", *favourBefore + favour, clientFavour(), worldFavour(world));
        if (wrong.empty() && TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kJobPlace, JobType_Call))
            wrong = "Cleo's job is still recorded at the square";
        if (!wrong.empty())
            return wrong;
        if (!desRecord(world.role.des(), "BR").empty())
            return "the job is still recorded in the world: " + desRecord(world.role.des(), "BR");
        if (jobRecord())
            return std::string("the job's point task is still recorded on the square");
        // The completion carried the microblog post about the job, due when the job's time is up, with the fans the
        // rule gives the grade.
        const protodata::PunishmentDataPro* rule = jobRule(world);
        const int fans = rule ? firstOf(rule->fansreward()) * gradePercent(world, *grade) / 100 : 0;
        for (const protodata::FeedData& feed : world.completedTasks.back().feeds) {
            if (feed.placeid() == kJobFeedPlace)
                return kept("the post's fans", fans, fans, feed.fansnum());
        }
        // A level crossed at the reward pop's OK sends its request ahead of the completion, and that request carries
        // the post; the world lists posts by completion only.
        if (!levels->seen.empty())
            return std::string();
        return std::string("no post about the job reached the world");
    };
    steps.push_back(paid);

    // The job is news: its post at the square rises at once (the microblog's waits for the job's time); its OK.
    const auto news = [](GameRoad& road) { return road.findFirst<FeedUpWidget>(); };
    steps.push_back(step("news of the job", "FeedUpWidget", [news](GameRoad& road) { return news(road) != nullptr; }));
    auto fans = std::make_shared<int>(0);
    RoadStep read = step("job news answered", "HomeScene",
                         [news](GameRoad& road) { return atLocation(road, kJobPlace) && !news(road); },
                         {tap("the post's OK", feedPostOk)});
    read.begin = [fans](GameRoad&) { *fans = UserDB::getInstance()->getFans(); };
    // The post at the job's place brings no fans; the microblog's brings them when it falls due.
    read.keeps = [fans](GameRoad&) {
        const int now = UserDB::getInstance()->getFans();
        return now == *fans ? std::string()
                            : "fans: " + std::to_string(*fans) + " expected, " + std::to_string(now) + " on the client";
    };
    steps.push_back(read);

    // Back on the street by the square's travel list; with no job the side jobs' call rings again, and is declined,
    // so it does not ring at every place after.
    steps.push_back(step(
        "back to the street from the job", "HomeScene", [](GameRoad& road) { return atLocation(road, kFirstStreet); },
        travelBy("the square's travel list", kFirstStreet)));
    const auto call = [](GameRoad& road) { return road.findFirst<IncomingTelegramBar>(); };
    steps.push_back(step(
        "side jobs' call again", "IncomingTelegramBar", [call](GameRoad& road) { return call(road) != nullptr; }, {},
        0.2));
    const auto over = [call](GameRoad& road) { return !call(road); };
    RoadStep declined =
        step("side jobs' call declined", "HomeScene", over, {playTask("the call", over, declineOffers())});
    declined.keeps = [](GameRoad&) -> std::string {
        if (ManagerUserDataDes::getInstance()->getCallPhoneResidueTime().empty())
            return "the call ended without the refusal kept";
        if (ManagerUserDataDes::getInstance()->getBranchData())
            return "a job was taken in the call declined";
        return std::string();
    };
    steps.push_back(declined);
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The first task also opens the Harbour Cafe: with the Sample Square two photo places are open, so the side
        // jobs' call offers a job at each (the square's first).
        openWithFirstTask(data, std::to_string(kCafe));
        // Cleo: a character the player works with (relation type 2), among the contacts.
        protodata::PlayerDataPro cleo;
        cleo.set_uid(kCleo);
        cleo.set_playname("Cleo");
        cleo.set_sex(1);
        cleo.set_fans(60);
        cleo.set_clothes(kCleoClothes);
        data.npcs.push_back(cleo);
        cleo.set_friendtype(kWorkRelation);
        data.friends.push_back(cleo);
    });
}

} // namespace

RoadChapter workChapter() {
    return RoadChapter{"work", "A side job", {"bar"}, makeSteps, prepare};
}

} // namespace player
