// Home and apartment: home from Maple Street by the taxi's travel list (the list-button menu) to the Sample Flat,
// whose car place's buy button opens the furnishing bar, where a car is bought through the checkout pop; back at
// the flat the private car stands on its place and opens the private-car bar. Then the street's homes: the first
// home's landlord asks for the rent, a house for sale is bought from its owner, the rent falls due on the street
// and is paid to the landlord there. Last, a friend's apartment through the phone book's visit button: praised,
// its rubbish cleaned, and home by its door's room list.

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/TableView.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/app/GameManager.h"
#include "src/app/PopData.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/DialoguePhone.h"
#include "src/dialogue/IncomingTelegramBar.h"
#include "src/home/BottomBar.h"
#include "src/home/CarBar.h"
#include "src/home/FeedUpWidget.h"
#include "src/home/FurnitureBar.h"
#include "src/home/FurnitureClearingPop.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/People.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/scenery/SceneryLayer.h"
#include "src/scenery/SceneryMoveLayer.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/VisitApartmentLayer.h"
#include "src/social/PhonePop.h"
#include "src/store/GameStoryDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/store/VisitUserDB.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kOwnApartment = 40; // the Sample Flat, where the new account's bed stands (scenery type 21)
constexpr const char* kShownFurniture = "furniture_40_9_0"; // the new account's bed in slot 9
constexpr int kCar = 1001; // the Sample Flat's car (content's furniture row): 600 coins, slot 1000
constexpr int kCarPrice = 600;
constexpr const char* kCarPreview = "furniture_40_1000_0";
constexpr int kCarNewsFans = 30;          // the first car's post (content's feed 9999)
constexpr int kRentStreet = kFirstStreet; // Maple Street, where the landlord asks for the rent once it is due
constexpr int kFirstHome = 12;            // Elm Flat, the home a new player is given, where the landlord first talks
constexpr int kHouseForSale = 14;         // Elm House, whose owner sells it for 800 coins (talk 10031)
constexpr int kHousePrice = 800;
constexpr int kRent = 150;         // the landlord's rent talk (10014) takes 150 coins
constexpr int kNextRentWait = 240; // the rent paid, the next falls due a week (four minutes) later
constexpr int kRentWait = 61;      // the rent "tomorrow" falls due a minute of game time after the first talk
constexpr int kFriendUid = 1200;   // Kit, the world's first player friend, whose apartment is house 31
constexpr int kFriendHouse = 31;
constexpr int kFriendRubbish = 1; // the first of the garbage lying in Kit's apartment
constexpr int kSideJobOffer = 3;  // the pop-up queue's kind of a side-job offer call
constexpr int kGoHome = 2;        // a list entry's change type home (not a visit, 3)

HomeScene* homeAt(GameRoad& road, int location) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home && home->getLocationId() == location ? home : nullptr;
}

SceneryLayer* sceneryAt(GameRoad& road, int location) {
    HomeScene* home = homeAt(road, location);
    return home ? home->getCurCity() : nullptr;
}

bool atApartment(GameRoad& road) {
    return homeAt(road, kOwnApartment) != nullptr;
}

SceneryNode* carPlace(GameRoad& road) {
    SceneryLayer* flat = sceneryAt(road, kOwnApartment);
    if (!flat)
        return nullptr;
    for (const auto& slot : flat->getFurnitureSlots()) {
        if (slot.second->getIsCarSlot())
            return slot.second;
    }
    return nullptr;
}

FurnitureBar* furnishingBar(GameRoad& road) {
    SceneryLayer* flat = sceneryAt(road, kOwnApartment);
    return flat ? flat->getFurnitureBar() : nullptr;
}

CarBar* carBar(GameRoad& road) {
    SceneryLayer* flat = sceneryAt(road, kOwnApartment);
    return flat ? flat->getCarBar() : nullptr;
}

// A tap on the middle of the table's cell `index`, once the table shows it.
RoadMove tapCell(const std::string& what, std::function<engine::TableView*(GameRoad&)> table, ssize_t index) {
    return tapAt(what, [table, index](GameRoad& road, engine::Vec2& where) {
        engine::TableView* view = table(road);
        engine::TableViewCell* cell = view ? view->cellAtIndex(index) : nullptr;
        if (!cell)
            return false;
        const engine::Size size = cell->getContentSize();
        where = cell->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        return true;
    });
}

