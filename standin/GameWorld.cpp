#include "standin/GameWorld.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "standin/LoopbackHttpServer.h"

namespace standin {

namespace {

// Reads the request's body as `Message`. An envelope that did not decode is refused before its
// body is looked at. On false the handlers answer kBadRequest before they change any data.
template <class Message> bool parse(const ReceivedRequest& request, Message& message) {
    return request.decoded && message.ParseFromString(request.body);
}

CommandReply ok(const google::protobuf::MessageLite& body) {
    return CommandReply::ok(body.SerializeAsString());
}

// The world has a single account, so a login is a comparison of both fields with its own. The
// login handlers of the gateway and of the game server share this test.
bool isAccount(const WorldData& data, const protodata::ClientInfo& info) {
    return info.username() == data.userName && info.password() == data.password;
}

// The role as the server holds it, on its clock.
protodata::RoleData roleNow(const WorldData& data) {
    // The clock is stamped on a copy, and data.role keeps its own time. A handler has to finish
    // its changes to the role before it calls this, or the reply shows the values from before
    // them.
    protodata::RoleData role = data.role;
    role.set_time(data.clock);
    return role;
}

// Takes the fields a client holds from an uploaded role (its premium currency not while a payment is pending);
// false for a role no client could have.
bool takeRole(WorldData& data, const protodata::RoleData& up) {
    // All checks come before the first assignment, so a refused role leaves the world as it was.
    // Zero is fine for the amounts but not for the level: 0 coins at level 1 passes, 100 coins at
    // level 0 does not.
    if (up.money() < 0 || up.stamina() < 0 || up.kvalue() < 0 || up.level() < 1 || up.exp() < 0)
        return false;
    protodata::RoleData& role = data.role;
    // Counts accepted uploads only; the refusals above have already returned.
    ++data.rolesTaken;
    // The fields are copied one by one because some stay the world's own: role id, medals, rank,
    // assets, social status and time are not read from the upload. Copying the whole message would
    // let a client overwrite them.
    role.set_rolename(up.rolename());
    role.set_money(up.money());
    role.set_stamina(up.stamina());
    // While the role says a payment is pending the premium currency is the world's: the platform's word may come
    // between this request and its answer, and the role the client read before it has not the diamonds.
    if (!up.lockkey())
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
    // An upload without this id, or with 0, keeps the one the world already has.
    if (up.yyuid() > 0)
        role.set_yyuid(up.yyuid());
    return true;
}

// The sync block's role taken, or false when the request has none or an absurd one.
template <class Request> bool takeSyncedRole(WorldData& data, const ReceivedRequest& request, Request& message) {
    // The order of the tests matters: takeRole(), which changes the world, runs last and only when
    // the sync block and its role are there. The parsed message stays with the caller for its
    // other fields. Handlers add rewards and prices after this call, since the upload overwrites
    // the amounts.
    return parse(request, message) && message.has_sdata() && message.sdata().has_roledata() &&
           takeRole(data, message.sdata().roledata());
}

// The task records of the role's current main task and of the ones ahead, into a repeated field of a reply.
template <class Repeated> void addCurrentTask(const WorldData& data, Repeated* out) {
    const int current = data.role.cur_main_task_id();
    for (const protodata::TaskDataPro& task : data.tasks) {
        // With task 1 current and `tasksAhead` at 1, tasks 1 and 2 go out; at 0 only task 1 does.
        // Finished tasks have lower ids and are left out.
        if (task.taskid() >= current && task.taskid() - current <= data.tasksAhead)
            *out->Add() = task;
    }
}

// The trigger task ids a progress text has open: record "TT", entries "id:child" joined by "~".
std::set<int> openTriggerIds(const std::string& des) {
    // Records are separated by ";". For "TT5:0~7:2;X9:1" the first record gives the pieces "5:0"
    // and "7:2", so ids 5 and 7, and the second is skipped because it does not start with "TT".
    std::set<int> ids;
    size_t start = 0;
    while (start < des.size()) {
        size_t end = des.find(';', start);
        // The last record needs no closing ";": without one it runs to the end of the text.
        if (end == std::string::npos)
            end = des.size();
        // On a record of one character at the end of the text, compare() looks at what is there
        // and finds it unequal, so no length check is needed.
        if (des.compare(start, 2, "TT") == 0) {
            size_t entry = start + 2;
            while (entry < end) {
                size_t next = des.find('~', entry);
                // The next "~" may belong to a later record. Capping it at `end` keeps this loop
                // inside its own record.
                if (next == std::string::npos || next > end)
                    next = end;
                const std::string piece = des.substr(entry, next - entry);
                // A piece without ":" is no entry, so a bare "TT" adds nothing. atoi stops at the
                // colon and reads "5:0" as 5; the set drops an id that occurs twice.
                if (piece.find(':') != std::string::npos)
                    ids.insert(std::atoi(piece.c_str()));
                entry = next + 1;
            }
        }
        start = end + 1;
    }
    return ids;
}

// Builds a task whose children are numbered from its own id times ten: task 1 has children 11 and
// 12, task 1001 has 10011. Each child is given as its type and its data text. A child's `taskid`
// field holds the child's number, not the task's.
protodata::TaskDataPro taskRecord(int id, const std::string& title, const std::string& startTalks,
                                  const std::vector<std::pair<int, std::string>>& children) {
    protodata::TaskDataPro task;
    task.set_taskid(id);
    task.set_title(title);
    task.set_startdata(startTalks);
    int childId = id * 10;
    for (const auto& child : children) {
        protodata::ItemDataPro* item = task.add_itemdata();
        // Raised before use, so the first child ends in 1 and not in 0.
        item->set_taskid(++childId);
        item->set_tasktype(child.first);
        item->set_taskdata(child.second);
    }
    return task;
}

// A command that takes the role of the request's sync block and answers with the world's copy of it; `more`
// adds the rest of the reply (and may change the world) before the role is put in.
template <class Request, class Response>
GameWorld::Command roleCommand(std::function<void(WorldData&, Response&)> more = nullptr) {
    // `more` is captured by value, so the handler put in the table owns it and can run long after
    // this call has returned. Left null, the command just takes the role and sends it back.
    return [more](WorldData& data, const ReceivedRequest& request) {
        Request in;
        // A bad role ends the command here, before `more` can pay or change anything.
        if (!takeSyncedRole(data, request, in))
            return CommandReply::error(GameWorld::kBadRequest, "bad role");
        Response out;
        // The place between upload and reply is what makes `more` work: it sees the role the
        // client just sent, and what it adds still gets into the role of this answer.
        if (more)
            more(data, out);
        *out.mutable_roledata() = roleNow(data);
        return ok(out);
    };
}

// The account's uid (its uId read as a number).
int64_t ownUid(const WorldData& data) {
    // A text that does not start with a number reads as 0. The result is also the key of the
    // account's own profile, so changing `uId` later points to another profile.
    return std::atoll(data.uId.c_str());
}

// The account as other players see it.
protodata::PlayerDataPro ownRecord(const WorldData& data) {
    // Built from the role at each call, so a new name or outfit shows at once. Whoever stores the
    // result keeps a snapshot that does not follow later changes.
    protodata::PlayerDataPro record;
    // The record's uid is narrower than the 64 bits ownUid() returns, hence the explicit cast.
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
    // Time comes from the world's clock and not from the machine, so equal clocks give equal text:
    // in the C locale, 0 becomes "Thu, 01 Jan 1970 00:00:00 GMT". gmtime_r fills the local struct
    // instead of a buffer shared between threads.
    const std::time_t when = clock;
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// The photo entries of the account (its profile is made on first use).
google::protobuf::RepeatedPtrField<std::string>& ownPhotos(WorldData& data) {
    // The result refers into the world's map, so callers edit the stored list directly. Entries of
    // a std::map stay in place when others are added, which keeps the reference good until this
    // profile is removed.
    return *data.profiles[ownUid(data)].mutable_photourls();
}

// The name of a photo entry ("name$url").
std::string entryName(const std::string& entry) {
    return entry.substr(0, entry.find('$'));
}

// The slot of an own photo name ("<uid>_<slot>"), or 0 when the name is no photo of the account.
int ownSlot(const WorldData& data, const std::string& name) {
    const std::string prefix = data.uId + "_";
    // One to three characters must follow the prefix. For uid 42, "42_7" goes on to the next test,
    // while "42_", "42_1234" and "43_7" are no photos of the account. The cap also keeps the
    // number well within an int.
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 3)
        return 0;
    const std::string digits = name.substr(prefix.size());
    // atoi alone would read "7x" as 7, so other characters are ruled out first.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int slot = std::atoi(digits.c_str());
    // Slots count from 1, which leaves 0 free to mean "none": "42_0" and a number above the slot
    // count both end there.
    return slot >= 1 && slot <= data.photos.slots ? slot : 0;
}

// The lowest slot no photo of the account holds, or 0 when all are taken.
int freeSlot(WorldData& data) {
    // Starting from 1 on each call makes a removed photo's slot available again: with slots 1 and
    // 3 listed, the answer is 2. The data is not const because ownPhotos() may create the profile.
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
    // FashionWeekList sends the contestants in the order they are stored, so this has to run after
    // each change of votes. Of votes 7, 12, 7 the 12 moves to the front and the two sevens stay in
    // their order; a plain sort could swap them.
    std::stable_sort(contest.contestants.begin(), contest.contestants.end(),
                     [](const protodata::PlayerDataPro& a, const protodata::PlayerDataPro& b) {
                         return a.fashionweekticks() > b.fashionweekticks();
                     });
}

// A mail of that type paying `money` and `furniture` when accepted; a reward mail (type 0, or 3 with gifts) names
// its gifts in its reward string.
void addMail(WorldData& data, int id, int type, int money, const std::vector<int>& furniture) {
    WorldData::Mail mail;
    mail.mail.set_mailid(id);
    mail.mail.set_mailtype(type);
    mail.mail.set_title("Mail " + std::to_string(id));
    mail.mail.set_content("Mail " + std::to_string(id) + " #from the city&ff3366");
    // Type 3 without a gift gets no reward string, and tabOfMail() relies on exactly that to file
    // it as a notice. A gift of 30 coins gives "30,0,0,null,null"; 50 coins with furniture 301 and
    // 302 give "50,0,0,null,301;302".
    if (type == 0 || (type == 3 && (money != 0 || !furniture.empty()))) {
        std::string ids;
        for (int item : furniture)
            ids += (ids.empty() ? "" : ";") + std::to_string(item);
        mail.mail.set_rewardstr(std::to_string(money) + ",0,0,null," + (ids.empty() ? "null" : ids));
    }
    // MailGift pays from these two values and not from the reward string. A notice of type 4 with
    // 100 coins therefore pays although its string is empty.
    mail.money = money;
    mail.furniture = furniture;
    data.mails.push_back(mail);
}

// Items of the sample catalogue for a body (sex 1 a lady's, else a man's): hair, top, bottom, shoes; `variant`
// picks one of a few looks.
std::string outfitFor(int sex, int variant) {
    static const char* const lady[] = {"1001,2002,3001,5002", "1002,2003,3002,5002", "1004,2001,3001,5002"};
    static const char* const man[] = {"101,201,301,501", "102,202,301,502"};
    // The sign is dropped first, because a negative remainder would index in front of the table.
    // Variant 1002 for a lady gives 1002 % 3 = 0, the first look; 1003 for a man gives 1003 % 2 =
    // 1, the second.
    const int k = variant < 0 ? -variant : variant;
    return sex == 1 ? lady[k % 3] : man[k % 2];
}

// Someone the world lists: a character, a friend or a ranked player, as the phone book and the rankings show them.
struct Someone {
    int uid;
    const char* name;
    int sex;
    int level;
    int rank;
    int status;
};

// The uid doubles as the outfit's variant, so a person looks the same in each list they appear in.
// Fans, friend type and apartments are not set here; callers add them where a list needs them.
protodata::PlayerDataPro personRecord(const Someone& who) {
    protodata::PlayerDataPro record;
    record.set_uid(who.uid);
    record.set_playname(who.name);
    record.set_sex(who.sex);
    record.set_clothes(outfitFor(who.sex, who.uid));
    record.set_lv(who.level);
    record.set_rank(who.rank);
    record.set_socialstatus(who.status);
    return record;
}

// Fills fresh data with the sample world. It appends to the lists, so running it twice would
// double them. Some parts lean on earlier ones: the own profile needs `uId`, and the last line
// expects the diamond products in the order they are added here.
void fillDefaults(WorldData& data) {
    // Both servers start without an address, which serveGame() writes later. The first counts one
    // role of the account and the second none, until a role is named there.
    for (int id : {1, 2}) {
        protodata::ServerInfo server;
        server.set_serverid(id);
        server.set_servername(id == 1 ? "Maple" : "Birch");
        server.set_status(1);
        server.set_rolenum(id == 1 ? 1 : 0);
        data.servers.push_back(server);
    }

    // No role name is set here: FirstLoadData takes the name a client sends for as long as the
    // role's own is empty.
    protodata::RoleData& role = data.role;
    role.set_roleid(5001);
    role.set_money(500);
    role.set_stamina(20);
    role.set_kvalue(10);
    role.set_level(1);
    role.set_fans(10);
    role.set_cur_scene_id(13); // a new role starts at the Harbour Cafe
    role.set_cur_main_task_id(1);
    role.set_cur_child_task_id(-1);
    role.set_clothes("101,201");
    role.set_sex(1);
    role.add_medals(3);
    role.set_rank(12);
    role.set_assets(100);
    role.set_socialstatus(1);

    // The story on the sample content's places: talks of person 1 to 3 (talk 1) on Maple Street (10) and at
    // the Harbour Cafe (13); the first task opens the side task 5 and unlocks the city 130.
    protodata::TaskDataPro first = taskRecord(1, "First day", "10,1:0@1", {{1, "10,2:1@1"}, {5, "13"}});
    first.set_reward("r100#20s5");
    // Refers to side task 5, added to `triggerTasks` below; its record must exist for the handlers
    // to send it.
    first.set_trigger_task_id("t5");
    first.set_unlock_city("130");
    data.tasks.push_back(first);
    protodata::TaskDataPro second = taskRecord(2, "Second day", "13,3:0@1", {{1, "13,3:1@1"}});
    second.set_reward("r200");
    data.tasks.push_back(second);
    // Trigger tasks are kept apart from the main ones, so addCurrentTask() does not see them.
    // FirstLoadData sends all of them, CompleteTask just those the role's progress text has open.
    data.triggerTasks.push_back(taskRecord(5, "Lost cat", "", {{5, "10"}}));

    // The characters: Ada and Ben, and the story's people the tasks place (1 to 3), each dressed for their body.
    const Someone characters[] = {{7, "Ada", 1, 4, 40, 80},
                                  {8, "Ben", 0, 3, 55, 60},
                                  {1, "Ann", 1, 2, 70, 30},
                                  {2, "Ben", 0, 3, 55, 60},
                                  {3, "Tobias", 0, 5, 35, 90}};
    for (const Someone& c : characters) {
        protodata::PlayerDataPro npc = personRecord(c);
        // Ada alone is marked as a friend, which agrees with the friend list built further down.
        npc.set_friendstatue(c.uid == 7 ? 1 : 0);
        data.npcs.push_back(npc);
    }

    // A reference, not a copy. LoginClient starts its reply from this message, so what is set here
    // reaches the client without further code in the handler.
    protodata::LoginClientResponse& rules = data.rules;
    // The premium tab's own product, then the one the top-up activity sells (the tab lists the products before
    // the first of an activity).
    protodata::DiamondProductData* premium = rules.add_diamondproducts();
    // The product index is not the position in the list: this product comes first and has index 4.
    // Purchases look products up by index, while the end of this function reaches one by position.
    premium->set_productindex(4);
    premium->set_productname("300 diamonds");
    premium->set_productdiamond(300);
    premium->set_price(28);
    protodata::DiamondProductData* diamonds = rules.add_diamondproducts();
    diamonds->set_productindex(1);
    diamonds->set_productname("60 diamonds");
    diamonds->set_productdiamond(60);
    diamonds->set_price(6);
    protodata::CoinProductData* coins = rules.add_coinproducts();
    // The starting role has 10 diamonds and 500 coins, so it can buy this product once and ends
    // with 0 diamonds and 1500 coins.
    coins->set_productindex(2);
    coins->set_productcoin(1000);
    coins->set_pricediamond(10);
    protodata::StaminaProductData* stamina = rules.add_staminaproducts();
    // From the starting role this leaves 10 - 5 = 5 diamonds and raises the stamina from 20 to 40.
    stamina->set_productindex(3);
    stamina->set_productstamina(20);
    stamina->set_pricediamond(5);
    // These rules go out as text; no handler here evaluates them. For an `a` of 3 this one reads
    // 30, and the two after it 18 and 6.
    rules.set_expfunc("a*10");
    rules.set_staminafunc("15+a");
    rules.set_moneyfunc("a*2");
    rules.set_timetodiamond(60);
    rules.set_timetomoney(30);
    rules.set_timetofans(90);
    // The fans levels "F" to "SSS" by id, each with the fans count that ends it: a first day's player stays below the
    // first (and gets the new player's side jobs).
    const char* const levelNames[] = {"F", "E", "D", "C", "B", "A", "S", "SS", "SSS"};
    const int levelBounds[] = {100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
    // Names and bounds are two arrays read side by side. A new level needs an entry in both and a
    // higher count here, in rising order of its bound.
    for (int id = 0; id < 9; ++id) {
        protodata::FansLevelRuleDataPro* level = rules.add_fanslevelruledatas();
        level->set_id(id);
        level->set_rule(levelNames[id]);
        level->set_fansdata(levelBounds[id]);
    }
    // The favour a relation needs to pass each of its levels 1 to 8 (a, the level), by the person's friend type.
    rules.set_partnerfunc("a*10+10");
    // At level 1 this asks for 30 and at level 8 for 170. The marriage rule below asks for 50 and
    // 260.
    rules.set_loversfunc("a*20+10");
    rules.set_marriagefunc("a*30+20");
    // The fans-up rules by star grade (rule g - 1 for a grade g of 1 to 5): the percentage of a job's pay and fans.
    for (int id = 0; id < 5; ++id) {
        protodata::FansUpRuleDataPro* fansUp = rules.add_fansupruledatas();
        fansUp->set_id(id);
        // The five values are 5, 70, 80, 90 and 100: grade 1 is set apart, and the others rise by
        // ten up to full pay.
        fansUp->set_reward(id == 0 ? 5 : 60 + 10 * id);
    }
    // The side job's grading rule for a new player (grade -1: fans below the first level's bound): ten minutes,
    // five stars; the dress test passes with more stars than the level less one; the payments to start anyway
    // (diamonds, coins, fans); fans won or lost ("lowest/highest"); the pay ("coins/experience") at 100 percent.
    protodata::PunishmentDataPro* job = rules.add_punishmentdatas();
    job->set_id(0);
    job->set_time(600);
    job->set_grade(-1);
    job->set_starnum(5);
    job->set_fomula4g("5");
    job->set_fomula4c("100");
    job->set_fomula4f("20");
    job->set_fomula4d("a-1");
    job->set_fansreward("20/20");
    job->set_fanspunish("10/10");
    job->set_reward("300/40");
    // A record for each of the content's achievement rows (1 and 2), by row.
    for (int id : {1, 2}) {
        protodata::AchieveData* achievement = rules.add_achievedata();
        achievement->set_achieveid(id);
        achievement->set_level(id == 1 ? 2 : 1);
        achievement->set_progress(id == 1 ? 15 : 3);
        achievement->set_achievefunc("a*3");
    }
    protodata::RelationPersonData* person = rules.add_relationpersondata();
    person->set_rid(21);
    person->set_relationtype(1);
    person->set_intimacy(4);
    rules.add_maskword("badword");
    // The gifts of one day. nextDay() refills `giftsLeft` from this field, so changing it through
    // edit() takes effect with the next day.
    rules.set_giftnum(3);
    rules.set_tasktotal(2);
    rules.add_ownerfurnitureids(301);
    rules.add_showfurnitureids(301);

    // The price ChangePlayerInfo charges for a new name. The starting 10 diamonds pay for two
    // renames: 10, 5, 0.
    rules.set_changenamekvalue(5);

    data.share.set_sharenum(0);
    // The fourth share of a day is still answered, but without pay.
    data.share.set_sharetotal(3);
    data.share.set_shareconent("Look#My day#http://share.test/?u=UID");
    // Both rewards are read as three amounts in the order coins, premium currency, stamina, so
    // each of them pays 50 coins.
    data.share.set_friendreward("50,0,0");
    data.share.set_friendsreward("50,0,0");

    // Other players, with the rank and status a friend list shows once they are friends.
    const struct {
        Someone who;
        int votes;
    } others[] = {
        {{1002, "Noor", 1, 5, 8, 900}, 12}, {{1003, "Oli", 1, 3, 15, 500}, 7}, {{1004, "Pia", 1, 2, 22, 250}, 3}};
    // One record serves two lists. It is copied into `players` before the votes are set, so they
    // show in the contest and not in a player's info.
    for (const auto& other : others) {
        protodata::PlayerDataPro player = personRecord(other.who);
        player.set_fans(other.who.level * 10);
        data.players.push_back(player);
        player.set_fashionweekticks(other.votes);
        // The entries are written with falling votes, 12, 7 and 3, so the contest starts out
        // ranked without a sort.
        data.fashionWeek.contestants.push_back(player);
        // Other players get a few profile fields derived from their level: Noor at level 5 has the
        // year 1995 and horoscope 5.
        protodata::UerInfoResponse& profile = data.profiles[other.who.uid];
        profile.set_year(1990 + other.who.level);
        profile.set_horoscope(other.who.level);
        profile.set_sign(std::string(other.who.name) + " here");
    }
    data.profiles[1002].add_photourls("1002_1$http://photos.test/1002/1002_1.png");

    // The key must be the one ownUid() returns later, or ChangePlayerInfo and the photo commands
    // would work on a second, empty profile.
    protodata::UerInfoResponse& own = data.profiles[ownUid(data)];
    own.set_year(1998);
    own.set_horoscope(3);
    own.set_country(1);
    own.set_province(11);
    own.set_city(1101);
    own.set_place("Riverside");
    own.set_sign("Hello");

    // Friends: a character and two players; the players have apartments.
    const Someone people[] = {{7, "Ada", 1, 4, 40, 80}, {1200, "Kit", 0, 9, 2, 2400}, {1300, "Lu", 0, 7, 3, 1500}};
    for (const Someone& p : people) {
        protodata::PlayerDataPro friendRecord = personRecord(p);
        friendRecord.set_friendtype(1);
        friendRecord.set_fans(p.uid * 10);
        // Worked out for each person but used for players only. In this sample players have uids
        // from 1000 up and characters have small ones, so Ada gets neither an apartment number nor
        // a house.
        const int houseId = p.uid == 1200 ? 31 : 32;
        if (p.uid >= 1000)
            friendRecord.add_houseids(houseId);
        // The apartment number is set before this copy and the one in the house are made, so the
        // friend list and the house's owner agree.
        data.friends.push_back(friendRecord);
        if (p.uid >= 1000) {
            WorldData::House house;
            house.owner = friendRecord;
            house.houseId = houseId;
            house.garbage = {1, 2};
            house.furnitureOwned = "301,302";
            house.shown = {301};
            house.praise = 4;
            house.mock = 1;
            // Houses are keyed by their owner's uid and not by the house number, since the
            // visiting commands name a person.
            data.houses[p.uid] = house;
        }
    }
    // The ranking: Mira, then the two player friends, as the rankings show them.
    const Someone ranks[] = {{1400, "Mira", 1, 12, 1, 5200}, {1200, "Kit", 0, 9, 2, 2400}, {1300, "Lu", 0, 7, 3, 1500}};
    for (const Someone& r : ranks) {
        protodata::PlayerDataPro ranked = personRecord(r);
        ranked.set_fans(100000 - r.uid);
        // Replaces the rank personRecord() has set. The list's size before the push is the number
        // of people ahead, so the first gets rank 1.
        ranked.set_rank(static_cast<int>(data.ranking.size()) + 1);
        data.ranking.push_back(ranked);
    }
    data.ownGarbage = {5};

    // Two notices with gifts, a relation request, a reward mail.
    addMail(data, 1, 4, 100, {});
    // The same furniture twice is meant: a player can own two of one piece, and accepting this
    // mail appends "7,7" to the furniture owned.
    addMail(data, 2, 5, 0, {7, 7});
    addMail(data, 3, 2, 0, {});
    addMail(data, 4, 3, 30, {});

    protodata::RewardDataPro code;
    code.set_money(200);
    code.set_diamond(5);
    // The code is the key. ReceivePackage removes the entry when it pays, so the map holds the
    // codes still open.
    data.giftCodes["GROVE-2026"] = code;
    // BuyClothes refuses an order with a piece that has no price here. Both together cost 400 of
    // the 500 coins a new role has.
    data.clothesPrices = {{501, 100}, {502, 300}};
    // The content catalogue's furniture: 1 to 3 of the Small Flat, the bed and the car of the Sample Flat.
    data.furniturePrices = {{1, {120, 0}}, {2, {0, 15}}, {3, {200, 0}}, {301, {250, 0}}, {1001, {600, 0}}};

    // Each day pays one kind, the one its calendar cell shows: coins, premium currency on each seventh day.
    for (int day = 0; day < 28; ++day) {
        // The coins grow by the day while the seventh cell interrupts them: day 0 pays 100, day 5
        // pays 600, day 6 pays 5 diamonds and day 7 pays 800. `day` counts from 0, as `signDay`
        // does.
        protodata::DaySignRewardData reward;
        if (day % 7 == 6)
            reward.set_diamond(5);
        else
            reward.set_coin(100 * (day + 1));
        data.signRewards.push_back(reward);
    }

    for (int id : {1, 2}) {
        protodata::ActivitiesDataPro activity;
        activity.set_id(id);
        activity.set_title(id == 1 ? "Daily errand" : "Top up");
        activity.set_activitiestype(id == 1 ? 4 : 1);
        // State 1 is the one before joining. JoinActivities raises it to 2 and then 3 and does not
        // go back.
        activity.set_actstate(1);
        if (id == 1) {
            // The errand's trigger task, which the client runs once the player joins: a visit to Studio Nine.
            protodata::TaskDataPro errand = taskRecord(1001, "Daily errand", "", {{5, "134"}});
            // Item 0 exists because the errand was built with exactly one child.
            errand.mutable_itemdata(0)->set_des("Drop by Studio Nine");
            *activity.mutable_acttaskdata() = errand;
            // The activity keeps one copy and the trigger tasks another. The second is what lets
            // FirstLoadData and CompleteTask send the errand's record; editing one does not change
            // the other.
            data.triggerTasks.push_back(errand);
        }
        data.activities.push_back(activity);
    }
    data.activityReward.set_money(50);
    // Position 1 is the product of 60 diamonds, added second. BuyDiamond passes this id back with
    // the order; the product before it keeps the default.
    rules.mutable_diamondproducts(1)->set_activityid(2);
}

} // namespace

// Fills the data and then the tables. The add methods write the tables without the lock, which is
// fine here because no other thread can know the object yet. The handlers get the data when they
// run, so edits made after construction count.
GameWorld::GameWorld() {
    fillDefaults(_data);
    addGatewayCommands();
    addGameCommands();
    addProfileCommands();
    addSocialCommands();
    addPurchaseCommands();
    addDailyCommands();
    addAccountCommands();
}

// Returns a full copy made under the lock: a consistent snapshot that later commands do not
// change.
WorldData GameWorld::data() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _data;
}

// Runs `change` on the live data with the lock held, so no command sees a half-made edit. The
// mutex is not recursive: `change` has to work on the reference it is given, and calling data(),
// edit() or nextDay() from it would lock up.
void GameWorld::edit(const std::function<void(WorldData&)>& change) {
    std::lock_guard<std::mutex> lock(_mutex);
    change(_data);
}

void GameWorld::nextDay() {
    std::lock_guard<std::mutex> lock(_mutex);
    // Moves the clock by a whole day and resets what is counted per day. The share count is not
    // among the things reset here.
    _data.clock += 24 * 3600;
    if (!_data.signRewards.empty())
        _data.signDay = (_data.signDay + 1) % static_cast<int>(_data.signRewards.size());
    // This flag and the next belong together: the first lets SignReward pay again, the second is
    // what FirstLoadData reports. Resetting just one would make login and claim disagree.
    _data.signedToday = false;
    _data.firstLoadSignState = 0;
    // Gifts are refilled and the list of friends already given to is emptied; without the second
    // step, the friends of yesterday could get nothing today.
    _data.giftsLeft = _data.rules.giftnum();
    _data.gifted.clear();
}

// Adds a command or replaces the one with that id. A server already served holds its own copy of
// the table, so the change reaches it with the next serveGateway(). Gateway commands run without a
// token.
void GameWorld::onGateway(int cmdId, Command command) {
    std::lock_guard<std::mutex> lock(_mutex);
    _gateway[cmdId] = Entry{std::move(command), false};
}

// Like onGateway(), for the game server's table. With `needsToken`, answer() turns the request
// away before `command` runs.
void GameWorld::onGame(int cmdId, Command command, bool needsToken) {
    std::lock_guard<std::mutex> lock(_mutex);
    _game[cmdId] = Entry{std::move(command), needsToken};
}

void GameWorld::serveGateway(GameServerStandIn& gateway) {
    // The table is copied under the world's lock and installed without it. serve() takes the
    // server's lock for each command, so the two locks are not held one inside the other.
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
    // The world keeps a plain pointer to the store and does not own it, so the store has to live
    // as long as photo commands can come in.
    std::lock_guard<std::mutex> lock(_mutex);
    PhotoStorage& photos = _data.photos;
    photos.url = store.url();
    // ChangePhoto compares a photo's address with this text letter by letter. The bucket is
    // already part of it, so the key is added directly behind.
    photos.downloadUri = store.url("/" + photos.bucket);
    store.routeObjectStore("/" + photos.bucket, 200, "!test");
    _photoStore = &store;
}

void GameWorld::serve(GameServerStandIn& server, const std::map<int, Entry>& commands) {
    for (const auto& command : commands) {
        const Entry entry = command.second;
        // The function captures `this` and a copy of the entry. The map may go away after this
        // call, but the world must stay until the server has stopped. compute() replaces an
        // earlier function for the same id, so serving again installs the new table.
        server.compute(command.first, [this, entry](const ReceivedRequest& request) { return answer(entry, request); });
    }
}

CommandReply GameWorld::answer(const Entry& entry, const ReceivedRequest& request) {
    // Held for the whole command, so commands from the gateway and the game server run one after
    // the other and a handler sees no change by another thread.
    std::lock_guard<std::mutex> lock(_mutex);
    ++_data.clock;
    // All tokens handed out are kept in the list, so a client with an older session passes as
    // well. An empty token fails unless the list holds one.
    if (entry.needsToken && std::find(_data.tokens.begin(), _data.tokens.end(), request.tokenStr) == _data.tokens.end())
        return CommandReply::error(kNotLoggedIn, "not logged in");
    return entry.command(_data, request);
}

// Registers the two steps at the gateway that a game login builds on: the account's login, which
// opens the way, and the choice of a server. Neither needs a token, as there is none at this
// point.
void GameWorld::addGatewayCommands() {
    // LoginGW: the account's versions, addresses and server list.
    _gateway[13001] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                                protodata::LoginGWRequest in;
                                if (!parse(request, in))
                                    return CommandReply::error(kBadRequest, "bad request");
                                if (!isAccount(data, in.clientinfo()))
                                    return CommandReply::error(kUnknownAccount, "unknown account");
                                // NotifyGW looks for this mark. It is set after the account check,
                                // so a failed login does not open the next step.
                                data.gatewayLogins.insert(data.userName);
                                protodata::LoginGWResponse out;
                                out.set_uid(data.uId);
                                // The addresses are those serveGame() wrote. A list sent before
                                // that call has none.
                                for (const protodata::ServerInfo& server : data.servers)
                                    *out.add_servers() = server;
                                out.set_serveridbefore(data.serverIdBefore);
                                out.set_clothesstr(data.clothesStr);
                                out.set_version(data.clientVersion);
                                out.set_clientdownloadurl(data.clientDownloadUrl);
                                out.set_resdownloadurl(data.resDownloadUrl);
                                out.set_resversion(data.resVersion);
                                out.set_dbversion(data.dbVersion);
                                out.set_resstr(data.resStr);
                                out.set_secresstr(data.secResStr);
                                out.set_newfirversion(data.newFirVersion);
                                out.set_newsecversion(data.newSecVersion);
                                out.set_reviewing(0);
                                return ok(out);
                            },
                            false};
    // NotifyGW: the chosen server, for an account the gateway logged in.
    _gateway[13002] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                                protodata::NotifyGWRequest in;
                                if (!parse(request, in))
                                    return CommandReply::error(kBadRequest, "bad request");
                                // A wrong account and a missing gateway login get the same answer
                                // here. The mark in `gatewayLogins` is not used up, so a client
                                // may choose again without a new login.
                                if (!isAccount(data, in.clientinfo()) || !data.gatewayLogins.count(data.userName))
                                    return CommandReply::error(kNotLoggedIn, "no gateway login");
                                // The list is searched before anything is stored, so a refused
                                // choice leaves the earlier one in place.
                                const bool listed = std::any_of(
                                    data.servers.begin(), data.servers.end(),
                                    [&in](const protodata::ServerInfo& s) { return s.serverid() == in.serverid(); });
                                if (!listed)
                                    return CommandReply::error(kUnknownServer, "unknown server");
                                // LoginClient demands this entry, and FirstLoadData uses it to
                                // find the server that now holds the role.
                                data.notified[data.userName] = in.serverid();
                                // The account's next gateway login names this server as the one used before.
                                data.serverIdBefore = in.serverid();
                                protodata::NotifyGWResponse out;
                                out.set_isverify(data.notifyVerify);
                                out.set_serverid(in.serverid());
                                out.set_chatid(data.chatId);
                                return ok(out);
                            },
                            false};
}

