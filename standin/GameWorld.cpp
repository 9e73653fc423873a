#include "standin/GameWorld.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "standin/LoopbackHttpServer.h"

namespace standin {

namespace {

template <class Message> bool parse(const ReceivedRequest& request, Message& message) {
    return request.decoded && message.ParseFromString(request.body);
}

CommandReply ok(const google::protobuf::MessageLite& body) {
    return CommandReply::ok(body.SerializeAsString());
}

bool isAccount(const WorldData& data, const protodata::ClientInfo& info) {
    return info.username() == data.userName && info.password() == data.password;
}

// The role as the server holds it, on its clock.
protodata::RoleData roleNow(const WorldData& data) {
    protodata::RoleData role = data.role;
    role.set_time(data.clock);
    return role;
}

// Takes the fields a client holds from an uploaded role; false for a role no client could have.
bool takeRole(WorldData& data, const protodata::RoleData& up) {
    if (up.money() < 0 || up.stamina() < 0 || up.kvalue() < 0 || up.level() < 1 || up.exp() < 0)
        return false;
    protodata::RoleData& role = data.role;
    role.set_rolename(up.rolename());
    role.set_money(up.money());
    role.set_stamina(up.stamina());
    role.set_kvalue(up.kvalue());
    role.set_level(up.level());
    role.set_exp(up.exp());
    role.set_star(up.star());
    role.set_heart(up.heart());
    role.set_fans(up.fans());
    role.set_des(up.des());
    role.set_cur_scene_id(up.cur_scene_id());
    role.set_cur_main_task_id(up.cur_main_task_id());
    role.set_cur_child_task_id(up.cur_child_task_id());
    role.set_clothes(up.clothes());
    role.set_locrecord(up.locrecord());
    role.set_staminatime(up.staminatime());
    role.set_clothesowned(up.clothesowned());
    role.set_furnitureowned(up.furnitureowned());
    role.set_nextmaintaskid(up.nextmaintaskid());
    role.set_sex(up.sex());
    role.set_curpraisevalue(up.curpraisevalue());
    role.set_curmockvalue(up.curmockvalue());
    if (up.yyuid() > 0)
        role.set_yyuid(up.yyuid());
    return true;
}

// The sync block's role taken, or false when the request has none or an absurd one.
template <class Request> bool takeSyncedRole(WorldData& data, const ReceivedRequest& request, Request& message) {
    return parse(request, message) && message.has_sdata() && message.sdata().has_roledata() &&
           takeRole(data, message.sdata().roledata());
}

// The task record of the role's current main task, into a repeated field of a reply.
template <class Repeated> void addCurrentTask(const WorldData& data, Repeated* out) {
    for (const protodata::TaskDataPro& task : data.tasks) {
        if (task.taskid() == data.role.cur_main_task_id())
            *out->Add() = task;
    }
}

// A command that takes the role of the request's sync block and answers with the world's copy of it; `more`
// adds the rest of the reply (and may change the world) before the role is put in.
template <class Request, class Response>
GameWorld::Command roleCommand(std::function<void(WorldData&, Response&)> more = nullptr) {
    return [more](WorldData& data, const ReceivedRequest& request) {
        Request in;
        if (!takeSyncedRole(data, request, in))
            return CommandReply::error(GameWorld::kBadRequest, "bad role");
        Response out;
        if (more)
            more(data, out);
        *out.mutable_roledata() = roleNow(data);
        return ok(out);
    };
}

// The account's uid (its uId read as a number).
int64_t ownUid(const WorldData& data) {
    return std::atoll(data.uId.c_str());
}

// The account as other players see it.
protodata::PlayerDataPro ownRecord(const WorldData& data) {
    protodata::PlayerDataPro record;
    record.set_uid(static_cast<int32_t>(ownUid(data)));
    record.set_playname(data.role.rolename());
    record.set_lv(data.role.level());
    record.set_clothes(data.role.clothes());
    record.set_assets(data.role.assets());
    record.set_socialstatus(data.role.socialstatus());
    record.set_fans(data.role.fans());
    *record.mutable_medals() = data.role.medals();
    record.set_rank(data.role.rank());
    record.set_sex(data.role.sex());
    return record;
}

// The Date of the photo credentials, from the world's clock.
std::string httpDate(int clock) {
    const std::time_t when = clock;
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// The photo entries of the account (its profile is made on first use).
google::protobuf::RepeatedPtrField<std::string>& ownPhotos(WorldData& data) {
    return *data.profiles[ownUid(data)].mutable_photourls();
}

// The name of a photo entry ("name$url").
std::string entryName(const std::string& entry) {
    return entry.substr(0, entry.find('$'));
}

// The slot of an own photo name ("<uid>_<slot>"), or 0 when the name is no photo of the account.
int ownSlot(const WorldData& data, const std::string& name) {
    const std::string prefix = data.uId + "_";
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 3)
        return 0;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int slot = std::atoi(digits.c_str());
    return slot >= 1 && slot <= data.photos.slots ? slot : 0;
}

// The lowest slot no photo of the account holds, or 0 when all are taken.
int freeSlot(WorldData& data) {
    for (int slot = 1; slot <= data.photos.slots; ++slot) {
        const std::string name = data.uId + "_" + std::to_string(slot);
        const auto& photos = ownPhotos(data);
        if (std::none_of(photos.begin(), photos.end(), [&name](const std::string& e) { return entryName(e) == name; }))
            return slot;
    }
    return 0;
}

// Contestants with more votes first; equal votes keep their order.
void rankContest(FashionWeek& contest) {
    std::stable_sort(contest.contestants.begin(), contest.contestants.end(),
                     [](const protodata::PlayerDataPro& a, const protodata::PlayerDataPro& b) {
                         return a.fashionweekticks() > b.fashionweekticks();
                     });
}

void fillDefaults(WorldData& data) {
    for (int id : {1, 2}) {
        protodata::ServerInfo server;
        server.set_serverid(id);
        server.set_servername(id == 1 ? "Maple" : "Birch");
        server.set_status(1);
        server.set_rolenum(id == 1 ? 1 : 0);
        data.servers.push_back(server);
    }

    protodata::RoleData& role = data.role;
    role.set_roleid(5001);
    role.set_money(500);
    role.set_stamina(20);
    role.set_kvalue(10);
    role.set_level(1);
    role.set_fans(10);
    role.set_cur_scene_id(11);
    role.set_cur_main_task_id(1);
    role.set_clothes("101,201");
    role.set_sex(1);
    role.add_medals(3);
    role.set_rank(12);
    role.set_assets(100);
    role.set_socialstatus(1);

    for (int id : {1, 2}) {
        protodata::TaskDataPro task;
        task.set_taskid(id);
        task.set_title(id == 1 ? "First day" : "Second day");
        task.set_reward(id == 1 ? "r100#20s5" : "r200");
        protodata::ItemDataPro* child = task.add_itemdata();
        child->set_taskid(id);
        child->set_tasktype(1);
        child->set_taskdata("7");
        data.tasks.push_back(task);
    }

    for (int uid : {7, 8}) {
        protodata::PlayerDataPro npc;
        npc.set_uid(uid);
        npc.set_playname(uid == 7 ? "Ada" : "Ben");
        npc.set_friendstatue(uid == 7 ? 1 : 0);
        data.npcs.push_back(npc);
    }

    protodata::LoginClientResponse& rules = data.rules;
    protodata::DiamondProductData* diamonds = rules.add_diamondproducts();
    diamonds->set_productindex(1);
    diamonds->set_productname("60 diamonds");
    diamonds->set_productdiamond(60);
    diamonds->set_price(6);
    protodata::CoinProductData* coins = rules.add_coinproducts();
    coins->set_productindex(2);
    coins->set_productcoin(1000);
    coins->set_pricediamond(10);
    protodata::StaminaProductData* stamina = rules.add_staminaproducts();
    stamina->set_productindex(3);
    stamina->set_productstamina(20);
    stamina->set_pricediamond(5);
    rules.set_expfunc("a*10");
    rules.set_staminafunc("15+a");
    rules.set_moneyfunc("a*2");
    rules.set_timetodiamond(60);
    rules.set_timetomoney(30);
    rules.set_timetofans(90);
    for (int id : {1, 2}) {
        protodata::FansLevelRuleDataPro* level = rules.add_fanslevelruledatas();
        level->set_id(id);
        level->set_rule(id == 1 ? "F" : "E");
        level->set_fansdata(id * 100);
    }
    protodata::FansUpRuleDataPro* fansUp = rules.add_fansupruledatas();
    fansUp->set_id(0);
    fansUp->set_reward(5);
    protodata::AchieveData* achievement = rules.add_achievedata();
    achievement->set_achieveid(7);
    achievement->set_level(1);
    achievement->set_achievefunc("a*3");
    protodata::RelationPersonData* person = rules.add_relationpersondata();
    person->set_rid(21);
    person->set_relationtype(1);
    person->set_intimacy(4);
    rules.add_maskword("badword");
    rules.set_giftnum(3);
    rules.set_tasktotal(2);
    rules.add_ownerfurnitureids(301);
    rules.add_showfurnitureids(301);

    rules.set_changenamekvalue(5);

    data.share.set_sharenum(0);
    data.share.set_sharetotal(3);
    data.share.set_shareconent("Look#My day#http://share.test/?u=UID");

    const struct {
        int uid;
        const char* name;
        int level;
        int votes;
    } others[] = {{1002, "Noor", 5, 12}, {1003, "Oli", 3, 7}, {1004, "Pia", 2, 3}};
    for (const auto& other : others) {
        protodata::PlayerDataPro player;
        player.set_uid(other.uid);
        player.set_playname(other.name);
        player.set_lv(other.level);
        player.set_clothes("102,202");
        player.set_sex(1);
        player.set_fans(other.level * 10);
        data.players.push_back(player);
        player.set_fashionweekticks(other.votes);
        data.fashionWeek.contestants.push_back(player);
        protodata::UerInfoResponse& profile = data.profiles[other.uid];
        profile.set_year(1990 + other.level);
        profile.set_horoscope(other.level);
        profile.set_sign(std::string(other.name) + " here");
    }
    data.profiles[1002].add_photourls("1002_1$http://photos.test/1002/1002_1.png");

    protodata::UerInfoResponse& own = data.profiles[ownUid(data)];
    own.set_year(1998);
    own.set_horoscope(3);
    own.set_country(1);
    own.set_province(11);
    own.set_city(1101);
    own.set_place("Riverside");
    own.set_sign("Hello");
}

} // namespace

GameWorld::GameWorld() {
    fillDefaults(_data);
    addGatewayCommands();
    addGameCommands();
    addProfileCommands();
}

WorldData GameWorld::data() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _data;
}

