#pragma once
// Talk tests on the engine harness: a content database, task texts and content files written for the test,
// stores and login rules set in code, the random shim scripted, and the tree read back as JSON text.
//
// Task texts default to "T<id>" for every id 1 to 60 (an id mapped to "" is left out, so it reads empty);
// the phone-talk file has items 0 to 9 with one sub-item each (see `phoneTalk`). Files and texts must be
// written before the first talk: the text and content stores load on first use.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/data/JsonNode.h"
#include "engine/data/JsonWriter.h"
#include "proto/base.data.pb.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/dialogue/TalkDB.h"
#include "src/store/BaseDB.h"
#include "src/store/LoginDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace dialogue_test {

// The script's marks as an inserted text shows them.
const char* const kSafeHash = "＃";
const char* const kSafeTilde = "～";
const char* const kSafeAt = "＠";

class TalkTest : public store_test::StoreTest {
protected:
    // The content database (tables talk, talk_male, passerby_talk and location, made on the first call),
    // then `sql`.
    void database(const std::string& sql = "") {
        useDatabase("BEGIN; CREATE TABLE IF NOT EXISTS talk (id INTEGER PRIMARY KEY, data TEXT);"
                    "CREATE TABLE IF NOT EXISTS talk_male (id INTEGER PRIMARY KEY, data TEXT);"
                    "CREATE TABLE IF NOT EXISTS passerby_talk (talk_type INTEGER, talk_id INTEGER, talk_content TEXT);"
                    "CREATE TABLE IF NOT EXISTS location (id INTEGER PRIMARY KEY, name TEXT, price INTEGER,"
                    " unlock_lv INTEGER, scenery_type INTEGER, scenery_id INTEGER, scenery_music TEXT, record TEXT,"
                    " data TEXT);" +
                    sql + "COMMIT;");
    }

    // Task texts 1 to 60 as "T<id>", with `texts` in place of the defaults ("" leaves the id out).
    void taskTexts(const std::map<int, std::string>& texts = {}) {
        std::map<int, std::string> all;
        for (int id = 1; id <= 60; ++id)
            all[id] = "T" + std::to_string(id);
        for (const auto& text : texts)
            all[text.first] = text.second;
        std::string sql = "BEGIN; DROP TABLE IF EXISTS tb_text; DROP TABLE IF EXISTS task_text;"
                          "DROP TABLE IF EXISTS tb_prompt;"
                          "CREATE TABLE tb_text (id INTEGER, text TEXT);"
                          "CREATE TABLE task_text (id INTEGER, text TEXT);"
                          "CREATE TABLE tb_prompt (id INTEGER, text TEXT);"
                          "INSERT INTO tb_prompt VALUES (1, 'Tip');";
        for (const auto& text : all) {
            if (!text.second.empty())
                sql +=
                    "INSERT INTO task_text VALUES (" + std::to_string(text.first) + ", " + quoted(text.second) + ");";
        }
        sql += "COMMIT;";
        ASSERT_TRUE(BaseDB::executeSql(writablePath() + "textDB.db3", sql, nullptr));
    }

    // A content file {"root": {"item": [...]}} below res/, items as (id, sub-item texts) with sub-item ids
    // from 0 and the texts under `attribute`.
    void contentFile(const std::string& path, const std::map<int, std::vector<std::string>>& items,
                     const char* attribute) {
        engine::JsonWriter w;
        w.beginObject().key("root").beginObject().key("item").beginArray();
        for (const auto& item : items) {
            w.beginObject().key("id").value(std::to_string(item.first)).key("item").beginArray();
            for (size_t sub = 0; sub < item.second.size(); ++sub)
                w.beginObject().key("id").value(std::to_string(sub)).key(attribute).value(item.second[sub]).endObject();
            w.endArray().endObject();
        }
        w.endArray().endObject().endObject();
        writeResource(path, w.text());
    }

