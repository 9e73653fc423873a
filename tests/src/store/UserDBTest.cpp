// The player store: the rules of its amounts, the listeners, the lists, and the role data both ways.

#include "src/store/UserDB.h"

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/HandlerGame.h"
#include "src/store/ManagerUserDataDes.h"
#include "tests/src/store/StoreFixture.h"

namespace {

// Notes every call it gets.
class RecordingListener : public UserDB::Listener {
public:
    virtual ~RecordingListener() = default;
    // Keeps the pointer and not a copy, so a test can check by address which record it was handed,
    // and reads amounts as they are now, not as they were at the tick.
    void onUserDataChange(UserData* data) override { records.push_back(data); }
    void onUserDataChangeError(UserDataChangeErrType kind) override { errors.push_back(kind); }

    std::vector<UserData*> records;
    // Kinds are stored as plain int, so a whole run of errors can be compared with one expected
    // list, order included.
    std::vector<int> errors;
};

// Releases itself on its first tick.
class LeavingListener : public UserDB::Listener {
public:
    virtual ~LeavingListener() = default;
    void onUserDataChange(UserData* data) override {
        (void)data;
        ++ticks;
        // Runs while the store is still handing out the tick, so the store's loop has to cope with
        // a listener list that shrinks under it.
        UserDB::getInstance()->releaseListener(this);
    }
    int ticks = 0;
};

// Shared ground for the store tests: every test starts with the store and its current record at
// hand, and can ask which sounds the rules played.
class UserDBTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so the two pointers below are taken from the state it
        // leaves behind.
        StoreTest::SetUp();
        users = UserDB::getInstance();
        user = users->getUserData(0);
    }
    // The paths of the sound effects played so far.
    static std::vector<std::string> effects() {
        // Filters the audio engine's recorded calls down to effects, in the order they were
        // played. Calls pile up until clearCalls, so a test that counts per case has to clear
        // first.
        std::vector<std::string> paths;
        for (const engine::AudioCall& call :
             engine::AudioEngine::getInstance()->callsOf(engine::AudioCallKind::PlayEffect))
            paths.push_back(call.path);
        return paths;
    }

    UserDB* users = nullptr;
    // Fetched once in SetUp. After clearData the store works on a new record, so a test that logs
    // out must read that one instead of this pointer.
    UserData* user = nullptr;
};

const std::string kLevelUp = "effect_music/shengji01.mp3";
const std::string kSpend = "effect_music/huafei_kv.mp3";

TEST_F(UserDBTest, NewRecordHoldsTheDefaults) {
    // The argument does not select a record: 7 and 0 give the same pointer.
    EXPECT_EQ(users->getUserData(7), users->getUserData(0));
    EXPECT_EQ(user->getcur_location(), 13);
    EXPECT_EQ(user->getcur_scene_id(), 13);
    EXPECT_EQ(user->getcur_main_task_id(), 1);
    EXPECT_EQ(user->getcur_child_task_id(), -1);
    EXPECT_EQ(user->getmoney(), 0);
    EXPECT_EQ(user->getdes(), "");
}

// Reaching the maximum is enough for a level: 100 + 61 = 161 stays below 162 and is simply added,
// while 100 + 62 = 162 gives level 3 with exp 0 and a new maximum of 320. Whatever goes beyond the
// maximum is dropped, so a gain of 5000 ends in the same state as a gain of 62.
TEST_F(UserDBTest, ExperienceGivesAtMostOneLevelPerGain) {
    struct Case {
        const char* why;
        int exp, maxExp, level, gain;
        int wantLevel, wantExp, wantMaxExp;
    };
    const Case cases[] = {
        {"below the maximum: plain addition", 100, 162, 2, 61, 2, 161, 162},
        {"exactly at the maximum: a level, exp 0", 100, 162, 2, 62, 3, 0, 320},
        {"several levels' worth: still one level", 0, 162, 2, 5000, 3, 0, 320},
        {"level 9 to 10", 0, 1271, 9, 1271, 10, 0, 1430},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Without this, the sounds of earlier cases would be counted in the size check below.
        engine::AudioEngine::getInstance()->clearCalls();
        user->setexp(c.exp);
        user->setmax_exp(c.maxExp);
        user->setlevel(c.level);
        users->addExp(c.gain);
        EXPECT_EQ(user->getlevel(), c.wantLevel);
        EXPECT_EQ(user->getexp(), c.wantExp);
        EXPECT_EQ(user->getmax_exp(), c.wantMaxExp);
        // The sound is tied to the level: one when it rises, none for plain addition.
        EXPECT_EQ(effects().size(), c.wantLevel > c.level ? 1u : 0u);
    }
    // Holds just the last case's sound, since the calls were cleared at the start of each round;
    // that case goes from level 9 to 10.
    EXPECT_EQ(effects(), std::vector<std::string>{kLevelUp});
}