std::string worldDes(GameRoad& road) {
    return road.peers().world().data().role.des();
}

bool holds(const std::string& list, int id) {
    const std::string wanted = "," + std::to_string(id) + ",";
    return ("," + list + ",").find(wanted) != std::string::npos;
}

long long clientCoins() {
    return UserDB::getInstance()->getUserData()->getmoney();
}

// Past the story a side-job offer rings on every scenery the player enters (the offer waits in the pop-up queue
// until it rings), and its bar takes every touch until answered: the offer is answered through its phone
// dialogue before the next tap on the scenery.
RoadMove settleCalls() {
    RoadMove move;
    move.what = "the side-job call answered";
    auto last = std::make_shared<double>(-1.0);
    auto answered = std::make_shared<int>(0);
    move.run = [last, answered](GameRoad& road, std::string& how) {
        if (*last >= 0 && road.engineTime() - *last < 0.6)
            return MoveResult::Wait;
        auto tapped = [&road, &last](engine::Node* node) {
            if (road.tapNode(node))
                *last = road.engineTime();
        };
        if (IncomingTelegramBar* call = road.findFirst<IncomingTelegramBar>()) {
            DialoguePhone* phone = call->getPhone();
            if (!call->getIsOpen()) {
                // The bar slides in from the window's side: its phone is tapped once inside.
                if (GameRoad::inWindow(GameRoad::middleOf(call->getPhoneIcon()))) {
                    tapped(call->getPhoneIcon());
                    ++*answered;
                }
            } else if (phone && phone->getIsOpen() && !phone->getIsScaleAct() && !phone->getListBtnVec().empty() &&
                       phone->getListBtnTouchable()) {
                tapped(chosen(phone->getListBtnVec(), declineOffers()));
            } else if (phone && phone->getIsOpen() && !phone->getIsScaleAct() && phone->getListBtnVec().empty()) {
                // A line without choices (the agent's greeting before the offers) goes on by a tap on it.
                tapped(phone->getBubbleSprite());
            }
            return MoveResult::Wait;
        }
        const std::deque<PopData>& queue = GameManager::getInstance()->getpopDataQue();
        const bool offerWaits =
            std::any_of(queue.begin(), queue.end(), [](const PopData& entry) { return entry.type == kSideJobOffer; }) &&
            !ManagerUserDataDes::getInstance()->getBranchData();
        if (offerWaits)
            return MoveResult::Wait;
        how = *answered ? "answered the side-job call" : "no call rang";
        return MoveResult::Done;
    };
    return move;
}

// The coins before a step, for its keeps.
struct Before {
    long long coins = 0;
};

