/*
 * Builds the talk trees for branch-job calls, job starts, dates, parties, visitors, relations and
 * rent. A builder typically checks its task texts, draws lines from the phone, date or passer-by
 * tables, fills in names, prices and times, hangs the choices on a `Node` and has TalkScript parse
 * the result. Missing data mostly gives an error talk with the reason as its line; some builders
 * return null when there is nothing to talk about. The numbers in the choice keys are the codes
 * the talk's owner acts on, such as 101 and 1003 in the phone bar. The branch call also keeps
 * state between draws, in `usedLocations` and `callLevels`.
 */
#include "src/dialogue/ManagerTalkDB.h"

#include <climits>
#include <initializer_list>
#include <map>
#include <optional>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "engine/data/JsonNode.h"
#include "engine/data/JsonWriter.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/TalkDB.h"
#include "src/dialogue/TalkScript.h"
#include "src/res/SourceCtrl.h"
#include "src/store/BranchData.h"
#include "src/store/GameStoryDB.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PointerDirectData.h"
#include "src/store/TextDB.h"
#include "src/store/TopStarsDB.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/util/Calculate.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "ManagerTalkDB";

using Node = TalkScript::Node;
using Tokens = std::vector<TalkScript::Token>;
const int kNoOp = TalkScript::kNoOperation;

// ---- texts -------------------------------------------------------------------------------------

std::string taskText(int id) {
    return TextDB::getInstance()->getTaskStringById(id);
}

// Task texts a talk needs, read in the order given; `missing` when any of them is empty.
class TaskTexts {
public:
    TaskTexts(std::initializer_list<int> ids) {
        for (int id : ids) {
            std::string text = taskText(id);
            _missing = _missing || text.empty();
            _texts.emplace(id, std::move(text));
        }
    }
    bool missing() const { return _missing; }
    // `at` throws for an id that was not in the list. Texts a builder reads through `taskText`
    // instead are outside the `missing` check, so an empty one does not turn the talk into an
    // error talk.
    const std::string& operator[](int id) const { return _texts.at(id); }

private:
    std::map<int, std::string> _texts;
    bool _missing = false;
};

std::string missingTexts(const std::string& ids) {
    return "not find textDb table task_text id " + ids;
}

// The choices of a date offer or a stranger character's talk (texts 18 to 22): ask 1 and ask 2 lead to
// their replies, each with one friend request (93001, 93002). A player below the other's fans level first
// hears `tollReply` and pays (levels apart) x 5 + 5 premium currency to go on (code 0), or leaves.
Node askChoices(const TaskTexts& texts, int playerLevel, int otherLevel, const std::string& tollReply,
                const std::string& firstReply, const std::string& secondReply) {
    const std::string leave = TalkScript::key(30, texts[18]);
    const Node firstAsk = Node().choice(TalkScript::key(93001, texts[22]));
    const Node secondAsk = Node().choice(TalkScript::key(93002, texts[22]));
    Node choices;
    if (playerLevel >= otherLevel) {
        choices.choice(TalkScript::key(1, texts[19], {}, firstReply), firstAsk);
        choices.choice(TalkScript::key(2, texts[20], {}, secondReply), secondAsk);
    } else {
        // One level apart costs 1 x 5 + 5 = 10, and level 2 against level 4 costs 2 x 5 + 5 = 15.
        // Equal levels take the free branch above.
        const Tokens toll{{'g', (otherLevel - playerLevel) * 5 + 5}};
        // The paid path has one step more: the ask is answered with `tollReply`, paying brings the
        // real reply, and only then comes the friend request. Leaving is offered at the payment
        // step as well as at the top.
        Node first;
        first.choice(TalkScript::key(0, texts[21], toll, firstReply), firstAsk).choice(leave);
        Node second;
        second.choice(TalkScript::key(0, texts[21], toll, secondReply), secondAsk).choice(leave);
        choices.choice(TalkScript::key(1, texts[19], {}, tollReply), first);
        choices.choice(TalkScript::key(2, texts[20], {}, tollReply), second);
    }
    choices.choice(leave);
    return choices;
}

// A character's occupation and reply from its record in the login cache, where the record has them.
void characterTexts(int uid, std::string& occupation, std::string& reply) {
    const protodata::PlayerDataPro* npc = LoginDB::getInstance()->getNpcDataByUID(uid);
    if (npc == nullptr)
        return;
    if (!npc->occupation().empty())
        occupation = npc->occupation();
    if (!npc->resulttalk().empty())
        reply = npc->resulttalk();
}

// ---- numbers -----------------------------------------------------------------------------------

int evaluate(const std::string& formula, int variable) {
    // The fraction is dropped, not rounded: 120.7 gives 120 and -3.9 gives -3. The formulas take a
    // single variable, the player's level for dress checks and the date level for dates.
    return Calculate::cutTowardZero(Calculate::getInstance()->evaluteExpr(formula, variable));
}

int fansLevelOf(int fans) {
    return TopStarsDB::getInstance()->getFansLvValue(fans);
}

int playerFans() {
    return UserDB::getInstance()->getFans();
}

int playerHearts() {
    return UserDB::getInstance()->getUserData()->getheart();
}

// The fans threshold of a fans-level rule; above every fans count when the login data lacks the rule.
int fansOfRule(int ruleId) {
    const protodata::FansLevelRuleDataPro* rule = LoginDB::getInstance()->getFansLevelRuleDataById(ruleId);
    if (rule == nullptr) {
        // With INT_MAX as the threshold a missing rule 0 puts practically every player in the
        // lowest group: grade -1, the time of the grade -1 rule and a four-level call.
        ENGINE_LOGW(kTag, "no fans-level rule %d; its threshold is out of reach", ruleId);
        return INT_MAX;
    }
    return rule->fansdata();
}

// ---- random picks ------------------------------------------------------------------------------

// r mod n for n > 0.
int randomBelow(int n) {
    return engine::Random::rand() % n;
}

// `attribute` of a random sub-item of `item`; false (nothing drawn) when the item has no sub-items.
bool randomContent(XmlType type, int item, const char* attribute, std::string& out) {
    SourceCtrl* files = SourceCtrl::getInstance();
    const int count = files->GetChildCount(type, item);
    if (count <= 0)
        return false;
    out = files->FindAttribute(type, item, randomBelow(count), attribute);
    return true;
}

bool randomPhoneTalk(int type, std::string& out) {
    return randomContent(XmlPhoneTalk, type, "content", out);
}

// A random passer-by line of `type`: the text of talk id (r mod n) + 1, "" when that id is missing; false
// (nothing drawn) when the type has no rows.
bool randomVisiterLine(int type, std::string& out) {
    const std::map<int, std::string> lines = TalkDB::getInstance()->getVisiterTalkVec(type);
    if (lines.empty())
        return false;
    // Talk ids start at 1, hence the + 1: with 5 lines and r = 12, 12 mod 5 = 2 picks id 3. The
    // count gives the range, so the ids should run from 1 without gaps.
    auto line = lines.find(randomBelow(static_cast<int>(lines.size())) + 1);
    out = line != lines.end() ? line->second : std::string();
    return true;
}