// Registers the game login, the first load and the commands that carry an uploaded role. Of these
// only LoginClient runs without a token, because it is the one that hands it out.
void GameWorld::addGameCommands() {
    // LoginClient: the token, the rule tables and, for a client without the current version, the NPCs.
    _game[13003] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::LoginClientRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             if (!isAccount(data, in.clientinfo()))
                                 return CommandReply::error(kUnknownAccount, "unknown account");
                             // Ties the game login to the gateway: without a server chosen there,
                             // the right name and password are not enough.
                             if (!data.notified.count(data.userName))
                                 return CommandReply::error(kNotLoggedIn, "no gateway login");
                             data.tokens.push_back("tok-" + std::to_string(data.tokens.size() + 1) + "-" + data.uId);
                             // A copy, so the token and version set below stay out of the world's
                             // own rules.
                             protodata::LoginClientResponse out = data.rules;
                             out.set_tokenstr(data.tokens.back());
                             out.set_dataversion(data.npcVersion);
                             // A client that names the current version gets the flag 0 and no
                             // characters, and has to use those it has stored. Another value,
                             // older or newer, brings the full list.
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
                             // The first name sticks: once the role has one, the name, clothes and
                             // sex of later loads are ignored, and a restarted client cannot make
                             // the role anew.
                             if (data.role.rolename().empty() && !in.newname().empty()) {
                                 data.role.set_rolename(in.newname());
                                 // A request without clothes keeps the sample outfit.
                                 if (!in.newclothes().empty())
                                     data.role.set_clothes(in.newclothes());
                                 // The sex arrives as text. atoi turns an empty or unreadable one
                                 // into 0.
                                 data.role.set_sex(std::atoi(in.sex().c_str()));
                                 // The server the gateway was told of now holds the account's role.
                                 const auto chosen = data.notified.find(data.userName);
                                 // A token from the user login at the gateway can exist without a
                                 // chosen server. Then `chosen` is the end iterator and no server
                                 // is marked, hence the test before it is read.
                                 for (protodata::ServerInfo& server : data.servers) {
                                     if (chosen != data.notified.end() && server.serverid() == chosen->second)
                                         server.set_rolenum(1);
                                 }
                             }
                             protodata::FirstLoadDataResponse out;
                             *out.mutable_roledata() = roleNow(data);
                             addCurrentTask(data, out.mutable_maintaskdata());
                             // Every trigger task's record, so one the story opens on the client has it at once.
                             for (const protodata::TaskDataPro& task : data.triggerTasks)
                                 *out.add_triggertaskdata() = task;
                             // Tells the client whether today's sign-in reward is taken.
                             // SignReward sets it and nextDay() clears it.
                             out.set_daysignrewardstate(data.firstLoadSignState);
                             *out.mutable_sharedata() = data.share;
                             CommandReply made = ok(out);
                             // Payments confirmed while no session was open are told now, after the role.
                             for (const int state : data.untoldPayments) {
                                 protodata::BuyDiamondStateResponse told;
                                 // 1 for a payment that went through, 0 for a failed one. The
                                 // diamonds were added in confirmPayment(), so the role sent along
                                 // is simply the present one and nothing is paid here.
                                 told.set_issuccess(state);
                                 *told.mutable_roledata() = roleNow(data);
                                 made.pushesAfter.emplace_back(13025, told.SerializeAsString());
                             }
                             // Cleared once attached, so a second load does not report the same
                             // payments again.
                             data.untoldPayments.clear();
                             return made;
                         },
                         true};
    // CompleteTask: the role that went up, the records of its (new) current task and of its open trigger tasks.
    _game[13015] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::CompleteTaskRequest in;
                             if (!takeSyncedRole(data, request, in))
                                 return CommandReply::error(kBadRequest, "bad role");
                             // A record of what the client reported, one entry per command. Which
                             // task comes next is read from the uploaded role, not worked out
                             // here.
                             WorldData::CompletedTask taken;
                             taken.friendUid = in.frienduid();
                             taken.addGoodOption = in.addgoodoption();
                             taken.feeds.assign(in.sdata().feeddata().begin(), in.sdata().feeddata().end());
                             data.completedTasks.push_back(std::move(taken));
                             // The favour the task won goes to the friend it names (a date's partner, a job's
                             // helper), as the friend list then shows it.
                             for (protodata::PlayerDataPro& person : data.friends) {
                                 // 0 stands for no friend. A uid that is not in the friend list
                                 // changes nothing, and the command still succeeds.
                                 if (in.frienduid() != 0 && person.uid() == in.frienduid())
                                     person.set_goodoptional(person.goodoptional() + in.addgoodoption());
                             }
                             protodata::CompleteTaskResponse out;
                             addCurrentTask(data, out.mutable_maintaskdata());
                             // The progress text was uploaded a moment ago, so a side task that
                             // this very task opened counts already: "TT5:0" in it brings the
                             // record of task 5.
                             const std::set<int> open = openTriggerIds(data.role.des());
                             for (const protodata::TaskDataPro& task : data.triggerTasks) {
                                 if (open.count(task.taskid()))
                                     *out.add_triggertaskdata() = task;
                             }
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    // A level-up is worked out by the client. The world takes the new role, subject to
    // takeRole()'s limits, and confirms it.
    _game[13016] = Entry{roleCommand<protodata::LevelUpRequest, protodata::LevelUpResponse>(), true};
    // Share: a share counted today (up to the day's total) pays the reward its share buttons show, "coins,premium
    // currency,stamina" (type 1 to one friend, else to the friends' circle).
    _game[13018] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::ShareRequest in;
                             if (!takeSyncedRole(data, request, in))
                                 return CommandReply::error(kBadRequest, "bad role");
                             protodata::ShareResponse out;
                             // Beyond the day's total the reply still carries the share state and
                             // the role, just without pay. With a total of 3, a count of 2 pays
                             // and becomes 3, and the next share pays nothing.
                             if (data.share.sharenum() < data.share.sharetotal()) {
                                 data.share.set_sharenum(data.share.sharenum() + 1);
                                 const std::string& paid =
                                     in.sharetype() == 1 ? data.share.friendsreward() : data.share.friendreward();
                                 int amounts[3] = {0, 0, 0};
                                 // The amounts start at 0 and sscanf fills what it finds, so a
                                 // short text such as "50" pays 50 coins and nothing else.
                                 std::sscanf(paid.c_str(), "%d,%d,%d", &amounts[0], &amounts[1], &amounts[2]);
                                 data.role.set_money(data.role.money() + amounts[0]);
                                 data.role.set_kvalue(data.role.kvalue() + amounts[1]);
                                 data.role.set_stamina(data.role.stamina() + amounts[2]);
                             }
                             *out.mutable_sharedata() = data.share;
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    _game[13019] = Entry{roleCommand<protodata::ChangeSceneRequest, protodata::ChangeSceneResponse>(
                             [](WorldData& data, protodata::ChangeSceneResponse& out) {
                                 // Runs after the upload, so `cur_scene_id` below is the scene
                                 // just entered. The rent is only shown here; ReceiveRent pays it.
                                 out.set_rentmoney(data.rent);
                                 out.set_isrent(1);
                                 for (const int garbage : data.ownGarbage)
                                     out.add_garbageids(garbage);
                                 // Mail waiting in the box shows the scenery's mail button.
                                 out.set_haveunreadmail(data.mails.empty() ? 0 : 1);
                                 // A visitor stays in the map and is met again on the next entry,
                                 // unlike the show rooms below.
                                 const auto visitor = data.visitors.find(data.role.cur_scene_id());
                                 if (visitor != data.visitors.end())
                                     *out.mutable_visitorpeople() = visitor->second;
                                 const auto shows = data.showRooms.find(data.role.cur_scene_id());
                                 if (shows != data.showRooms.end()) {
                                     for (const protodata::ShowRoomDataPro& show : shows->second) {
                                         *out.add_showroomdata() = show;
                                         // atoi reads the first number of the reward text:
                                         // "50,0,0" pays 50 coins. The role goes into the reply
                                         // after this function, so the sum is in it.
                                         data.role.set_money(data.role.money() + std::atoi(show.rewardstr().c_str()));
                                     }
                                     // Erasing the scene's entry makes each show pay once. It
                                     // comes after the loop, which is still walking the list
                                     // inside that entry.
                                     data.showRooms.erase(shows);
                                 }
                             }),
                         true};
    // ReceiveRent: the rent is the world's, added to the role that went up.
    _game[13020] = Entry{roleCommand<protodata::ReceiveRantRequest, protodata::ReceiveRantResponse>(
                             [](WorldData& data, protodata::ReceiveRantResponse& out) {
                                 // Added on top of the uploaded coins: 500 sent up with a rent of
                                 // 80 come back as 580. The client must not add the rent itself
                                 // before it sends its role.
                                 data.role.set_money(data.role.money() + data.rent);
                                 out.set_issuccess(1);
                                 out.set_rentmoney(data.rent);
                             }),
                         true};
    // SynTime: the saved role is taken like any uploaded one.
    _game[13026] = Entry{roleCommand<protodata::SynTimeRequest, protodata::SynTimeResponse>(), true};
}