void GameWorld::edit(const std::function<void(WorldData&)>& change) {
    std::lock_guard<std::mutex> lock(_mutex);
    change(_data);
}

void GameWorld::onGateway(int cmdId, Command command) {
    std::lock_guard<std::mutex> lock(_mutex);
    _gateway[cmdId] = Entry{std::move(command), false};
}

void GameWorld::onGame(int cmdId, Command command, bool needsToken) {
    std::lock_guard<std::mutex> lock(_mutex);
    _game[cmdId] = Entry{std::move(command), needsToken};
}

void GameWorld::serveGateway(GameServerStandIn& gateway) {
    std::map<int, Entry> commands;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        commands = _gateway;
    }
    serve(gateway, commands);
}

void GameWorld::serveGame(GameServerStandIn& game) {
    std::map<int, Entry> commands;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (protodata::ServerInfo& server : _data.servers) {
            server.set_serverip("127.0.0.1");
            server.set_serverport(game.server().port());
        }
        commands = _game;
    }
    serve(game, commands);
}

void GameWorld::servePhotos(loopback::LoopbackHttpServer& store) {
    std::lock_guard<std::mutex> lock(_mutex);
    PhotoStorage& photos = _data.photos;
    photos.url = store.url();
    photos.downloadUri = store.url("/" + photos.bucket);
    store.routeObjectStore("/" + photos.bucket, 200, "!test");
    _photoStore = &store;
}

