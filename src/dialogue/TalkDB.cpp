/*
 * Walks a talk as a path of member indexes through one parsed JSON tree and turns the choice keys
 * at the current node into button records. gotoTalk either starts a talk, for which buildTree asks
 * ManagerTalkDB or reads the content database, or pushes the index of the member being entered;
 * getCurJson then replays the stack from the root, and getCurTalk and getCurButton read the node
 * it reaches. The cursor's task and person ids must be set before a talk opens, since some
 * generators and the trigger-task count-down read them; parsed choices copy them along with the
 * phone id.
 */
#include "src/dialogue/TalkDB.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/data/JsonNode.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "src/dialogue/TalkScript.h"
#include "src/store/BaseDB.h"
#include "src/store/DateAndWorkMaster.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "TalkDB";

// Characters of a token read as its number, and of an F token read as its list.
const size_t kTokenDigits = 16;
// The limit cuts the whole list, not each id: "F12$34" gives 12 and 34, while "F123$45" is read as
// "123$4" and gives 123 and 4.
const size_t kFeedChars = 5;

// getTalk, getCurButton and getButton share this test, so they agree on which members are choices.
bool isChoiceName(std::string_view name) {
    return name.find('#') != std::string_view::npos;
}

// Sets the field of one token ("c-50", "F12$34"); an unknown letter does nothing.
void applyToken(TalkButtonData& data, const std::string& token) {
    // Splitting drops empty pieces, so a token has at least its letter here.
    const char letter = token[0];
    if (letter == 'F') {
        std::vector<int> ids;
        for (const std::string& piece : Tools::getDelimitedVec(token.substr(1, kFeedChars), "$"))
            ids.push_back(TaskText::number(piece));
        data.setfeedIds(ids);
        return;
    }
    const int value = TaskText::number(token.substr(1, kTokenDigits));
    switch (letter) {
    case 'c':
        data.setmoney(value);
        break;
    case 'g':
        data.setkValue(value);
        break;
    case 'p':
        data.setstamina(value);
        break;
    case 't':
        data.setTime(value);
        break;
    case 'w':
        data.setWorkHours(value);
        break;
    case 'd':
        data.setLocalID(value);
        break;
    case 'f':
        data.setBranchGradeId(value);
        break;
    case 'y':
        data.setPartyPersonId(value);
        break;
    case 'z':
        data.setCallTalkId(value);
        break;
    case 'v':
        data.setPunishmentFansNum(value);
        break;
    case 'm':
        data.setMainTaskId(value);
        break;
    case 'b':
        data.setTalkBackNum(value);
        break;
    case 'e':
        data.setEndTriggerId(value);
        break;
    case 's':
        data.setSentimentId(value);
        break;
    case 'r':
        data.setRentMoney(value);
        break;
    case 'n':
        data.setNextCallPhonePeoId(value);
        break;
    default:
        break;
    }
}
} // namespace

TalkDB* TalkDB::getInstance() {
    return engine::processSingleton<TalkDB>();
}

TalkDB::TalkDB() = default;
TalkDB::~TalkDB() = default;

// ---- walking ---------------------------------------------------------------------------------

const engine::JsonNode* TalkDB::gotoTalk(int id, bool reset) {
    if (reset)
        _tree.reset();
    // Within a talk the id is a member index, also when the talk had no tree: an index must never open the
    // stored talk of that number.
    if (!reset && !_stack.empty()) {
        // The root comes back, not the entered member; getCurJson or getCurTalk gives the new
        // position.
        _stack.push_back(id);
        return _tree.get();
    }
    // The talk id has to be entry 0, because getCurJson reads the entries after it as member
    // indexes; endTalk therefore comes before the next talk.
    _stack.push_back(id);
    _tree = buildTree(id);
    return getCurJson();
}

std::unique_ptr<engine::JsonNode> TalkDB::buildTree(int id) {
    ManagerTalkDB* generator = ManagerTalkDB::getInstance();
    switch (id) {
    case 10000:
        return generator->getBrachTaskTalkStr(0);
    case 9999:
        return generator->getStartBranchTaskTalkStr();
    case 9997:
        return generator->getNoBranchPartyTalk();
    case 9996:
        return generator->getNoBranchShootTalk();
    case 9888:
        // Reads the cursor's task, so setCurTaskId has to run before gotoTalk(9888).
        return generator->getMainStartPhotoTak(_curTaskId);
    case 20000:
        return generator->getDateTalk(id - 20000);
    case 21000:
        return generator->getDatingtalk(_curPeopleId);
    case 93005:
        return generator->getUpdateRelation(_curPeopleId);
    case 90000:
        return generator->getBartenderTalk();
    case 90001:
        return generator->getStewardessTalk();
    case 90002:
        return generator->getWaiterTalk();
    case 9998:
        return generator->getPartyTalk();
    case 9887:
        return generator->getMainStartWork(_curTaskId);
    case 100001:
        return generator->getNpcNewTalk();
    case 100002:
        return generator->getVisterTalk();
    case 100003:
        return generator->getBreakUpRelationTalk();
    case 100004:
        return generator->getKeepedRelationTalk();
    case 100010:
        return generator->getRentTalk();
    default:
        return getTalkJsonById(id);
    }
}