std::string noVisiterLines(int type) {
    return "not find passerby_talk type " + std::to_string(type);
}

std::string replaceName(const std::string& text, const char* key, const std::string& name) {
    return Tools::replaceStr(text, key, TalkScript::safeText(name));
}

// ---- the error talk ----------------------------------------------------------------------------

std::string errorScript(const std::string& message) {
    // The one choice carries 1003, the same code as the hang-up choices of the branch call, so the
    // phone bar treats leaving an error talk like a refusal.
    return TalkScript::rawText(message, Node().choice(TalkScript::key(1003, "请反馈给客服")));
}

// ---- the branch call ---------------------------------------------------------------------------

// Scenery types whose jobs have no party person and whose descriptions are phone-talk types 1 to 3.
bool isPlainJobPlace(int sceneryType) {
    return sceneryType == 2 || sceneryType == 9;
}

struct Offer {
    ManagerTalkDB::Location place;
    int grade = -1;
    int time = 0;
    int personUid = 0;
    std::string personName;
};

// The next offer: its place, its grade (drawn unless given), its person, then its time.
Offer drawOffer(ManagerTalkDB& talks, const ManagerTalkDB::Locations& candidates,
                const std::vector<protodata::PlayerDataPro*>& party, std::optional<int> grade) {
    // The order of the steps matters: the place decides whether a person is drawn at all, and the
    // grade decides the time. A place of type 2 or 9, or an empty party list, leaves the person at
    // uid 0 with an empty name.
    Offer offer;
    offer.place = talks.randLocationName(candidates);
    offer.grade = grade ? *grade : talks.getTalkGrade();
    const int sceneryType = offer.place ? offer.place->getScenery_type() : 0;
    if (!isPlainJobPlace(sceneryType) && !party.empty()) {
        const protodata::PlayerDataPro* person =
            party[static_cast<size_t>(randomBelow(static_cast<int>(party.size())))];
        offer.personUid = person->uid();
        offer.personName = person->playname();
    }
    offer.time = TaskText::number(talks.getTimeByGrade(offer.grade));
    return offer;
}

std::string placeName(const Offer& offer) {
    return offer.place ? offer.place->getName() : std::string();
}

int placeId(const Offer& offer) {
    return offer.place ? offer.place->getId() : 0;
}

// The choices under a taken offer's reply: operation 101 with the job's time, place, grade and person.
Node takeOffer(const Offer& offer, const std::string& label) {
    // The phone bar needs a nonzero time and place to record the job. A uid of 0 means that the
    // job has no person, and then the `y` token is left out.
    Tokens tokens{{'w', offer.time}, {'d', placeId(offer)}, {'f', offer.grade}};
    if (offer.personUid != 0)
        tokens.push_back({'y', offer.personUid});
    return Node().choice(TalkScript::key(101, label, tokens));
}

std::string describeOffer(ManagerTalkDB& talks, const Offer& offer) {
    const int sceneryType = offer.place ? offer.place->getScenery_type() : 0;
    // "S" in the description stands for the place and "N" for the person. "N" is filled in only
    // for places that have party people; types 2 and 9 keep their text as it is.
    std::string description = replaceName(talks.getTaskContent(sceneryType, offer.grade), "S", placeName(offer));
    if (!isPlainJobPlace(sceneryType))
        description = replaceName(description, "N", offer.personName);
    return description;
}

// ---- start talks -------------------------------------------------------------------------------

// The start line: sub-item `index` of `item` of the task start contents, `whenEmpty` for an empty one;
// false when the file is not loaded.
bool startContent(int item, int index, const char* whenEmpty, std::string& line) {
    SourceCtrl* files = SourceCtrl::getInstance();
    if (!files->jsonIsExist(XmlTaskStartContent))
        return false;
    // An index without content still gives a line, the caller's `whenEmpty` text, so the talk and
    // its choices can be shown. Only an unloaded file counts as failure.
    line = files->FindAttribute(XmlTaskStartContent, item, index, "content");
    if (line.empty())
        line = whenEmpty;
    return true;
}

const char* const kNoStartContent = "not find XT_TaskStartContent";

// ---- visitors ----------------------------------------------------------------------------------

const protodata::PlayerDataPro& recordOf(const protodata::PlayerDataPro* player) {
    // The default instance lets builders read a visitor without a player record: its fields hold
    // their defaults, for example no houses. The result is a reference to the caller's record and
    // not a copy, so it must not outlive that record.
    return player ? *player : protodata::PlayerDataPro::default_instance();
}

// The current place is a bar or a work place, the visitor a lover (friend type 1), and no date runs.
bool canDateHere(const protodata::PlayerDataPro& visitor) {
    const int sceneryType = LocationDB::getInstance()->getSceneryType(GameManager::getInstance()->getcurLocationId());
    return (sceneryType == 3 || sceneryType == 4) && visitor.friendtype() == 1 &&
           !TemporaryTaskManager::getInstance()->getCurJobTypeHavingTask(JobType_Date);
}

std::string noDateLoveRule(int ruleId) {
    return "not find dateLoveData id " + std::to_string(ruleId);
}
} // namespace

// ---- frame -----------------------------------------------------------------------------------

ManagerTalkDB* ManagerTalkDB::getInstance() {
    return engine::processSingleton<ManagerTalkDB>();
}

ManagerTalkDB::ManagerTalkDB() = default;
ManagerTalkDB::~ManagerTalkDB() = default;

void ManagerTalkDB::clearData() {
    // Forgets the places offered in the last call, which `randLocationName` would otherwise try to
    // avoid.
    usedLocations.clear();
}

ManagerTalkDB::Tree ManagerTalkDB::errorJsonStr(std::string message) {
    return TalkScript::parseText(errorScript(message), true);
}

// ---- branch-job call -------------------------------------------------------------------------

bool ManagerTalkDB::fiveLevels() {
    // Both conditions must hold, and the task test is strict: with main task 17 the call still has
    // four levels, from 18 on it can have five.
    return playerFans() >= fansOfRule(0) && UserDB::getInstance()->getMainTaskId() > 17;
}

