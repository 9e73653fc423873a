#pragma once
// A small game world behind two stand-ins: the login gateway and the game server it names. The world is data
// (one account, the server list, the role, the tasks, the versioned non-player data, the rule tables of the
// login reply) and a table of commands, each computing its answer from the decoded request and the world.
//
//   data / edit           the world as it stands (a copy), or a change made under its lock
//   serveGateway          the gateway commands (LoginGW 13001, NotifyGW 13002) on a stand-in
//   serveGame             the game-server commands (LoginClient 13003, the progress commands 13015-13020 and
//                         SynTime 13026; ranking, friends, houses, mail 13004-13013 and 13024; purchases 10002-
//                         10004, 13027, 13030, 13031; sign-in 10008, 10009 and activities 13028, 13029; guest data
//                         and binding 10005-10007, 10012; the profile, photo and fashion-week commands
//                         13032-13038); its address becomes that of every listed server
//   serveGateway also     the account layer's ServerList 10010, LoginGateway 10011 and UserLogin 10000
//   confirmPayment        the payment platform's word on a pending order, pushed as 13025
//   servePhotos           the photo store that the PhotoSign credentials name (an object store on a loopback
//                         HTTP server, thumbnails at an image's URL + "!test")
//   onGateway / onGame    add or replace a command before serving (later features add theirs here)
//
// The world trusts nothing the client sends: a body that does not parse, an unknown account or password, a
// server it does not list, a game-server login the gateway was not told of, a token it did not issue, or a
// role with negative amounts is refused with an error status; values only the server decides (role id,
// clock, medals, rank, assets, social status, total bought, rent, the premium balance after a rename or while
// the uploaded role says a payment is pending (`lockKey`), photo slots, votes) come from the world, never from a
// request. A profile, photo or vote request the world turns
// down is answered with isSuccess 0.
// Thread-safe: both stand-ins' threads answer through one lock.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "proto/base.data.pb.h"
#include "proto/daySign.pb.h"
#include "proto/game.pb.h"
#include "standin/GameServerStandIn.h"

namespace loopback {
class LoopbackHttpServer;
}

namespace standin {

// The photo storage that PhotoSign names: request URLs are `url` + "/" + bucket + "/" + uid + "/" + name + ".png",
// public URLs `downloadUri` + "/" + uid + "/" + name + ".png".
struct PhotoStorage {
    std::string url;         // empty until servePhotos
    std::string downloadUri; // empty until servePhotos
    std::string bucket = "pics";
    std::string username = "grove-photos";
    std::string password = "ph0to-pass";
    int slots = 8; // photos a player may hold, in slots 1 to `slots`
};

// The fashion-week contest.
struct FashionWeek {
    std::string theme = "City lights";
    // In rank order (most votes first); `fashionweekticks` counts a contestant's votes.
    std::vector<protodata::PlayerDataPro> contestants;
    int pageSize = 3;
    int votesLeft = 3; // the account's votes
    bool joined = false;
};

// Everything the world knows.
struct WorldData {
    // The one account; `uId` is the player's uid in decimal.
    std::string userName = "mira";
    std::string password = "s3cret";
    std::string uId = "1001";
    std::string chatId = "chat-1001";
    // The gateway's answer besides the servers; the server used before becomes the one the last NotifyGW named.
    int serverIdBefore = 1;
    std::string clothesStr = "101,201";
    int clientVersion = 10203;
    int resVersion = 7;
    int dbVersion = 3;
    std::string resStr = "res_1.zip,res_2.zip";
    std::string secResStr = "sec_1.zip";
    // Where the client and the resources are fetched from, and the package versions the lists stand for.
    std::string clientDownloadUrl = "http://download.test/client.apk";
    std::string resDownloadUrl = "http://download.test/res/";
    int newFirVersion = 8;
    int newSecVersion = 9;
    // The servers of the gateway's list; `serveGame` names its stand-in in each.
    std::vector<protodata::ServerInfo> servers;
    // The gateway's verdict on a notification (1 accepted) and the first load's sign-in state (1: today's
    // reward already taken).
    int notifyVerify = 1;
    int firstLoadSignState = 1;
    // The role of the account on the game server (an empty name until the first load names it).
    protodata::RoleData role;
    // Main task records by position; a reply carries the records of the role's current main task and of the
    // `tasksAhead` main tasks after it.
    std::vector<protodata::TaskDataPro> tasks;
    int tasksAhead = 0;
    // Trigger task records; a complete-task reply carries those that the uploaded progress text has open
    // (its record "TT" of id:child entries joined by "~").
    std::vector<protodata::TaskDataPro> triggerTasks;
    // The non-player characters and the version the client must hold to be spared them.
    std::vector<protodata::PlayerDataPro> npcs;
    int npcVersion = 3;
    // The rest of the login-client reply: products, formulas, rule tables.
    protodata::LoginClientResponse rules;
    protodata::ShareDataPro share;
    int rent = 40;
    // Reward shows waiting by location: the change-scene reply into that location carries them once, and the world
    // pays their money ("money,premium,stamina,clothing") to the role as it sends them.
    std::map<int, std::vector<protodata::ShowRoomDataPro>> showRooms;
    // The visitor of a location: every change-scene reply into it carries that visitor (none elsewhere).
    std::map<int, protodata::VisitorPeople> visitors;
    // Other players (uid 1000 and above), as searches and contests show them.
    std::vector<protodata::PlayerDataPro> players;
    // Profile details and photo entries ("name$url") by uid, the account's own under its uid.
    std::map<int64_t, protodata::UerInfoResponse> profiles;
    PhotoStorage photos;
    FashionWeek fashionWeek;
    // The server clock (seconds), one second on for every answer.
    int clock = 1700000000;
    // How many requests' roles the world has taken (the client's amounts heard).
    int rolesTaken = 0;
    // The friend list (non-player characters below uid 1000, players above) and the ranking, best first, in
    // pages of kRankPage.
    std::vector<protodata::PlayerDataPro> friends;
    std::vector<protodata::PlayerDataPro> ranking;
    // Apartments by owner uid; the role's own garbage.
    struct House {
        protodata::PlayerDataPro owner;
        int houseId = 0;
        std::vector<int> garbage;
        std::string furnitureOwned;
        std::vector<int> shown;
        int praise = 0;
        int mock = 0;
        std::set<int> likes; // the like types (1 praise, 2 mock) the role already gave
    };
    std::map<int, House> houses;
    // The likes (praises) of a person the role gave, by the person's uid.
    std::map<int64_t, int> personLikes;
    std::vector<int> ownGarbage;
    int garbageReward = 5;
    // Every CompleteTask taken: the friend and favour it named and the feed posts its sync block carried.
    struct CompletedTask {
        int friendUid = 0;
        int addGoodOption = 0;
        std::vector<protodata::FeedData> feeds;
    };
    std::vector<CompletedTask> completedTasks;
    // Stamina gifts left today and the friends given one.
    int giftsLeft = 3;
    std::set<int> gifted;
    // The mail box: a mail's tab follows its mailType as the client sorts it, its gift the money and furniture
    // below (paid when accepted, once).
    struct Mail {
        protodata::MailDataPro mail;
        int money = 0;
        std::vector<int> furniture;
    };
    std::vector<Mail> mails;
    // Purchases: orders waiting for the payment platform (order id, diamonds), gift codes with their rewards
    // (used once), clothes prices in coins, furniture prices (coins and premium currency, as the catalogue has them).
    std::vector<std::pair<std::string, int>> pendingOrders;
    int ordersMade = 0;
    // Payment states (1 success) confirmed while no session was open, told after the next login's first load.
    std::vector<int> untoldPayments;
    std::map<std::string, protodata::RewardDataPro> giftCodes;
    std::map<int, int> clothesPrices;
    struct Price {
        int coins = 0;
        int kvalue = 0;
    };
    std::map<int, Price> furniturePrices;
    // The sign-in calendar: today's cell, whether its reward was taken, one reward per cell.
    int signDay = 3;
    bool signedToday = false;
    std::vector<protodata::DaySignRewardData> signRewards;
    // Running activities; handing in a task pays `activityReward` (50 coins).
    std::vector<protodata::ActivitiesDataPro> activities;
    protodata::RewardDataPro activityReward;
    // The account's other id (for binding) and the guest data kept for it.
    std::string otherId = "other-1001";
    std::string guestData;
    // Sessions: accounts the gateway logged in, the server each was sent to, the tokens issued in order.
    std::set<std::string> gatewayLogins;
    std::map<std::string, int> notified;
    std::vector<std::string> tokens;
};

class GameWorld {
public:
    // Error statuses of the world.
    static constexpr int kBadRequest = 400;     // the body is no message of its command, or a role is absurd
    static constexpr int kUnknownAccount = 200; // user name or password unknown
    static constexpr int kUnknownServer = 100;  // a server the gateway does not list
    static constexpr int kNotLoggedIn = 10004;  // no gateway login before, or a token the world did not issue
    static constexpr int kRefused = 300;        // a purchase the role cannot pay or a product the world lacks
    static constexpr int kRankPage = 2;         // players per ranking page