// The Sample Flat: the taxi there, the car bought through the furnishing bar and its checkout, back by bus.
void addCarPurchase(std::vector<RoadStep>& steps) {
    // The taxi's list opens the menu (its capture), whose Sample Flat entry is the next step's tap.
    std::vector<RoadMove> trip = travelBy("the taxi's travel list", kOwnApartment);
    const RoadMove entry = trip.back();
    trip.pop_back();
    steps.push_back(step(
        "travel list", "ListButton", [](GameRoad& road) { return listEntry(road, kOwnApartment); }, trip));
    RoadStep home = step("own apartment", "HomeScene", [](GameRoad& road) {
        return atApartment(road) && road.findInScene([](engine::Node* n) {
            auto* slot = dynamic_cast<SceneryNode*>(n);
            return slot && slot->getpath() == kShownFurniture;
        }) != nullptr;
    });
    home.moves.push_back(entry);
    home.keeps = [](GameRoad& road) {
        return kept("location", kOwnApartment, UserDB::getInstance()->getCurLocation(),
                    road.peers().world().data().role.cur_scene_id());
    };
    steps.push_back(home);

    // The empty car place shows its buy button; the bar opens on that place and lists the car.
    const Finder buyCar = [](GameRoad& road) -> engine::Node* {
        SceneryNode* place = carPlace(road);
        return place && place->getBuyButtonShown() ? place->getBuyButton() : nullptr;
    };
    steps.push_back(step("furnishing bar", "FurnitureBar",
                         [](GameRoad& road) {
                             FurnitureBar* bar = furnishingBar(road);
                             return bar && bar->getCurPosId() == 1000 && bar->getNowVec() == std::vector<int>{kCar};
                         },
                         {scrollTo("the car place", buyCar), tap("the car place's buy button", buyCar)}));
    steps.push_back(step("car chosen", "FurnitureBar",
                         [](GameRoad& road) {
                             SceneryNode* place = carPlace(road);
                             return place && place->getFurniturePreview() == kCarPreview;
                         },
                         {tapCell(
                             "the bar's car",
                             [](GameRoad& road) {
                                 FurnitureBar* bar = furnishingBar(road);
                                 return bar ? bar->getTableView() : nullptr;
                             },
                             0)}));
    steps.push_back(step("checkout pop", "FurnitureClearingPop",
                         [](GameRoad& road) {
                             FurnitureBar* bar = furnishingBar(road);
                             return bar && bar->getClearingPop() && bar->getNeedMoney() == kCarPrice;
                         },
                         {tap("the bar's OK button", [](GameRoad& road) -> engine::Node* {
                             FurnitureBar* bar = furnishingBar(road);
                             return bar ? bar->getOkButton() : nullptr;
                         })}));
    auto before = std::make_shared<Before>();
    RoadStep bought = step(
        "car bought", "HomeScene",
        [](GameRoad& road) {
            return atApartment(road) && !furnishingBar(road) && road.repliedInStep(HandlerGame::kBuyFurnitureCmdId);
        },
        {tap("the checkout's OK", [](GameRoad& road) -> engine::Node* {
            FurnitureBar* bar = furnishingBar(road);
            FurnitureClearingPop* pop = bar ? bar->getClearingPop() : nullptr;
            return pop ? road.findIn(pop,
                                     [](engine::Node* n) { return dynamic_cast<BaseButton*>(n) && n->getTag() == 3; })
                       : nullptr;
        })});
    bought.begin = [before](GameRoad&) { before->coins = clientCoins(); };
    bought.change.coins = -kCarPrice;
    bought.keeps = [before](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        std::string wrong = kept("coins", before->coins - kCarPrice, clientCoins(), world.role.money());
        const std::vector<int> owned = UserDB::getInstance()->getFurnitureHave();
        if (std::find(owned.begin(), owned.end(), kCar) == owned.end() || !holds(world.role.furnitureowned(), kCar))
            wrong += " the car owned: not on both sides (world \"" + world.role.furnitureowned() + "\")";
        if (GameStoryDB::getInstance()->getPrivateCar() != kCar)
            wrong += " the private car " + std::to_string(GameStoryDB::getInstance()->getPrivateCar());
        SceneryNode* place = carPlace(road);
        if (!place || place->getFurniturePreview() != kCarPreview)
            wrong += " the car place shows no car";
        return wrong;
    };
    steps.push_back(bought);
    // The first car is news: its post rises at once, and its OK adds the post's fans.
    const auto news = [](GameRoad& road) { return road.findFirst<FeedUpWidget>(); };
    steps.push_back(step("news of the car", "FeedUpWidget", [news](GameRoad& road) { return news(road) != nullptr; }));
    auto fans = std::make_shared<int>(0);
    RoadStep answered =
        step("car news answered", "HomeScene", [news](GameRoad& road) { return atApartment(road) && !news(road); },
             {tap("the post's OK", feedPostOk)});
    answered.begin = [fans](GameRoad&) { *fans = UserDB::getInstance()->getFans(); };
    answered.change.fans = kCarNewsFans;
    answered.keeps = [fans](GameRoad&) {
        const int now = UserDB::getInstance()->getFans();
        return now == *fans + kCarNewsFans ? std::string()
                                           : "fans: " + std::to_string(*fans + kCarNewsFans) + " expected, " +
                                                 std::to_string(now) + " on the client";
    };
    steps.push_back(answered);
    RoadStep back = step(
        "back to the street from home", "HomeScene", [](GameRoad& road) { return homeAt(road, kFirstStreet); },
        travelBy("the apartment's bus list", kFirstStreet));
    // The location change carried the private car up with the progress text.
    back.keeps = [](GameRoad& road) {
        return kept("private car", kCar, GameStoryDB::getInstance()->getPrivateCar(),
                    std::atoi(desRecord(worldDes(road), "PC").c_str()));
    };
    steps.push_back(back);
}

