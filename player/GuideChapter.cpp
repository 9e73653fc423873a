// The newbie guide's steps that the sample's story reaches: the seventeenth task's start talk on Maple Street ends
// with the bottom bar sliding back in, which opens the guide's overlay over the rankings button; its tap opens the
// rankings, where the guide's next step points at the visit button; its tap in the hole takes the
// player to the best ranked player's flat, where the guide's last step points at the place-name bar's take-photo
// button: its tap opens the share pop and ends the guide for good. Home again on the street, the side jobs' call
// rings and a job is taken (the work chapter plays it); then the task's trip to the café and back. The guide's earlier
// steps that the sample's story reaches are played where they show (the story and scenery chapters).

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/store/KeyValueStore.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/IncomingTelegramBar.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/PlaceNameBar.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/VisitApartmentLayer.h"
#include "src/social/RankPop.h"
#include "src/social/WeChatSharePop.h"
#include "src/store/BranchData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/store/VisitUserDB.h"
#include "src/task/Guide.h"
#include "src/task/GuideManager.h"
#include "src/task/TaskProgressBar.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kGuideTask = 17;       // the guide's last steps wait for its first part (any place)
constexpr int kRankStep = 41;        // over the bottom bar's rankings button, when the bar slides back in
constexpr int kVisitStep = 42;       // over the rankings' visit button
constexpr int kTakePhotoStep = 43;   // over the place-name bar's take-photo button in a visited flat; the last
constexpr int kGoHome = 2;           // a room list entry's change type home
constexpr int kGuideTaskCoins = 80;  // the task's reward ("r80")
constexpr int kBestRanked = 1400;    // the world ranking's first player
constexpr int kBestRankedHouse = 32; // their apartment, a flat like Lu's
constexpr int kCafe = 13;
// The side job the work chapter plays: a photo shoot on the Sample Square.
constexpr int kJobPlace = 170;
constexpr const char* kJobPlaceName = "Sample Square";

VisitApartmentLayer* visiting(GameRoad& road) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home ? dynamic_cast<VisitApartmentLayer*>(home->getCurCity()) : nullptr;
}

