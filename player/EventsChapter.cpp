// Events, in the city's square where the top bar shows them: the running promotion's offer packs (one bought) and
// the daily activities (one joined). The chapter ends on the square, a street too.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Event.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/home/HomeScene.h"
#include "src/home/TopBar.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryNode.h"
#include "src/shop/SalesPopup.h"
#include "src/social/DailyActivitiesPop.h"
#include "src/store/ActivityDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

// The first offer pack: 8 premium currency for 300 coins, 5 stamina, the pink bun and the pearl necklace
// (content/db/clothes_db.db3.sql); the second: 12 for the black dress and 2 premium currency back.
constexpr const char* kPromotion = "8,0,300,5,1004,6002;12,2,0,0,4001;Spring offers";
constexpr int kPackPrice = 8;
constexpr int kPackMoney = 300;
constexpr int kPackStamina = 5;
constexpr int kPackClothes[] = {1004, 6002};
constexpr int kErrandActivity = 1; // the world's activity a player joins (type 4), its task 1001
constexpr int kErrandTask = 1001;
constexpr int kDay = 24 * 3600;
constexpr int kCity = 130; // Maple Square, a scene button away from Maple Street
// A swipe: its length and height in the window, the touch moves it takes, how far inside the window the node must
// come, and how many swipes a street may take.
constexpr float kSwipeLength = 500;
constexpr float kSwipeHeight = 360;
constexpr int kSwipeMoves = 10;
constexpr float kSwipeMargin = 80;
constexpr int kMaxSwipes = 12;

bool owns(const std::string& owned, int id) {
    const std::string list = "," + owned + ",";
    return list.find("," + std::to_string(id) + ",") != std::string::npos;
}

// What the client holds of the role as the step begins.
struct Before {
    int money = 0;
    int kValue = 0;
};