// The Sample Flat again: the private car on its place opens the private-car bar; back by plane (the car hides the
// bus).
void addPrivateCar(std::vector<RoadStep>& steps) {
    steps.push_back(step(
        "private car", "HomeScene",
        [](GameRoad& road) {
            SceneryLayer* flat = sceneryAt(road, kOwnApartment);
            return flat && flat->getPrivateCarButton() && flat->getPrivateCarButton()->isEffectivelyVisible();
        },
        travelBy("the taxi's travel list", kOwnApartment)));
    const Finder carButton = [](GameRoad& road) -> engine::Node* {
        SceneryLayer* flat = sceneryAt(road, kOwnApartment);
        return flat ? flat->getPrivateCarButton() : nullptr;
    };
    steps.push_back(
        step("private-car bar", "CarBar",
             [](GameRoad& road) {
                 CarBar* bar = carBar(road);
                 return bar && bar->getCarIds() == std::vector<int>{kCar};
             },
             // A tap the task bar's flag took (a drop collected over the task item) opens nothing: tapped again.
             {scrollTo("the private car", carButton),
              tapUntil("the private car", carButton, [](GameRoad& road) { return carBar(road) != nullptr; })}));
    RoadStep chosen = step("private car chosen", "CarBar",
                           [](GameRoad& road) {
                               CarBar* bar = carBar(road);
                               return bar && bar->getSelectedIndex() == 0;
                           },
                           {tapCell(
                               "the bar's car",
                               [](GameRoad& road) {
                                   CarBar* bar = carBar(road);
                                   return bar ? bar->getCarTable() : nullptr;
                               },
                               0)});
    chosen.keeps = [](GameRoad&) {
        const int car = GameStoryDB::getInstance()->getPrivateCar();
        return car == kCar ? std::string()
                           : "private car " + std::to_string(car) + ", " + std::to_string(kCar) + " expected";
    };
    steps.push_back(chosen);
    steps.push_back(step("private-car bar closed", "HomeScene",
                         [](GameRoad& road) { return atApartment(road) && !carBar(road); },
                         {tap("the car bar's OK button", [](GameRoad& road) -> engine::Node* {
                             CarBar* bar = carBar(road);
                             return bar ? bar->getOkButton() : nullptr;
                         })}));
    steps.push_back(step(
        "back to the street by plane", "HomeScene", [](GameRoad& road) { return homeAt(road, kFirstStreet); },
        travelBy("the apartment's plane list", kFirstStreet)));
}

// A tap on the flat's door: back to its block's street.
RoadMove flatDoor(int location) {
    return tap("the flat's door", [location](GameRoad& road) -> engine::Node* {
        SceneryLayer* flat = sceneryAt(road, location);
        if (!flat)
            return nullptr;
        return road.findIn(flat, [](engine::Node* n) {
            auto* node = dynamic_cast<SceneryNode*>(n);
            return node && node->getactionType() == ActType_Scene && node->getactionCommand() == "back";
        });
    });
}

