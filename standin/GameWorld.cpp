#include "standin/GameWorld.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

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

    data.share.set_sharenum(0);
    data.share.set_sharetotal(3);
    data.share.set_shareconent("Look#My day#http://share.test/?u=UID");
}

} // namespace

GameWorld::GameWorld() {
    fillDefaults(_data);
    addGatewayCommands();
    addGameCommands();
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

} // namespace standin
