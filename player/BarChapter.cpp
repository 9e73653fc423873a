// The bar: two more trips of the story (to the Sample Square, which opens the Sample Lounge and the Sample Pub, and
// back) take the player past the nineteenth task, from which a bar scenery without a date shows the couple-work
// button on its call node; the Sample Lounge by the square's bus list, the button's heart tapped into the phone book
// of its relation type (the lovers), whose call brings Ada to the lounge for a date that her dating talk puts off; the
// lounge's visitor of the day, a stranger, talked to until her friend request is answered. Then the Sample Pub by the
// lounge's bus list, where Ada, a befriended character, is the visitor: her talk bubble opened, its date taken, the
// date run on the pub's pointers (the partner seated, the heart bar filled by the hearts the taps drop) to its reward
// pop and its strip, and back to the street by the pub's travel list.

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/scene/Node.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/BottomBar.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/social/PhonePop.h"
#include "src/store/FriendDB.h"
#include "src/store/LocationDB.h"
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

constexpr int kFirstBarTask = 18;   // a trip to the square, which opens the lounge
constexpr int kSquare = 170;        // the Sample Square, reached by the street's plane list
constexpr int kLounge = 172;        // the Sample Lounge, a bar scenery on the square's bus list
constexpr int kCoupleWorkTask = 20; // the couple-work button shows from this main task on
constexpr int kFriendship = 1;      // the relation type of a bar's button
constexpr int kTripCoins = 40;      // each trip's reward ("r40")
// The Sample Pub (a bar, scenery type 3, on the square's and the lounge's bus lists) and its visitor of the day: Ada,
// a befriended character of the world's friend list (fans 70, fans level 0; favour 0, date-love level 1).
constexpr int kPub = 173;
constexpr int kAda = 7;
constexpr int kFriendNpc = 3;                         // the visitor's player type: a befriended character
constexpr const char* kAdaClothes = "1003,4002,5002"; // silver braid, evening gown, sneakers
// The Sample Lounge's visitor of the day: Oli, a player of the world who is nobody's friend yet, and the choices of
// the stranger player talk that lead to its friend request (task texts 19 and 37).
constexpr int kOli = 1003;
constexpr int kStrangerPlayer = 2;
constexpr const char* kOliClothes = "1002,2001,3001,5002"; // red curls, pink blouse, the trousers, sneakers
constexpr const char* kGreeting = "Nice to meet you.";
constexpr const char* kFriendAsk = "Can we be friends?";
constexpr int kAskedRelation = 2;
constexpr int kDateChoice = 101;
constexpr int kEndDateChoice = 200;                      // the dating talk's end of an agreed date
constexpr const char* kDateLabel = "Let's go on a date"; // task text 39
// The date-love rule of the sample's fans levels: the hearts a date needs (5, the heart bar's five slots), the hearts
// asked for a free date (none), the reward "money/experience" per date-love level a, and the favour thresholds.
constexpr const char* kDateHearts = "5";
constexpr int kDateStars = 5;
constexpr int kDateLevel = 1;
constexpr int kDateSeconds = kDateLevel * 3600;
constexpr int kDateCoinsPerLevel = 50; // the rule's rewards "a*50/a*10"
constexpr int kDateExpPerLevel = 10;
constexpr int kFullGrade = 5; // five of five hearts: the fans-up rule of grade 5 (id 4) weighs the reward

// The relation person of `kind` standing on the running scenery, or null.
RelationPerson* relationPerson(GameRoad& road, DatePersonType kind) {
    return dynamic_cast<RelationPerson*>(road.findInScene([kind](engine::Node* n) {
        auto* person = dynamic_cast<RelationPerson*>(n);
        return person && person->getM_PersonType() == kind && person->isEffectivelyVisible();
    }));
}

// The visitor's talk bubble, or null.
DialogueTalk* visitorBubble(GameRoad& road) {
    RelationPerson* visitor = relationPerson(road, DatePerson_Visitor);
    return visitor ? visitor->getTalkDialog() : nullptr;
}