// The cap limits what a gain may reach but never takes stamina away. 14 + 5 would be 19 and stops
// at 15, while 20 is over the cap already and stays 20 instead of dropping to 15.
TEST_F(UserDBTest, StaminaCapLowersNothing) {
    struct Case {
        const char* why;
        int stamina, cap, gain;
        // Passed on as the second argument of addStamina; true lets the gain pass the maximum, so
        // 14 + 5 gives 19.
        bool uncapped;
        int want;
    };
    const Case cases[] = {
        {"capped at the maximum", 14, 15, 5, false, 15},
        {"above the cap already: stays", 20, 15, 5, false, 20},
        {"below the cap: adds", 5, 15, 5, false, 10},
        {"uncapped reward", 14, 15, 5, true, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        user->setstamina(c.stamina);
        user->setmax_stamina(c.cap);
        users->addStamina(c.gain, c.uncapped);
        EXPECT_EQ(user->getstamina(), c.want);
    }
}

TEST_F(UserDBTest, SpendsReportTheirKindWhenShort) {
    // Two listeners, to show that a refused spend is reported to both and not just to the first
    // one registered.
    RecordingListener first, second;
    users->registerListener(&first);
    users->registerListener(&second);
    user->setmoney(50);
    user->setstamina(3);
    user->setkValue(7);

    EXPECT_TRUE(users->delMoney(50)); // exactly the balance
    EXPECT_EQ(user->getmoney(), 0);
    // A refused spend takes nothing, not even the part that could be paid; the balance is read
    // again after it.
    EXPECT_FALSE(users->delMoney(1));
    EXPECT_EQ(user->getmoney(), 0);
    EXPECT_FALSE(users->delStamina(4));
    EXPECT_EQ(user->getstamina(), 3);
    EXPECT_TRUE(users->delKValue(7));
    EXPECT_FALSE(users->delKValue(1));
    EXPECT_EQ(user->getkValue(), 0);

    // One entry for each refused spend, in the order they were made. The two spends that succeed
    // leave no entry.
    const std::vector<int> kinds = {UserDataChangeErr_Money, UserDataChangeErr_Stamina, UserDataChangeErr_KValue};
    EXPECT_EQ(first.errors, kinds);
    EXPECT_EQ(second.errors, kinds);
    EXPECT_EQ(effects(), std::vector<std::string>{kSpend}); // the successful premium spend only
    // The listeners are locals and the store holds their addresses, so they have to be released
    // before the test returns.
    users->releaseListener(&first);
    users->releaseListener(&second);
}

TEST_F(UserDBTest, FansNeverGoBelowZero) {
    user->setFans(40);
    // Landing exactly on 0 already writes the log line: it is checked here, before the next call
    // tries to go below.
    users->addFans(-40);
    EXPECT_EQ(users->getFans(), 0);
    EXPECT_TRUE(log().contains("---UserDB::addFans-------fans is 0"));
    users->addFans(-5);
    EXPECT_EQ(users->getFans(), 0);
    // The floor leaves no debt behind: after the refused -5, a gain of 12 gives 12 and not 7.
    users->addFans(12);
    EXPECT_EQ(users->getFans(), 12);
    users->setFans(-3); // no floor of its own
    EXPECT_EQ(users->getFans(), -3);
}

TEST_F(UserDBTest, PlainSettersAndTheirGuards) {
    // Ids below 1 are ignored, so both calls leave the id at 0. A positive id is stored.
    users->setYYUID(0);
    users->setYYUID(-5);
    EXPECT_EQ(users->getYYUID(), 0);
    users->setYYUID(9);
    EXPECT_EQ(users->getYYUID(), 9);

    user->setkValue(-2); // kept, and logged
    EXPECT_EQ(user->getkValue(), -2);
    EXPECT_TRUE(log().contains("kvalue data error"));

    // Medals behave as a set and furniture as a plain list: the same medal twice is kept once, the
    // same piece of furniture twice is kept twice.
    users->addMedals(4);
    users->addMedals(4);
    EXPECT_EQ(*users->getMedals(), std::vector<int>{4});
    users->addFurnitureHave(3);
    users->addFurnitureHave(3);
    EXPECT_EQ(users->getFurnitureHave(), (std::vector<int>{3, 3}));
}

TEST_F(UserDBTest, OwnedClothesAndFurnitureTexts) {
    users->addClothesOwnd(5); // an empty list gives ",5", read as one entry
    EXPECT_EQ(users->getColthesOwnd(), ",5");
    // A repeated id is not appended, which is why the text below holds a single 5.
    users->addClothesOwnd(5);
    users->addClothesOwnd(12);
    EXPECT_EQ(users->getColthesOwnd(), ",5,12");
    EXPECT_TRUE(users->checkHasOwndClothes(12));
    // Entries are compared whole: the text ",5,12" contains the character 1, but no entry equal to
    // 1.
    EXPECT_FALSE(users->checkHasOwndClothes(1));

    users->setFurnitureOwnd("1,2");
    // An empty text adds nothing, not even a comma; otherwise the result would be "1,2,,7".
    users->addFurnitureOwnd("");
    users->addFurnitureOwnd("7");
    EXPECT_EQ(users->getfurnitureOwnd(), "1,2,7");
}

TEST_F(UserDBTest, EveryTickHandsTheRecordToEachListenerOnce) {
    RecordingListener kept;
    LeavingListener leaving;
    // Registered first on purpose: when it leaves during the first tick, the listener behind it
    // moves up, and a loop that goes on by index would skip that one.
    users->registerListener(&leaving);
    users->registerListener(&kept);
    // A second registration of the same listener has no effect. If it counted, two ticks would
    // leave four records instead of two.
    users->registerListener(&kept);
    users->releaseListener(nullptr); // not registered: nothing happens
    users->updateUser(0.02f);
    users->updateUser(0.02f);
    EXPECT_EQ(leaving.ticks, 1);
    EXPECT_EQ(kept.records, (std::vector<UserData*>{user, user})); // not skipped by the one that left
    users->releaseListener(&kept);
}

// Log-out starts a new record but keeps the listeners and what the Part keeps.
TEST_F(UserDBTest, ClearDataKeepsListenersAndTheKeptLists) {
    RecordingListener listener;
    users->registerListener(&listener);
    // A non-zero amount, so the 0 read after the log-out can only come from a fresh record.
    user->setmoney(99);
    users->addMedals(2);
    users->setRentValue(30);
    users->sethaveUnreadMail(3);
    users->setgarbageIds({1, 2});
    protodata::ShareDataPro share;
    users->setshareData(share);
    protodata::VisitorPeople visitor;
    users->setvisitorPeople(&visitor);

    users->clearData();
    // The tick does two jobs: it proves the listener is still registered, and it delivers the new
    // record for the checks below.
    users->updateUser(0.02f);
    ASSERT_EQ(listener.records.size(), 1u);
    EXPECT_NE(listener.records[0], nullptr);
    EXPECT_EQ(listener.records[0]->getmoney(), 0);
    // Medals and the rent value survive the log-out; unread mail, garbage ids, share data and the
    // visitor go back to empty.
    EXPECT_EQ(*users->getMedals(), std::vector<int>{2});
    EXPECT_EQ(users->getRentValue(), 30);
    EXPECT_EQ(users->gethaveUnreadMail(), 0);
    EXPECT_TRUE(users->getgarbageIds().empty());
    EXPECT_EQ(users->getshareData(), nullptr);
    EXPECT_EQ(users->getvisitorPeople(), nullptr);
    users->releaseListener(&listener);
}

// ---- role data -------------------------------------------------------------------------------

class RoleDataTest : public UserDBTest {
protected:
    void SetUp() override {
        UserDBTest::SetUp();
        // The upload looks up the scenery type of the player's location, so the table needs a row
        // for location 11, the one fullRole puts the player at.
        useDatabase("CREATE TABLE location (id INTEGER PRIMARY KEY, name TEXT, scenery_type INTEGER);"
                    "INSERT INTO location VALUES (11, 'Pier', 3);");
    }
    static protodata::RoleData fullRole() {
        protodata::RoleData role;
        // The 64-bit operand is needed because shifting a 32-bit int by 32 is undefined. The value
        // is 21474836557, of which the record keeps 77.
        role.set_roleid((int64_t{5} << 32) | 77);
        role.set_rolename("Mira");
        role.set_money(120);
        role.set_stamina(40); // above the cap: kept
        role.set_kvalue(8);
        role.set_level(7);
        role.set_exp(30);
        role.set_star(2);
        role.set_heart(3);
        role.set_fans(500);
        role.set_des("OD2;");
        role.set_cur_scene_id(11);
        role.set_cur_main_task_id(6);
        role.set_cur_child_task_id(2);
        role.set_clothes("1,2");
        role.set_time(1800000000);
        role.set_locrecord("11!x^");
        role.set_staminatime(1799999000);
        role.set_clothesowned("1,2,3");
        role.set_furnitureowned("4");
        role.set_nextmaintaskid(7);
        role.set_assets(11);
        role.set_socialstatus(12);
        // Deliberately not in ascending order, so a copy that sorts the medals would be noticed.
        role.add_medals(3);
        role.add_medals(1);
        role.set_sex(1);
        role.set_rank(9);
        role.set_curpraisevalue(5);
        role.set_curmockvalue(6);
        // Set explicitly, so the field is present with value 0: the local id has to be kept
        // because of the value, not because the field is absent.
        role.set_yyuid(0);
        role.set_totalbuydiamond(60);
        return role;
    }
    // A save file in the writable folder.
    std::string saveFile(const std::string& name) {
        const std::string path = writablePath() + name;
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before the path is returned.
        std::ofstream(path) << "save";
        return path;
    }
    static bool exists(const std::string& path) { return std::ifstream(path).good(); }
};

TEST_F(RoleDataTest, DownOverwritesTheRecordAndDerivesTheCaps) {
    // Local values that role data treats differently: the id 44 must survive the id 0 from the
    // server, while medal 9 must be replaced and not joined by the new ones.
    user->setYYUid(44);
    users->addMedals(9);
    const protodata::RoleData role = fullRole();
    users->setRoleData(&role);

    EXPECT_EQ(user->getRoleId(), 77); // the low 32 bits
    EXPECT_EQ(user->getname(), "Mira");
    EXPECT_EQ(user->getstamina(), 40);
    // The server's scene id goes into the location, and the record's own scene id keeps its
    // default.
    EXPECT_EQ(user->getcur_location(), 11);
    EXPECT_EQ(user->getcur_scene_id(), 13); // left alone
    EXPECT_EQ(user->getcur_child_task_id(), 2);
    EXPECT_EQ(user->getsystime(), 1800000000);
    EXPECT_EQ(user->getlocRecord(), "11!x^");
    EXPECT_EQ(user->getGender(), 1);
    EXPECT_EQ(user->getrank(), 9);
    EXPECT_EQ(user->getCurTotalBuyDiamond(), 60);
    EXPECT_EQ(user->getYYUid(), 44); // 0 keeps the local id
    // Derived from the level, as the message carries no caps: 7 + 15 = 22. The stamina of 40 is
    // not cut down to it.
    EXPECT_EQ(user->getmax_stamina(), 22);
    EXPECT_EQ(user->getmax_exp(), 954);
    EXPECT_EQ(TimeManager::getInstance()->getCurTime(), 1800000000);
    EXPECT_EQ(*users->getMedals(), (std::vector<int>{3, 1}));
    EXPECT_TRUE(effects().empty()); // no level-up sound: the rules are bypassed

    const protodata::RoleData bare; // absent fields are copied as 0 and ""
    users->setRoleData(&bare);
    EXPECT_EQ(user->getmoney(), 0);
    EXPECT_EQ(user->getname(), "");
    EXPECT_TRUE(users->getMedals()->empty());

    // A null role is ignored, so the record stays as the bare role left it.
    users->setRoleData(nullptr);
    EXPECT_EQ(user->getmoney(), 0);
}

// Caps derived from a level at either end of the int range stay at that end instead of overflowing.
TEST_F(RoleDataTest, CapsOfAnExtremeLevelClampToTheIntRange) {
    // The stamina cap is the level plus 15. The experience cap grows by about 158.5 a level (320
    // at level 3, 954 at level 7), so at level 13550000 it would be near 2147675000, above INT_MAX
    // at 2147483647, while the stamina cap still fits.
    struct Case {
        int level;
        int maxStamina;
        int maxExp;
    } cases[] = {
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN},
        {13550000, 13550015, INT_MAX}, // the experience cap passes the range first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        protodata::RoleData role;
        role.set_level(c.level);
        users->setRoleData(&role);
        EXPECT_EQ(user->getmax_stamina(), c.maxStamina);
        EXPECT_EQ(user->getmax_exp(), c.maxExp);
    }
}