    // The phone talk: 0 "Hello", 1 to 3 "Job<k> ~S", 4 to 6 "Party<k> ~N ~S", 7 "Deal ~S", 8 "Sure?",
    // 9 "Bye"; `changes` replaces items.
    void phoneTalk(const std::map<int, std::vector<std::string>>& changes = {}) {
        std::map<int, std::vector<std::string>> items = {
            {0, {"Hello"}},        {1, {"Job1 ~S"}},      {2, {"Job2 ~S"}}, {3, {"Job3 ~S"}}, {4, {"Party4 ~N ~S"}},
            {5, {"Party5 ~N ~S"}}, {6, {"Party6 ~N ~S"}}, {7, {"Deal ~S"}}, {8, {"Sure?"}},   {9, {"Bye"}}};
        for (const auto& change : changes)
            items[change.first] = change.second;
        contentFile("xml/phoneTalk.json", items, "content");
    }

    // ---- rules and records ---------------------------------------------------------------------
    static void fansLevel(int id, int fansData) {
        protodata::FansLevelRuleDataPro rule;
        rule.set_id(id);
        rule.set_rule("L" + std::to_string(id));
        rule.set_fansdata(fansData);
        std::vector<protodata::FansLevelRuleDataPro*> rules = LoginDB::getInstance()->getlevelRuleDataVec();
        rules.push_back(&rule);
        LoginDB::getInstance()->setlevelRuleDataVec(rules);
    }
    // Appends a non-player character to the login cache.
    static void addCharacter(const protodata::PlayerDataPro& record) {
        std::vector<protodata::PlayerDataPro*> npcs = LoginDB::getInstance()->getNPCDataProVec();
        protodata::PlayerDataPro copy = record;
        npcs.push_back(&copy);
        LoginDB::getInstance()->setNPCDataProVec(npcs);
    }
    // Appends a date-love rule to the login cache.
    static void addDateLove(const protodata::DateLoveDataPro& rule) {
        std::vector<protodata::DateLoveDataPro*> rules = LoginDB::getInstance()->getdateLoveDataVec();
        protodata::DateLoveDataPro copy = rule;
        rules.push_back(&copy);
        LoginDB::getInstance()->setdateLoveDataVec(rules);
    }
    // Fans levels 0 to 5 up to 100, 1000, 2000, 3000, 4000, 5000 fans (5000 and above: level 5).
    static void fansLevels() {
        const int bounds[] = {100, 1000, 2000, 3000, 4000, 5000};
        for (int id = 0; id < 6; ++id)
            fansLevel(id, bounds[id]);
    }
    static protodata::PunishmentDataPro punishment(int id, int time, int grade) {
        protodata::PunishmentDataPro rule;
        rule.set_id(id);
        rule.set_time(time);
        rule.set_grade(grade);
        return rule;
    }
    static void punishments(std::vector<protodata::PunishmentDataPro> rules) {
        std::vector<protodata::PunishmentDataPro*> pointers;
        for (protodata::PunishmentDataPro& rule : rules)
            pointers.push_back(&rule);
        LoginDB::getInstance()->setpunishmentDataVec(pointers);
    }
    // What the branch-job call reads besides the task texts: the phone talk, fans levels 0 to 5, grade -1
    // rules first (the first one counts), then the bands 0-2, 3-5 and 6-8 by grade, party person 7 "Rex",
    // 50 fans and the clock at 100000.
    void branchCallRules() {
        phoneTalk();
        fansLevels();
        punishments({punishment(10, 900, -1), punishment(11, 950, -1), punishment(0, 100, 0), punishment(1, 110, 1),
                     punishment(2, 120, 2), punishment(3, 300, 0), punishment(4, 310, 1), punishment(6, 600, 0),
                     punishment(8, 620, 2)});
        protodata::PlayerDataPro rex = person(7, "Rex");
        LoginDB::getInstance()->setNPCPrytyDataProVec({&rex});
        setFans(50);
        TimeManager::getInstance()->setCurTime(100000);
    }
    static void setFans(int fans) { UserDB::getInstance()->getUserData()->setFans(fans); }
    // Location rows (id, name, scenery type) and the unlocked ids.
    void places(const std::vector<std::tuple<int, std::string, int>>& rows) {
        std::string sql;
        std::string unlocked;
        for (const auto& row : rows) {
            sql += "INSERT INTO location (id, name, scenery_type) VALUES (" + std::to_string(std::get<0>(row)) + ", '" +
                   std::get<1>(row) + "', " + std::to_string(std::get<2>(row)) + ");";
            unlocked += std::to_string(std::get<0>(row)) + ",";
        }
        database(sql);
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_CityUnlock, unlocked);
    }
    static protodata::PlayerDataPro person(int uid, const std::string& name, int fans = 0) {
        protodata::PlayerDataPro record;
        record.set_uid(uid);
        record.set_playname(name);
        record.set_fans(fans);
        return record;
    }

    // ---- reading trees -------------------------------------------------------------------------
    // The tree as compact JSON text (members in order, null values as null).
    static std::string dump(const engine::JsonNode* node) {
        if (node == nullptr)
            return "no tree";
        engine::JsonWriter w;
        write(w, *node);
        return w.text();
    }
    // Every choice of the tree, depth first in document order, as the cursor parses them.
    static std::vector<std::unique_ptr<TalkButtonData>> choicesOf(const engine::JsonNode* node) {
        std::vector<std::unique_ptr<TalkButtonData>> out;
        for (const engine::JsonNode* member = node ? node->firstChild() : nullptr; member;
             member = member->nextSibling()) {
            if (std::unique_ptr<TalkButtonData> choice = TalkDB::getInstance()->getButton(member))
                out.push_back(std::move(choice));
            for (auto& inner : choicesOf(member))
                out.push_back(std::move(inner));
        }
        return out;
    }
    // The choice record of a key, as the cursor parses it.
    static std::unique_ptr<TalkButtonData> keyOf(const std::string& key) {
        engine::JsonWriter w;
        w.beginObject().key(key).null().endObject();
        std::unique_ptr<engine::JsonNode> root = engine::JsonNode::parse(w.text());
        return TalkDB::getInstance()->getButton(root->firstChild());
    }
    // Starts a talk as the views do; the current line afterwards.
    static std::string start(int talkId, int taskId = 0, int peopleId = 0) {
        TalkDB* cursor = TalkDB::getInstance();
        cursor->endTalk();
        cursor->setCurTaskId(taskId);
        cursor->setCurPeopleId(peopleId);
        cursor->gotoTalk(talkId, false);
        cursor->gotoTalk(0, false);
        return cursor->getCurTalk();
    }
    // Takes choice k as the views do; the line shown afterwards ("" ends the talk).
    static std::string take(int k) {
        TalkDB* cursor = TalkDB::getInstance();
        std::vector<std::unique_ptr<TalkButtonData>> buttons = cursor->getCurButton();
        if (k < static_cast<int>(buttons.size()) && buttons[static_cast<size_t>(k)]->getTalkBackNum() > 0)
            cursor->backNum(buttons[static_cast<size_t>(k)]->getTalkBackNum());
        else
            cursor->gotoTalk(k, false);
        return cursor->getCurTalk();
    }
    // The labels of the current choices.
    static std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const auto& button : TalkDB::getInstance()->getCurButton())
            out.push_back(button->getcontent());
        return out;
    }
    // The operation codes of the current choices.
    static std::vector<int> operations() {
        std::vector<int> out;
        for (const auto& button : TalkDB::getInstance()->getCurButton())
            out.push_back(button->getoperation());
        return out;
    }

private:
    static std::string quoted(const std::string& text) {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    static void write(engine::JsonWriter& w, const engine::JsonNode& node) {
        if (!node.isObject()) {
            if (node.isString())
                w.value(node.text());
            else
                w.null();
            return;
        }
        w.beginObject();
        for (const engine::JsonNode* member = node.firstChild(); member; member = member->nextSibling()) {
            w.key(member->name());
            write(w, *member);
        }
        w.endObject();
    }
};

} // namespace dialogue_test