// The tree is built from its end to its start: the refusal, the innermost offer, the offers around
// it, the payment step for a recent refusal and last the greeting. With fewer than two job places
// the talk is text 1 alone. The parameter is not used.
ManagerTalkDB::Tree ManagerTalkDB::getBrachTaskTalkStr(int) {
    const int firstGrade = getTalkGrade();
    const Locations candidates = getLocalIdVec();
    if (candidates.size() < 2)
        return TalkScript::parseText(taskText(1), false);
    // Both must be set before the first `drawOffer`: `randLocationName` chooses by the number of
    // places already used and by the number of levels. Places left over from an earlier call would
    // distort the choice.
    usedLocations.clear();
    callLevels = fiveLevels() ? 5 : 4;
    const std::vector<protodata::PlayerDataPro*> party = LoginDB::getInstance()->getNPCPrytyDataProVec();
    Offer offer = drawOffer(*this, candidates, party, firstGrade);

    const TaskTexts texts{2, 4, 5, 6, 7, 3};
    if (texts.missing())
        return errorJsonStr(missingTexts("2  3  4  5  6  7"));
    if (!SourceCtrl::getInstance()->jsonIsExist(XmlPhoneTalk))
        return errorJsonStr("not find XT_PhoneTalk");

    // The refusal at the bottom: reconsider, or hang up.
    std::string hangUpReply;
    if (!randomPhoneTalk(9, hangUpReply))
        return errorJsonStr("not find xml file XT_PhoneTalk type 9");
    if (hangUpReply.empty())
        return errorJsonStr("not find xml file XT_PhoneTalk type 9 in content");
    std::string refusalReply;
    if (!randomPhoneTalk(8, refusalReply) || refusalReply.empty())
        return errorJsonStr("not find xml file XT_PhoneTalk type 8 in content 01");
    // Code 100 with text 5 goes back on the refusal. The other choice plays the type 9 line and
    // leaves one choice, 1003, which the phone bar stores as the time of the refusal.
    Node refusal;
    refusal.choice(TalkScript::key(100, texts[5]));
    refusal.choice(TalkScript::key(kNoOp, texts[2], {}, hangUpReply), Node().choice(TalkScript::key(1003, texts[4])));
    const std::string refuseKey = TalkScript::key(kNoOp, texts[3], {}, refusalReply);

    // The innermost offer.
    std::string reply;
    if (!randomPhoneTalk(7, reply))
        return errorJsonStr("not find xml file XT_PhoneTalk type 7--01");
    // The place name goes in before the test for an empty line, so the test covers the text that
    // is really shown.
    reply = replaceName(reply, "S", placeName(offer));
    if (reply.empty())
        return errorJsonStr("not find xml file XT_PhoneTalk type 7 in content");
    Node choices;
    choices.choice(refuseKey, refusal);
    // The accept code is the offer's place in the order heard. The innermost offer is heard last,
    // so it gets 2 in a four-level call and 3 in a five-level one. The `t` token shows the time on
    // the choice; the `w` token inside `takeOffer` carries it to the job record.
    choices.choice(TalkScript::key(callLevels - 2, texts[6], {{'t', offer.time}}, reply), takeOffer(offer, texts[4]));

    // Each further offer wraps the ones drawn before it; the last one drawn is heard first.
    std::string description;
    // With four levels the loop runs twice: round 1 wraps offer B around offer A, and round 2
    // describes B and stops. The player hears B with accept code 1, then A with code 2, then the
    // refusal. With five levels a third offer C is wrapped around B, and the codes are 1 for C, 2
    // for B and 3 for A.
    for (int i = 1; i <= callLevels - 2; ++i) {
        description = describeOffer(*this, offer);
        std::string nextReply;
        randomPhoneTalk(7, nextReply);
        if (nextReply.empty())
            return errorJsonStr("not find xml file XT_PhoneTalk type 7 in content--01");
        Offer next = drawOffer(*this, candidates, party, std::nullopt);
        // The last round is there for `description`, which now belongs to the outermost offer and
        // becomes the first one the player hears. No further layer is wrapped.
        if (i == callLevels - 2)
            break;
        Node outer;
        // Refusing the outer offer leads to the description of the offer inside it, so
        // `description` is taken from `offer` before `next` replaces it at the end of the round.
        outer.choice(TalkScript::key(1, texts[3], {}, description), choices);
        outer.choice(TalkScript::key(callLevels - i - 2, texts[6], {{'t', next.time}},
                                     replaceName(nextReply, "S", placeName(next))),
                     takeOffer(next, texts[4]));
        choices = std::move(outer);
        offer = std::move(next);
    }

    // A call refused less than an hour ago must be paid to hear the offers.
    const std::string lastRefused = ManagerUserDataDes::getInstance()->getCallPhoneResidueTime();
    // The stored time is written by the phone bar on code 1003 and emptied when a job is taken. A
    // refusal at 10000 still costs at 12000, since 2000 is below 3600, and is free again from
    // 13600. The subtraction is done in long long so that it cannot overflow an int.
    const bool free =
        lastRefused.empty() || lastRefused == "0" ||
        static_cast<long long>(TimeManager::getInstance()->getCurTime()) - TaskText::number(lastRefused) >= 3600;
    Node top;
    if (free) {
        top.line(description, choices);
    } else {
        // After a recent refusal the first offer is the reply to the paid choice, so nothing of
        // the offers is heard before paying. The price in the `g` token comes from the login data.
        top.choice(
            TalkScript::key(kNoOp, texts[7] + "!", {{'g', LoginDB::getInstance()->gettimeToDiamond()}}, description),
            choices);
        // Declining to pay uses code 101 without time and place tokens; the hang-up line follows,
        // and then the usual 1003.
        top.choice(TalkScript::key(101, taskText(8), {}, hangUpReply), Node().choice(TalkScript::key(1003, texts[4])));
    }

    std::string greeting;
    if (!randomPhoneTalk(0, greeting))
        return errorJsonStr("not find xml file XT_PhoneTalk type0");
    if (greeting.empty())
        return errorJsonStr("not find xml file XT_PhoneTalk type 0 in content");
    return TalkScript::parse(greeting, top, true);
}

// Below the first fans threshold the grade is -1, the one `getTimeByGrade` looks for at that
// level; from the threshold on it is 0, 1 or 2 by chance.
int ManagerTalkDB::getTalkGrade() {
    return playerFans() < fansOfRule(0) ? -1 : randomBelow(3);
}

ManagerTalkDB::Locations ManagerTalkDB::getLocalIdVec() {
    Locations candidates;
    // The order of the types matters when there are few places: with two or three candidates
    // `randLocationName` picks some offers by position, so a type 2 place comes up before a type 9
    // one.
    for (int sceneryType : {2, 3, 7, 9}) {
        for (Location& place : GameStoryDB::getInstance()->getLocationDataes(sceneryType))
            candidates.push_back(std::move(place));
    }
    return candidates;
}