    // A command: its answer from the decoded request, computed under the world's lock.
    using Command = std::function<CommandReply(WorldData& data, const ReceivedRequest& request)>;

    // The default world (see GameWorld.cpp).
    GameWorld();

    WorldData data() const;
    void edit(const std::function<void(WorldData&)>& change);

    // The next day on the server: the clock a day on, the sign-in calendar at its next cell (after its last, the
    // first) with the day's reward not taken, the day's stamina gifts given back.
    void nextDay();

    // Adds or replaces a command of the gateway or of the game server; takes effect for stand-ins served later.
    void onGateway(int cmdId, Command command);
    void onGame(int cmdId, Command command, bool needsToken = true);

    void serveGateway(GameServerStandIn& gateway);
    void serveGame(GameServerStandIn& game);
    // Routes the object store on `store` and names it in the PhotoSign credentials. An added photo must be in
    // the store, so `store` must outlive every game stand-in this world serves.
    void servePhotos(loopback::LoopbackHttpServer& store);

    // The social sample on top of the default world: mails of every type (with reward strings for the reward
    // mails) and 25 player friends; the ranking's two pages and the 28 sign-in days are the default world's.
    void addSocialSample();

    // The payment platform answered on the oldest pending order: with `success` its diamonds go to the role.
    // Pushes the payment state (13025, with the role) to every session of `game`, or, with none open, after the
    // next first load's answer; false (nothing changed) when no order is pending.
    bool confirmPayment(GameServerStandIn& game, bool success);

private:
    struct Entry {
        Command command;
        bool needsToken = false;
    };
    CommandReply answer(const Entry& entry, const ReceivedRequest& request);
    void serve(GameServerStandIn& server, const std::map<int, Entry>& commands);
    void addGatewayCommands();
    void addGameCommands();
    void addProfileCommands();
    void addSocialCommands();
    void addPurchaseCommands();
    void addDailyCommands();
    void addAccountCommands();

    mutable std::mutex _mutex; // guards everything below
    WorldData _data;
    std::map<int, Entry> _gateway;
    std::map<int, Entry> _game;
    loopback::LoopbackHttpServer* _photoStore = nullptr; // not owned
};

} // namespace standin
