// The branches off the road's way: what a visitor of the day offers besides a date or a friendship. Maple Street's
// plane list to the Sample Square, its bus list to the Sample Pub, where Lu, a befriended player, is the visitor:
// her talk opened and praised, the praise's drop collected. The Sample Lounge by the pub's bus list, where a helper
// waits: his tip's gift taken and collected. Back to the street by the lounge's bus list. The pub again: Lu's
// talk's visit to her apartment, back to the pub by its door's room list; there the break-up with Lu, then back to
// the street by the pub's travel list. The street again and the pub, where Max, a befriended character, visits:
// his date paid in coins, run on the pub's pointers to its reward, back to the street.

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
#include "src/dialogue/TalkButtonData.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/scenery/VisitApartmentLayer.h"
#include "src/store/FriendDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/store/VisitUserDB.h"
#include "src/task/TaskProgressBar.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kSquare = 170; // the Sample Square, on the street's plane list
constexpr int kLounge = 172; // bars on the square's bus list (scenery type 3)
constexpr int kPub = 173;
// Lu: a befriended player of the world's friend list with an apartment (house 32).
constexpr int kLu = 1300;
constexpr int kLuHouse = 32;
constexpr int kGoHome = 2; // a room list entry's change type home
constexpr int kFriendPlayer = 1;
constexpr const char* kLuClothes = "102,202,301,502"; // spiky, grey hoodie, grey trousers, boots
// The helper of the lounge: a character who gives a tip and a small gift.
constexpr int kHelper = 8;
constexpr int kHelperType = 5;
constexpr const char* kHelperClothes = "1003,4002,5002";
// Max: a befriended character who visits the pub; his fans level's date asks for more hearts than the player has,
// so his date is paid: 100 coins or 5 premium currency for a date of date-love level 1.
constexpr int kMax = 9;
constexpr int kFriendCharacter = 3;
constexpr int kMaxFans = 500; // fans level 2
constexpr int kMaxFansLevel = 2;
constexpr const char* kMaxClothes = "101,201,301,501"; // short cut, green shirt, grey trousers, loafers
constexpr int kPaidDate = 100;
constexpr int kDateCoins = 100; // "a*100" at level 1
constexpr int kDatePremium = 5; // "a*5"
// The talk codes of a befriended player's choices in a bar: date, visit, praise, break up, leave.
constexpr int kDate = 101;
constexpr int kVisit = 93004;
constexpr int kPraise = 93003;
constexpr int kBreakUp = 301;
constexpr int kLeave = 30;
constexpr int kGift = 111;
// The praise's drop rule: coins (type 1), always, 15 of them.
constexpr int kPraiseCoins = 15;

RelationPerson* visitor(GameRoad& road) {
    return dynamic_cast<RelationPerson*>(road.findInScene([](engine::Node* n) {
        auto* person = dynamic_cast<RelationPerson*>(n);
        return person && person->getM_PersonType() == DatePerson_Visitor && person->isEffectivelyVisible();
    }));
}

DialogueTalk* bubble(GameRoad& road) {
    RelationPerson* person = visitor(road);
    return person ? person->getTalkDialog() : nullptr;
}

// The open talk's choices, once they take a tap; empty before.
std::vector<BaseButton*> choices(GameRoad& road) {
    return openChoices(bubble(road));
}

BaseButton* choice(GameRoad& road, int code) {
    return choiceOf(bubble(road), code);
}

std::vector<int> codes(GameRoad& road) {
    return choiceCodes(bubble(road));
}

long long stamina() {
    return UserDB::getInstance()->getUserData()->getstamina();
}

// The visitor `uid` of `location` the world sends, found by `moves`, with its bubble in the window.
RoadStep meet(const std::string& name, int location, int uid, int playerType, std::vector<RoadMove> moves) {
    moves.push_back(scrollTo("the visitor's bubble", [](GameRoad& road) -> engine::Node* {
        DialogueTalk* talk = bubble(road);
        return talk ? talk->getBubbleSprite() : nullptr;
    }));
    RoadStep met = step(
        name, "HomeScene",
        [location, uid](GameRoad& road) {
            RelationPerson* person = visitor(road);
            return atLocation(road, location) && person && person->getM_PeopleID() == uid && bubble(road);
        },
        moves);
    met.keeps = [location, uid, playerType](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        std::string wrong =
            kept("location", location, UserDB::getInstance()->getCurLocation(), world.role.cur_scene_id());
        const protodata::VisitorPeople* record = UserDB::getInstance()->getvisitorPeople();
        if (!record)
            return wrong + " no visitor record on the client";
        wrong += kept("the visitor's uid", uid, record->player().uid(), world.visitors.at(location).player().uid());
        wrong += kept("the visitor's player type", playerType, record->playertype(),
                      world.visitors.at(location).playertype());
        // The way here cost nothing: the top bar and the world agree.
        return wrong + sameAsWorld(road);
    };
    return met;
}