// Picks the place of the next offer and notes it in `usedLocations`, whose size tells which offer
// of the call this is. The fewer the candidates, the more the choice follows fixed positions,
// because a random draw would soon repeat. Without candidates the result is empty and nothing is
// noted.
ManagerTalkDB::Location ManagerTalkDB::randLocationName(Locations candidates) {
    const int n = static_cast<int>(candidates.size());
    const int used = static_cast<int>(usedLocations.size());
    Location place;
    if (n == 0) {
        ENGINE_LOGW(kTag, "---ManagerTalkDB::randLocationName not have localId");
        return place;
    }
    if (n == 1) {
        place = candidates[0];
    } else if (n == 2) {
        // In a four-level call the first offer takes the first place and the later ones the
        // second, so the two offers differ. With five levels three offers share two places, and
        // each is drawn at random.
        if (callLevels == 4)
            place = candidates[used > 0 ? 1 : 0];
        else
            place = candidates[static_cast<size_t>(randomBelow(2))];
    } else if (n == 3) {
        // The first two offers differ. With four levels the second is drawn from positions 1 and
        // 2, since the first took position 0; with five levels they take positions 0 and 1. From
        // the third draw on a place may come up again.
        if (used >= 2)
            place = candidates[static_cast<size_t>(randomBelow(3))];
        else if (callLevels == 4)
            place = candidates[used > 0 ? static_cast<size_t>(randomBelow(2) + 1) : 0];
        else
            place = candidates[static_cast<size_t>(used)];
    } else {
        Location drawn = candidates[static_cast<size_t>(randomBelow(n))];
        place = removeDuplicateLocal(candidates, drawn);
    }
    usedLocations.push_back(place);
    return place;
}

// Draws again until the place's id is not among the used ones. The loop needs at least one
// candidate with an unused id to end; the caller comes here with four or more candidates. When
// exactly two places are used, the drawn place is returned without a check.
ManagerTalkDB::Location ManagerTalkDB::removeDuplicateLocal(Locations candidates, Location place) {
    if (usedLocations.size() == 2 || candidates.empty())
        return place;
    for (;;) {
        bool repeated = false;
        for (const Location& used : usedLocations) {
            if (used && place && used->getId() == place->getId()) {
                repeated = true;
                break;
            }
        }
        if (!repeated)
            return place;
        place = candidates[static_cast<size_t>(randomBelow(static_cast<int>(candidates.size())))];
    }
}

// Finds the job time for a grade at the player's fans level. Below threshold 0 the grade -1 rule
// applies, whatever grade is passed. Above it, thresholds 1, 3 and 5 select rule ids 0 to 2, 3 to
// 5 or 6 to 8, and the grade selects one of those three ids. With thresholds of 100, 500 and 900,
// a player with 600 fans and grade 1 gets the rule among ids 3 to 5 that has grade 1.
std::string ManagerTalkDB::getTimeByGrade(int grade) {
    const int fans = playerFans();
    const std::vector<protodata::PunishmentDataPro*> rules = LoginDB::getInstance()->getpunishmentDataVec();
    if (fans < fansOfRule(0)) {
        for (const protodata::PunishmentDataPro* rule : rules) {
            if (rule->grade() == -1)
                return std::to_string(rule->time());
        }
    } else {
        const int f1 = fansOfRule(1);
        const int f3 = fansOfRule(3);
        const int f5 = fansOfRule(5);
        int firstId = -1;
        if (f1 <= fans && fans < f3)
            firstId = 0;
        else if (f3 <= fans && fans < f5)
            firstId = 3;
        else if (fans >= f5)
            firstId = 6;
        for (const protodata::PunishmentDataPro* rule : rules) {
            if (firstId >= 0 && rule->id() >= firstId && rule->id() <= firstId + 2 && rule->grade() == grade)
                return std::to_string(rule->time());
        }
    }
    ENGINE_LOGW(kTag, "not find punish time");
    // Also reached by a player who is past threshold 0 but not yet at threshold 1, since no group
    // of rule ids is selected then.
    return "1800";
}

std::string ManagerTalkDB::getTaskContent(int sceneryType, int grade) {
    // Grades -1 and 0 share the first type of each group. Type 9 scenery with grade 2 gives 1 + 2
    // = 3, and type 3 scenery with grade -1 gives 4 + 0 = 4.
    const int type = (isPlainJobPlace(sceneryType) ? 1 : 4) + (grade < 1 ? 0 : grade == 1 ? 1 : 2);
    if (!SourceCtrl::getInstance()->jsonIsExist(XmlPhoneTalk))
        return "not find XT_PhoneTalk 563";
    std::string content;
    if (!randomPhoneTalk(type, content) || content.empty())
        return "not find XT_PhoneTalk content 565";
    // Failures come back as ordinary text, so they appear as the offer's description and the call
    // goes on. The caller gets no separate sign of them.
    return content;
}

// Draws until the value differs from `previous`. There are always at least two values to choose
// from, so the loop can end; a `previous` outside the range accepts the first draw.
int ManagerTalkDB::randTime(int previous) {
    const int k = fiveLevels() ? 3 : 2;
    int value = randomBelow(k);
    while (value == previous)
        value = randomBelow(k);
    return value;
}

// Picks among the rules for players past the first threshold, leaving out those with grade -1. The
// parameter has no effect.
std::string ManagerTalkDB::timeToString(int) {
    std::vector<const protodata::PunishmentDataPro*> graded;
    for (const protodata::PunishmentDataPro* rule : LoginDB::getInstance()->getpunishmentDataVec()) {
        if (rule->grade() != -1)
            graded.push_back(rule);
    }
    if (graded.empty())
        return "1800";
    return std::to_string(graded[static_cast<size_t>(randomBelow(static_cast<int>(graded.size())))]->time());
}

// Fans level "F" gets the fixed time of the first grade -1 rule, and other levels get a random
// graded time. The list passed in is not read.
std::string ManagerTalkDB::getRandTime(std::vector<int>) {
    if (TopStarsDB::getInstance()->getFansLv(playerFans()) != "F")
        return timeToString(0);
    for (const protodata::PunishmentDataPro* rule : LoginDB::getInstance()->getpunishmentDataVec()) {
        if (rule->grade() == -1)
            return std::to_string(rule->time());
    }
    return "1800";
}

// ---- start talks -----------------------------------------------------------------------------

ManagerTalkDB::Tree ManagerTalkDB::getStartBranchTaskTalkStr() {
    // Null means that no branch job is recorded, so there is nothing to start. The record stays
    // owned here and is only lent to the two script builders.
    const std::unique_ptr<BranchData> record = ManagerUserDataDes::getInstance()->getBranchData();
    if (!record)
        return nullptr;
    const TaskTexts texts{9, 10, 11, 12, 14};
    if (texts.missing())
        return errorJsonStr(missingTexts("9 10 11 12 14"));
    const bool plain = isPlainJobPlace(LocationDB::getInstance()->getSceneryType(record->locationId));
    const bool passed = meetCoefficientOfDress(record->fansRuleId);
    // The dress check chooses the tone and the scenery type the list of lines: items 3 and 5 for
    // praise, 2 and 4 for sarcasm, with the higher number for types 2 and 9.
    const std::string script =
        passed ? getPraiseTalk(record.get(), plain ? 5 : 3) : getSarcasmTalk(record.get(), plain ? 4 : 2);
    return TalkScript::parseText(script, false);
}