// Registers the commands about players, photos, profiles and the fashion contest. None of them
// takes a role from the request; they read and change the one the world holds, so a client's
// unsaved changes do not count here.
void GameWorld::addProfileCommands() {
    // PlayerInfo: the account or another player, found by uid.
    _game[13032] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::PlayerInfoRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::PlayerInfoResponse out;
                             // The account is not in `players`; its record is made from the role,
                             // so it is up to date.
                             if (in.uid() == ownUid(data)) {
                                 *out.mutable_playerinfo() = ownRecord(data);
                             } else {
                                 for (const protodata::PlayerDataPro& player : data.players) {
                                     if (player.uid() == in.uid())
                                         *out.mutable_playerinfo() = player;
                                 }
                             }
                             // An unknown uid is answered with status 1 and `issuccess` 0, not
                             // with an error envelope. The check works because the player field is
                             // set only when somebody was found.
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
                             // Taken from the world's clock, which answer() has just moved, so two
                             // credentials in a row differ by their time.
                             out.set_data(httpDate(data.clock));
                             out.set_downloaduri(photos.downloadUri);
                             // The slot is suggested, not reserved: until a photo is listed by
                             // ChangePhoto, the next request gets the same number.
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
                             // Compared by name alone, so the address in the request does not
                             // matter for finding a listed photo.
                             auto listed = std::find_if(photos.begin(), photos.end(),
                                                        [&name](const std::string& e) { return entryName(e) == name; });
                             bool done = false;
                             if (in.photoaction() == 1) {
                                 // For uid 42 and name "42_1" the key is "/42/42_1.png". The store
                                 // is asked for it below the bucket, and the entry must be
                                 // "42_1$", the download address and this same key.
                                 const std::string key = "/" + data.uId + "/" + name + ".png";
                                 const bool stored =
                                     _photoStore && _photoStore->hasObject("/" + data.photos.bucket + key);
                                 // Listing needs all of it: a name of the account with a slot in
                                 // range, no photo of that name yet, an uploaded file and the
                                 // exact public address. Before servePhotos() there is no store,
                                 // `stored` is false and no photo can be listed.
                                 done = ownSlot(data, name) != 0 && listed == photos.end() && stored &&
                                        in.photourls() == name + "$" + data.photos.downloadUri + key;
                                 if (done)
                                     *photos.Add() = in.photourls();
                             } else if (in.photoaction() == 2 && listed != photos.end()) {
                                 // Frees the slot for the next PhotoSign. The file in the store is
                                 // not touched.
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
                             // Sending the present name back makes the change free, so a player
                             // can edit the rest of the profile without paying.
                             const int price = in.newname() == role.rolename() ? 0 : data.rules.changenamekvalue();
                             // The length is counted in bytes, so 27 is the most, and a name
                             // outside ASCII reaches it with fewer characters. The price is
                             // checked together with the name because one request saves all or
                             // nothing.
                             const bool done =
                                 !in.newname().empty() && in.newname().size() < 28 && role.kvalue() >= price;
                             if (done) {
                                 // The name and the price go to the role, the remaining fields to
                                 // the profile. Other players see the new name through
                                 // ownRecord().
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
                             // Sent after a refusal too, so the client can correct its balance.
                             out.set_kvalue(role.kvalue());
                             return ok(out);
                         },
                         true};
    // UserInfo: the profile of a uid; an unknown one has an empty profile.
    _game[13036] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::UserInfoRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             // find() and not [], because the latter would leave an empty profile
                             // in the world for each unknown uid asked about.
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
                             // At least 1, since the page count below divides by it.
                             const int size = std::max(1, contest.pageSize);
                             protodata::FashionWeekListResponse out;
                             out.set_pagenum(in.pagenum());
                             // Pages count from 1. With 3 contestants and a page size of 2, page 1
                             // has the places 0 and 1, and page 2 starts at 2 and holds one. Page
                             // 0, a negative page or one past the end comes back empty.
                             for (int i = (in.pagenum() - 1) * size;
                                  in.pagenum() >= 1 && i < count && i < in.pagenum() * size; ++i)
                                 *out.add_temporarytaskplayer() = contest.contestants[i];
                             // Rounds up: 3 contestants at 2 per page make (3 + 1) / 2 = 2 pages.
                             // An empty contest still counts as one page.
                             out.set_pagetotal(std::max(1, (count + size - 1) / size));
                             out.set_fashiontheme(contest.theme);
                             // The test for having joined is part of the loop condition, so
                             // without it the rank stays unset. The rank is the place in the
                             // stored order plus one.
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
                             // A second join is no success, which keeps the account from appearing
                             // twice.
                             if (in.actiontype() == 1 && !contest.joined) {
                                 contest.joined = true;
                                 // A snapshot of the account with no votes. A later change of name
                                 // or clothes does not reach the contest.
                                 contest.contestants.push_back(ownRecord(data));
                                 done = true;
                             } else if (in.actiontype() == 2 && contest.votesLeft >= 1) {
                                 for (protodata::PlayerDataPro& contestant : contest.contestants) {
                                     // `done` stops at the first match. The vote is spent inside
                                     // this test, so naming an unknown contestant costs nothing.
                                     if (!done && contestant.uid() == in.voteuid()) {
                                         contestant.set_fashionweekticks(contestant.fashionweekticks() + 1);
                                         --contest.votesLeft;
                                         done = true;
                                     }
                                 }
                             }
                             // Done before the answer, so the next page request shows the new
                             // order. A joined account goes behind the others until it has more
                             // votes than they do.
                             rankContest(contest);
                             protodata::FashionWeekVoteResponse out;
                             out.set_issuccess(done ? 1 : 0);
                             return ok(out);
                         },
                         true};
}