// The talk opened by a tap on the visitor's bubble, until its choices take taps.
// Back to the first street by a travel list; the trip's request carries the role, so both sides agree after it.
RoadStep backToStreet(const std::string& name, const std::string& list) {
    RoadStep back = step(
        name, "HomeScene", [](GameRoad& road) { return atLocation(road, kFirstStreet); }, travelBy(list, kFirstStreet));
    back.keeps = [](GameRoad& road) { return sameAsWorld(road); };
    return back;
}

RoadStep openTalk(const std::string& name, std::function<std::string(GameRoad&)> keeps) {
    RoadStep opened = step(name, "HomeScene", [](GameRoad& road) { return !choices(road).empty(); },
                           {tap("the visitor's bubble", [](GameRoad& road) -> engine::Node* {
                               DialogueTalk* talk = bubble(road);
                               return talk && !talk->getIsOpen() ? talk->getBubbleSprite() : nullptr;
                           })});
    opened.keeps = std::move(keeps);
    return opened;
}

// The world's visitor of `location` from now on: `person` as `playerType`.
void sendVisitor(GameRoad& road, int location, protodata::PlayerDataPro person, int playerType) {
    road.peers().world().edit([&](standin::WorldData& data) {
        protodata::VisitorPeople& sent = data.visitors[location];
        sent.Clear();
        *sent.mutable_player() = std::move(person);
        sent.set_playertype(playerType);
    });
}

protodata::PlayerDataPro friendRecord(GameRoad& road, int uid) {
    for (const protodata::PlayerDataPro& person : road.peers().world().data().friends) {
        if (person.uid() == uid)
            return person;
    }
    return {};
}

std::vector<RoadMove> toPub() {
    std::vector<RoadMove> moves = travelBy("the street's plane list", kSquare);
    for (RoadMove& move : travelBy("the square's bus list", kPub))
        moves.push_back(std::move(move));
    return moves;
}

bool luOnClient() {
    return FriendDB::getInstance()->getPlayerFriendDataById(kLu) != nullptr;
}

bool luInWorld(const standin::WorldData& world) {
    for (const protodata::PlayerDataPro& person : world.friends) {
        if (person.uid() == kLu)
            return true;
    }
    return false;
}

VisitApartmentLayer* visiting(GameRoad& road) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home && home->getLocationId() == kLuHouse ? dynamic_cast<VisitApartmentLayer*>(home->getCurCity()) : nullptr;
}

void praiseSteps(std::vector<RoadStep>& steps) {
    RoadStep met = meet("befriended player in the pub", kPub, kLu, kFriendPlayer, toPub());
    met.begin = [](GameRoad& road) {
        protodata::PlayerDataPro lu = friendRecord(road, kLu);
        lu.set_clothes(kLuClothes);
        sendVisitor(road, kPub, lu, kFriendPlayer);
    };
    steps.push_back(met);

    steps.push_back(openTalk("befriended player's talk", [](GameRoad& road) -> std::string {
        // In a bar, with her apartment: a date, a visit, praise, a break-up and leave, in that order.
        const std::vector<int> expected{kDate, kVisit, kPraise, kBreakUp, kLeave};
        const std::vector<int> shown = codes(road);
        if (shown == expected)
            return std::string();
        std::string list;
        for (int code : shown)
            list += " " + std::to_string(code);
        return "the talk offers" + list + ", not the date, visit, praise, break-up and leave";
    }));

    auto before = std::make_shared<long long>(0);
    auto likes = std::make_shared<int>(0);
    const auto praised = [](GameRoad& road) {
        return !bubble(road) && !dropsLying(road) && road.repliedInStep(HandlerGame::kLikePersonCmdId);
    };
    RoadStep praise = step("visitor praised", "HomeScene", praised,
                           {tap("the praise choice", [](GameRoad& road) { return choice(road, kPraise); }),
                            collectDrops("the praise's drop")});
    praise.begin = [before, likes](GameRoad& road) {
        *before = coins();
        const standin::WorldData world = road.peers().world().data();
        const auto given = world.personLikes.find(kLu);
        *likes = given == world.personLikes.end() ? 0 : given->second;
    };
    praise.keeps = [before, likes](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        const auto given = world.personLikes.find(kLu);
        std::string wrong =
            kept("Lu's praises", *likes + 1, *likes + 1, given == world.personLikes.end() ? 0 : given->second);
        // The drop's coins are the player's at once; the world hears of them with the next request.
        wrong += kept("coins", *before + kPraiseCoins, coins(), *before + kPraiseCoins);
        return wrong + shownCoins(road, *before + kPraiseCoins);
    };
    praise.change.coins = kPraiseCoins;
    steps.push_back(praise);
}