// The street's homes: the landlord's first talk at the first home, the house bought from its owner, the rent paid.
void addRent(std::vector<RoadStep>& steps) {
    steps.push_back(step(
        "landlord at the first home", "HomeScene",
        [](GameRoad& road) {
            SceneryLayer* flat = sceneryAt(road, kFirstHome);
            return flat && flat->getLandlord();
        },
        travelBy("the taxi's travel list", kFirstHome)));
    RoadStep deal = step("rent agreed", "HomeScene", [](GameRoad& road) { return homeAt(road, kFirstHome); },
                         {playTask("the landlord's talk", [](GameRoad&) {
                             return GameStoryDB::getInstance()->getTalkToFirstLandlordType() == 1;
                         })});
    // The first choice: the rent tomorrow, a minute of the game clock from now.
    deal.keeps = [](GameRoad&) {
        const long long due = std::atoll(ManagerUserDataDes::getInstance()->getApartmentInfoData().c_str());
        const long long now = TimeManager::getInstance()->getCurTime();
        return due > now && due <= now + 60 ? std::string()
                                            : "rent due at " + std::to_string(due) + ", now " + std::to_string(now);
    };
    steps.push_back(deal);
    steps.push_back(step("the street before the rent is due", "HomeScene",
                         [](GameRoad& road) {
                             SceneryLayer* street = sceneryAt(road, kRentStreet);
                             return street && !street->getLandlord();
                         },
                         {flatDoor(kFirstHome)}));

    steps.push_back(step(
        "house owner", "HomeScene",
        [](GameRoad& road) {
            SceneryLayer* house = sceneryAt(road, kHouseForSale);
            return house && house->getHouseOwner();
        },
        travelBy("the taxi's travel list", kHouseForSale)));
    auto before = std::make_shared<Before>();
    // The first choice buys the house; the owner's bubble closing reloads the house without him.
    RoadStep bought =
        step("house bought", "HomeScene",
             [](GameRoad& road) {
                 SceneryLayer* house = sceneryAt(road, kHouseForSale);
                 return house && !house->getHouseOwner() && road.repliedInStep(HandlerGame::kChangeSceneCmdId);
             },
             {playTask("the house owner's talk", [](GameRoad& road) {
                 const std::vector<int> homes = GameStoryDB::getInstance()->getHomes();
                 SceneryLayer* house = sceneryAt(road, kHouseForSale);
                 return std::find(homes.begin(), homes.end(), kHouseForSale) != homes.end() && house &&
                        !house->getHouseOwner();
             })});
    bought.begin = [before](GameRoad&) { before->coins = clientCoins(); };
    bought.change.coins = -kHousePrice;
    bought.keeps = [before](GameRoad& road) {
        std::string wrong =
            kept("coins", before->coins - kHousePrice, clientCoins(), road.peers().world().data().role.money());
        if (!holds(desRecord(worldDes(road), "AA"), kHouseForSale))
            wrong += " the house is not among the world's homes (\"" + desRecord(worldDes(road), "AA") + "\")";
        return wrong;
    };
    steps.push_back(bought);

    // The landlord comes to the street only once the rent is due. The game clock is the server's, taken anew
    // with every location change; the stand-in's clock moves one second per answer, so the minute to the rent
    // passes on the server before the way back to the street.
    RoadMove due;
    due.what = "a minute passing on the server";
    due.run = [](GameRoad& road, std::string& how) {
        road.peers().world().edit([](standin::WorldData& data) { data.clock += kRentWait; });
        how = "the server's clock " + std::to_string(kRentWait) + " s on";
        return MoveResult::Done;
    };
    RoadStep dueStep = step("landlord on the street", "HomeScene",
                            [](GameRoad& road) {
                                SceneryLayer* street = sceneryAt(road, kRentStreet);
                                return street && street->getLandlord();
                            },
                            {due, flatDoor(kHouseForSale)});
    dueStep.keeps = [](GameRoad&) {
        const int state = GameStoryDB::getInstance()->getTalkToFirstLandlordType();
        return state == 2 ? std::string() : "the rent state " + std::to_string(state) + ", 2 (due) expected";
    };
    steps.push_back(dueStep);
    auto paid = std::make_shared<Before>();
    RoadStep rent = step("rent paid", "HomeScene", [](GameRoad& road) { return homeAt(road, kRentStreet); },
                         {playTask("the landlord's rent talk", [](GameRoad&) {
                             return GameStoryDB::getInstance()->getTalkToFirstLandlordType() == 1;
                         })});
    rent.begin = [paid](GameRoad&) { paid->coins = clientCoins(); };
    rent.change.coins = -kRent;
    // The rent choice takes the coins and puts the next rent a week (four minutes of game time) ahead.
    rent.keeps = [paid](GameRoad&) {
        const long long coins = clientCoins();
        std::string wrong = coins == paid->coins - kRent
                                ? std::string()
                                : "coins: " + std::to_string(paid->coins - kRent) + " expected after the rent, " +
                                      std::to_string(coins) + " on the client";
        const long long due = std::atoll(ManagerUserDataDes::getInstance()->getApartmentInfoData().c_str());
        const long long now = TimeManager::getInstance()->getCurTime();
        if (due <= now + kNextRentWait - 60 || due > now + kNextRentWait)
            wrong += " the next rent due at " + std::to_string(due) + ", now " + std::to_string(now);
        return wrong;
    };
    steps.push_back(rent);
    // A trip to the first home and back by its door carries the paid rent up with the role.
    std::vector<RoadMove> trip = travelBy("the taxi's travel list", kFirstHome);
    trip.push_back(flatDoor(kFirstHome));
    RoadStep home = step(
        "the first home and back after the rent", "HomeScene",
        [](GameRoad& road) { return homeAt(road, kFirstStreet); }, trip);
    home.keeps = [paid](GameRoad& road) {
        std::string wrong = kept("coins", paid->coins - kRent, clientCoins(), road.peers().world().data().role.money());
        const std::string due = ManagerUserDataDes::getInstance()->getApartmentInfoData();
        if (desRecord(worldDes(road), "AK") != due)
            wrong += " the rent's due time \"" + desRecord(worldDes(road), "AK") + "\" in the world, \"" + due +
                     "\" on the client";
        return wrong;
    };
    steps.push_back(home);
}