namespace {

// The player record the world knows for a uid (a friend, a ranked or other player, an apartment owner or a non-player
// character), or null.
const protodata::PlayerDataPro* personOf(const WorldData& data, int64_t uid) {
    // The first match wins, and the friend list comes first because its record has the friend
    // type, favour and apartment. Kit, uid 1200, is in the friends and in the ranking and is found
    // as a friend. The pointer leads into the world's lists and is lost when that list changes.
    for (const auto* list : {&data.friends, &data.ranking, &data.players, &data.npcs}) {
        for (const protodata::PlayerDataPro& person : *list) {
            if (person.uid() == uid)
                return &person;
        }
    }
    // The map's keys are ints while the uid has 64 bits. Comparing the key found with the full uid
    // rejects a number that only matches after it was cut down.
    auto house = data.houses.find(static_cast<int>(uid));
    return house != data.houses.end() && house->first == uid ? &house->second.owner : nullptr;
}

WorldData::House* houseOf(WorldData& data, int64_t uid) {
    // The same guard as in personOf(): 4294968496 cut to 32 bits would be 1200, Kit's apartment,
    // but the comparison with the full uid makes it null.
    auto house = data.houses.find(static_cast<int>(uid));
    return house != data.houses.end() && house->first == uid ? &house->second : nullptr;
}

// Appends ids to a text of ids joined by ",".
void appendIds(std::string& text, const std::vector<int>& ids) {
    // "301" and {302} give "301,302"; an empty text starts without a comma. Nothing is checked for
    // duplicates here. Callers that want a piece once ask holdsId() first.
    for (int id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
}

bool holdsId(const std::string& text, int id) {
    size_t begin = 0;
    // Compares whole entries, so 30 is not found in "301,302" as a plain text search would have
    // it. The loop runs once even for an empty text, whose one empty entry equals no id.
    while (begin <= text.size()) {
        // For the last entry find() returns npos, and the minimum turns that into the end of the
        // text. `begin` then passes the end and stops the loop.
        const size_t end = std::min(text.find(',', begin), text.size());
        if (text.compare(begin, end - begin, std::to_string(id)) == 0)
            return true;
        begin = end + 1;
    }
    return false;
}

// Adds a reward to the role, with its `diamond` going into the premium currency. Gift codes and
// activities both pay through it. It does not remember what it has paid, so callers make sure it
// runs once per reward.
void addReward(protodata::RoleData& role, const protodata::RewardDataPro& reward) {
    role.set_money(role.money() + reward.money());
    role.set_stamina(role.stamina() + reward.stamina());
    role.set_exp(role.exp() + reward.exp());
    role.set_kvalue(role.kvalue() + reward.diamond());
    std::string clothes = role.clothesowned();
    for (int id : reward.decorative()) {
        // Clothing is owned once, so a piece the role has already is skipped; furniture below is
        // added even when it repeats, as each piece counts.
        if (!holdsId(clothes, id))
            appendIds(clothes, {id});
    }
    role.set_clothesowned(clothes);
    std::string furniture = role.furnitureowned();
    appendIds(furniture, std::vector<int>(reward.furniture().begin(), reward.furniture().end()));
    role.set_furnitureowned(furniture);
}

// The mail box tab of a mail, as the client sorts it: 1 notices (types 4 and 5, 3 without gifts), 2 relation
// requests (1 and 2), 3 rewards (0, 3 with gifts); 0 for the others.
int tabOfMail(const protodata::MailDataPro& mail) {
    switch (mail.mailtype()) {
    case 0:
        return 3;
    case 1:
    case 2:
        return 2;
    case 3:
        // addMail() writes a reward string for type 3 only when there is a gift, so an empty one
        // is a plain notice.
        return mail.rewardstr().empty() ? 1 : 3;
    case 4:
    case 5:
        return 1;
    default:
        return 0;
    }
}

// The tab a receive-all id stands for: -2 the notices, -3 the relation requests, -1 the rewards; 0 for none.
int tabOf(int mailId) {
    switch (mailId) {
    case -2:
        return 1;
    case -3:
        return 2;
    case -1:
        return 3;
    default:
        return 0;
    }
}

// `Product` has to be named by the caller, while the list's type is deduced. The result points
// into the world's rules and is null for an unknown index, which each purchase answers with a
// refusal.
template <class Product, class Products> const Product* productOf(const Products& products, int64_t index) {
    for (const Product& product : products) {
        if (product.productindex() == index)
            return &product;
    }
    return nullptr;
}

} // namespace

// Plays the payment platform's word on the oldest open order, paid or failed. Returns false when
// no order waits. The client learns of it by a push, or at its next first load when no session is
// open.
bool GameWorld::confirmPayment(GameServerStandIn& game, bool success) {
    protodata::BuyDiamondStateResponse out;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_data.pendingOrders.empty())
            return false;
        // Orders are settled in the order they were made. The amount was noted with the order, so
        // a later change of the product does not affect it.
        const int diamonds = _data.pendingOrders.front().second;
        _data.pendingOrders.erase(_data.pendingOrders.begin());
        ++_data.clock;
        // A failed payment closes the order too, without diamonds. With 10 diamonds and an order
        // of 60 the role gets 70, and a role uploaded with its lock key set does not put that back
        // to 10.
        if (success)
            _data.role.set_kvalue(_data.role.kvalue() + diamonds);
        // Checked after the order is settled: the diamonds are in the world either way, and only
        // the telling waits.
        if (game.server().openSessions() == 0) {
            // Nobody to tell now: the player hears of it after the next login's first load.
            _data.untoldPayments.push_back(success ? 1 : 0);
            return true;
        }
        out.set_issuccess(success ? 1 : 0);
        *out.mutable_roledata() = roleNow(_data);
    }
    // Sent after the lock is released, from a message filled while it was held, so the world is
    // not blocked during the sending.
    game.pushPaymentState(out.SerializeAsString());
    return true;
}