// The player's star value must be above the formula's result: a result of 120 fails at 120 stars
// and passes at 121. A missing rule counts as failed, and `getSarcasmTalk` then answers with an
// error talk because it looks for the same rule.
bool ManagerTalkDB::meetCoefficientOfDress(int ruleId) {
    const protodata::PunishmentDataPro* rule = LoginDB::getInstance()->getPunishmentDataById(ruleId);
    if (rule == nullptr)
        return false;
    const UserData* player = UserDB::getInstance()->getUserData();
    return evaluate(rule->fomula4d(), player->getlevel()) < player->getstar();
}

// A player who passed starts at no cost: code 102 carries just the time. Both failures return
// script text and no tree, as the caller parses whatever comes back.
std::string ManagerTalkDB::getPraiseTalk(BranchData* record, int item) {
    if (record == nullptr)
        return errorScript("not find branch data");
    std::string line;
    if (!startContent(item, record->talkIndex, "not find XT_TaskStartContent content 01", line))
        return kNoStartContent;
    Node choices;
    choices.choice(TalkScript::key(102, taskText(9), {{'t', record->hours}}));
    choices.choice(TalkScript::key(101, taskText(10)));
    return TalkScript::text(line, choices);
}

std::string ManagerTalkDB::getSarcasmTalk(BranchData* record, int item) {
    if (record == nullptr)
        return errorScript("not find branch data");
    std::string line;
    if (!startContent(item, record->talkIndex, "not find XT_TaskStartContent content 02", line))
        return kNoStartContent;
    // Without its rule the payments are unknown: no talk offers the job for nothing.
    const protodata::PunishmentDataPro* rule = LoginDB::getInstance()->getPunishmentDataById(record->fansRuleId);
    if (rule == nullptr)
        return errorScript("not find punishmentData id " + std::to_string(record->fansRuleId));
    // These fields are read as plain numbers, where the date talks evaluate theirs as formulas. A
    // text that is no number reads 0.
    const int kValue = TaskText::number(rule->fomula4g());
    const int money = TaskText::number(rule->fomula4c());
    const int fans = TaskText::number(rule->fomula4f());
    const int time = record->hours;
    Node choices;
    choices.choice(TalkScript::key(102, taskText(11), {{'g', kValue}, {'t', time}}));
    choices.choice(TalkScript::key(102, taskText(12), {{'c', money}, {'t', time}}));
    // Fans can be paid only by a player who has enough: with a price of 500 the choice is missing
    // at 499 fans and present at 500. The other two payments are offered without looking at the
    // balance.
    if (playerFans() >= fans)
        choices.choice(TalkScript::key(102, taskText(13), {{'v', fans}, {'t', time}}));
    choices.choice(TalkScript::key(103, taskText(14)));
    choices.choice(TalkScript::key(101, taskText(10)));
    return TalkScript::text(line, choices);
}

// Finds the task's current child in the player's data for pointer task type 0, and in the trigger
// record otherwise. The talk is built only when that child is a multi-point task with pointer
// data; otherwise the result is null. A child index of -1 fails the range test and gives null too.
ManagerTalkDB::Tree ManagerTalkDB::getMainStartPhotoTak(int taskId) {
    const TaskTexts texts{9, 10, 15};
    if (texts.missing())
        return errorJsonStr(missingTexts("9 10 15"));
    const MainTaskData* task = nullptr;
    int childIndex = -1;
    if (GameManager::getInstance()->getpointerTaskType() == 0) {
        const UserData* player = UserDB::getInstance()->getUserData();
        task = MainTaskDB::getInstance()->getItem(player->getcur_main_task_id());
        childIndex = player->getcur_child_task_id();
    } else {
        const std::vector<int> ids = TriggerTaskVecManager::getInstance()->getTriggerTaskMainId(taskId);
        if (ids.size() >= 2) {
            // The trigger record holds the main id first and the child index second; a shorter
            // record leaves `task` null.
            task = MainTaskDB::getInstance()->getTriggerItem(ids[0]);
            childIndex = ids[1];
        }
    }
    if (task == nullptr) {
        ENGINE_LOGW(kTag, "no task record for the multi-point start of task %d", taskId);
        return nullptr;
    }
    const std::vector<ItemData*> children = task->getTaskVec();
    if (childIndex < 0 || childIndex >= static_cast<int>(children.size()))
        return nullptr;
    const ItemData* child = children[static_cast<size_t>(childIndex)];
    if (child->gettaskType() != MainTaskType_ManyPoint || child->getpointerData() == nullptr)
        return nullptr;
    Node choices;
    choices.choice(TalkScript::key(102, texts[9], {{'t', child->getpointerData()->gettime()}}));
    choices.choice(TalkScript::key(101, texts[10]));
    return TalkScript::parse(replaceName(texts[15], "N", task->gettaskTitle()), choices, true);
}

// ---- dates -----------------------------------------------------------------------------------

ManagerTalkDB::Tree ManagerTalkDB::getDateTalk(int uid) {
    SourceCtrl* files = SourceCtrl::getInstance();
    if (!files->jsonIsExist(XmlDateTalk))
        return errorJsonStr("not find XT_DateTalk");
    std::string opening;
    // With no rows in the file the message itself becomes the opening line and the talk goes on,
    // while a row with an empty text ends in the error talk.
    if (!randomContent(XmlDateTalk, 0, "talk_str", opening))
        opening = "not find XT_DateTalk and num is 0";
    if (opening.empty())
        return errorJsonStr("not find XT_DateTalk in talk_str");
    const TaskTexts texts{16, 17, 18, 19, 20, 21, 22};
    if (texts.missing())
        return errorJsonStr(missingTexts("16 17 18 19 20 21 22"));

    // Without a record the person is at fans level 0; a character keeps texts 16 and 17 for what it lacks.
    const protodata::PlayerDataPro* person = TemporaryTaskManager::getInstance()->getPlayerDataByUid(uid);
    const int personLevel = person ? fansLevelOf(person->fans()) : 0;
    std::string occupation = texts[16];
    std::string reply = texts[17];
    // Uids below 1000 are characters, whose login record may bring its own occupation and reply.
    // For other people texts 16 and 17 are used.
    if (uid < 1000)
        characterTexts(uid, occupation, reply);
    std::string firstReply;
    std::string secondReply;
    if (!randomContent(XmlDateTalk, 1, "talk_str", firstReply))
        return errorJsonStr("not find XT_DateTalk item 1");
    if (!randomContent(XmlDateTalk, 2, "talk_str", secondReply))
        return errorJsonStr("not find XT_DateTalk item 2");
    // `reply` is heard only by a player below the person's fans level, as the answer that asks for
    // payment. The other two replies belong to the two asks.
    const Node choices = askChoices(texts, fansLevelOf(playerFans()), personLevel, reply, firstReply, secondReply);
    return TalkScript::parse(replaceName(opening, "S", occupation), choices, true);
}

