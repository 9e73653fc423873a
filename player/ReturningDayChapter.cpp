// The returning day: the player closes the game after the log-out and starts it again the next day on the same
// writable folder. The login goes through without a package or the database fetched again and without role
// creation, the calendar shows the second sign-in day and pays it, the story stands where the first day left it,
// and a post about the player that came overnight rises on the street.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/FeedUpWidget.h"
#include "src/home/HomeScene.h"
#include "src/home/NetCheckScene.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/LoginScene.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/login/ServerListPop.h"
#include "src/net/HandlerGame.h"
#include "src/social/SignInScene.h"
#include "src/store/FriendDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/Guide.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kYesterdaysFriend = 1002; // Noor, found and added by the social chapter's friend search
constexpr int kOvernightFeed = 9001;    // the post about the player that is due on the second day
constexpr int kOvernightFans = 15;
constexpr int kOvernightDelay = 6 * 3600; // seconds after the first day's start

// What the first day left, noted as the second begins.
struct FirstDay {
    standin::WorldData world;
    size_t httpRequests = 0;
    int fans = 0;
};

std::string mismatch(const char* what, long long got, long long want) {
    return got == want ? std::string()
                       : std::string(what) + " " + std::to_string(got) + ", not " + std::to_string(want) + "; ";
}

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    auto day = std::make_shared<FirstDay>();

    RoadStep relaunch = step("the next day", "LoginScene", running<LoginScene>());
    RoadMove start;
    start.what = "the game started again the next day";
    start.run = [day](GameRoad& road, std::string& how) {
        day->world = road.peers().world().data();
        day->httpRequests = road.peers().http().requestCount();
        road.peers().world().nextDay();
        if (!road.relaunch()) {
            how = "the game did not start again";
            return MoveResult::Failed;
        }
        how = "closed the game and started it again a day later on the same writable folder";
        return MoveResult::Done;
    };
    relaunch.moves.push_back(start);
    steps.push_back(relaunch);

    RoadStep update = step("resource update", "LoginScene", [](GameRoad& road) {
        LoginScene* login = road.layerAs<LoginScene>();
        return !login || login->getResourcesReady();
    });
    update.keeps = [day](GameRoad& road) {
        std::string wrong;
        const std::vector<loopback::HttpRecord> requests = road.peers().http().requests();
        for (size_t i = day->httpRequests; i < requests.size(); ++i) {
            if (requests[i].path.rfind("/res/", 0) == 0)
                wrong += "fetched " + requests[i].path + " again; ";
        }
        return wrong;
    };
    steps.push_back(update);

    RoadStep choice = step("server choice", "ChooseServerScene", running<ChooseServerScene>());
    choice.keeps = [day](GameRoad&) {
        return mismatch("the server used before is", ClientInfoDB::getInstance()->getserverIdBefore(),
                        day->world.serverIdBefore);
    };
    steps.push_back(choice);

    // The role exists: the server's start goes to the game-server login, not to role creation.
    RoadStep login = step(
        "game-server login", "LoginClientScene",
        [](GameRoad& road) {
            return !road.layerAs<ChooseServerScene>() && !road.layerAs<LoginScene>() &&
                   !road.layerAs<NewCreateRoleScene>();
        },
        {tap("the server list's start button",
             [](GameRoad& road) -> engine::Node* {
                 ChooseServerScene* scene = road.layerAs<ChooseServerScene>();
                 return scene && scene->getPop() ? scene->getPop()->getStartButton() : nullptr;
             })},
        0);
    login.loadsRecord = true;
    steps.push_back(login);

    RoadStep signIn = step("second sign-in day", "SignInScene", [](GameRoad& road) {
        SignInScene* scene = road.layerAs<SignInScene>();
        return scene && scene->getSignList() && scene->getDayCell(SignInScene::kDays - 1);
    });
    signIn.keeps = [day](GameRoad& road) {
        SignInScene* scene = road.layerAs<SignInScene>();
        std::string wrong = mismatch("the calendar's day is", scene->getSignList()->signday(), day->world.signDay + 1);
        if (UserDB::getInstance()->getUserName() != day->world.role.rolename())
            wrong += "the role is \"" + UserDB::getInstance()->getUserName() + "\", not \"" +
                     day->world.role.rolename() + "\"; ";
        return wrong;
    };
    steps.push_back(signIn);

    RoadStep reward = step(
        "second day's reward", "NetCheckScene",
        [](GameRoad& road) {
            return road.repliedInStep(HandlerGame::kSignRewardCmdId) &&
                   (road.layerAs<NetCheckScene>() || road.layerAs<HomeScene>());
        },
        {tap("the sign-in's receive button",
             [](GameRoad& road) -> engine::Node* {
                 SignInScene* scene = road.layerAs<SignInScene>();
                 return scene ? scene->getReceiveButton() : nullptr;
             })},
        0);
    reward.changeOf = [](GameRoad& road) {
        const standin::WorldData now = road.peers().world().data();
        const protodata::DaySignRewardData& paid = now.signRewards.at(static_cast<size_t>(now.signDay));
        RoadChange change;
        change.coins = paid.coin();
        change.premium = paid.diamond();
        change.stamina = paid.stamina();
        return change;
    };
    reward.keeps = [day](GameRoad& road) {
        const standin::WorldData now = road.peers().world().data();
        const protodata::DaySignRewardData& paid = day->world.signRewards.at(static_cast<size_t>(now.signDay));
        UserData* role = UserDB::getInstance()->getUserData();
        std::string wrong;
        if (!now.signedToday)
            wrong += "the world has not paid the day; ";
        // The first day ended with the world's role; the day's reward comes on top of it, on both sides.
        wrong += mismatch("the world's coins", now.role.money(), day->world.role.money() + paid.coin());
        wrong += mismatch("the client's coins", role->getmoney(), now.role.money());
        wrong += mismatch("the client's premium currency", role->getkValue(), now.role.kvalue());
        return wrong;
    };
    steps.push_back(reward);

    RoadStep home = step("the story where it was left", "HomeScene", running<HomeScene>());
    home.begin = [day](GameRoad&) { day->fans = UserDB::getInstance()->getFans(); };
    home.keeps = [day](GameRoad& road) {
        UserDB* user = UserDB::getInstance();
        std::string wrong = mismatch("the story's task is", user->getMainTaskId(), day->world.role.cur_main_task_id());
        HomeScene* scene = road.layerAs<HomeScene>();
        wrong += mismatch("the street is", scene ? scene->getLocationId() : 0, day->world.role.cur_scene_id());
        // The friend made the first day is in the friend list the login asked for.
        const FriendDB::FriendList friends = FriendDB::getInstance()->getPlayerFriendDataProVec();
        if (std::none_of(friends.begin(), friends.end(),
                         [](const FriendDB::Friend& f) { return f && f->uid() == kYesterdaysFriend; }))
            wrong += "yesterday's new friend is not in the friend list; ";
        // Nothing writes or loads the offline save file: the role is the server's.
        const std::string save = HandlerGame::getInstance()->getSaveFileFullName(
            ClientInfoDB::getInstance()->getserverIdBefore(), ClientInfoDB::getInstance()->getuId());
        if (engine::FileUtils::getInstance()->exists(save))
            wrong += "an offline save file " + save + "; ";
        return wrong;
    };
    steps.push_back(home);

    // The post that came overnight rises over the street; its OK adds its fans.
    const auto feed = [](GameRoad& road) { return road.findFirst<FeedUpWidget>(); };
    RoadStep post =
        step("overnight feed post", "FeedUpWidget", [feed](GameRoad& road) { return feed(road) != nullptr; });
    steps.push_back(post);
    RoadStep answered = step("feed post answered", "HomeScene",
                             [feed](GameRoad& road) { return road.layerAs<HomeScene>() && !feed(road); },
                             {tap("the post's OK", feedPostOk)});
    answered.begin = [day](GameRoad&) { day->fans = UserDB::getInstance()->getFans(); };
    answered.change.fans = kOvernightFans;
    // A returning player is past the guide's steps: no overlay shows over the street.
    answered.keeps = [day](GameRoad& road) {
        std::string wrong = mismatch("the client's fans", UserDB::getInstance()->getFans(), day->fans + kOvernightFans);
        if (const Guide* guide = road.findFirst<Guide>())
            wrong += "the guide's overlay shows its step " + std::to_string(guide->getStepId()) + "; ";
        return wrong;
    };
    steps.push_back(answered);
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // A new account's calendar starts at its first cell.
        data.signDay = 0;
        // A post about the player, due some hours after the first day began: the next day shows it.
        protodata::FeedData* post = data.rules.add_feeddata();
        post->set_feedid(kOvernightFeed);
        post->set_placeid(kFirstStreet);
        post->set_placetype(2); // a place: Maple Street
        post->set_content("~R was seen on Maple Street");
        post->set_fansnum(kOvernightFans);
        post->set_time(data.clock + kOvernightDelay);
        post->set_havefeed(0);
    });
}

} // namespace

RoadChapter returningDayChapter() {
    return RoadChapter{
        "returning", "The returning day", {"story", "social", "guide", "bar", "settings"}, makeSteps, prepare};
}

} // namespace player