const engine::JsonNode* TalkDB::getCurJson() const {
    const engine::JsonNode* node = _tree.get();
    // Level 0 is the talk id, so {10021, 0, 2} leads to the third member under the first line. A
    // bad index makes the node null and stops the walk, but stays on the stack until backNum or
    // endTalk removes it.
    for (size_t level = 1; node != nullptr && level < _stack.size(); ++level) {
        const int index = _stack[level];
        node = index >= 0 && index < node->childCount() ? node->element(index) : nullptr;
    }
    return node;
}

std::vector<const engine::JsonNode*> TalkDB::getCurChildJson() const {
    std::vector<const engine::JsonNode*> members;
    const engine::JsonNode* node = getCurJson();
    for (const engine::JsonNode* member = node ? node->firstChild() : nullptr; member; member = member->nextSibling())
        members.push_back(member);
    return members;
}

std::string TalkDB::getCurTalk() const {
    return getTalk(getCurJson());
}

std::string TalkDB::getTalk(const engine::JsonNode* node) {
    // A member with nothing under it ends the talk even if its key names a next line: "#1@Ok#Bye"
    // with a null value gives "", and Bye is not returned.
    if (node == nullptr || node->childCount() == 0)
        return std::string();
    const std::string name(node->name());
    if (!isChoiceName(name))
        return name;
    const std::vector<std::string> pieces = Tools::getDelimitedVec(name, "#");
    // "#2@Go#Hello" splits into "2@Go" and "Hello"; "#2@Go#" has one piece and so no next line.
    return pieces.size() >= 2 ? pieces[1] : std::string();
}

// A zero or negative n changes nothing. Removing the talk id as well leaves an empty stack, so the
// next gotoTalk takes its argument as a talk id.
void TalkDB::backNum(int n) {
    for (int i = 0; i < n && !_stack.empty(); ++i)
        _stack.pop_back();
}

void TalkDB::endTalk() {
    _stack.clear();
}

// ---- choices ---------------------------------------------------------------------------------

std::vector<std::unique_ptr<TalkButtonData>> TalkDB::getCurButton() const {
    std::vector<std::unique_ptr<TalkButtonData>> buttons;
    for (const engine::JsonNode* member : getCurChildJson()) {
        // Stopping rather than skipping keeps button i equal to member i, so a button's position
        // can be passed to gotoTalk as the index.
        if (!isChoiceName(member->name()))
            break;
        buttons.push_back(getButton(member));
    }
    return buttons;
}

std::unique_ptr<TalkButtonData> TalkDB::getButton(const engine::JsonNode* node) const {
    if (node == nullptr)
        return nullptr;
    const std::string name(node->name());
    if (!isChoiceName(name))
        return nullptr;
    const std::vector<std::string> pieces = Tools::getDelimitedVec(name, "#");
    // A name of just "#" has no pieces and gives a record with code -1 and an empty label.
    return getTalkButtonData(pieces.empty() ? std::string() : pieces[0]);
}

std::unique_ptr<TalkButtonData> TalkDB::getTalkButtonData(const std::string& text) const {
    auto data = std::make_unique<TalkButtonData>();
    data->setCurPeopleId(_curPeopleId);
    std::string rest = text;
    const std::vector<std::string> parts = Tools::getDelimitedVec(text, "@");
    // For "2@Go~c-500~p3" the code is 2 and the rest is "Go~c-500~p3". A second "@", as in
    // "2@a@b", makes three pieces, so the code stays -1 and the label is the whole text.
    if (parts.size() == 2) {
        data->setoperation(TaskText::number(parts[0]));
        rest = parts[1];
    }
    const std::vector<std::string> pieces = Tools::getDelimitedVec(rest, "~");
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The first non-empty piece is the label, whatever it looks like: in "2@~c5" the label
        // becomes "c5" and no money is set.
        if (i == 0)
            data->setcontent(pieces[0]);
        else
            applyToken(*data, pieces[i]);
    }
    data->setCurTaskId(_curTaskId);
    data->setCurCallPhonePeoId(_callPhonePeopleId);
    return data;
}

// ---- stored talks ----------------------------------------------------------------------------

