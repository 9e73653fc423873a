#pragma once
// The talk generator: the talks computed from the player's state when they open. TalkDB calls one operation
// per generated talk id and takes the tree it returns.
//
//   Frame        getInstance, clearData, errorJsonStr, getUsedLocations, getCallLevels
//   Branch call  getBrachTaskTalkStr (10000); getTalkGrade, getLocalIdVec, randLocationName,
//                removeDuplicateLocal, getTimeByGrade, getTaskContent; unused pickers randTime,
//                timeToString, getRandTime
//   Starts       getStartBranchTaskTalkStr (9999), meetCoefficientOfDress, getPraiseTalk, getSarcasmTalk,
//                getMainStartPhotoTak (9888)
//   Dates        getDateTalk (20000), getDatingtalk (21000), getDatePraiseTalk, getDateSarcasmTalk, getTalkStr
//   Work, party  getBartenderTalk (90000), getStewardessTalk (90001), getWaiterTalk (90002), getPartyTalk
//                (9998), getMainStartWork (9887), getNoBranchPartyTalk (9997), getNoBranchShootTalk (9996)
//   Visitors     getVisterTalk (100002), getNpcNewTalk (100001), getSeparateRelationTalk,
//                getFriendPlayerTalk, getStrangerPlayerTalk, getFriendNpcTalk, getStrangerNpcTalk,
//                getNpcHelpTalk
//   Relations    getBreakUpRelationTalk (100003), getKeepedRelationTalk (100004), getRentTalk (100010),
//                getHaveRentTalk, getNotRentTalk, getUpdateRelation (93005)
//
// Texts come from the task-text table (TextDB::getTaskStringById), the content files (SourceCtrl: phone
// talk, date talk, task start content), the passer-by lines (TalkDB::getVisiterTalkVec), the stores and the
// login cache. A generator that misses a text, a content entry or a rule returns the error talk: its message
// as the line and one choice #1003@请反馈给客服# that ends the talk. Random picks among n things take
// engine::Random::rand() mod n; a pick among no things is an error talk naming what is empty.
//
// Scripts are built with TalkScript, so inserted texts (names, server texts, content lines, labels) are
// escaped and cannot add choices or tokens; whole stored scripts (task texts 1, 29 to 31, 35, 46 to 48, 56,
// 59 with 60, a visitor's talkContent) are parsed as they stand, and texts 37 and 38 carry their own key.
//
// Every tree returned is new and owned by the caller (the cursor); null means the talk does not open. The
// candidate rows of a branch call are shared with usedLocations until the next call or `clearData`. Engine
// thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "src/store/LocationData.h"

namespace engine {
class JsonNode;
struct SingletonAccess;
} // namespace engine

namespace protodata {
class PlayerDataPro;
class VisitorPeople;
} // namespace protodata

struct BranchData;

class ManagerTalkDB : public engine::Ref {
public:
    using Tree = std::unique_ptr<engine::JsonNode>;
    using Location = engine::RefPtr<LocationData>;
    using Locations = std::vector<Location>;

    static ManagerTalkDB* getInstance();
    ~ManagerTalkDB() override;

    // ---- frame -------------------------------------------------------------------------------
    // Log-out: empties usedLocations (callLevels stays).
    void clearData();
    // The error talk: `message` as the line, one choice of operation 1003 labelled "请反馈给客服" that ends
    // the talk. Logged ("%s").
    Tree errorJsonStr(std::string message);
    // The places offered by the last branch call, in the order picked.
    const Locations& getUsedLocations() const { return usedLocations; }
    // The levels (4 or 5) of the last branch call.
    int getCallLevels() const { return callLevels; }