void giftSteps(std::vector<RoadStep>& steps) {
    RoadStep met = meet("helper in the lounge", kLounge, kHelper, kHelperType, travelBy("the pub's bus list", kLounge));
    met.begin = [](GameRoad& road) {
        protodata::PlayerDataPro helper;
        helper.set_uid(kHelper);
        helper.set_playname("Nell");
        helper.set_sex(1);
        helper.set_clothes(kHelperClothes);
        sendVisitor(road, kLounge, helper, kHelperType);
    };
    steps.push_back(met);

    // The gift is a few coins or one or two stamina, drawn as the talk is made: the choice carries it.
    auto gift = std::make_shared<TalkButtonData>();
    steps.push_back(openTalk("helper's tip", [gift](GameRoad& road) -> std::string {
        BaseButton* take = choice(road, kGift);
        if (!take || choices(road).size() != 1)
            return "the tip offers no single gift choice";
        *gift = *take->getTalkBtnData();
        const bool giftOfCoins = gift->getmoney() <= -10 && gift->getmoney() >= -20 && gift->getstamina() == 0;
        const bool giftOfStamina = gift->getstamina() <= -1 && gift->getstamina() >= -2 && gift->getmoney() == 0;
        if (!giftOfCoins && !giftOfStamina)
            return "the gift is " + std::to_string(-gift->getmoney()) + " coins and " +
                   std::to_string(-gift->getstamina()) + " stamina";
        return std::string();
    }));

    auto before = std::make_shared<std::pair<long long, long long>>();
    const auto taken = [](GameRoad& road) { return !bubble(road) && !dropsLying(road); };
    RoadStep take = step("helper's gift", "HomeScene", taken,
                         {tap("the gift's choice", [](GameRoad& road) { return choice(road, kGift); }),
                          collectDrops("the gift's drop")});
    take.begin = [before](GameRoad&) { *before = {coins(), stamina()}; };
    take.keeps = [before, gift](GameRoad& road) {
        const long long wantCoins = before->first - gift->getmoney();
        const long long wantStamina = before->second - gift->getstamina();
        return kept("coins", wantCoins, coins(), wantCoins) + kept("stamina", wantStamina, stamina(), wantStamina) +
               shownCoins(road, wantCoins);
    };
    take.changeOf = [gift](GameRoad&) {
        RoadChange paid;
        paid.coins = -gift->getmoney();
        paid.stamina = -gift->getstamina();
        return paid;
    };
    steps.push_back(take);

    steps.push_back(backToStreet("back to the street from the lounge", "the lounge's bus list"));
}

