#pragma once
// A relation figure on a person node of the scenery: a visitor met in a bar or in the street, a date partner
// before and during a date, the partner of a temporary job, a work-place character, or the host of a visited
// apartment. It dresses from a clothes-id string or as one named armature; the kinds that talk show a talk
// bubble on the home scene beside the mouth, which follows the figure every frame; the bubble's choices
// become actions (`btnDoMethod`): friend, praise and rent requests, dates and work jobs started and ended,
// relations ended or kept, apartments visited. It hears the add-friend and rent replies.
//
//   Set-up     create, initPeople, newInitPeople, setHomeScene (after the person node took the figure)
//   Talk       newCreateTalkDialog (kinds 0 and 1), createTalkDialog (kind 3), talkCallBack, update
//   Actions    btnDoMethod, startDateing
//   Replies    onReceiveRentResp (only the person that asked for the rent), onAddFriendResp
//   Fields     the get/set pairs
//
// Calling order of every creator: create; setMsceneryLayer; setCurTalkID when the set-up call takes no talk;
// initPeople or newInitPeople; the person node adds the figure; setHomeScene; setisSit on a "sit" node.
//
// An armature name comes from other players' records and becomes a file path: a name that is not letters,
// digits and "_" only, or that no armature file provides, dresses the fallback outfit instead. The bubble
// belongs to the home scene's tree; the person removes it (its callback dropped first) when it leaves the
// scene or dies, so the bubble never calls back into a person that is gone. The person is a reply listener
// from construction to destruction. Requests are not waited for: local changes stand whatever the server
// answers. Engine thread only.

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "src/dialogue/DialogueTypes.h"
#include "src/figure/UserSkeletonModel.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/PlayType.h"
#include "src/util/Field.h"

namespace protodata {
class PlayerDataPro;
}

class DialogueTalk;
class HomeScene;
class SceneryTaskLayer;

// The role a relation person stands in: 0 a visitor, 1 a date partner before the date, 2 one during it, 3 a
// work character offering jobs or collecting rent, 4 a work character while its job runs.
enum DatePersonType : int {
    DatePerson_Visitor = 0,
    DatePerson_DatePartner = 1,
    DatePerson_Dating = 2,
    DatePerson_Work = 3,
    DatePerson_Working = 4,
};

class RelationPerson : public UserSkeletonModel, public HandlerGame::Listener {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static constexpr int kBubbleNodeId = 11;
    static constexpr int kBubbleZOrder = 6;
    static constexpr float kBubbleLeftAtBuild = 60;
    static constexpr float kBubbleLeft = 80;
    static constexpr float kRentDropLeft = 250;
    // The talk view centres the person node this far right of the middle.
    static constexpr float kTalkOffset = -200;
    // Talks this person shows or continues with.
    static constexpr int kVisitorTalk = 100002;
    static constexpr int kDatingTalk = 21000;
    static constexpr int kRentTalk = 100010;
    static constexpr int kWorkTalk13 = 10001;
    static constexpr int kWorkTalk = 10002;
    static constexpr int kJobPlaceTalk = 10021;
    static constexpr int kBreakUpGoesOnTalk = 100003;
    static constexpr int kKeepGoesOnTalk = 100004;
    // The content file of the couple work (its item 2 lists the work hours).
    static constexpr unsigned kCoupleDataFile = 15;

    // A new, undressed person, registered as a reply listener and autoreleased; null when `init` fails.
    static RelationPerson* create();
    // Leaves the reply listeners and removes its bubble.
    ~RelationPerson() override;
    // The node, then the per-frame update.
    bool init() override;
    // Keeps the bubble 80 points left of the mouth and tells the home scene where it is.
    void update(float dt) override;
    // Removes the bubble from the home scene.
    void onExit() override;