// Registers the ranking, medals, friends, visits, gifts, mails and likes. EnterHouse, CleanGarbage
// and MailGift take the client's role first; the others work on the role the world has.
void GameWorld::addSocialCommands() {
    // Rank: one page of the ranking.
    _game[13004] =
        Entry{[](WorldData& data, const ReceivedRequest& request) {
                  protodata::RankRequest in;
                  if (!parse(request, in))
                      return CommandReply::error(kBadRequest, "bad request");
                  protodata::RankResponse out;
                  const int total = static_cast<int>(data.ranking.size());
                  // Rounded up to full pages. An empty ranking gives 0 pages here, where the
                  // fashion contest gives 1.
                  out.set_pagetotal((total + kRankPage - 1) / kRankPage);
                  out.set_pagenum(in.pagenum());
                  // Page 0 or a negative page starts below zero, and the test for `i >= 0` ends
                  // the loop at once; a page past the end stops at `total`. The rows are then
                  // empty, but the answer is still a success.
                  for (int i = (in.pagenum() - 1) * kRankPage; i >= 0 && i < total && i < in.pagenum() * kRankPage; ++i)
                      *out.add_rankdatas() = data.ranking[static_cast<size_t>(i)];
                  return ok(out);
              },
              true};
    // ReceiveMedal: the medal joins the role's.
    _game[13005] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::ReceiveMedalRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             const auto& medals = data.role.medals();
                             // A medal received twice is kept once, and the reply is the same both
                             // times.
                             if (std::find(medals.begin(), medals.end(), in.medal()) == medals.end())
                                 data.role.add_medals(in.medal());
                             protodata::ReceiveMedalResponse out;
                             *out.mutable_medals() = data.role.medals();
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    _game[13006] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::FriendListRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::FriendListResponse out;
                             for (const protodata::PlayerDataPro& record : data.friends)
                                 *out.add_friends() = record;
                             // The whole list goes out as one page, whatever page the request
                             // names.
                             out.set_pagetotal(1);
                             out.set_pagenum(1);
                             return ok(out);
                         },
                         true};
    // AddFriend: types 0 and 3 end a friendship, the others make or change one; the person's record answers.
    _game[13007] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::AddFriendRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             const protodata::PlayerDataPro* person = personOf(data, in.uid());
                             if (!person)
                                 return CommandReply::error(kBadRequest, "unknown person");
                             // A copy is needed: `person` often points into the friend list
                             // itself, from which the entry is erased a few lines below.
                             protodata::PlayerDataPro record = *person;
                             record.set_friendtype(in.relationtype());
                             auto listed =
                                 std::find_if(data.friends.begin(), data.friends.end(),
                                              [&in](const protodata::PlayerDataPro& f) { return f.uid() == in.uid(); });
                             const bool ends = in.relationtype() == 0 || in.relationtype() == 3;
                             // Erased in both cases. A changed friendship is thus put in again at
                             // the end of the list with its new type instead of standing there
                             // twice, and an ended one stays out.
                             if (listed != data.friends.end())
                                 data.friends.erase(listed);
                             // After an ending the reply still has the person's record with the
                             // type that ended it, so the client knows whom to remove.
                             if (!ends)
                                 data.friends.push_back(record);
                             protodata::AddFriendResponse out;
                             *out.mutable_friends() = record;
                             return ok(out);
                         },
                         true};
    _game[13008] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::EnterHouseRequest in;
                             if (!takeSyncedRole(data, request, in))
                                 return CommandReply::error(kBadRequest, "bad role");
                             // Apartments belong to the people in `houses`. Garbage that was
                             // cleaned earlier is gone from the list and does not show on the next
                             // visit.
                             const WorldData::House* house = houseOf(data, in.uid());
                             if (!house)
                                 return CommandReply::error(kBadRequest, "no such apartment");
                             protodata::EnterHouseResponse out;
                             *out.mutable_player() = house->owner;
                             out.set_houseid(house->houseId);
                             for (int id : house->garbage)
                                 out.add_garbageids(id);
                             out.set_furnitureowned(house->furnitureOwned);
                             for (int id : house->shown)
                                 out.add_showfurnitureids(id);
                             out.set_curpraisevalue(house->praise);
                             out.set_curmockvalue(house->mock);
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    // CleanGarbage: garbage lying in the apartment (the role's own for its role id) pays its reward once.
    _game[13009] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::CleanGarbageRequest in;
                             if (!takeSyncedRole(data, request, in))
                                 return CommandReply::error(kBadRequest, "bad role");
                             std::vector<int>* garbage = nullptr;
                             // The own apartment goes by the role id, not by the account's uid
                             // used in the profile commands. Its garbage is in its own list, as
                             // the account has no entry made in `houses`.
                             if (in.uid() == data.role.roleid())
                                 garbage = &data.ownGarbage;
                             else if (WorldData::House* house = houseOf(data, in.uid()))
                                 garbage = &house->garbage;
                             protodata::CleanGarbageResponse out;
                             // Without an apartment there is no list to search, so an empty
                             // iterator fills the place. The next test asks for `garbage` first
                             // and does not compare that iterator.
                             auto lying = garbage ? std::find(garbage->begin(), garbage->end(), in.garbageid())
                                                  : std::vector<int>::iterator();
                             if (garbage && lying != garbage->end()) {
                                 // Removing the piece makes the reward come once: the same request
                                 // again finds nothing and brings back the role without success.
                                 garbage->erase(lying);
                                 data.role.set_money(data.role.money() + data.garbageReward);
                                 out.set_issuccess(1);
                                 out.set_rewardstr(std::to_string(data.garbageReward) + ",0,0");
                             }
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    // GiftStamina: one gift a day per friend while gifts are left.
    _game[13010] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::GiftStaminaRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             const bool isFriend =
                                 std::any_of(data.friends.begin(), data.friends.end(),
                                             [&in](const protodata::PlayerDataPro& f) { return f.uid() == in.uid(); });
                             protodata::GiftStaminaResponse out;
                             // The order counts: the friend is noted as given to only when the
                             // other two tests have passed. With no gifts left, or for a stranger,
                             // nothing is marked.
                             if (isFriend && data.giftsLeft > 0 && data.gifted.insert(in.uid()).second) {
                                 --data.giftsLeft;
                                 out.set_issuccess(1);
                             }
                             // Sent on failure as well, so the client shows the right number left.
                             // Starting from 3, a second gift to the same friend leaves it at 2.
                             out.set_giftnum(data.giftsLeft);
                             return ok(out);
                         },
                         true};
    _game[13011] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::MailsRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::MailsResponse out;
                             // Mails already received are sent too, with their mark; they stay in
                             // the box.
                             for (const WorldData::Mail& mail : data.mails)
                                 *out.add_mails() = mail.mail;
                             return ok(out);
                         },
                         true};
    // MailGift: one mail, or every mail of a tab for a negative id; an accepted mail pays its gift once.
    _game[13012] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::MailGiftRequest in;
                             if (!takeSyncedRole(data, request, in))
                                 return CommandReply::error(kBadRequest, "bad role");
                             const int tab = tabOf(in.mailid());
                             protodata::MailGiftResponse out;
                             std::vector<int> furniture;
                             for (WorldData::Mail& mail : data.mails) {
                                 // An ordinary id gives tab 0 and picks the one mail with that id.
                                 // With -2 the sample box yields mails 1 and 2: accepted, they pay
                                 // 100 coins and the furniture 7 twice.
                                 const bool picked =
                                     tab ? tabOfMail(mail.mail) == tab : mail.mail.mailid() == in.mailid();
                                 // The mark is what keeps a repeated receive-all from paying
                                 // again.
                                 if (!picked || mail.mail.havereceive() != 0)
                                     continue;
                                 // Set before the answer is looked at, so a declined mail is
                                 // settled as well and cannot be accepted later.
                                 mail.mail.set_havereceive(1);
                                 if (in.isaccept() == 0)
                                     continue;
                                 data.role.set_money(data.role.money() + mail.money);
                                 for (int id : mail.furniture) {
                                     out.add_furnitureids(id);
                                     furniture.push_back(id);
                                 }
                             }
                             // The furniture of all picked mails is gathered first and written
                             // once. The reply lists the new pieces apart from the role's full
                             // text.
                             std::string owned = data.role.furnitureowned();
                             appendIds(owned, furniture);
                             data.role.set_furnitureowned(owned);
                             out.set_mailid(in.mailid());
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    _game[13013] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::ChangeNameRequest in;
                             // Renames without a charge and without a role in the request; the
                             // paid rename is ChangePlayerInfo. An empty name is refused because
                             // FirstLoadData would take the role for a new one.
                             if (!parse(request, in) || in.newname().empty())
                                 return CommandReply::error(kBadRequest, "bad name");
                             data.role.set_rolename(in.newname());
                             protodata::ChangeNameResponse out;
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    // LikePerson: a praise (1) or a mock (2) once per apartment; a like of a person (0) always counts.
    _game[13024] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::LikePersonRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::LikePersonResponse out;
                             // Looked up for a like of a person too, because the counts at the end
                             // go out whenever that uid has an apartment.
                             WorldData::House* house = houseOf(data, in.uid());
                             if (in.type() == 0) {
                                 ++data.personLikes[in.uid()];
                                 out.set_issuccess(1);
                             } else if (!house || (in.type() != 1 && in.type() != 2)) {
                                 // Type 2 failure: no apartment under this uid, or a kind of like
                                 // that does not exist.
                                 out.set_failtype(2);
                             } else if (!house->likes.insert(static_cast<int>(in.type())).second) {
                                 // Type 1 failure: this kind was given before. Praise and mock are
                                 // remembered apart, so Kit's apartment can go from 4 and 1 to 5
                                 // and 2, and no further through this command.
                                 out.set_failtype(1);
                             } else {
                                 (in.type() == 1 ? house->praise : house->mock) += 1;
                                 out.set_issuccess(1);
                             }
                             if (house) {
                                 out.set_curpraisevalue(house->praise);
                                 out.set_curmockvalue(house->mock);
                             }
                             return ok(out);
                         },
                         true};
}