void GameWorld::serve(GameServerStandIn& server, const std::map<int, Entry>& commands) {
    for (const auto& command : commands) {
        const Entry entry = command.second;
        server.compute(command.first, [this, entry](const ReceivedRequest& request) { return answer(entry, request); });
    }
}

CommandReply GameWorld::answer(const Entry& entry, const ReceivedRequest& request) {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_data.clock;
    if (entry.needsToken && std::find(_data.tokens.begin(), _data.tokens.end(), request.tokenStr) == _data.tokens.end())
        return CommandReply::error(kNotLoggedIn, "not logged in");
    return entry.command(_data, request);
}

void GameWorld::addGatewayCommands() {
    // LoginGW: the account's versions, addresses and server list.
    _gateway[13001] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                                protodata::LoginGWRequest in;
                                if (!parse(request, in))
                                    return CommandReply::error(kBadRequest, "bad request");
                                if (!isAccount(data, in.clientinfo()))
                                    return CommandReply::error(kUnknownAccount, "unknown account");
                                data.gatewayLogins.insert(data.userName);
                                protodata::LoginGWResponse out;
                                out.set_uid(data.uId);
                                for (const protodata::ServerInfo& server : data.servers)
                                    *out.add_servers() = server;
                                out.set_serveridbefore(data.serverIdBefore);
                                out.set_clothesstr(data.clothesStr);
                                out.set_version(data.clientVersion);
                                out.set_clientdownloadurl("http://download.test/client.apk");
                                out.set_resdownloadurl("http://download.test/res/");
                                out.set_resversion(data.resVersion);
                                out.set_dbversion(data.dbVersion);
                                out.set_resstr(data.resStr);
                                out.set_secresstr(data.secResStr);
                                out.set_newfirversion(data.resVersion + 1);
                                out.set_newsecversion(data.resVersion + 2);
                                out.set_reviewing(0);
                                return ok(out);
                            },
                            false};
    // NotifyGW: the chosen server, for an account the gateway logged in.
    _gateway[13002] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                                protodata::NotifyGWRequest in;
                                if (!parse(request, in))
                                    return CommandReply::error(kBadRequest, "bad request");
                                if (!isAccount(data, in.clientinfo()) || !data.gatewayLogins.count(data.userName))
                                    return CommandReply::error(kNotLoggedIn, "no gateway login");
                                const bool listed = std::any_of(
                                    data.servers.begin(), data.servers.end(),
                                    [&in](const protodata::ServerInfo& s) { return s.serverid() == in.serverid(); });
                                if (!listed)
                                    return CommandReply::error(kUnknownServer, "unknown server");
                                data.notified[data.userName] = in.serverid();
                                protodata::NotifyGWResponse out;
                                out.set_serverid(in.serverid());
                                out.set_chatid(data.chatId);
                                return ok(out);
                            },
                            false};
}