    // ---- branch-job call (talk 10000) --------------------------------------------------------
    // The phone call offering callLevels - 2 side jobs at the player's unlocked places; text 1 as the whole
    // script with fewer than 2 places. The argument is not used.
    Tree getBrachTaskTalkStr(int unused);
    // -1 below the fans of fans-level rule 0, else a random grade 0 to 2.
    int getTalkGrade();
    // The unlocked places of scenery types 2, 3, 7 and 9, in that order of types.
    Locations getLocalIdVec();
    // The place of the next offer (appended to usedLocations), or null for no candidates.
    Location randLocationName(Locations candidates);
    // `place`, or another random candidate while the place was offered already (until two were offered).
    Location removeDuplicateLocal(Locations candidates, Location place);
    // The work time of a grade as decimal text, from the punishment rules of the player's fans band;
    // "1800" when no rule fits.
    std::string getTimeByGrade(int grade);
    // A random job description of phone-talk type 1 to 3 (scenery types 2 and 9) or 4 to 6 by grade, before
    // its placeholders are replaced; a fixed message when there is none.
    std::string getTaskContent(int sceneryType, int grade);
    // Pickers no talk uses: a value r mod 2 (or 3) other than `previous`; the time of a random rule of a
    // grade other than -1; the time for the player's fans level.
    int randTime(int previous);
    std::string timeToString(int unused);
    std::string getRandTime(std::vector<int> unused);

    // ---- start talks (talks 9999 and 9888) ---------------------------------------------------
    // The talk that starts the accepted side job: praise when the dress passes, else sarcasm with payments.
    // Null without a side job.
    Tree getStartBranchTaskTalkStr();
    // Whether the player's stars exceed the rule's dress formula at the player's level; false without rule.
    bool meetCoefficientOfDress(int ruleId);
    // Script texts of the two start talks, the start line from item `item` of the task start contents.
    std::string getPraiseTalk(BranchData* record, int item);
    std::string getSarcasmTalk(BranchData* record, int item);
    // The start talk of the multi-point child of the main task (pointer-task type 0) or of the trigger task
    // `taskId`. Null without such a task, child or point data.
    Tree getMainStartPhotoTak(int taskId);

    // ---- dates (talks 20000 and 21000) -------------------------------------------------------
    // A date offered to the person uid: free when the player's fans level reaches the person's, else for
    // kValue.
    Tree getDateTalk(int uid);
    // The talk of an agreed date's partner: praise or sarcasm by the hearts the favour level needs.
    Tree getDatingtalk(int uid);
    Tree getDatePraiseTalk(int fansLevel, int favour);
    Tree getDateSarcasmTalk(int fansLevel, int favour);
    // The quoted choice key "#op@label#next" (only "next", quoted, when op is empty), texts as given.
    static std::string getTalkStr(const std::string& op, const std::string& label, const std::string& next);

    // ---- work and party talks ----------------------------------------------------------------
    Tree getBartenderTalk();
    Tree getStewardessTalk();
    Tree getWaiterTalk();
    Tree getPartyTalk();
    // Text 59, the time of the main task's first multi-point child, text 60. The argument is not used.
    Tree getMainStartWork(int unused);
    Tree getNoBranchPartyTalk();
    Tree getNoBranchShootTalk();

    // ---- visitor talks -----------------------------------------------------------------------
    // The talk of the visitor of the last change of scene, by its player type; null without one.
    Tree getVisterTalk();
    // The visitor's talkContent, or text 35.
    Tree getNpcNewTalk();
    Tree getSeparateRelationTalk(protodata::VisitorPeople* visitor);
    // The integer arguments are not used.
    Tree getFriendPlayerTalk(protodata::PlayerDataPro* player, int unused);
    Tree getStrangerPlayerTalk(int unused);
    Tree getFriendNpcTalk(protodata::PlayerDataPro* player, int unused);
    Tree getStrangerNpcTalk(protodata::PlayerDataPro* player, int unused);
    // A tip and one choice "Ok" that gives 1 or 2 stamina or 10 to 20 coins.
    Tree getNpcHelpTalk();

    // ---- relation and rent talks -------------------------------------------------------------
    Tree getBreakUpRelationTalk();
    Tree getKeepedRelationTalk();
    // Rent state 1: getHaveRentTalk; any other: getNotRentTalk.
    Tree getRentTalk();
    Tree getHaveRentTalk();
    Tree getNotRentTalk();
    // The argument is not used.
    Tree getUpdateRelation(int unused);

private:
    friend struct engine::SingletonAccess;
    ManagerTalkDB();

    // Whether the call has 5 levels: fans at the threshold of fans-level rule 0 and a main task above 17.
    static bool fiveLevels();

    Locations usedLocations;
    int callLevels = 0;
};
