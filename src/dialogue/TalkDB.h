#pragma once
// The dialogue cursor: the parsed tree of the talk being shown and the path taken through it.
//
//   Ids        getCurTaskId, getCurPeopleId, getCallPhonePeopleId (and their setters)
//   Walking    gotoTalk, getCurJson, getCurChildJson, getCurTalk, getTalk, backNum, endTalk
//   Choices    getCurButton, getButton, getTalkButtonData (the choice-key parser)
//   Lookup     getTalkJsonById and its steps getTalkTableName, getBuyApartment, getCurWorkPlace,
//              getCheckCountTime, getTalkAdvanceTask; getVisiterTalkVec (passer-by lines)
//
// The script format. A script is a JSON object whose first member is the first line: its name is the text
// shown, its value an object of the choices offered under it (null or {} ends the talk). A member is a choice
// when its name holds a "#"; the name split at "#" (empty pieces dropped) gives the choice part and, as the
// second piece, the next line, whose choices are the member's value (null ends the talk). A member without
// "#" is a follow-on line, which offers no choice and hides every member after it. Members keep document
// order and repeated names; a choice is addressed by its position.
//
// The choice part split at "@" (empty pieces dropped): exactly two pieces give the operation code (the first,
// read as a number) and the rest; otherwise the code is -1 and the rest is the whole part. The rest split at
// "~" (empty pieces dropped) gives the label, then tokens: a letter and up to 16 characters read as a number
// (F: the next 5 characters, a "$" list). Unknown letters are skipped; a repeated letter keeps the last.
//
// Talk ids 10000, 9999, 9997, 9996, 9888, 20000, 21000, 93005, 90000, 90001, 90002, 9998, 9887, 100001 to
// 100004 and 100010 are computed by ManagerTalkDB; any other id is the "data" column of table "talk_male"
// (player gender 0) or "talk" of the main content database, with its price and place placeholders and its
// count-down variant (row id + 1).
//
// The cursor owns its tree; the nodes it hands out live until the next talk id replaces the tree. The stack
// holds the talk id, then the index of each member entered; an index outside its parent's members yields no
// node. Engine thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/dialogue/TalkButtonData.h"

namespace engine {
class JsonNode;
struct SingletonAccess;
} // namespace engine

class TalkDB {
public:
    static TalkDB* getInstance();
    virtual ~TalkDB();

    // ---- ids copied into every parsed choice ------------------------------------------------
    virtual int getCurTaskId() const { return _curTaskId; }
    virtual void setCurTaskId(int id) { _curTaskId = id; }
    virtual int getCurPeopleId() const { return _curPeopleId; }
    virtual void setCurPeopleId(int id) { _curPeopleId = id; }
    virtual int getCallPhonePeopleId() const { return _callPhonePeopleId; }
    virtual void setCallPhonePeopleId(int id) { _callPhonePeopleId = id; }

    // ---- walking -----------------------------------------------------------------------------
    // Within a talk (a non-empty stack, no `reset`), `id` is a member index: pushed, and the root returned
    // (null when the talk has no tree). Otherwise `id` is a talk id: the tree dropped, the id pushed, its tree
    // built (generated or read), and the node at the stack path returned.
    const engine::JsonNode* gotoTalk(int id, bool reset);
    // The node at the stack path (the root while the stack holds at most one entry); null without a tree or
    // when an index is out of range.
    const engine::JsonNode* getCurJson() const;
    // The members of the current node, in document order.
    std::vector<const engine::JsonNode*> getCurChildJson() const;
    // The text of the current line; "" ends the talk.
    std::string getCurTalk() const;
    // "" for a node without members (or null); else the next-line piece of a choice key, or a line's name.
    static std::string getTalk(const engine::JsonNode* node);
    // Removes the last stack entry n times (stopping at an empty stack).
    void backNum(int n);
    // Empties the stack; the tree stays until the next talk id.
    void endTalk();
    const std::vector<int>& getStack() const { return _stack; }
    const engine::JsonNode* getTree() const { return _tree.get(); }

    // ---- choices -----------------------------------------------------------------------------
    // One record per member of the current node, up to the first member that is not a choice.
    std::vector<std::unique_ptr<TalkButtonData>> getCurButton() const;
    // The record of a member's choice key; null when its name holds no "#".
    std::unique_ptr<TalkButtonData> getButton(const engine::JsonNode* node) const;
    // Parses a choice part ("2@Go~c-500~p3"), with the cursor's three ids.
    std::unique_ptr<TalkButtonData> getTalkButtonData(const std::string& text) const;

    // ---- stored talks ------------------------------------------------------------------------
    // The parsed script of a stored talk id (null when it does not parse).
    std::unique_ptr<engine::JsonNode> getTalkJsonById(int id);
    // "talk_male" for a player of gender 0, else "talk".
    std::string getTalkTableName() const;
    // Talk 89: "~G" becomes 3000 when the current talk child's count-down has run out, else 2000; unchanged
    // without a current talk child.
    std::string getBuyApartment(const std::string& script) const;
    // Talk 10021: "~P" becomes the name of the player's job place.
    std::string getCurWorkPlace(const std::string& script) const;
    // Hours left (rounded up) of the count-down of a 5xxxx (main task) or 50xxxx (trigger task) talk; 0 when
    // there is none or it ran out.
    int getCheckCountTime(int id) const;
    // "~G" becomes hours x the premium price of an hour, when that is above 0.
    std::string getTalkAdvanceTask(const std::string& script, int hours) const;
    // Table "passerby_talk" of one talk type: talk id -> text (the first row of an id).
    std::map<int, std::string> getVisiterTalkVec(int type) const;

private:
    friend struct engine::SingletonAccess;
    TalkDB();

    // The generated tree of a computed talk id, or the stored one.
    std::unique_ptr<engine::JsonNode> buildTree(int id);

    std::unique_ptr<engine::JsonNode> _tree;
    std::vector<int> _stack;
    int _curTaskId = 0;
    int _curPeopleId = 0;
    int _callPhonePeopleId = 0;
};