void GameWorld::addGameCommands() {
    // LoginClient: the token, the rule tables and, for a client without the current version, the NPCs.
    _game[13003] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::LoginClientRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             if (!isAccount(data, in.clientinfo()))
                                 return CommandReply::error(kUnknownAccount, "unknown account");
                             if (!data.notified.count(data.userName))
                                 return CommandReply::error(kNotLoggedIn, "no gateway login");
                             data.tokens.push_back("tok-" + std::to_string(data.tokens.size() + 1) + "-" + data.uId);
                             protodata::LoginClientResponse out = data.rules;
                             out.set_tokenstr(data.tokens.back());
                             out.set_dataversion(data.npcVersion);
                             if (in.dataversion() != data.npcVersion) {
                                 out.set_isupdatedata(1);
                                 for (const protodata::PlayerDataPro& npc : data.npcs)
                                     *out.add_npcdata() = npc;
                             } else {
                                 out.set_isupdatedata(0);
                             }
                             return ok(out);
                         },
                         false};
    // FirstLoadData: the role (named by the first load that gives a name), its task, the sign-in and share state.
    _game[13017] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::FirstLoadDataRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             if (data.role.rolename().empty() && !in.newname().empty()) {
                                 data.role.set_rolename(in.newname());
                                 if (!in.newclothes().empty())
                                     data.role.set_clothes(in.newclothes());
                                 data.role.set_sex(std::atoi(in.sex().c_str()));
                             }
                             protodata::FirstLoadDataResponse out;
                             *out.mutable_roledata() = roleNow(data);
                             addCurrentTask(data, out.mutable_maintaskdata());
                             out.set_daysignrewardstate(1);
                             *out.mutable_sharedata() = data.share;
                             return ok(out);
                         },
                         true};
    // CompleteTask: the role that went up, and the record of its (new) current task.
    _game[13015] = Entry{roleCommand<protodata::CompleteTaskRequest, protodata::CompleteTaskResponse>(
                             [](WorldData& data, protodata::CompleteTaskResponse& out) {
                                 addCurrentTask(data, out.mutable_maintaskdata());
                             }),
                         true};
    _game[13016] = Entry{roleCommand<protodata::LevelUpRequest, protodata::LevelUpResponse>(), true};
    _game[13018] = Entry{roleCommand<protodata::ShareRequest, protodata::ShareResponse>(
                             [](WorldData& data, protodata::ShareResponse& out) {
                                 if (data.share.sharenum() < data.share.sharetotal())
                                     data.share.set_sharenum(data.share.sharenum() + 1);
                                 *out.mutable_sharedata() = data.share;
                             }),
                         true};
    _game[13019] = Entry{roleCommand<protodata::ChangeSceneRequest, protodata::ChangeSceneResponse>(
                             [](WorldData& data, protodata::ChangeSceneResponse& out) {
                                 out.set_rentmoney(data.rent);
                                 out.set_isrent(1);
                             }),
                         true};
    // ReceiveRent: the rent is the world's, added to the role that went up.
    _game[13020] = Entry{roleCommand<protodata::ReceiveRantRequest, protodata::ReceiveRantResponse>(
                             [](WorldData& data, protodata::ReceiveRantResponse& out) {
                                 data.role.set_money(data.role.money() + data.rent);
                                 out.set_issuccess(1);
                                 out.set_rentmoney(data.rent);
                             }),
                         true};
    // SynTime: the saved role is taken like any uploaded one.
    _game[13026] = Entry{roleCommand<protodata::SynTimeRequest, protodata::SynTimeResponse>(), true};
}