// Chooses between the willing and the reluctant talk of a date partner by comparing the player's
// hearts with the rule of the partner's fans level. Without a record for the person, text 23 is
// shown with one fixed choice.
ManagerTalkDB::Tree ManagerTalkDB::getDatingtalk(int uid) {
    const std::string line = taskText(23);
    if (line.empty())
        return errorJsonStr(missingTexts("23"));
    const protodata::PlayerDataPro* person = TemporaryTaskManager::getInstance()->getPlayerDataByUid(uid);
    if (person == nullptr)
        return TalkScript::parse(line, Node().choice("#...~~V#"), false);
    const int fansLevel = fansLevelOf(person->fans());
    const int favour = person->goodoptional();
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    const protodata::DateLoveDataPro* rule = temporary->getDateLoveDataByLV(fansLevel);
    if (rule == nullptr)
        return errorJsonStr(noDateLoveRule(fansLevel));
    const int need = evaluate(rule->fomula4d(), temporary->getDateLoveDataTime(fansLevel, favour));
    // Having exactly the needed hearts is enough: a need of 50 with 50 hearts leads to the praise
    // talk. `getFriendNpcTalk` draws the line at the same point.
    return need > playerHearts() ? getDateSarcasmTalk(fansLevel, favour) : getDatePraiseTalk(fansLevel, favour);
}

// The date costs nothing here. The date level doubles as its length in hours: level 2 gives a `t`
// token of 2 x 3600 = 7200.
ManagerTalkDB::Tree ManagerTalkDB::getDatePraiseTalk(int fansLevel, int favour) {
    const TaskTexts texts{24, 25, 10};
    if (texts.missing())
        return errorJsonStr(missingTexts("10 24 25"));
    const int level = TemporaryTaskManager::getInstance()->getDateLoveDataTime(fansLevel, favour);
    std::string line;
    if (!randomVisiterLine(7, line))
        return errorJsonStr(noVisiterLines(7));
    Node choices;
    choices.choice(TalkScript::key(100, taskText(57), {{'t', level * 3600}}));
    choices.choice(TalkScript::key(200, texts[24]));
    choices.choice(TalkScript::key(300, texts[25]));
    choices.choice(TalkScript::key(400, texts[10]));
    return TalkScript::parse(line, choices, true);
}

// The reluctant partner's date has to be paid for. All three prices come from the formulas of the
// fans level's rule, evaluated at the date level, which also sets the time.
ManagerTalkDB::Tree ManagerTalkDB::getDateSarcasmTalk(int fansLevel, int favour) {
    const TaskTexts texts{24, 26, 27, 28};
    if (texts.missing())
        return errorJsonStr(missingTexts("24 26 27 28"));
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    const int level = temporary->getDateLoveDataTime(fansLevel, favour);
    const protodata::DateLoveDataPro* rule = temporary->getDateLoveDataByLV(fansLevel);
    if (rule == nullptr)
        return errorJsonStr(noDateLoveRule(fansLevel));
    const int kValue = evaluate(rule->fomula4g(), level);
    const int money = evaluate(rule->fomula4c(), level);
    const int fans = evaluate(rule->fomula4f(), level);
    const int time = level * 3600;
    std::string line;
    if (!randomVisiterLine(8, line))
        return errorJsonStr(noVisiterLines(8));
    Node choices;
    choices.choice(TalkScript::key(100, taskText(11), {{'g', kValue}, {'t', time}}));
    // Fans and money exclude each other here: a player with enough fans is offered the fans price
    // and not the money price. The `g` choice is there either way.
    if (playerFans() >= fans)
        choices.choice(TalkScript::key(100, texts[26], {{'v', fans}, {'t', time}}));
    else
        choices.choice(TalkScript::key(100, texts[28], {{'c', money}, {'t', time}}));
    choices.choice(TalkScript::key(106, texts[27]));
    choices.choice(TalkScript::key(200, texts[24]));
    return TalkScript::parse(line, choices, true);
}

// Writes one quoted piece of script text: code "1", label "Hi" and next line "Yo" give "#1@Hi#Yo".
// Without a code the next line stands alone.
std::string ManagerTalkDB::getTalkStr(const std::string& op, const std::string& label, const std::string& next) {
    if (op.empty())
        return engine::JsonWriter::quote(next);
    return engine::JsonWriter::quote("#" + op + "@" + label + "#" + next);
}

// ---- work and party talks --------------------------------------------------------------------

namespace {
// A whole stored script of the task texts, parsed as it stands.
ManagerTalkDB::Tree storedScript(ManagerTalkDB& talks, int id) {
    const std::string script = taskText(id);
    // An empty text counts as missing and becomes an error talk naming the id. `talks` is passed
    // in because this free function needs the manager to build it.
    if (script.empty())
        return talks.errorJsonStr(missingTexts(std::to_string(id)));
    return TalkScript::parseText(script, false);
}
} // namespace

// The choices of this talk and of the next two live entirely in the stored text, so changing them
// means changing the text and not the code.
ManagerTalkDB::Tree ManagerTalkDB::getBartenderTalk() {
    return storedScript(*this, 29);
}

ManagerTalkDB::Tree ManagerTalkDB::getStewardessTalk() {
    return storedScript(*this, 30);
}

ManagerTalkDB::Tree ManagerTalkDB::getWaiterTalk() {
    return storedScript(*this, 31);
}

ManagerTalkDB::Tree ManagerTalkDB::getPartyTalk() {
    const TaskTexts texts{32, 33};
    if (texts.missing())
        return errorJsonStr(missingTexts("32 33"));
    const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData();
    std::string reply;
    if (!branch) {
        reply = texts[33];
    } else {
        // The party person of the running job answers with the line from its own record. A job
        // without a person, an unknown person or an empty line gives the fixed reply below, and
        // text 33 is used when no job is recorded.
        if (branch->personId > 0) {
            if (const protodata::PlayerDataPro* npc = LoginDB::getInstance()->getNpcDataByUID(branch->personId))
                reply = npc->resulttalk();
        }
        if (reply.empty())
            reply = "I have nothing to say";
    }
    Node choices;
    choices.choice(TalkScript::key(1, "Hi...", {}, reply), Node().choice(TalkScript::key(1, "...")));
    return TalkScript::parse(texts[32], choices, true);
}

// Uses the first multi-point child of the current main task, not necessarily the child in
// progress. If that child has no pointer data, the search still stops there and the error talk
// follows. The parameter is not read.
ManagerTalkDB::Tree ManagerTalkDB::getMainStartWork(int) {
    const TaskTexts texts{59, 60};
    if (texts.missing())
        return errorJsonStr(missingTexts("59 60"));
    const MainTaskData* task = MainTaskManagement::getInstance()->getTaskData();
    const PointerDirectData* points = nullptr;
    if (task != nullptr) {
        for (const ItemData* child : task->getTaskVec()) {
            if (child->gettaskType() == MainTaskType_ManyPoint) {
                points = child->getpointerData();
                break;
            }
        }
    }
    if (points == nullptr)
        return errorJsonStr("not find pointerData 923");
    // Texts 59 and 60 are the two parts around the time, so they are joined before parsing.
    return TalkScript::parseText(texts[59] + std::to_string(points->gettime()) + texts[60], false);
}