void visitSteps(std::vector<RoadStep>& steps) {
    steps.push_back(meet("befriended player in the pub again", kPub, kLu, kFriendPlayer, toPub()));
    steps.push_back(openTalk("befriended player's talk again", [](GameRoad& road) {
        return choice(road, kVisit) ? std::string() : std::string("the talk offers no visit");
    }));
    RoadStep visit =
        step("visit to the visitor's apartment", "HomeScene",
             [](GameRoad& road) { return visiting(road) && road.repliedInStep(HandlerGame::kEnterHouseCmdId); },
             {tap("the visit choice", [](GameRoad& road) { return choice(road, kVisit); })});
    visit.keeps = [](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        VisitUserDB* visited = VisitUserDB::getInstance();
        const protodata::PlayerDataPro* owner = visited->getPlayerData();
        const auto house = world.houses.find(kLu);
        std::string wrong = kept("the apartment's owner", kLu, owner ? owner->uid() : -1,
                                 house == world.houses.end() ? -1 : house->second.owner.uid());
        wrong += kept("the apartment", kLuHouse, visited->getCurHouseId(),
                      house == world.houses.end() ? -1 : house->second.houseId);
        if (!GameManager::getInstance()->getCurVisitOtherPeopleApartment())
            wrong += " not visiting";
        // Visiting is free.
        return wrong + sameAsWorld(road);
    };
    steps.push_back(visit);
    steps.push_back(step("visited apartment's room list", "ListButton",
                         [](GameRoad& road) { return visiting(road) && road.findFirst<ListButton>(); },
                         {tap("the flat's door", [](GameRoad& road) -> engine::Node* {
                             VisitApartmentLayer* flat = visiting(road);
                             if (!flat)
                                 return nullptr;
                             return road.findIn(flat, [](engine::Node* n) {
                                 auto* node = dynamic_cast<SceneryNode*>(n);
                                 return node && node->getactionType() == ActType_Scene &&
                                        node->getactionCommand() == "back";
                             });
                         })}));
    // The way home leads back where the visit began: the pub, where Lu is the visitor again.
    RoadStep home = step("back to the pub from the visited apartment", "HomeScene",
                         [](GameRoad& road) {
                             return atLocation(road, kPub) && bubble(road) &&
                                    !GameManager::getInstance()->getCurVisitOtherPeopleApartment();
                         },
                         {tap("the room list's home entry", [](GameRoad& road) {
                             return listEntryWhere(
                                 road, [](const SceneryBtnData& entry) { return entry.getMChangeType() == kGoHome; });
                         })});
    home.keeps = [](GameRoad& road) { return sameAsWorld(road); };
    steps.push_back(home);
}

void breakUpSteps(std::vector<RoadStep>& steps) {
    steps.push_back(meet("befriended player in the pub once more", kPub, kLu, kFriendPlayer, {}));
    steps.push_back(openTalk("befriended player's talk once more", [](GameRoad& road) -> std::string {
        if (!choice(road, kBreakUp))
            return "the talk offers no break-up";
        return luOnClient() && luInWorld(road.peers().world().data()) ? std::string()
                                                                      : "Lu is no friend before the break-up";
    }));
    // The break-up ends the friendship on both sides.
    RoadStep ended =
        step("break-up", "HomeScene",
             [](GameRoad& road) { return road.repliedInStep(HandlerGame::kAddFriendCmdId) && !choice(road, kBreakUp); },
             {tap("the break-up choice", [](GameRoad& road) { return choice(road, kBreakUp); })});
    ended.keeps = [](GameRoad& road) {
        std::string wrong;
        if (luOnClient())
            wrong += "Lu is still on the client's friend list;";
        if (luInWorld(road.peers().world().data()))
            wrong += " Lu is still on the world's friend list;";
        return wrong;
    };
    steps.push_back(ended);
    RoadStep back = backToStreet("back to the street from the pub", "the pub's travel list");
    back.keeps = [](GameRoad& road) {
        return sameAsWorld(road) + (luOnClient() ? " Lu is back on the client's friend list" : "");
    };
    steps.push_back(back);
}

// The paid date's choice priced in coins, or null.
BaseButton* coinDate(GameRoad& road) {
    for (BaseButton* each : choices(road)) {
        const TalkButtonData* data = each ? each->getTalkBtnData() : nullptr;
        if (data && data->getoperation() == kPaidDate && data->getmoney() > 0)
            return each;
    }
    return nullptr;
}