// The choice of operation `code` of `bubble` while its talk is open and its choices take taps, or null.
BaseButton* choiceOf(DialogueTalk* bubble, int code) {
    if (!bubble || !bubble->getIsOpen() || bubble->getIsScaleAct() || !bubble->getListBtnTouchable())
        return nullptr;
    for (BaseButton* choice : bubble->getListBtnVec()) {
        const TalkButtonData* data = choice ? choice->getTalkBtnData() : nullptr;
        if (data && data->getoperation() == code)
            return choice;
    }
    return nullptr;
}

// The open visitor talk's choice of operation `code`, or null.
BaseButton* visitorChoice(GameRoad& road, int code) {
    return choiceOf(visitorBubble(road), code);
}

std::unique_ptr<PointerRecordData> dateRecord() {
    return LocationDB::getInstance()->getRecord(kPub, 3);
}

// The reward percent of the world's fans-up rule `id` (0 without one).
int fansUpPercent(const standin::WorldData& world, int id) {
    for (const protodata::FansUpRuleDataPro& rule : world.rules.fansupruledatas()) {
        if (rule.id() == id)
            return rule.reward();
    }
    return 0;
}

// The experience of the drops lying uncollected on the running scene.
long long lyingExp(GameRoad& road) {
    long long exp = 0;
    road.findInScene([&exp](engine::Node* n) {
        auto* drop = dynamic_cast<FallCollect*>(n);
        if (drop && !drop->isCollected() && drop->getfallType() == FallType_Exp)
            exp += drop->getfallValue();
        return false;
    });
    return exp;
}

// A step that finds the visitor of the day at `location` by `moves`: the figure `uid` of player type `playerType`
// with the visitor talk and its bubble inside the window, as the world sent it.
RoadStep visitorStep(const std::string& name, int location, int uid, int playerType, std::vector<RoadMove> moves) {
    moves.push_back(scrollTo("the visitor's bubble", [](GameRoad& road) -> engine::Node* {
        DialogueTalk* bubble = visitorBubble(road);
        return bubble ? bubble->getBubbleSprite() : nullptr;
    }));
    RoadStep found = step(
        name, "HomeScene",
        [location](GameRoad& road) { return atLocation(road, location) && visitorBubble(road) != nullptr; }, moves);
    found.keeps = [location, uid, playerType](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        std::string wrong =
            kept("location", location, UserDB::getInstance()->getCurLocation(), world.role.cur_scene_id());
        RelationPerson* visitor = relationPerson(road, DatePerson_Visitor);
        const protodata::VisitorPeople* record = UserDB::getInstance()->getvisitorPeople();
        const auto sent = world.visitors.find(location);
        if (wrong.empty() && (!record || sent == world.visitors.end()))
            wrong = "no visitor record on the client or in the world";
        if (wrong.empty())
            wrong = kept("the visitor's uid", uid, record->player().uid(), sent->second.player().uid());
        if (wrong.empty())
            wrong = kept("the visitor's player type", playerType, record->playertype(), sent->second.playertype());
        if (wrong.empty() &&
            (visitor->getM_PeopleID() != uid || visitor->getCurTalkID() != RelationPerson::kVisitorTalk))
            wrong = "the figure is person " + std::to_string(visitor->getM_PeopleID()) + " with talk " +
                    std::to_string(visitor->getCurTalkID());
        return wrong;
    };
    return found;
}

// The partner waiting for the date on the running bar, or null.
RelationPerson* datePartner(GameRoad& road) {
    return relationPerson(road, DatePerson_DatePartner);
}