std::unique_ptr<engine::JsonNode> TalkDB::getTalkJsonById(int id) {
    const std::string table = getTalkTableName();
    BaseDB* db = BaseDB::getInstance();
    std::string script;
    if (id == 89) {
        script = getBuyApartment(db->getValueById(table, id, "data"));
    } else if (id == 10021) {
        script = getCurWorkPlace(db->getValueById(table, id, "data"));
    } else {
        const int hours = getCheckCountTime(id);
        // While a count-down runs, the next row stands in for the talk's own: 50012 with 2 hours
        // left shows row 50013 with those hours priced into it.
        script = hours > 0 ? getTalkAdvanceTask(db->getValueById(table, id + 1, "data"), hours)
                           : db->getValueById(table, id, "data");
    }
    ENGINE_LOGD(kTag, "%s", script.c_str());
    return engine::JsonNode::parse(script);
}

std::string TalkDB::getTalkTableName() const {
    return UserDB::getInstance()->getUserData()->getGender() == 0 ? "talk_male" : "talk";
}

std::string TalkDB::getBuyApartment(const std::string& script) const {
    const ItemData* child = MainTaskManagement::getInstance()->getCurItemData();
    if (child == nullptr || child->gettaskType() != MainTaskType_Talk)
        return script;
    const long long elapsed = static_cast<long long>(TimeManager::getInstance()->getCurTime()) -
                              TaskText::number(ManagerUserDataDes::getInstance()->getMainTaskCountTime());
    // At exactly the count-down the lower price still holds: with countTime 3600, 3600 elapsed
    // seconds give 2000 and 3601 give 3000.
    return Tools::replaceStr(script, "G", elapsed > child->getcountTime() ? "3000" : "2000");
}

std::string TalkDB::getCurWorkPlace(const std::string& script) const {
    const int place = DateAndWorkMaster::getInstance()->getCurWorkSceneId();
    // The name lands inside a JSON string before parsing, so a bare quote mark would break the
    // script and a "#" would turn a line into a choice; escapedText prevents both.
    return Tools::replaceStr(script, "P", TalkScript::escapedText(LocationDB::getInstance()->getName(place)));
}

int TalkDB::getCheckCountTime(int id) const {
    // 5 covers ids 50000 to 59999 and 50 covers 500000 to 509999; other talks leave task null and
    // have no count-down.
    const int q = id / 10000;
    MainTaskData* task = nullptr;
    std::string start;
    if (q == 5) {
        task = MainTaskManagement::getInstance()->getTaskData();
        start = ManagerUserDataDes::getInstance()->getMainTaskCountTime();
    } else if (q == 50) {
        // Record TC lists the start of every trigger task ("id:second"); the talk's task is the cursor's.
        TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
        TriggerTaskManager* runner = triggers->getCurTriggerTaskData(_curTaskId);
        task = runner ? runner->getTaskData() : nullptr;
        start = triggers->getCountTime(_curTaskId);
    }
    if (task == nullptr)
        return 0;
    int countDown = 0;
    // The first child with a non-zero count-down decides, and later ones are not looked at; a
    // negative value ends in 0 below.
    for (const ItemData* child : task->getTaskVec()) {
        if (child->getcountTime() != 0) {
            countDown = child->getcountTime();
            break;
        }
    }
    if (countDown <= 0)
        return 0;
    const long long elapsed =
        static_cast<long long>(TimeManager::getInstance()->getCurTime()) - TaskText::number(start);
    if (elapsed >= countDown)
        return 0;
    // With a count-down of 7200 seconds and 3000 elapsed, 4200 remain, about 1.17 hours, which
    // rounds up to 2. Some time is left at this point, so the result is at least 1 and
    // getTalkJsonById picks the count-down row.
    const double hours = std::ceil(static_cast<float>(countDown - elapsed) / 3600.0f);
    // Converting a double beyond the int range is undefined, hence the clamp.
    return hours >= INT_MAX ? INT_MAX : static_cast<int>(hours);
}

std::string TalkDB::getTalkAdvanceTask(const std::string& script, int hours) const {
    // Multiplied as long long so that a large hour count cannot overflow, then capped at INT_MAX,
    // because the choice fields are ints. 2 hours at 10 each cost 20; a price of 0 or less leaves
    // the placeholder in the script.
    const long long price = static_cast<long long>(hours) * LoginDB::getInstance()->gettimeToDiamond();
    if (price <= 0)
        return script;
    const std::string priced = Tools::replaceStr(script, "G", std::to_string(std::min<long long>(price, INT_MAX)));
    ENGINE_LOGD(kTag, "--------%s", priced.c_str());
    return priced;
}

std::map<int, std::string> TalkDB::getVisiterTalkVec(int type) const {
    std::map<int, std::string> lines;
    for (const BaseDB::Row& row :
         BaseDB::getInstance()->getMore("passerby_talk", {{"talk_type", std::to_string(type)}})) {
        auto id = row.find("talk_id");
        auto content = row.find("talk_content");
        // A row without an id is skipped, and one without content still gets an entry, with an
        // empty text.
        if (id != row.end())
            lines.emplace(TaskText::number(id->second), content != row.end() ? content->second : std::string());
    }
    return lines;
}