// The guide's visit step: the rankings' visit button, tapped in the hole, takes the player to the best ranked player's
// flat, where the guide points at the place-name bar's take-photo button; its tap opens the share pop and ends the
// guide for good. The share pop is closed and the flat's door and room list lead home.
void addTakePhoto(std::vector<RoadStep>& steps) {
    const auto ranks = [](GameRoad& road) { return road.findFirst<RankPop>(); };
    RoadStep visit =
        step("visit from the rankings", "HomeScene",
             [](GameRoad& road) { return visiting(road) && guideShowing(road, kTakePhotoStep); },
             {guidedTap("the rankings' visit button", kVisitStep, [ranks](GameRoad& road) -> engine::Node* {
                 RankPop* pop = ranks(road);
                 BaseButton* button = pop ? pop->getVisitButton() : nullptr;
                 return button ? button->getButtonSpriteBg() : nullptr;
             })});
    visit.keeps = [](GameRoad&) {
        const protodata::PlayerDataPro* owner = VisitUserDB::getInstance()->getPlayerData();
        std::string wrong;
        if (!owner || owner->uid() != kBestRanked || VisitUserDB::getInstance()->getCurHouseId() != kBestRankedHouse)
            wrong = "not in the best ranked player's flat";
        if (!GameManager::getInstance()->getCurVisitOtherPeopleApartment())
            wrong += " not visiting";
        return wrong;
    };
    steps.push_back(visit);
    const auto share = [](GameRoad& road) { return road.findFirst<WeChatSharePop>(); };
    RoadStep photo =
        step("guide's take-photo step", "WeChatSharePop",
             [share](GameRoad& road) {
                 WeChatSharePop* pop = share(road);
                 return pop && pop->isVisible() && pop->getPhoto() && !road.findFirst<Guide>();
             },
             {guidedTap("the place-name bar's take-photo button", kTakePhotoStep, [](GameRoad& road) -> engine::Node* {
                 HomeScene* home = road.layerAs<HomeScene>();
                 PlaceNameBar* bar = home ? home->getPlaceNameBar() : nullptr;
                 BaseButton* button = bar ? bar->getTakePhotoButton() : nullptr;
                 return button ? button->getButtonSpriteBg() : nullptr;
             })});
    photo.keeps = [](GameRoad&) {
        std::string wrong;
        if (!engine::KeyValueStore::getInstance()->getBool(GuideManager::kPassKey, false))
            wrong = "\"passGuide\" not kept true;";
        if (!GuideManager::getInstance()->getPass())
            wrong += " the guide not finished";
        return wrong;
    };
    steps.push_back(photo);
    steps.push_back(step(
        "flat from the share", "HomeScene", [share](GameRoad& road) { return visiting(road) && !share(road); },
        {tap("the share's close button", [share](GameRoad& road) -> engine::Node* {
            WeChatSharePop* pop = share(road);
            return pop && pop->getFrame()
                       ? road.findIn(pop->getFrame(),
                                     [](engine::Node* n) { return dynamic_cast<BaseButton*>(n) && n->getTag() == 1; })
                       : nullptr;
        })}));
    steps.push_back(step("visited flat's room list", "ListButton",
                         [](GameRoad& road) { return visiting(road) && road.findFirst<ListButton>(); },
                         {tap("the flat's door", [](GameRoad& road) -> engine::Node* {
                             VisitApartmentLayer* flat = visiting(road);
                             return flat ? road.findIn(flat,
                                                       [](engine::Node* n) {
                                                           auto* node = dynamic_cast<SceneryNode*>(n);
                                                           return node && node->getactionType() == ActType_Scene &&
                                                                  node->getactionCommand() == "back";
                                                       })
                                         : nullptr;
                         })}));
    RoadStep home = step("home from the visit", "HomeScene",
                         [ranks](GameRoad& road) {
                             HomeScene* scene = road.layerAs<HomeScene>();
                             return scene && scene->getLocationId() == kFirstStreet &&
                                    !GameManager::getInstance()->getCurVisitOtherPeopleApartment() && !ranks(road);
                         },
                         {tap("the room list's home entry", [](GameRoad& road) {
                             return listEntryWhere(
                                 road, [](const SceneryBtnData& entry) { return entry.getMChangeType() == kGoHome; });
                         })});
    // The street offers the guide's steps again on the way; a finished guide opens none.
    home.keeps = [](GameRoad& road) {
        return road.findFirst<Guide>() ? std::string("a guide overlay shows after the guide ended") : std::string();
    };
    steps.push_back(home);
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    // Ada's start talk; when it closes, the bottom bar slides back in and the guide points at the rankings.
    const auto pointed = [](GameRoad& road) { return guideShowing(road, kRankStep) != nullptr; };
    RoadStep guide = step("newbie guide", "Guide", pointed, {playTask("the seventeenth task's start talk", pointed)});
    guide.keeps = [](GameRoad& road) {
        std::string wrong = kept("main task", kGuideTask, UserDB::getInstance()->getMainTaskId(),
                                 road.peers().world().data().role.cur_main_task_id());
        if (wrong.empty() && UserDB::getInstance()->getChildTaskId() != 0)
            wrong = "the task's part " + std::to_string(UserDB::getInstance()->getChildTaskId()) + ", 0 expected";
        return wrong;
    };
    steps.push_back(guide);
    // The tap in the overlay's hole reaches the rankings button below; the rankings point at their visit button.
    const auto ranks = [](GameRoad& road) { return road.findFirst<RankPop>(); };
    steps.push_back(step("guide's rankings step", "Guide",
                         [ranks](GameRoad& road) { return ranks(road) && guideShowing(road, kVisitStep); },
                         {tap("the rankings button in the guide's hole", [](GameRoad& road) -> engine::Node* {
                             BottomBar* bar = road.findFirst<BottomBar>();
                             return guideShowing(road, kRankStep) && bar ? bar->getRankButton() : nullptr;
                         })}));
    addTakePhoto(steps);
    // The task's part: a trip to the café by the street's scene button, its strip, then back to the street.
    const auto sceneButton = [](int to) {
        return [to](GameRoad& road) -> engine::Node* {
            auto* node = dynamic_cast<SceneryNode*>(road.findInScene([to](engine::Node* n) {
                auto* scenery = dynamic_cast<SceneryNode*>(n);
                return scenery && scenery->getButton() && scenery->getLocationId() == to;
            }));
            return node && !node->getisLock() ? node->getButton() : nullptr;
        };
    };
    const auto done = [](GameRoad& road) {
        return UserDB::getInstance()->getMainTaskId() == kGuideTask + 1 && !road.findFirst<GeneralPop>() &&
               !road.findFirst<TaskProgressBar>();
    };
    // Past the sixteenth task the first place entered rings with the side jobs' call (here the street, home from
    // the visit); its bar takes every touch until answered. The agent offers a job at one of the photo places open
    // and then at the café: the square's is taken, and a call without it is refused and called back (paid for).
    const auto call = [](GameRoad& road) { return road.findFirst<IncomingTelegramBar>(); };
    steps.push_back(step(
        "side jobs' call", "IncomingTelegramBar", [call](GameRoad& road) { return call(road) != nullptr; }, {}, 0.2));
    const auto taken = [](GameRoad&) {
        const std::unique_ptr<BranchData> job = ManagerUserDataDes::getInstance()->getBranchData();
        return job && job->locationId == kJobPlace;
    };
    auto paid = std::make_shared<long long>(0);
    RoadStep answered = step(
        "side jobs' call answered", "HomeScene", [call, taken](GameRoad& road) { return taken(road) && !call(road); },
        {hearOffers([](const std::string& line) { return line.find(kJobPlaceName) != std::string::npos; }, taken,
                    paid)});
    answered.begin = [paid](GameRoad&) { *paid = 0; };
    answered.worldLags = true; // what a call back cost goes up with the next request
    steps.push_back(answered);
    // The task's trip: the café by the street's scene button, its strip and drops, and back to the street (the
    // scene change reports the task's pay to the world).
    auto before = std::make_shared<long long>(0);
    RoadStep played = step("story task " + std::to_string(kGuideTask), "HomeScene",
                           [done](GameRoad& road) {
                               HomeScene* home = road.layerAs<HomeScene>();
                               return done(road) && home && home->getLocationId() == kFirstStreet;
                           },
                           {scrollTo("the street's scene button to the café", sceneButton(kCafe)),
                            tap("the street's scene button to the café", sceneButton(kCafe)),
                            playTask("the task's strip", done), collectDrops("the task's drops"),
                            scrollTo("the café's scene button to the street", sceneButton(kFirstStreet)),
                            tap("the café's scene button to the street", sceneButton(kFirstStreet))});
    played.begin = [before](GameRoad&) { *before = coins(); };
    played.change.coins = kGuideTaskCoins;
    played.keeps = [before](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        return kept("main task", kGuideTask + 1, UserDB::getInstance()->getMainTaskId(),
                    world.role.cur_main_task_id()) +
               kept("coins", *before + kGuideTaskCoins, coins(), world.role.money()) +
               kept("location", kFirstStreet, UserDB::getInstance()->getCurLocation(), world.role.cur_scene_id());
    };
    steps.push_back(played);
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The story's last task: Ada's start talk on Maple Street's place 1 (content talk 4), then a trip to the
        // café, which waits on any street until the player goes.
        protodata::TaskDataPro task = tripTask(kGuideTask, kCafe, "Meet Ben at the Harbour Cafe", kGuideTaskCoins);
        task.set_startdata(std::to_string(kFirstStreet) + ",1:1@4");
        data.tasks.push_back(task);
        data.rules.set_tasktotal(kGuideTask);
        // The ranking's best player has an apartment too; every ranked player who has one names it, so the
        // rankings offer to visit it (the guide's next step points there).
        for (protodata::PlayerDataPro& ranked : data.ranking) {
            if (ranked.uid() == kBestRanked && !data.houses.count(kBestRanked)) {
                standin::WorldData::House house;
                house.owner = ranked;
                house.houseId = kBestRankedHouse;
                house.furnitureOwned = "301";
                house.shown = {301};
                data.houses[kBestRanked] = house;
            }
            const auto house = data.houses.find(ranked.uid());
            if (house != data.houses.end() && ranked.houseids_size() == 0)
                ranked.add_houseids(house->second.houseId);
        }
    });
}

} // namespace

RoadChapter guideChapter() {
    return RoadChapter{"guide", "The newbie guide", {"social"}, makeSteps, prepare};
}

} // namespace player