// Registers what costs money: diamonds, coins, stamina, furniture, gift codes and clothes. Only
// BuyFurniture takes the uploaded role; the others charge or pay the role the world has, so the
// client's own balance does not count for them.
void GameWorld::addPurchaseCommands() {
    // BuyDiamond: an order for the payment platform; the diamonds come with its word (confirmPayment).
    _game[10004] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::BuyDiamondRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             const auto* product = productOf<protodata::DiamondProductData>(
                                 data.rules.diamondproducts(), in.productindex());
                             // Refused before an order number is used.
                             if (!product)
                                 return CommandReply::error(kRefused, "no such product");
                             protodata::BuyDiamondResponse out;
                             // The counter only goes up, so order ids differ even after earlier
                             // orders are settled: "order-1", "order-2".
                             out.set_orderid("order-" + std::to_string(++data.ordersMade));
                             out.set_actid(product->activityid());
                             // The amount is stored with the order and the role is left alone.
                             // Several orders may wait at once, and confirmPayment() takes them
                             // from the front.
                             data.pendingOrders.emplace_back(out.orderid(), product->productdiamond());
                             return ok(out);
                         },
                         true};
    // BuyCoin and BuyStamina: paid in diamonds from the world's role.
    _game[10002] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::BuyCoinRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             const auto* product =
                                 productOf<protodata::CoinProductData>(data.rules.coinproducts(), in.productindex());
                             // The null test comes first, as the price is read from the product.
                             // Having exactly the price is enough, and a refusal leaves the role
                             // unchanged.
                             if (!product || data.role.kvalue() < product->pricediamond())
                                 return CommandReply::error(kRefused, "refused");
                             data.role.set_kvalue(data.role.kvalue() - product->pricediamond());
                             data.role.set_money(data.role.money() + product->productcoin());
                             protodata::BuyCoinResponse out;
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    _game[10003] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::BuyStaminaRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             const auto* product = productOf<protodata::StaminaProductData>(
                                 data.rules.staminaproducts(), in.productindex());
                             // The same rule as for coins: an unknown product and too few diamonds
                             // get the same refusal, and nothing is taken.
                             if (!product || data.role.kvalue() < product->pricediamond())
                                 return CommandReply::error(kRefused, "refused");
                             data.role.set_kvalue(data.role.kvalue() - product->pricediamond());
                             data.role.set_stamina(data.role.stamina() + product->productstamina());
                             protodata::BuyStaminaResponse out;
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    // BuyFurniture: the furniture not owned yet is paid from the role that went up, all of it or nothing; owned
    // pieces are only shown.
    _game[13027] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::BuyFurnitureRequest in;
                             if (!takeSyncedRole(data, request, in))
                                 return CommandReply::error(kBadRequest, "bad role");
                             // Read after the upload, so it is the list the client just sent.
                             std::string owned = data.role.furnitureowned();
                             std::vector<int> bought;
                             // Wider than the role's ints, so a long order cannot overflow while
                             // the prices are added up.
                             long long coins = 0;
                             long long kvalue = 0;
                             for (int id : in.furnitureids()) {
                                 // Skips what is owned and what this request has named before, so
                                 // ids 1 and 1 cost 120 and not 240.
                                 if (holdsId(owned, id) || std::find(bought.begin(), bought.end(), id) != bought.end())
                                     continue;
                                 // An id without a price ends the command in the middle of the
                                 // list. That is harmless for the purchase, because the loop has
                                 // only been adding up and the charge comes after it.
                                 const auto priced = data.furniturePrices.find(id);
                                 if (priced == data.furniturePrices.end())
                                     return CommandReply::error(kBadRequest, "unknown furniture");
                                 coins += priced->second.coins;
                                 kvalue += priced->second.kvalue;
                                 bought.push_back(id);
                             }
                             if (coins > data.role.money() || kvalue > data.role.kvalue())
                                 return CommandReply::error(kBadRequest, "too little money for the furniture");
                             // The sums were just found to be no larger than the balances, so the
                             // results fit an int again. Ids 1 and 3 cost 320: from 500 coins 180
                             // remain and "1,3" joins the list.
                             data.role.set_money(static_cast<int>(data.role.money() - coins));
                             data.role.set_kvalue(static_cast<int>(data.role.kvalue() - kvalue));
                             appendIds(owned, bought);
                             data.role.set_furnitureowned(owned);
                             protodata::BuyFurnitureResponse out;
                             *out.mutable_furnitureids() = in.furnitureids();
                             *out.mutable_showfurnitureids() = in.showfurnitureids();
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    // ReceivePackage: a known gift code pays once.
    _game[13030] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::ReceivePackageRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::ReceivePackageResponse out;
                             auto code = data.giftCodes.find(in.code());
                             if (code != data.giftCodes.end()) {
                                 // Paid and copied into the reply before the entry is erased,
                                 // since `code` points at it. An unknown or used code is answered
                                 // with status 1 but without success.
                                 addReward(data.role, code->second);
                                 *out.mutable_rewards() = code->second;
                                 out.set_issuccess(1);
                                 data.giftCodes.erase(code);
                             }
                             return ok(out);
                         },
                         true};
    // BuyClothes: every listed clothing priced and affordable, or nothing is bought.
    _game[13031] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::BuyClothesRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             int64_t price = 0;
                             bool known = true;
                             for (int64_t id : in.clothesids()) {
                                 auto priced = data.clothesPrices.find(static_cast<int>(id));
                                 // Ids are 64 bits wide and the price table's keys are ints, so
                                 // the key is compared with the full id. `known` stays false after
                                 // the first miss.
                                 known = known && priced != data.clothesPrices.end() && priced->first == id;
                                 // Reads the price only while `known` holds, when `priced` is a
                                 // real entry; an end iterator must not be read.
                                 price += known ? priced->second : 0;
                             }
                             protodata::BuyClothesResponse out;
                             // Pieces 501 and 502 cost 400: with 500 coins both are bought and 100
                             // stay. With one unknown piece in the list, nothing is charged or
                             // added.
                             if (known && price <= data.role.money()) {
                                 data.role.set_money(static_cast<int>(data.role.money() - price));
                                 std::string owned = data.role.clothesowned();
                                 for (int64_t id : in.clothesids()) {
                                     if (!holdsId(owned, static_cast<int>(id)))
                                         appendIds(owned, {static_cast<int>(id)});
                                 }
                                 data.role.set_clothesowned(owned);
                                 out.set_issuccess(1);
                             }
                             // The wardrobe and the balances go out in both cases, and `issuccess`
                             // tells whether they changed.
                             out.set_clothes(data.role.clothesowned());
                             out.set_money(data.role.money());
                             out.set_kvalue(data.role.kvalue());
                             out.set_star(data.role.star());
                             out.set_heart(data.role.heart());
                             return ok(out);
                         },
                         true};
}