void GameWorld::addProfileCommands() {
    // PlayerInfo: the account or another player, found by uid.
    _game[13032] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::PlayerInfoRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::PlayerInfoResponse out;
                             if (in.uid() == ownUid(data)) {
                                 *out.mutable_playerinfo() = ownRecord(data);
                             } else {
                                 for (const protodata::PlayerDataPro& player : data.players) {
                                     if (player.uid() == in.uid())
                                         *out.mutable_playerinfo() = player;
                                 }
                             }
                             out.set_issuccess(out.has_playerinfo() ? 1 : 0);
                             return ok(out);
                         },
                         true};
    // PhotoSign: credentials for the store and the lowest free slot (0 when all are taken).
    _game[13033] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::PhotoSignRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             const PhotoStorage& photos = data.photos;
                             protodata::PhotoSignResponse out;
                             out.set_url(photos.url);
                             out.set_bucket(photos.bucket);
                             out.set_username(photos.username);
                             out.set_password(photos.password);
                             out.set_data(httpDate(data.clock));
                             out.set_downloaduri(photos.downloadUri);
                             out.set_photoindex(freeSlot(data));
                             return ok(out);
                         },
                         true};
    // ChangePhoto: action 1 lists a photo of a free slot that the store holds under its public URL, 2 removes a
    // listed photo by name.
    _game[13034] = Entry{[this](WorldData& data, const ReceivedRequest& request) {
                             protodata::ChangePhotoRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             auto& photos = ownPhotos(data);
                             const std::string name = entryName(in.photourls());
                             auto listed = std::find_if(photos.begin(), photos.end(),
                                                        [&name](const std::string& e) { return entryName(e) == name; });
                             bool done = false;
                             if (in.photoaction() == 1) {
                                 const std::string key = "/" + data.uId + "/" + name + ".png";
                                 const bool stored =
                                     _photoStore && _photoStore->hasObject("/" + data.photos.bucket + key);
                                 done = ownSlot(data, name) != 0 && listed == photos.end() && stored &&
                                        in.photourls() == name + "$" + data.photos.downloadUri + key;
                                 if (done)
                                     *photos.Add() = in.photourls();
                             } else if (in.photoaction() == 2 && listed != photos.end()) {
                                 photos.erase(listed);
                                 done = true;
                             }
                             protodata::ChangePhotoResponse out;
                             out.set_issuccess(done ? 1 : 0);
                             return ok(out);
                         },
                         true};
    // ChangePlayerInfo: the profile saved; a new name costs the rename price from the world's balance (the
    // balance the request states is not taken).
    _game[13035] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::ChangePlayerInfoRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::RoleData& role = data.role;
                             const int price = in.newname() == role.rolename() ? 0 : data.rules.changenamekvalue();
                             const bool done =
                                 !in.newname().empty() && in.newname().size() < 28 && role.kvalue() >= price;
                             if (done) {
                                 role.set_rolename(in.newname());
                                 role.set_kvalue(role.kvalue() - price);
                                 protodata::UerInfoResponse& profile = data.profiles[ownUid(data)];
                                 profile.set_year(in.year());
                                 profile.set_horoscope(in.horoscope());
                                 profile.set_country(in.country());
                                 profile.set_province(in.province());
                                 profile.set_city(in.city());
                                 profile.set_place(in.place());
                                 profile.set_sign(in.sign());
                             }
                             protodata::ChangePlayerInfoResponse out;
                             out.set_issuccess(done ? 1 : 0);
                             out.set_kvalue(role.kvalue());
                             return ok(out);
                         },
                         true};
    // UserInfo: the profile of a uid; an unknown one has an empty profile.
    _game[13036] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::UserInfoRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             auto it = data.profiles.find(in.uid());
                             return ok(it == data.profiles.end() ? protodata::UerInfoResponse() : it->second);
                         },
                         true};
    // FashionWeekList: a page of the contest in rank order, with the account's rank, votes and join state.
    _game[13037] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::FashionWeekListRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             const FashionWeek& contest = data.fashionWeek;
                             const int count = static_cast<int>(contest.contestants.size());
                             const int size = std::max(1, contest.pageSize);
                             protodata::FashionWeekListResponse out;
                             out.set_pagenum(in.pagenum());
                             for (int i = (in.pagenum() - 1) * size;
                                  in.pagenum() >= 1 && i < count && i < in.pagenum() * size; ++i)
                                 *out.add_temporarytaskplayer() = contest.contestants[i];
                             out.set_pagetotal(std::max(1, (count + size - 1) / size));
                             out.set_fashiontheme(contest.theme);
                             for (int i = 0; contest.joined && i < count; ++i) {
                                 if (contest.contestants[i].uid() == ownUid(data))
                                     out.set_fashionweekrank(i + 1);
                             }
                             out.set_lastfashionweekvotes(contest.votesLeft);
                             out.set_fashionweekvotesjoin(contest.joined ? 1 : 0);
                             return ok(out);
                         },
                         true};
    // FashionWeekVote: action 1 joins the account once, 2 spends one of its votes on a contestant.
    _game[13038] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::FashionWeekVoteRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             FashionWeek& contest = data.fashionWeek;
                             bool done = false;
                             if (in.actiontype() == 1 && !contest.joined) {
                                 contest.joined = true;
                                 contest.contestants.push_back(ownRecord(data));
                                 done = true;
                             } else if (in.actiontype() == 2 && contest.votesLeft >= 1) {
                                 for (protodata::PlayerDataPro& contestant : contest.contestants) {
                                     if (!done && contestant.uid() == in.voteuid()) {
                                         contestant.set_fashionweekticks(contestant.fashionweekticks() + 1);
                                         --contest.votesLeft;
                                         done = true;
                                     }
                                 }
                             }
                             rankContest(contest);
                             protodata::FashionWeekVoteResponse out;
                             out.set_issuccess(done ? 1 : 0);
                             return ok(out);
                         },
                         true};
}

} // namespace standin