// Drags the street to the right, a hand's swipe at a time, until the node `find` gives is well inside the window.
RoadMove dragInView(std::string what, Finder find) {
    RoadMove move;
    move.what = "a swipe along " + what;
    auto swipes = std::make_shared<int>(0);
    move.run = [what, find, swipes](GameRoad& road, std::string& how) {
        engine::Node* node = find(road);
        if (!node)
            return MoveResult::Wait;
        const float width = engine::Director::getInstance()->getWinSize().width;
        const float x = node->convertToWorldSpace(engine::Vec2(0, 0)).x;
        if (x > kSwipeMargin && x < width - kSwipeMargin) {
            how = "swiped " + what + " " + std::to_string(*swipes) + " times to the right";
            return MoveResult::Done;
        }
        if (++*swipes > kMaxSwipes) {
            how = what + " does not scroll its left end into view";
            return MoveResult::Failed;
        }
        const float step = x < width / 2 ? kSwipeLength : -kSwipeLength;
        road.asInput([step] {
            engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
            const engine::Vec2 from(568 - step / 2, kSwipeHeight);
            touches->handleTouch(engine::EventTouch::EventCode::Began, 0, from);
            for (int i = 1; i <= kSwipeMoves; ++i)
                touches->handleTouch(engine::EventTouch::EventCode::Moved, 0,
                                     from + engine::Vec2(step * static_cast<float>(i) / kSwipeMoves, 0));
            touches->handleTouch(engine::EventTouch::EventCode::Ended, 0, from + engine::Vec2(step, 0));
        });
        return MoveResult::Wait;
    };
    return move;
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    auto before = std::make_shared<Before>();
    const auto noteRole = [before](GameRoad&) {
        UserData* role = UserDB::getInstance()->getUserData();
        before->money = role->getmoney();
        before->kValue = role->getkValue();
    };

    // The top bar shows the offers and the activities on a city's own street: the street's scene button to the
    // city, at its left end, leads there.
    const Finder back = [](GameRoad& road) -> engine::Node* {
        auto* node = dynamic_cast<SceneryNode*>(road.findInScene([](engine::Node* n) {
            auto* scenery = dynamic_cast<SceneryNode*>(n);
            return scenery && scenery->getButton() && scenery->getLocationId() == kCity;
        }));
        return node && !node->getisLock() ? node->getButton() : nullptr;
    };
    steps.push_back(step("to the city", "HomeScene",
                         [](GameRoad& road) {
                             HomeScene* home = road.layerAs<HomeScene>();
                             return home && home->getLocationId() == kCity;
                         },
                         {dragInView("the street", back), tap("the street's button to the city", back)}));

    // The offer packs: the top bar shows their button while the promotion runs.
    const auto offers = [](GameRoad& road) { return road.findFirst<SalesPopup>(); };
    steps.push_back(step("offer packs", "SalesPopup", [offers](GameRoad& road) { return offers(road) != nullptr; },
                         {tap("the top bar's offers button", [](GameRoad& road) -> engine::Node* {
                             TopBar* bar = road.findFirst<TopBar>();
                             return bar ? bar->getSalesButton() : nullptr;
                         })}));
    RoadStep bought = step("offer pack bought", "SalesPopup",
                           [offers](GameRoad& road) {
                               SalesPopup* pop = offers(road);
                               return pop && pop->getBuyButton(0) && !pop->getBuyButton(0)->isVisible();
                           },
                           {tap("the first pack's buy button",
                                [offers](GameRoad& road) -> engine::Node* {
                                    SalesPopup* pop = offers(road);
                                    return pop ? pop->getBuyButton(0) : nullptr;
                                }),
                            answerAlert(1)});
    bought.begin = noteRole;
    bought.change = {kPackMoney, -kPackPrice, kPackStamina, 0, 0};
    bought.keeps = [before](GameRoad&) {
        UserDB* user = UserDB::getInstance();
        UserData* role = user->getUserData();
        std::string wrong;
        if (role->getkValue() != before->kValue - kPackPrice)
            wrong += "premium currency " + std::to_string(role->getkValue()) + ", not " +
                     std::to_string(before->kValue - kPackPrice) + "; ";
        if (role->getmoney() != before->money + kPackMoney)
            wrong += "coins " + std::to_string(role->getmoney()) + ", not " +
                     std::to_string(before->money + kPackMoney) + "; ";
        for (int id : kPackClothes) {
            if (!owns(user->getColthesOwnd(), id))
                wrong += "clothing " + std::to_string(id) + " not owned; ";
        }
        return wrong;
    };
    steps.push_back(bought);
    steps.push_back(step("home from the offers", "HomeScene",
                         [offers](GameRoad& road) { return road.layerAs<HomeScene>() && !offers(road); },
                         {tap("the offers' close button", [offers](GameRoad& road) -> engine::Node* {
                             SalesPopup* pop = offers(road);
                             return pop ? road.findIn(pop,
                                                      [](engine::Node* n) {
                                                          return dynamic_cast<BaseButton*>(n) &&
                                                                 n->getTag() == SalesPopup::kCloseTag;
                                                      })
                                        : nullptr;
                         })}));

    // The daily activities: the errand joined, its task now one of the player's.
    const auto activities = [](GameRoad& road) { return road.findFirst<DailyActivitiesPop>(); };
    steps.push_back(step("daily activities", "DailyActivitiesPop",
                         [activities](GameRoad& road) {
                             DailyActivitiesPop* pop = activities(road);
                             return pop && !pop->getActivities().empty();
                         },
                         {tap("the top bar's activities button", [](GameRoad& road) -> engine::Node* {
                             TopBar* bar = road.findFirst<TopBar>();
                             return bar ? bar->getActivityButton() : nullptr;
                         })}));
    RoadStep joined = step("activity joined", "DailyActivitiesPop",
                           [](GameRoad& road) { return road.repliedInStep(HandlerGame::kJoinActivitiesCmdId); },
                           {tap("the errand's start button", [activities](GameRoad& road) -> engine::Node* {
                               DailyActivitiesPop* pop = activities(road);
                               if (!pop)
                                   return nullptr;
                               const std::vector<protodata::ActivitiesDataPro>& list = pop->getActivities();
                               for (size_t row = 0; row < list.size(); ++row) {
                                   if (list[row].id() == kErrandActivity)
                                       return pop->getRowButton(static_cast<int>(row));
                               }
                               return nullptr;
                           })});
    joined.keeps = [](GameRoad& road) {
        std::string wrong;
        const std::vector<protodata::ActivitiesDataPro> held = ActivityDB::getInstance()->getActiviesDataVec();
        const auto errand = std::find_if(
            held.begin(), held.end(), [](const protodata::ActivitiesDataPro& a) { return a.id() == kErrandActivity; });
        if (errand == held.end() || errand->actstate() != 2)
            wrong += "the errand is not joined on the client; ";
        if (!MainTaskDB::getInstance()->getTriggerItem(kErrandTask))
            wrong += "the errand's task is not the player's; ";
        for (const protodata::ActivitiesDataPro& activity : road.peers().world().data().activities) {
            if (activity.id() == kErrandActivity && activity.actstate() != 2)
                wrong += "the world has the errand in state " + std::to_string(activity.actstate()) + "; ";
        }
        return wrong;
    };
    steps.push_back(joined);
    steps.push_back(step("home from the activities", "HomeScene",
                         [activities](GameRoad& road) { return road.layerAs<HomeScene>() && !activities(road); },
                         {tap("the activities' close button", [activities](GameRoad& road) -> engine::Node* {
                             DailyActivitiesPop* pop = activities(road);
                             return pop ? road.findIn(pop,
                                                      [](engine::Node* n) {
                                                          return dynamic_cast<BaseButton*>(n) &&
                                                                 n->getTag() == DailyActivitiesPop::kCloseTag;
                                                      })
                                        : nullptr;
                         })}));

    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // A new account starts with premium currency enough for the coins, the side jobs' calls heard again (each
        // hearing within the hour of a refusal costs one, as often as the draw asks) and an offer pack.
        data.role.set_kvalue(50);
        // The spring promotion runs from a day before the road to a month after it.
        data.rules.set_promotionsdata(kPromotion);
        data.rules.set_promotionsstarttime(data.clock - kDay);
        data.rules.set_promotionsendtime(data.clock + 30 * kDay);
        // Both activities run for the same month.
        for (protodata::ActivitiesDataPro& activity : data.activities) {
            activity.set_starttime(data.clock - kDay);
            activity.set_endtime(data.clock + 30 * kDay);
        }
    });
}

} // namespace

RoadChapter eventsChapter() {
    return RoadChapter{"events", "Events", {"story", "social", "guide", "bar"}, makeSteps, prepare};
}

} // namespace player