// Registers the sign-in calendar and the activities. The day itself is advanced by nextDay(), not
// by a command.
void GameWorld::addDailyCommands() {
    _game[10008] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::DaySignListReqest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::DaySignListResponse out;
                             // The place in the reward list, counted from 0 and not a day of the
                             // month.
                             out.set_signday(data.signDay);
                             for (const protodata::DaySignRewardData& reward : data.signRewards)
                                 *out.add_daysignrewardlist() = reward;
                             return ok(out);
                         },
                         true};
    // SignReward: today's cell pays once (state 1); a second claim of the same day is answered as the first was
    // (state 1, the role as it is), without paying again.
    _game[10009] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::DaySignRewarRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::DaySignRewarResponse out;
                             const size_t cell = static_cast<size_t>(data.signDay);
                             // The cell is checked against the list because edit() can shorten it.
                             // If it is out of range, nothing is paid, and unless today is already
                             // signed the state stays unset.
                             if (!data.signedToday && cell < data.signRewards.size()) {
                                 const protodata::DaySignRewardData& reward = data.signRewards[cell];
                                 data.role.set_kvalue(data.role.kvalue() + reward.diamond());
                                 data.role.set_money(data.role.money() + reward.coin());
                                 data.role.set_stamina(data.role.stamina() + reward.stamina());
                                 data.signedToday = true;
                                 // A later login today finds the reward taken.
                                 data.firstLoadSignState = 1;
                                 out.set_daysignrewardstate(1);
                             } else if (data.signedToday) {
                                 out.set_daysignrewardstate(1);
                             }
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
    _game[13028] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::ActivitiesRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::ActivitiesResponse out;
                             for (const protodata::ActivitiesDataPro& activity : data.activities)
                                 *out.add_activitiesdatas() = activity;
                             return ok(out);
                         },
                         true};
    // JoinActivities: action 1 joins (state 2), action 2 hands the task in (state 3, the reward paid); an
    // unknown activity, or one already past that step, is no success.
    _game[13029] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::JoinActivitiesRequest in;
                             if (!takeSyncedRole(data, request, in))
                                 return CommandReply::error(kBadRequest, "bad role");
                             protodata::JoinActivitiesResponse out;
                             for (protodata::ActivitiesDataPro& activity : data.activities) {
                                 if (activity.id() != in.actid())
                                     continue;
                                 // Other actions give 0 and change nothing.
                                 const int next = in.taskaction() == 1 ? 2 : in.taskaction() == 2 ? 3 : 0;
                                 // The state can only rise. For the errand in state 1, action 1
                                 // makes it 2; a second join fails as 2 is not below 2. Action 2
                                 // then makes it 3 and pays 50 coins, once. It works from state 1
                                 // as well, without a join.
                                 if (next != 0 && activity.actstate() < next) {
                                     activity.set_actstate(next);
                                     out.set_issuccess(1);
                                     if (next == 3) {
                                         *out.mutable_rewards() = data.activityReward;
                                         // Pays from the reply's copy, so what the client is told
                                         // and what the role gets are the same.
                                         addReward(data.role, out.rewards());
                                     }
                                 }
                                 *out.mutable_activitiesdata() = activity;
                             }
                             *out.mutable_roledata() = roleNow(data);
                             return ok(out);
                         },
                         true};
}