// The lounge's phone book of lovers calls Ada, the one lover among the contacts: the date is agreed and the lounge
// entered again with her on the partner's seat and the dating talk in her bubble instead of the visitor. Her talk's
// choice to end the date takes the date back, and the visitor of the day is there again.
void callSteps(std::vector<RoadStep>& steps) {
    const auto book = [](GameRoad& road) { return road.findFirst<PhonePop>(); };
    RoadStep called =
        step("lover called from the phone book", "HomeScene",
             [book](GameRoad& road) {
                 RelationPerson* partner = datePartner(road);
                 return atLocation(road, kLounge) && !book(road) && partner && partner->getTalkDialog() &&
                        !relationPerson(road, DatePerson_Visitor);
             },
             {tap("the phone book's call button",
                  [book](GameRoad& road) -> engine::Node* {
                      PhonePop* pop = book(road);
                      const std::vector<PhonePop::Person>& contacts =
                          pop ? pop->getContacts() : std::vector<PhonePop::Person>();
                      return pop && !contacts.empty() && contacts.front() && contacts.front()->uid() == kAda
                                 ? pop->getCallButton()
                                 : nullptr;
                  }),
              scrollTo("Ada's bubble", [](GameRoad& road) -> engine::Node* {
                  RelationPerson* partner = datePartner(road);
                  DialogueTalk* bubble = partner ? partner->getTalkDialog() : nullptr;
                  return bubble ? bubble->getBubbleSprite() : nullptr;
              })});
    called.keeps = [](GameRoad& road) -> std::string {
        RelationPerson* partner = datePartner(road);
        if (partner->getM_PeopleID() != kAda || partner->getCurTalkID() != RelationPerson::kDatingTalk)
            return "the partner is person " + std::to_string(partner->getM_PeopleID()) + " with talk " +
                   std::to_string(partner->getCurTalkID());
        const std::unique_ptr<JobTaskData> job =
            TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kLounge, JobType_Date);
        if (!job || job->uid != kAda || job->jobStatue != JobStatue_Agreed)
            return std::string("no date with Ada agreed at the lounge");
        // The job list rides in the progress text (record EN: place_uid_type_state_done_favour).
        const std::string entry = std::to_string(kLounge) + "_" + std::to_string(kAda) + "_1_1_0_0";
        if (road.peers().world().data().role.des().find(entry) == std::string::npos)
            return "the world's progress text lacks the agreed date " + entry;
        return std::string();
    };
    steps.push_back(called);

    const auto endChoice = [](GameRoad& road) -> BaseButton* {
        RelationPerson* partner = datePartner(road);
        return choiceOf(partner ? partner->getTalkDialog() : nullptr, kEndDateChoice);
    };
    RoadStep putOff =
        step("date put off by the dating talk", "HomeScene",
             [](GameRoad& road) {
                 return atLocation(road, kLounge) && !datePartner(road) && visitorBubble(road) != nullptr;
             },
             {tap("Ada's bubble",
                  [](GameRoad& road) -> engine::Node* {
                      RelationPerson* partner = datePartner(road);
                      DialogueTalk* bubble = partner ? partner->getTalkDialog() : nullptr;
                      return bubble && !bubble->getIsOpen() ? bubble->getBubbleSprite() : nullptr;
                  }),
              tap("the dating talk's end of the date", [endChoice](GameRoad& road) { return endChoice(road); })});
    putOff.keeps = [](GameRoad& road) -> std::string {
        if (TemporaryTaskManager::getInstance()->getCurJobTypeHavingTask(JobType_Date))
            return std::string("a date is still recorded on the client");
        const std::string entry = std::to_string(kLounge) + "_" + std::to_string(kAda) + "_1";
        if (road.peers().world().data().role.des().find(entry) != std::string::npos)
            return "the world's progress text still holds the date " + entry;
        return std::string();
    };
    steps.push_back(putOff);
}

// The steps of the lounge's visitor, a stranger: her talk played to its friend request, which the world answers
// with the new friend.
void loungeSteps(std::vector<RoadStep>& steps) {
    steps.push_back(visitorStep("visitor in the lounge", kLounge, kOli, kStrangerPlayer, {}));
    // The world keeps the friendship; the client's list takes a player friend with the next friend list.
    const auto friendType = [](const standin::WorldData& world) {
        for (const protodata::PlayerDataPro& person : world.friends) {
            if (person.uid() == kOli)
                return person.friendtype();
        }
        return -1;
    };
    const auto asked = [friendType](GameRoad& road) {
        return !visitorBubble(road) && !road.findFirst<DialogueTalk>() && friendType(road.peers().world().data()) >= 0;
    };
    // Her greeting answered, she offers the friendship.
    const auto offered = [](GameRoad& road) {
        DialogueTalk* bubble = visitorBubble(road);
        if (!bubble || !bubble->getIsOpen() || bubble->getIsScaleAct() || !bubble->getListBtnTouchable())
            return false;
        for (BaseButton* choice : bubble->getListBtnVec()) {
            if (choice && choice->getContentLabel() &&
                choice->getContentLabel()->getString().find(kFriendAsk) != std::string::npos)
                return true;
        }
        return false;
    };
    steps.push_back(step("lounge visitor's talk", "HomeScene", offered,
                         {playTask("the visitor's greeting", offered, {kGreeting})}));
    RoadStep request = step("friend request by the visitor's talk", "HomeScene", asked,
                            {playTask("the visitor's talk", asked, {kGreeting, kFriendAsk})});
    request.keeps = [friendType](GameRoad& road) -> std::string {
        // The talk's friend request asks for relation type 2.
        const int type = friendType(road.peers().world().data());
        return type == kAskedRelation ? std::string()
                                      : "Oli's relation type in the world is " + std::to_string(type) + ", " +
                                            std::to_string(kAskedRelation) + " expected";
    };
    steps.push_back(request);
}