// Progress read after new role data sees the server's text.
TEST_F(RoleDataTest, NewRoleDataReachesTheProgressText) {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    // Read once before the role data arrives, so progress text that was parsed now and kept would
    // still answer 4 at the end.
    EXPECT_EQ(des->getCurScenePointerType(), 4);
    const protodata::RoleData role = fullRole();
    users->setRoleData(&role);
    EXPECT_EQ(des->getCurScenePointerType(), 2);
}

TEST_F(RoleDataTest, DownDeletesTheSaveFileOfTheCurrentAccountOnly) {
    // Server id and user id together make the file name: 3 and "u1" give "udata3_u1.m". The second
    // file differs in the server number alone.
    ClientInfoDB::getInstance()->setserverIdBefore(3);
    ClientInfoDB::getInstance()->setuId("u1");
    const std::string mine = saveFile("udata3_u1.m");
    const std::string otherServer = saveFile("udata4_u1.m");
    const protodata::RoleData role = fullRole();
    HandlerGame::getInstance(); // the command client deletes it when told a role was written

    users->setRoleData(&role); // logged out: the file stays
    EXPECT_TRUE(exists(mine));
    // The same role is applied again with just the login flag changed, so the flag alone decides
    // about the delete.
    GameManager::getInstance()->setIsLogin(true);
    users->setRoleData(&role);
    EXPECT_FALSE(exists(mine));
    EXPECT_TRUE(exists(otherServer));
    EXPECT_TRUE(log().contains("delete userdata success paht="));
}