// Registers a second way in at the gateway, next to the one in addGatewayCommands(), and the game
// commands for guest data and account binding.
void GameWorld::addAccountCommands() {
    // The account layer at the gateway: the server list, a gateway login with its server, a user login.
    _gateway[10010] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                                protodata::ServerListRequest in;
                                if (!parse(request, in))
                                    return CommandReply::error(kBadRequest, "bad request");
                                protodata::ServerListResponse out;
                                // The same list and fields the gateway login sends, but no account
                                // is asked for.
                                for (const protodata::ServerInfo& server : data.servers)
                                    *out.add_servers() = server;
                                out.set_serveridbefore(data.serverIdBefore);
                                out.set_clothesstr(data.clothesStr);
                                return ok(out);
                            },
                            false};
    _gateway[10011] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                                protodata::LoginGatewayRequest in;
                                if (!parse(request, in))
                                    return CommandReply::error(kBadRequest, "bad request");
                                const bool listed = std::any_of(
                                    data.servers.begin(), data.servers.end(),
                                    [&in](const protodata::ServerInfo& s) { return s.serverid() == in.serverid(); });
                                protodata::LoginGatewayResponse out;
                                // Does the work of LoginGW and NotifyGW in one command, so
                                // LoginClient accepts the account afterwards. A wrong account or
                                // an unlisted server is answered with an unset `isverify` and not
                                // with an error.
                                if (isAccount(data, in.clientinfo()) && listed) {
                                    data.gatewayLogins.insert(data.userName);
                                    data.notified[data.userName] = in.serverid();
                                    // The account's next gateway login names this server as the one used before.
                                    data.serverIdBefore = in.serverid();
                                    out.set_isverify(1);
                                }
                                return ok(out);
                            },
                            false};
    _gateway[10000] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                                protodata::LoginRequest in;
                                if (!parse(request, in))
                                    return CommandReply::error(kBadRequest, "bad request");
                                if (!isAccount(data, in.clientinfo()))
                                    return CommandReply::error(kUnknownAccount, "unknown account");
                                // Goes into the same list as the tokens of LoginClient, so the
                                // numbering is shared and the game server accepts it too.
                                data.tokens.push_back("tok-" + std::to_string(data.tokens.size() + 1) + "-" + data.uId);
                                protodata::LoginResponse out;
                                out.set_tokenstr(data.tokens.back());
                                *out.mutable_achievedata() = data.rules.achievedata();
                                *out.mutable_fanslevelruledatas() = data.rules.fanslevelruledatas();
                                out.set_chatid(data.chatId);
                                out.set_uid(data.uId);
                                return ok(out);
                            },
                            false};
    // Guest data: kept as given, handed back; binding replaces the account's other id.
    for (int cmdId : {10005, 10006}) {
        // Both ids get the same handler, which replaces the stored text as a whole and sends back
        // what it now has.
        _game[cmdId] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                                 // Both forms carry just the text, in the same field.
                                 protodata::GostUserDataRequest in;
                                 if (!parse(request, in))
                                     return CommandReply::error(kBadRequest, "bad request");
                                 data.guestData = in.rolegost();
                                 protodata::GostUserDataResponse out;
                                 out.set_rolegost(data.guestData);
                                 return ok(out);
                             },
                             true};
    }
    _game[10007] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::ReductionGostUserDataRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::ReductionGostUserDataResponse out;
                             // Reading does not use the text up; it stays until the next save.
                             out.set_rolegost(data.guestData);
                             return ok(out);
                         },
                         true};
    _game[10012] = Entry{[](WorldData& data, const ReceivedRequest& request) {
                             protodata::BindAccountRequest in;
                             if (!parse(request, in))
                                 return CommandReply::error(kBadRequest, "bad request");
                             protodata::BindAccountResponse out;
                             // The request has to name the id now bound. An outdated one, or an
                             // empty new id, changes nothing; so does repeating a binding that
                             // worked, unless both ids are the same.
                             if (in.otherid() == data.otherId && !in.newotherid().empty()) {
                                 data.otherId = in.newotherid();
                                 out.set_issuccess(1);
                             }
                             // The id in force is sent either way, so a refused client learns
                             // which one holds.
                             out.set_newotherid(data.otherId);
                             return ok(out);
                         },
                         true};
}

// Adds more mails and friends to the sample for lists that need several pages or tabs. It takes
// the lock because the world may be serving already. It appends, so a second call would add the
// same ids again.
void GameWorld::addSocialSample() {
    std::lock_guard<std::mutex> lock(_mutex);
    WorldData& data = _data;
    // Mails of the other types: a reward mail with coins and furniture, a friend request, a plain notice, a
    // type no tab shows.
    addMail(data, 5, 0, 50, {301, 302});
    // With the reward mail before it, these four cover all outcomes of tabOfMail(): mail 5 goes to
    // the rewards, 6 to the requests, 7 has no gift and is a notice, and 8 belongs to no tab.
    addMail(data, 6, 1, 0, {});
    addMail(data, 7, 3, 0, {});
    addMail(data, 8, 6, 0, {});
    // 23 more player friends make 25 (every third with an apartment, every fourth a date partner).
    for (int i = 0; i < 23; ++i) {
        protodata::PlayerDataPro record;
        // The uids run from 2000 to 2022, clear of the players and friends fillDefaults() made.
        const int uid = 2000 + i;
        record.set_uid(uid);
        record.set_playname("Friend " + std::to_string(i + 1));
        record.set_friendtype(i % 4 == 0 ? 1 : 2);
        record.set_fans(100 * (i + 1));
        record.set_goodoptional(10 * i);
        record.set_socialstatus(50 * i);
        record.set_rank(30 + i);
        record.set_sex(i % 2);
        // True for 0, 3 and so on up to 21, so eight friends have apartments, numbered 60 to 81.
        // The number is added before the record is copied into the house, so the owner there and
        // the friend in the list show the same one.
        if (i % 3 == 0) {
            record.add_houseids(60 + i);
            WorldData::House house;
            house.owner = record;
            house.houseId = 60 + i;
            data.houses[uid] = house;
        }
        data.friends.push_back(record);
    }
}

} // namespace standin