// The steps of the pub: the visitor, her talk, the date taken, run and paid, and back to the street.
void pubSteps(std::vector<RoadStep>& steps) {
    steps.push_back(visitorStep("visitor in the pub", kPub, kAda, kFriendNpc, travelBy("the lounge's bus list", kPub)));

    RoadStep talk =
        step("visitor's talk", "HomeScene", [](GameRoad& road) { return visitorChoice(road, kDateChoice) != nullptr; },
             {tap("the visitor's bubble", [](GameRoad& road) -> engine::Node* {
                 DialogueTalk* bubble = visitorBubble(road);
                 return bubble && !bubble->getIsOpen() ? bubble->getBubbleSprite() : nullptr;
             })});
    talk.keeps = [](GameRoad& road) -> std::string {
        BaseButton* date = visitorChoice(road, kDateChoice);
        const std::string label = date && date->getContentLabel() ? date->getContentLabel()->getString() : "";
        if (label.find(kDateLabel) == std::string::npos)
            return "the date choice reads \"" + label + "\"";
        if (TemporaryTaskManager::getInstance()->getCurJobTypeHavingTask(JobType_Date))
            return "a date is recorded before one was taken";
        return std::string();
    };
    steps.push_back(talk);

    // The date choice records the date and starts its point task; the pub is entered again with the date running.
    const auto running = [](GameRoad& road) {
        RelationPerson* partner = relationPerson(road, DatePerson_Dating);
        return atLocation(road, kPub) && heartBar(road) && partner && partner->getM_PeopleID() == kAda &&
               !relationPerson(road, DatePerson_Visitor);
    };
    RoadStep started =
        step("date started", "HomeScene", running,
             {tap("the talk's date choice", [](GameRoad& road) { return visitorChoice(road, kDateChoice); })});
    started.keeps = [](GameRoad& road) -> std::string {
        const std::unique_ptr<JobTaskData> job =
            TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kPub, JobType_Date);
        if (!job || job->uid != kAda || job->jobStatue != JobStatue_Started)
            return "no running date with Ada recorded at the pub";
        const std::unique_ptr<PointerRecordData> record = dateRecord();
        if (!record)
            return "no date point task recorded at the pub";
        std::string wrong =
            kept("hearts the date needs", kDateStars, record->progressNum, heartBar(road)->getmaxStar());
        if (wrong.empty())
            wrong = kept("the date's seconds", kDateSeconds, record->duration, kDateSeconds);
        if (wrong.empty() && engine::KeyValueStore::getInstance()->getInt("pointDate", 0) != 1)
            wrong = "\"pointDate\" is not 1 while the date runs";
        // The job list rides in the progress text (record EN: place_uid_type_state_done_favour).
        const std::string job173 = std::to_string(kPub) + "_" + std::to_string(kAda) + "_1_2_0_0";
        if (wrong.empty() && road.peers().world().data().role.des().find(job173) == std::string::npos)
            wrong = "the world's progress text lacks the date job " + job173;
        return wrong;
    };
    steps.push_back(started);

    // The first hearts the taps drop are picked up into the bar.
    auto firstHearts = std::make_shared<int>(0);
    RoadStep filling = step("date's hearts filling", "HomeScene",
                            [firstHearts](GameRoad& road) {
                                ProgressBar* bar = heartBar(road);
                                return bar && bar->getCurStar() > *firstHearts && !bar->getIsComplete();
                            },
                            {tapPointers("the date's bubbles", [firstHearts](GameRoad& road) {
                                ProgressBar* bar = heartBar(road);
                                return !bar || bar->getCurStar() > *firstHearts;
                            })});
    filling.randomDrops = true;
    filling.begin = [firstHearts](GameRoad& road) {
        ProgressBar* bar = heartBar(road);
        *firstHearts = bar ? bar->getCurStar() : 0;
    };
    filling.keeps = [firstHearts](GameRoad& road) -> std::string {
        ProgressBar* bar = heartBar(road);
        const std::unique_ptr<PointerRecordData> record = dateRecord();
        if (!bar || !record)
            return "the date ended with its first hearts";
        // The bar counts the hearts taken (and a fifth in advance when the player's hearts suffice).
        const int advance = bar->getBonus() ? bar->getStarsPerSlot() : 0;
        const int expected = record->stars + advance;
        return bar->getCurStar() == expected ? std::string()
                                             : "hearts on the bar: " + std::to_string(bar->getCurStar()) + ", " +
                                                   std::to_string(expected) + " expected from the date's record";
    };
    steps.push_back(filling);

    const auto ended = [](GameRoad& road) {
        SceneryTaskLayer* layer = taskLayer(road);
        return layer && layer->getGeneralPop() && !heartBar(road);
    };
    RoadStep end = step("date's end", "GeneralPop", ended, {tapPointers("the date's bubbles", ended)});
    end.randomDrops = true;
    end.keeps = [](GameRoad& road) -> std::string {
        SceneryTaskLayer* layer = taskLayer(road);
        const int grade = layer->getCurManyPointTaskStarNum(3, kPub);
        if (grade != kFullGrade)
            return "the date's grade is " + std::to_string(grade) + ", " + std::to_string(kFullGrade) + " expected";
        const long long pay =
            kDateCoinsPerLevel * kDateLevel * fansUpPercent(road.peers().world().data(), kFullGrade - 1) / 100;
        return kept("the pop's coins", pay, layer->getGeneralPop()->getRewardData().money, pay);
    };
    steps.push_back(end);

    // The pop's OK pays the date; its strip's tap ends the job and tells the server, with the favour it gives Ada.
    auto before = std::make_shared<long long>(0);
    auto expBefore = std::make_shared<long long>(0);
    auto expAtStart = std::make_shared<long long>(0);
    auto favourBefore = std::make_shared<int>(0);
    auto tasksBefore = std::make_shared<size_t>(0);
    const auto paid = [](GameRoad& road) {
        return !road.findFirst<GeneralPop>() && !road.findFirst<TaskProgressBar>() &&
               !TemporaryTaskManager::getInstance()->getCurJobTypeHavingTask(JobType_Date) && atLocation(road, kPub);
    };
    RoadStep reward = step("date's reward", "HomeScene", paid,
                           {playTask("the reward pop and the date's strip", paid), collectDrops("the reward's drops")});
    reward.begin = [before, expBefore, expAtStart, favourBefore, tasksBefore](GameRoad& road) {
        *before = coins();
        // The experience the last pointers dropped is still lying: the step picks it up as well.
        *expAtStart = UserDB::getInstance()->getUserData()->getexp();
        *expBefore = *expAtStart + lyingExp(road);
        const FriendDB::Friend ada = FriendDB::getInstance()->getPlayerFriendDataById(kAda);
        *favourBefore = ada ? ada->goodoptional() : -1;
        *tasksBefore = road.peers().world().data().completedTasks.size();
    };
    reward.worldLags = true; // the last hearts' experience is collected after the completion went up
    reward.changeOf = [expBefore, expAtStart](GameRoad& road) {
        const int percent = fansUpPercent(road.peers().world().data(), kFullGrade - 1);
        RoadChange paid;
        paid.coins = kDateCoinsPerLevel * kDateLevel * percent / 100;
        paid.exp = *expBefore + kDateExpPerLevel * kDateLevel * percent / 100 - *expAtStart;
        return paid;
    };
    reward.keeps = [before, expBefore, favourBefore, tasksBefore](GameRoad& road) -> std::string {
        const standin::WorldData world = road.peers().world().data();
        // The completion's request carries the role the pop paid.
        const int percent = fansUpPercent(world, kFullGrade - 1);
        const long long pay = kDateCoinsPerLevel * kDateLevel * percent / 100;
        std::string wrong = kept("coins", *before + pay, coins(), world.role.money());
        const long long exp = kDateExpPerLevel * kDateLevel * percent / 100;
        const long long expNow = UserDB::getInstance()->getUserData()->getexp();
        if (wrong.empty() && expNow != *expBefore + exp)
            wrong = "experience: " + std::to_string(*expBefore + exp) + " expected, " + std::to_string(expNow) +
                    " on the client";
        if (!wrong.empty())
            return wrong;
        if (world.completedTasks.size() != *tasksBefore + 1)
            return "the world took " + std::to_string(world.completedTasks.size() - *tasksBefore) +
                   " completions for the date, 1 expected";
        const standin::WorldData::CompletedTask& told = world.completedTasks.back();
        const FriendDB::Friend ada = FriendDB::getInstance()->getPlayerFriendDataById(kAda);
        wrong = kept("the date's partner", kAda, kAda, told.friendUid);
        if (wrong.empty())
            wrong = kept("Ada's favour", *favourBefore + kDateStars, ada ? ada->goodoptional() : -1,
                         *favourBefore + told.addGoodOption);
        if (wrong.empty() && dateRecord())
            wrong = "the date's point task is still recorded at the pub";
        return wrong;
    };
    steps.push_back(reward);

    RoadStep back = step(
        "back to the street from the pub", "HomeScene", [](GameRoad& road) { return atLocation(road, kFirstStreet); },
        travelBy("the pub's travel list", kFirstStreet));
    auto held = std::make_shared<long long>(0);
    auto expHeld = std::make_shared<long long>(0);
    back.begin = [held, expHeld](GameRoad&) {
        *held = coins();
        *expHeld = UserDB::getInstance()->getUserData()->getexp();
    };
    back.keeps = [held, expHeld](GameRoad& road) {
        const protodata::RoleData role = road.peers().world().data().role;
        std::string wrong = kept("coins", *held, coins(), role.money());
        if (wrong.empty())
            wrong = kept("experience", *expHeld, UserDB::getInstance()->getUserData()->getexp(), role.exp());
        return wrong;
    };
    steps.push_back(back);
}