VisitApartmentLayer* visiting(GameRoad& road) {
    HomeScene* home = homeAt(road, kFriendHouse);
    return home ? dynamic_cast<VisitApartmentLayer*>(home->getCurCity()) : nullptr;
}

// A friend's apartment through the phone book: praised, its rubbish cleaned, home again by its door.
void addVisit(std::vector<RoadStep>& steps) {
    const auto phone = [](GameRoad& road) { return road.findFirst<PhonePop>(); };
    steps.push_back(step("phone book's friends", "PhonePop",
                         [phone](GameRoad& road) {
                             PhonePop* book = phone(road);
                             return book && book->getShownList() == 1 && book->getVisitButton()->isEffectivelyVisible();
                         },
                         {tap("the bottom bar's phone button",
                              [](GameRoad& road) -> engine::Node* {
                                  BottomBar* bar = road.findFirst<BottomBar>();
                                  return bar ? bar->getPhoneButton() : nullptr;
                              }),
                          tap("the phone book's friends tab", [phone](GameRoad& road) -> engine::Node* {
                              PhonePop* book = phone(road);
                              return book ? book->getListTab(2) : nullptr;
                          })}));
    RoadStep visit =
        step("friend's apartment", "HomeScene",
             [](GameRoad& road) {
                 VisitApartmentLayer* layer = visiting(road);
                 return layer && layer->getPraiseLabel() && road.repliedInStep(HandlerGame::kEnterHouseCmdId);
             },
             {tap("the phone book's visit button", [phone](GameRoad& road) -> engine::Node* {
                 PhonePop* book = phone(road);
                 return book ? book->getVisitButton() : nullptr;
             })});
    visit.keeps = [](GameRoad&) {
        VisitUserDB* visited = VisitUserDB::getInstance();
        const protodata::PlayerDataPro* owner = visited->getPlayerData();
        std::string wrong;
        if (!owner || owner->uid() != kFriendUid || visited->getCurHouseId() != kFriendHouse)
            wrong = "not Kit's apartment 31";
        if (!GameManager::getInstance()->getCurVisitOtherPeopleApartment())
            wrong += " not visiting";
        return wrong;
    };
    steps.push_back(visit);
    auto praise = std::make_shared<int>(0);
    RoadStep praised =
        step("apartment praised", "HomeScene",
             [](GameRoad& road) { return visiting(road) && road.repliedInStep(HandlerGame::kLikePersonCmdId); },
             {tap("the praise button", [](GameRoad& road) -> engine::Node* {
                 VisitApartmentLayer* layer = visiting(road);
                 return layer && layer->getPraiseLabel() ? layer->getPraiseLabel()->getParent() : nullptr;
             })});
    praised.begin = [praise](GameRoad&) { *praise = VisitUserDB::getInstance()->getCurPraiseValue(); };
    praised.keeps = [praise](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        const auto house = world.houses.find(kFriendUid);
        std::string wrong = kept("praise", *praise + 1, VisitUserDB::getInstance()->getCurPraiseValue(),
                                 house == world.houses.end() ? -1 : house->second.praise);
        VisitApartmentLayer* layer = visiting(road);
        if (!layer || layer->getPraiseLabel()->getString() != std::to_string(*praise + 1))
            wrong += " the counter does not show it";
        return wrong;
    };
    steps.push_back(praised);
    auto mock = std::make_shared<int>(0);
    RoadStep mocked =
        step("apartment mocked", "HomeScene",
             [](GameRoad& road) { return visiting(road) && road.repliedInStep(HandlerGame::kLikePersonCmdId); },
             {tap("the mock button", [](GameRoad& road) -> engine::Node* {
                 VisitApartmentLayer* layer = visiting(road);
                 return layer && layer->getMockLabel() ? layer->getMockLabel()->getParent() : nullptr;
             })});
    mocked.begin = [mock](GameRoad&) { *mock = VisitUserDB::getInstance()->getCurMockValue(); };
    mocked.keeps = [mock, praise](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        const auto house = world.houses.find(kFriendUid);
        std::string wrong = kept("mock", *mock + 1, VisitUserDB::getInstance()->getCurMockValue(),
                                 house == world.houses.end() ? -1 : house->second.mock);
        wrong += kept("praise", *praise + 1, VisitUserDB::getInstance()->getCurPraiseValue(),
                      house == world.houses.end() ? -1 : house->second.praise);
        VisitApartmentLayer* layer = visiting(road);
        if (!layer || layer->getMockLabel()->getString() != std::to_string(*mock + 1))
            wrong += " the mock counter does not show it";
        return wrong;
    };
    steps.push_back(mocked);
    const Finder rubbish = [](GameRoad& road) -> engine::Node* {
        VisitApartmentLayer* layer = visiting(road);
        if (!layer)
            return nullptr;
        const auto node = layer->getRubbishNodes().find(kFriendRubbish);
        return node == layer->getRubbishNodes().end() ? nullptr : node->second->getRubbishButton();
    };
    auto before = std::make_shared<Before>();
    RoadStep cleaned =
        step("friend's rubbish cleaned", "HomeScene",
             [](GameRoad& road) {
                 VisitApartmentLayer* layer = visiting(road);
                 return layer && !layer->getIsCleaning() && road.repliedInStep(HandlerGame::kCleanGarbageCmdId);
             },
             {scrollTo("the rubbish", rubbish), tap("the rubbish", rubbish), collectDrops("the cleaning's reward")});
    cleaned.begin = [before](GameRoad&) { before->coins = clientCoins(); };
    cleaned.changeOf = [](GameRoad& road) {
        RoadChange paid;
        paid.coins = road.peers().world().data().garbageReward;
        return paid;
    };
    cleaned.keeps = [before](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        const auto house = world.houses.find(kFriendUid);
        std::string wrong = kept("coins", before->coins + world.garbageReward, clientCoins(), world.role.money()) +
                            shownCoins(road, before->coins + world.garbageReward);
        if (house == world.houses.end() || std::find(house->second.garbage.begin(), house->second.garbage.end(),
                                                     kFriendRubbish) != house->second.garbage.end())
            wrong += " the rubbish still lies in the world's apartment";
        return wrong;
    };
    steps.push_back(cleaned);
    steps.push_back(step("friend's room list", "ListButton",
                         [](GameRoad& road) { return visiting(road) && road.findFirst<ListButton>(); },
                         {flatDoor(kFriendHouse)}));
    steps.push_back(step(
        "home from the visit", "HomeScene",
        [](GameRoad& road) {
            return homeAt(road, kFirstStreet) && !GameManager::getInstance()->getCurVisitOtherPeopleApartment();
        },
        {tap("the room list's home entry", [](GameRoad& road) {
            return listEntryWhere(road, [](const SceneryBtnData& entry) { return entry.getMChangeType() == kGoHome; });
        })}));
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    addCarPurchase(steps);
    addPrivateCar(steps);
    addRent(steps);
    addVisit(steps);
    for (RoadStep& each : steps)
        each.moves.insert(each.moves.begin(), settleCalls());
    // The street the chapter ends on rings its offer too: answered there, so the next chapter's touches reach the
    // street.
    RoadMove arrived;
    arrived.what = "back on the street";
    arrived.run = [](GameRoad& road, std::string& how) {
        if (!homeAt(road, kFirstStreet))
            return MoveResult::Wait;
        how = "on the street";
        return MoveResult::Done;
    };
    steps.back().moves.push_back(arrived);
    steps.back().moves.push_back(settleCalls());
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The first task opens the Sample Flat and the street's two homes, so the street's taxi goes there.
        openWithFirstTask(data, "40,12,14");
        // The rent talks' characters: the landlord (people id 6) and the house owner (27), named on their bubbles
        // and dressed in the sample catalogue's items for their bodies.
        const struct {
            int uid;
            const char* name;
            int sex;
            const char* clothes;
        } people[] = {{6, "Mr Rowe", 0, "102,202,301,501"}, {27, "Mrs Hale", 1, "1003,2007,3002,5002"}};
        for (const auto& person : people) {
            protodata::PlayerDataPro npc;
            npc.set_uid(person.uid);
            npc.set_playname(person.name);
            npc.set_sex(person.sex);
            npc.set_clothes(person.clothes);
            data.npcs.push_back(npc);
        }
    });
}

} // namespace

// The landlord and the house owner stand only once the story is past its ninth task: the chapter follows the
// social chapter's story.
RoadChapter homeChapter() {
    return RoadChapter{"home", "Home and apartment", {"social"}, makeSteps, prepare};
}

} // namespace player