// A user id from the gateway never makes the delete reach outside the writable folder.
TEST_F(RoleDataTest, SaveFileNameStaysInTheWritableFolder) {
    const std::string outside = saveFile("../udata3_x.m");
    ClientInfoDB::getInstance()->setserverIdBefore(3);
    // Put into the name pattern, this id gives "udata3_/../../udata3_x.m", which climbs out of the
    // writable folder and lands on the file created above.
    ClientInfoDB::getInstance()->setuId("/../../udata3_x");
    GameManager::getInstance()->setIsLogin(true);
    const protodata::RoleData role = fullRole();
    users->setRoleData(&role);
    EXPECT_TRUE(exists(outside));
    // An id that holds path parts gets an empty name instead of a path; a plain id gets the usual
    // one.
    EXPECT_EQ(HandlerGame::getInstance()->getSaveFileFullName(3, "/../x"), "");
    EXPECT_EQ(HandlerGame::getInstance()->getSaveFileFullName(3, "u1"), writablePath() + "udata3_u1.m");
}

TEST_F(RoleDataTest, UpCarriesTheLocalStateWithoutTheServerOnlyFields) {
    const protodata::RoleData down = fullRole();
    users->setRoleData(&down);
    // A local change after the download, so 120 + 5 = 125 shows that the upload reads the record
    // and does not echo the server's message.
    users->addMoney(5);
    GameManager::getInstance()->setPayKey(true);

    protodata::RoleData up;
    users->upLoadRoleData(&up);
    EXPECT_EQ(up.money(), 125);
    EXPECT_EQ(up.rolename(), "Mira");
    // Taken from the location, the reverse of the download; the record's own scene id is still 13.
    EXPECT_EQ(up.cur_scene_id(), 11);
    EXPECT_EQ(up.scenerytype(), 3); // the scenery type of location 11
    EXPECT_TRUE(up.lockkey());
    EXPECT_EQ(up.des(), "OD2;");
    EXPECT_EQ(up.sex(), 1);
    EXPECT_EQ(up.staminatime(), 1799999000);
    EXPECT_FALSE(up.has_roleid());
    EXPECT_FALSE(up.has_time());
    // A repeated field has no presence flag, so its size tells that no medals were sent.
    EXPECT_EQ(up.medals_size(), 0);
    EXPECT_FALSE(up.has_rank());
    EXPECT_FALSE(up.has_assets());
    EXPECT_FALSE(up.has_socialstatus());
    EXPECT_FALSE(up.has_totalbuydiamond());
    EXPECT_FALSE(up.has_yyuid()); // YYUid 0

    users->setYYUID(31);
    // A fresh message, so the id found in it can only come from this upload.
    protodata::RoleData again;
    users->upLoadRoleData(&again);
    EXPECT_EQ(again.yyuid(), 31);
}

} // namespace