// A story trip played to its strip, until the story is on `next`.
RoadStep trip(const std::string& name, int next, std::vector<RoadMove> moves) {
    const auto done = [next](GameRoad& road) {
        return UserDB::getInstance()->getMainTaskId() == next && !road.findFirst<GeneralPop>() &&
               !road.findFirst<TaskProgressBar>();
    };
    moves.push_back(playTask("the trip's strip", done));
    moves.push_back(collectDrops("the reward's drops"));
    RoadStep played = step(name, "HomeScene", done, moves);
    auto before = std::make_shared<long long>(0);
    played.begin = [before](GameRoad&) { *before = UserDB::getInstance()->getUserData()->getmoney(); };
    played.change.coins = kTripCoins;
    played.unsent.coins = kTripCoins; // collected after the completion went up
    played.keeps = [before, next](GameRoad& road) {
        std::string wrong = kept("main task", next, UserDB::getInstance()->getMainTaskId(),
                                 road.peers().world().data().role.cur_main_task_id());
        if (wrong.empty())
            wrong = kept("coins", *before + kTripCoins, UserDB::getInstance()->getUserData()->getmoney(),
                         *before + kTripCoins);
        return wrong;
    };
    return played;
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    steps.push_back(trip("story task 18", kFirstBarTask + 1, travelBy("the street's plane list", kSquare)));
    steps.push_back(trip("story task 19", kCoupleWorkTask, travelBy("the square's travel list", kFirstStreet)));
    steps.push_back(step(
        "the square again", "HomeScene", [](GameRoad& road) { return atLocation(road, kSquare); },
        travelBy("the street's plane list", kSquare)));
    std::vector<RoadMove> toLounge = travelBy("the square's bus list", kLounge);
    toLounge.push_back(scrollTo("the couple-work button", coupleWorkHeart));
    RoadStep lounge = step(
        "couple-work button", "HomeScene",
        [](GameRoad& road) { return atLocation(road, kLounge) && coupleWorkHeart(road) != nullptr; }, toLounge);
    lounge.keeps = [](GameRoad& road) {
        return kept("location", kLounge, UserDB::getInstance()->getCurLocation(),
                    road.peers().world().data().role.cur_scene_id());
    };
    steps.push_back(lounge);
    const auto book = [](GameRoad& road) { return road.findFirst<PhonePop>(); };
    RoadStep opened = step("phone book by the couple-work button", "PhonePop",
                           [book](GameRoad& road) { return book(road) != nullptr; },
                           {scrollTo("the couple-work button", coupleWorkHeart), tapCoupleWorkHeart()});
    opened.keeps = [](GameRoad& road) -> std::string {
        BottomBar* bar = road.findFirst<BottomBar>();
        if (!bar)
            return "no bottom bar";
        return bar->getM_RelationType() == kFriendship
                   ? std::string()
                   : "the phone book's relation type " + std::to_string(bar->getM_RelationType()) + ", " +
                         std::to_string(kFriendship) + " expected";
    };
    steps.push_back(opened);
    callSteps(steps);
    loungeSteps(steps);
    pubSteps(steps);
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The first trip opens the lounge and the pub.
        data.tasks.push_back(tripTask(kFirstBarTask, kSquare, "Look around the Sample Square", kTripCoins));
        data.tasks.back().set_unlock_city(std::to_string(kLounge) + "," + std::to_string(kPub));
        data.tasks.push_back(tripTask(kFirstBarTask + 1, kFirstStreet, "Back to Maple Street", kTripCoins));
        data.rules.set_tasktotal(kFirstBarTask + 1);
        // Ada, as the world's friend list has her (in an evening gown of the content's clothes), waits in the pub.
        for (protodata::PlayerDataPro& person : data.friends) {
            if (person.uid() != kAda)
                continue;
            person.set_clothes(kAdaClothes);
            protodata::VisitorPeople& visitor = data.visitors[kPub];
            *visitor.mutable_player() = person;
            visitor.set_playertype(kFriendNpc);
        }
        for (const protodata::PlayerDataPro& person : data.players) {
            if (person.uid() != kOli)
                continue;
            protodata::VisitorPeople& visitor = data.visitors[kLounge];
            *visitor.mutable_player() = person;
            visitor.mutable_player()->set_clothes(kOliClothes);
            visitor.set_playertype(kStrangerPlayer);
        }
        // One date-love rule for each fans level of the sample, by its id.
        for (const protodata::FansLevelRuleDataPro& level : data.rules.fanslevelruledatas()) {
            protodata::DateLoveDataPro* rule = data.rules.add_datelovedata();
            rule->set_id(level.id());
            rule->set_level1(10);
            rule->set_level2(20);
            rule->set_level3(30);
            rule->set_level4(40);
            rule->set_level5(50);
            rule->set_level6(60);
            rule->set_level7(70);
            rule->set_fomula4d("0");
            rule->set_fomula4h(kDateHearts);
            rule->set_fomula4g("a*5");
            rule->set_fomula4c("a*100");
            rule->set_fomula4f("a*50");
            rule->set_rewards("a*" + std::to_string(kDateCoinsPerLevel) + "/a*" + std::to_string(kDateExpPerLevel));
        }
        // The fans-up rules of the grades above the first (a grade of g stars pays 20 g percent).
        for (int id = 1; id < kFullGrade; ++id) {
            bool known = false;
            for (const protodata::FansUpRuleDataPro& rule : data.rules.fansupruledatas())
                known = known || rule.id() == id;
            if (known)
                continue;
            protodata::FansUpRuleDataPro* rule = data.rules.add_fansupruledatas();
            rule->set_id(id);
            rule->set_reward((id + 1) * 20);
        }
    });
}

} // namespace

RoadChapter barChapter() {
    return RoadChapter{"bar", "The bar", {"guide"}, makeSteps, prepare};
}

} // namespace player