// A recorded job is tested first and gets text 52 even at place 300. Without a job, place 300
// offers code 101 and any other place just the closing choice.
ManagerTalkDB::Tree ManagerTalkDB::getNoBranchPartyTalk() {
    const TaskTexts texts{49, 50, 51, 52};
    if (texts.missing())
        return errorJsonStr(missingTexts("49~52"));
    if (ManagerUserDataDes::getInstance()->getBranchData())
        return TalkScript::parse(texts[52], Node().choice(TalkScript::key(1, texts[51])), false);
    if (GameManager::getInstance()->getcurLocationId() == 300)
        return TalkScript::parse(texts[49], Node().choice(TalkScript::key(101, texts[50])), false);
    return TalkScript::parse(texts[49], Node().choice(TalkScript::key(1, texts[51])), false);
}

// Text 53 has to exist even when a job is recorded and the talk is then built by
// `getStartBranchTaskTalkStr`.
ManagerTalkDB::Tree ManagerTalkDB::getNoBranchShootTalk() {
    const std::string line = taskText(53);
    if (line.empty())
        return errorJsonStr(missingTexts("53"));
    if (ManagerUserDataDes::getInstance()->getBranchData())
        return getStartBranchTaskTalkStr();
    return TalkScript::parse(line, Node().choice(TalkScript::key(1, "...")), false);
}

// ---- visitor talks ---------------------------------------------------------------------------

ManagerTalkDB::Tree ManagerTalkDB::getVisterTalk() {
    protodata::VisitorPeople* visitor = UserDB::getInstance()->getvisitorPeople();
    if (visitor == nullptr)
        return nullptr;
    // `has_player` is asked first because `mutable_player` would add an empty player to a visitor
    // that has none. The builders receive null instead, which `recordOf` turns into a default
    // record.
    protodata::PlayerDataPro* player = visitor->has_player() ? visitor->mutable_player() : nullptr;
    switch (visitor->playertype()) {
    case 1:
        // A friend who is about to separate gets the farewell talk in place of the usual friend
        // talk.
        return visitor->isseparate() == 1 ? getSeparateRelationTalk(visitor) : getFriendPlayerTalk(player, 0);
    case 2:
        return getStrangerPlayerTalk(0);
    case 3:
        return getFriendNpcTalk(player, 0);
    case 4:
        return getStrangerNpcTalk(player, 0);
    case 5:
        return getNpcHelpTalk();
    default:
        ENGINE_LOGW(kTag, "no visitor talk for player type %d", visitor->playertype());
        return nullptr;
    }
}

// A script brought by the visitor goes before text 35, but text 35 has to be there in either case.
ManagerTalkDB::Tree ManagerTalkDB::getNpcNewTalk() {
    const std::string fallback = taskText(35);
    if (fallback.empty())
        return errorJsonStr(missingTexts("35"));
    const protodata::VisitorPeople* visitor = UserDB::getInstance()->getvisitorPeople();
    const bool ownScript = visitor != nullptr && !visitor->talkcontent().empty();
    return TalkScript::parseText(ownScript ? visitor->talkcontent() : fallback, false);
}

// Paying the visitor's price (302) brings a reply and one closing choice, while 301 has no reply.
// If type 10 has no lines, text 42 stands in, so the payment still gets an answer; type 9 has no
// such substitute.
ManagerTalkDB::Tree ManagerTalkDB::getSeparateRelationTalk(protodata::VisitorPeople* visitor) {
    const TaskTexts texts{28, 42, 43, 44};
    if (texts.missing())
        return errorJsonStr(missingTexts("28 42~44"));
    std::string line;
    if (!randomVisiterLine(9, line))
        return errorJsonStr(noVisiterLines(9));
    std::string reply;
    if (!randomVisiterLine(10, reply))
        reply = texts[42];
    const int price = visitor ? visitor->consumediamond() : 0;
    Node choices;
    choices.choice(TalkScript::key(302, texts[28], {{'g', price}}, reply),
                   Node().choice(TalkScript::key(1, texts[44])));
    choices.choice(TalkScript::key(301, texts[43]));
    return TalkScript::parse(line, choices, true);
}

// The number of choices varies with the visitor: a date needs the right place and relation, and
// code 93004 a visitor with a house. The last three are there in each case. The second parameter
// is not used.
ManagerTalkDB::Tree ManagerTalkDB::getFriendPlayerTalk(protodata::PlayerDataPro* player, int) {
    const TaskTexts texts{39, 25, 40, 36, 18};
    if (texts.missing())
        return errorJsonStr(missingTexts("39 25 40 36 18"));
    std::string line;
    if (!randomVisiterLine(12, line))
        return errorJsonStr(noVisiterLines(12));
    const protodata::PlayerDataPro& visitor = recordOf(player);
    const bool hasHouse = visitor.houseids_size() > 0;
    // In a bar or work place a lover may be asked out; anywhere else (the street, or a date already running)
    // the talk offers what the street offers.
    Node choices;
    if (canDateHere(visitor))
        choices.choice(TalkScript::key(101, texts[39]));
    if (hasHouse)
        choices.choice(TalkScript::key(93004, texts[40]));
    choices.choice(TalkScript::key(93003, texts[36]));
    choices.choice(TalkScript::key(301, texts[25]));
    choices.choice(TalkScript::key(30, texts[18]));
    return TalkScript::parse(line, choices, true);
}

// Each ask takes two more steps before the request is sent: the visitor's reply, then text 37 or
// 38, then "..." with 93001 or 93002. Unlike a character's talk it compares no fans levels, so
// there is no payment.
ManagerTalkDB::Tree ManagerTalkDB::getStrangerPlayerTalk(int) {
    const TaskTexts texts{18, 19, 20, 36, 37};
    if (texts.missing())
        return errorJsonStr(missingTexts("18 19 20 36 37"));
    const std::string secondAsk = taskText(38);
    std::string line;
    std::string firstReply;
    std::string secondReply;
    if (!randomVisiterLine(4, line))
        return errorJsonStr(noVisiterLines(4));
    if (!randomVisiterLine(5, firstReply))
        return errorJsonStr(noVisiterLines(5));
    if (!randomVisiterLine(6, secondReply))
        return errorJsonStr(noVisiterLines(6));
    // Texts 37 and 38 hold a label, "#" and the next line: their key is theirs.
    Node first = Node().choice(TalkScript::rawKey(1, texts[37]), Node().choice(TalkScript::key(93001, "...")));
    Node second = Node().choice(TalkScript::rawKey(2, secondAsk), Node().choice(TalkScript::key(93002, "...")));
    Node choices;
    choices.choice(TalkScript::key(1, texts[19], {}, firstReply), first);
    choices.choice(TalkScript::key(2, texts[20], {}, secondReply), second);
    choices.choice(TalkScript::key(93003, texts[36]));
    choices.choice(TalkScript::key(30, texts[18]));
    return TalkScript::parse(line, choices, true);
}