    // ---- replies ----------------------------------------------------------------------------------
    // The rent this person asked for falls as a shell drop at its rent drop position and goes to the reward
    // buffer; other persons' rent replies are not this person's.
    void onReceiveRentResp(protodata::ReceiveRantResponse* reply) override;
    // The add-friend medal for the new friend (given once by the medal store).
    void onAddFriendResp(protodata::AddFriendResponse* reply) override;

    // ---- fields -----------------------------------------------------------------------------------
    // The person's uid; 0 is the player's own figure.
    GROVE_FIELD(int, M_PeopleID, 0)
    GROVE_FIELD(std::string, M_Clothesstr, {})
    GROVE_FIELD(DatePersonType, M_PersonType, DatePerson_Visitor)
    // Called first with every bubble event.
    GROVE_FIELD(Callback, BtnCallBack, {})
    // A "remove" event takes the bubble away.
    GROVE_FIELD(bool, TalkPopRemove, true)
    GROVE_FIELD(int, PlayUid, 0)
    // The talk of kinds 0 and 1.
    GROVE_FIELD(int, CurTalkID, 0)
    GROVE_FIELD(M_PlayType, MPlayType, PlayType_None)
    // The playable layer the person stands in (not owned); may stay null.
    GROVE_FIELD(SceneryTaskLayer*, MsceneryLayer, nullptr)

public:
    // ---- set-up -----------------------------------------------------------------------------------
    // Dresses the person `id` of `kind` from `clothes` (id 0: the player, the layer's lead figure).
    void initPeople(int id, DatePersonType kind, const std::string& clothes, _DialogueFront front);
    // Dresses the person from the server's record after the play type, with its talk.
    void newInitPeople(const protodata::PlayerDataPro* record, M_PlayType playType, DatePersonType kind, int talkId,
                       _DialogueFront front);
    // Stores the home scene and builds the bubble of the kinds that talk.
    void setHomeScene(HomeScene* scene);
    HomeScene* getHomeScene() const { return homeScene; }

    // ---- talk -------------------------------------------------------------------------------------
    // The bubble of kinds 0 and 1 (the argument is not used).
    void newCreateTalkDialog(float unused);
    // The work bubble of kind 3 (the argument is not used).
    void createTalkDialog(float unused);
    // The bubble's events: "remove", "open", "end" (the choice that ended the talk), other choices.
    void talkCallBack(engine::Ref* sender);

    // ---- actions ----------------------------------------------------------------------------------
    // Applies the operation code of the taken choice `sender` with the choice's person id.
    void btnDoMethod(engine::Node* sender, int code, int personId);
    // Starts the date with `personId` at `locationId` as a point task and reloads the place; nothing
    // without the person's date-love rule.
    void startDateing(int personId, int locationId);

    // ---- read-outs --------------------------------------------------------------------------------
    // The bubble shown (a child of the home scene), or null.
    DialogueTalk* getTalkDialog() const { return talkDialog.get(); }
    engine::Vec2 getRentDropPosition() const { return rentDrop; }
    // A rent request of this person waits for its reply.
    bool getRentPending() const { return rentPending; }
    _DialogueFront getFront() const { return front; }

protected:
    RelationPerson();

private:
    // Dresses the named armature (mirrored), or the fallback outfit when there is none of that name.
    void dressArmature(const std::string& name, Gender gender, bool loadAnimation);
    // Builds a bubble with `talkId` (and hearts) beside the mouth; shared by both builders.
    void buildBubble(int talkId, int hearts);
    // The talk a work character offers.
    int workTalk() const;
    engine::Vec2 mouthInWorld(float left) const;
    // Forgets the bubble (its callback dropped, freed later) and, with `remove`, takes it off its parent.
    void dropTalkDialog(bool remove);

    HomeScene* homeScene = nullptr;
    engine::RefPtr<DialogueTalk> talkDialog;
    engine::Node* bubbleParent = nullptr; // the figure's parent when the bubble was built
    engine::Vec2 rentDrop;
    bool rentPending = false;
    _DialogueFront front = DialogueFront_Left;
};