void paidDateSteps(std::vector<RoadStep>& steps) {
    RoadStep met = meet("befriended character in the pub", kPub, kMax, kFriendCharacter, toPub());
    met.begin = [](GameRoad& road) {
        protodata::PlayerDataPro max;
        max.set_uid(kMax);
        max.set_playname("Max");
        max.set_sex(0);
        max.set_fans(kMaxFans);
        max.set_friendtype(1);
        max.set_clothes(kMaxClothes);
        sendVisitor(road, kPub, max, kFriendCharacter);
    };
    steps.push_back(met);
    steps.push_back(openTalk("befriended character's talk", [](GameRoad& road) -> std::string {
        // Too few hearts for a free date: the date in premium currency, in coins, a break-up and leave.
        const std::vector<BaseButton*> shown = choices(road);
        const std::vector<int> expected{kPaidDate, kPaidDate, kBreakUp, kLeave};
        if (codes(road) != expected)
            return "the talk does not offer the two paid dates, the break-up and leave";
        const TalkButtonData* premium = shown[0]->getTalkBtnData();
        const TalkButtonData* money = shown[1]->getTalkBtnData();
        std::string wrong = kept("the date's premium price", kDatePremium, premium->getkValue(), kDatePremium);
        return wrong + kept("the date's coin price", kDateCoins, money->getmoney(), kDateCoins);
    }));

    auto before = std::make_shared<long long>(0);
    RoadStep started =
        step("paid date started", "HomeScene",
             [](GameRoad& road) {
                 RelationPerson* partner = dynamic_cast<RelationPerson*>(road.findInScene([](engine::Node* n) {
                     auto* person = dynamic_cast<RelationPerson*>(n);
                     return person && person->getM_PersonType() == DatePerson_Dating;
                 }));
                 return atLocation(road, kPub) && heartBar(road) && partner && partner->getM_PeopleID() == kMax;
             },
             {tap("the date in coins", coinDate)});
    started.begin = [before](GameRoad&) { *before = coins(); };
    started.keeps = [before](GameRoad& road) {
        return kept("coins", *before - kDateCoins, coins(), *before - kDateCoins) +
               shownCoins(road, *before - kDateCoins);
    };
    started.change.coins = -kDateCoins;
    steps.push_back(started);

    const auto ended = [](GameRoad& road) { return road.findFirst<GeneralPop>() && !heartBar(road); };
    // The pop's coins are what its OK pays.
    auto pay = std::make_shared<long long>(-1);
    auto payExp = std::make_shared<long long>(0);
    RoadStep end = step("paid date's end", "GeneralPop", ended, {tapPointers("the date's bubbles", ended)});
    end.randomDrops = true;
    end.keeps = [pay, payExp](GameRoad& road) -> std::string {
        *pay = road.findFirst<GeneralPop>()->getRewardData().money;
        *payExp = road.findFirst<GeneralPop>()->getRewardData().exp;
        return *pay > 0 ? std::string() : "the date's pop pays no coins";
    };
    steps.push_back(end);
    const auto paid = [](GameRoad& road) {
        return !road.findFirst<GeneralPop>() && !road.findFirst<TaskProgressBar>() &&
               !TemporaryTaskManager::getInstance()->getCurJobTypeHavingTask(JobType_Date) && atLocation(road, kPub);
    };
    RoadStep reward = step("paid date's reward", "HomeScene", paid,
                           {playTask("the reward pop and the date's strip", paid), collectDrops("the reward's drops")});
    reward.begin = [before](GameRoad&) { *before = coins(); };
    // The completion carries the role: the world holds what the top bar shows.
    reward.keeps = [before, pay](GameRoad& road) {
        const long long expected = *before + *pay;
        return kept("coins", expected, coins(), road.peers().world().data().role.money()) + sameAsWorld(road) +
               (TemporaryTaskManager::getInstance()->getCurJobTypeHavingTask(JobType_Date) ? " the date job is left"
                                                                                           : "");
    };
    reward.randomDrops = true; // the last hearts' drops are picked up too
    reward.worldLags = true;   // after the completion went up
    reward.changeOf = [pay, payExp](GameRoad&) {
        RoadChange paid;
        paid.coins = *pay;
        paid.exp = *payExp;
        return paid;
    };
    steps.push_back(reward);
    steps.push_back(backToStreet("back to the street after the paid date", "the pub's travel list"));
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    praiseSteps(steps);
    giftSteps(steps);
    visitSteps(steps);
    breakUpSteps(steps);
    paidDateSteps(steps);
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // A praise of a person drops coins, always the same few.
        protodata::ElemData* rule = data.rules.add_likepersondata();
        rule->set_id(1);
        rule->set_types(1);
        rule->set_chance(100);
        rule->set_scopemin(kPraiseCoins);
        rule->set_scopemax(kPraiseCoins);
        // Max's fans level asks for more hearts than a new player has.
        for (protodata::DateLoveDataPro& love : *data.rules.mutable_datelovedata()) {
            if (love.id() == kMaxFansLevel)
                love.set_fomula4d("1000");
        }
    });
}

} // namespace

// The bar's places are opened by the bar chapter's story trips; the chapter plays before a private car replaces the
// square's bus list.
RoadChapter branchesChapter() {
    return RoadChapter{"branches", "Branches", {"bar"}, makeSteps, prepare};
}

} // namespace player