// A lover met in a suitable place can be asked out, at no cost with enough hearts and otherwise
// for one of two payments. Elsewhere just the last two choices remain. The player record may be
// null.
ManagerTalkDB::Tree ManagerTalkDB::getFriendNpcTalk(protodata::PlayerDataPro* player, int) {
    const TaskTexts texts{39, 25, 40, 28, 18};
    if (texts.missing())
        return errorJsonStr(missingTexts("39 25 40 28 18"));
    std::string line;
    if (!randomVisiterLine(11, line))
        return errorJsonStr(noVisiterLines(11));
    const protodata::PlayerDataPro& visitor = recordOf(player);
    Node choices;
    if (canDateHere(visitor)) {
        TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
        const int fansLevel = fansLevelOf(visitor.fans());
        const int level = temporary->getDateLoveDataTime(fansLevel, visitor.goodoptional());
        const int time = level * 3600;
        const protodata::DateLoveDataPro* levelRule = temporary->getDateLoveDataByLV(fansLevel);
        if (levelRule == nullptr)
            return errorJsonStr(noDateLoveRule(fansLevel));
        // The hearts needed come from the rule of the visitor's fans level, but the prices come
        // from the rule found by the visitor's uid, so both rules must exist for the paid choices.
        // Either one missing turns the whole talk into an error talk. At date level 3 the time is
        // 3 x 3600 = 10800.
        if (playerHearts() >= evaluate(levelRule->fomula4d(), level)) {
            choices.choice(TalkScript::key(101, texts[39], {{'t', time}}));
        } else {
            const protodata::DateLoveDataPro* personRule = temporary->getDateLoveDataByUid(visitor.uid());
            if (personRule == nullptr)
                return errorJsonStr("not find dateLoveData of person " + std::to_string(visitor.uid()));
            choices.choice(
                TalkScript::key(100, taskText(41), {{'g', evaluate(personRule->fomula4g(), level)}, {'t', time}}));
            choices.choice(
                TalkScript::key(100, texts[28], {{'c', evaluate(personRule->fomula4c(), level)}, {'t', time}}));
        }
    }
    choices.choice(TalkScript::key(301, texts[25]));
    choices.choice(TalkScript::key(30, texts[18]));
    return TalkScript::parse(line, choices, true);
}

// Works like `getDateTalk`, with passer-by lines in place of the date file and without the uid
// limit: any visitor with a login record may bring an occupation and a reply. Both replies are
// drawn from type 2, so they can be the same.
ManagerTalkDB::Tree ManagerTalkDB::getStrangerNpcTalk(protodata::PlayerDataPro* player, int) {
    const TaskTexts texts{16, 17, 18, 19, 20, 21, 22};
    if (texts.missing())
        return errorJsonStr(missingTexts("16~22"));
    const protodata::PlayerDataPro& visitor = recordOf(player);
    std::string occupation = texts[16];
    std::string reply = texts[17];
    characterTexts(visitor.uid(), occupation, reply);
    std::string line;
    if (!randomVisiterLine(1, line))
        return errorJsonStr(noVisiterLines(1));
    std::string firstReply;
    std::string secondReply;
    if (!randomVisiterLine(2, firstReply) || !randomVisiterLine(2, secondReply))
        return errorJsonStr(noVisiterLines(2));
    const Node choices =
        askChoices(texts, fansLevelOf(playerFans()), fansLevelOf(visitor.fans()), reply, firstReply, secondReply);
    return TalkScript::parse(replaceName(line, "S", occupation), choices, true);
}

ManagerTalkDB::Tree ManagerTalkDB::getNpcHelpTalk() {
    const std::string tip = Tools::ramdonPrompt();
    const int kind = engine::Random::rand();
    const int amount = engine::Random::rand();
    // An odd `kind` gives `p` with -1 or -2 and an even one `c` with -10 to -20: an amount of 25
    // gives 25 mod 11 + 10 = 13, so -13. The minus sign sets these apart from the prices in the
    // other talks, which use positive tokens.
    const TalkScript::Token gift =
        kind % 2 == 1 ? TalkScript::Token{'p', -(amount % 2 + 1)} : TalkScript::Token{'c', -(amount % 11 + 10)};
    return TalkScript::parse(tip, Node().choice(TalkScript::key(111, "Ok", {gift})), true);
}

// ---- relation and rent talks -----------------------------------------------------------------

ManagerTalkDB::Tree ManagerTalkDB::getBreakUpRelationTalk() {
    const std::string line = taskText(45);
    if (line.empty())
        return errorJsonStr(missingTexts("45"));
    return TalkScript::parse(line, Node().choice(TalkScript::key(1, "...")), false);
}

// The choices come from text 46 itself, whereas the break-up talk above adds its single choice in
// code.
ManagerTalkDB::Tree ManagerTalkDB::getKeepedRelationTalk() {
    return storedScript(*this, 46);
}

// Rent state 1 has an amount to show. Any other state goes to `getNotRentTalk`, which separates
// state 2 from the rest.
ManagerTalkDB::Tree ManagerTalkDB::getRentTalk() {
    return UserDB::getInstance()->getIsRent() == 1 ? getHaveRentTalk() : getNotRentTalk();
}

ManagerTalkDB::Tree ManagerTalkDB::getHaveRentTalk() {
    const std::string script = taskText(47);
    if (script.empty())
        return errorJsonStr(missingTexts("47"));
    // "C" in the stored script marks where the amount goes. It is replaced before parsing, so it
    // can stand in a line or in a choice.
    return TalkScript::parseText(Tools::replaceStr(script, "C", std::to_string(UserDB::getInstance()->getRentValue())),
                                 true);
}

ManagerTalkDB::Tree ManagerTalkDB::getNotRentTalk() {
    const TaskTexts texts{48, 56};
    if (texts.missing())
        return errorJsonStr(missingTexts("48 56"));
    UserDB* store = UserDB::getInstance();
    // State 2 uses text 56 unchanged; the other states fill the rent time in at "T" of text 48.
    // The time goes through `escapedText` because the result is parsed as a script. Both texts are
    // required whichever one is used.
    const std::string script = store->getIsRent() == 2
                                   ? texts[56]
                                   : Tools::replaceStr(texts[48], "T", TalkScript::escapedText(store->getRentTime()));
    ENGINE_LOGD(kTag, "getNotRentTalk-----%s", script.c_str());
    return TalkScript::parseText(script, false);
}

// Both answers, 93005 and 93006, make the phone bar clear its pending call-back; 93005 also sends
// a friend request when the choice holds a person id above 0. The parameter is not used.
ManagerTalkDB::Tree ManagerTalkDB::getUpdateRelation(int) {
    const TaskTexts texts{54, 55, 18};
    if (texts.missing())
        return errorJsonStr(missingTexts("54 55 18"));
    Node choices;
    choices.choice(TalkScript::key(93005, texts[55]));
    choices.choice(TalkScript::key(93006, texts[18]));
    return TalkScript::parse(texts[54], choices, false);
}
