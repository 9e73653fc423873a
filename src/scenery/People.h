#pragma once
// A figure on a person node of the scenery: the player's own figure (people id 0), a story character or a
// temporary person of a job or date. It dresses from the player record, the non-player records or the
// temporary people, carries its current talk and shows it as a `DialogueTalk` on the home scene at its mouth,
// which it follows every frame; it reacts to the bubble's events (zooms the scenery on "open", closes the
// talk view on "end" and applies codes 80001, 91003, 91004, 91005 and 10004) and then hands every event to
// its owner's callback.
//
//   Set-up    create, initPeople, initPasserbyPeople, setSceneryTaskLayer, setHomeScene
//   Talk      setTalkID (the bubble is rebuilt 0.01 s later), createTalkDialog, talkCallBack
//   Fields    the get/set pairs
//
// Dressing: an outfit that is a clothes-id list (it holds ","), "null" or "error" dresses the figure; any
// other outfit names a ready-made armature, mirrored; an outfit that cannot be an armature name (see
// `UserSkeletonModel::isArmatureName`) dresses the fallback outfit instead.
//
// The bubble belongs to the home scene's tree; the figure keeps it alive while it knows it and removes it
// (its callback dropped first) when it leaves the scene or dies, so the bubble never calls back into a
// figure that is gone. Engine thread only.

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "src/dialogue/DialogueTypes.h"
#include "src/figure/UserSkeletonModel.h"
#include "src/scenery/PlayType.h"
#include "src/util/Field.h"

namespace protodata {
class PlayerDataPro;
}

class DialogueTalk;
class HomeScene;
class SceneryNode;
class SceneryTaskLayer;

class People : public UserSkeletonModel {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static constexpr int kBubbleNodeId = 11;
    static constexpr int kBubbleZOrder = 4;
    // The outfit of a temporary person without a record.
    static constexpr const char* kTemporaryDecoration = "2048,2049,2050,2051,2052,2053,2054,2055,2196";

    // A new, undressed figure, autoreleased; null when `init` fails.
    static People* create();
    ~People() override;
    // The node, then the per-frame update.
    bool init() override;
    // Moves the bubble with the figure and tells the home scene where it is.
    void update(float dt) override;
    // Removes the bubble from the home scene.
    void onExit() override;

    // ---- fields ---------------------------------------------------------------------------------
    // 0 for the player's own figure, else a non-player id or a temporary person's uid.
    GROVE_FIELD(int, PeopleID, 0)
    // Another player shown by this figure.
    GROVE_FIELD(int, PlayUid, 0)
    // The talk offered; 0 or less: none.
    GROVE_FIELD(int, CurTalkID, 0)
    // The owner's handler of every bubble event, after the figure's own.
    GROVE_FIELD(Callback, BtnCallBack, {})
    // Removes the bubble on "remove" and clears the talk after codes 80001 and 91003.
    GROVE_FIELD(bool, TalkPopRemove, true)
    GROVE_FIELD(int, CurTaskId, 0)
    // 0 dresses from the non-player records, other values from the temporary people.
    GROVE_FIELD(_PersonBubbleType, PeopleType, PersonBubble_Story)
    GROVE_FIELD(M_PlayType, MPlayType, PlayType_None)
    GROVE_FIELD(int, StarNum, 0)
    GROVE_FIELD(int, HeartNum, 0)
    // The bubble opens by itself.
    GROVE_FIELD(bool, IsAutoPop, false)

public:
    // ---- set-up ---------------------------------------------------------------------------------
    // Dresses the figure as person `peopleId` (0: the player, registered as the layer's lead figure) with the
    // talk, the bubble side (which also sets the mouth point) and the bubble type.
    void initPeople(int peopleId, int talkId, _DialogueFront front, _PersonBubbleType type);
    // Dresses the figure as another player after its play type.
    void initPasserbyPeople(const protodata::PlayerDataPro& record, int talkId, M_PlayType playType,
                            _DialogueFront front);
    // The playable layer the figure belongs to (before `initPeople`); not owned.
    void setSceneryTaskLayer(SceneryTaskLayer* layer) { sceneryTaskLayer = layer; }
    SceneryTaskLayer* getSceneryTaskLayer() const { return sceneryTaskLayer; }
    // Where the bubble shows (not owned); builds the bubble at once.
    void setHomeScene(HomeScene* scene);
    HomeScene* getHomeScene() const { return homeScene; }

    // ---- talk -----------------------------------------------------------------------------------
    // Sets the talk (above 0 also the task) and rebuilds the bubble 0.01 s later.
    void setTalkID(int talkId, int taskId);
    // Removes the bubble, and makes a new one when the figure has a talk and a home scene.
    void createTalkDialog(float dt);
    // The bubble's events: "remove", "open", "end" (a choice that ended the talk), other choices.
    void talkCallBack(engine::Ref* sender);

    // The bubble shown (a child of the home scene), or null.
    DialogueTalk* getTalkDialog() const { return talkDialog.get(); }
    // The node the figure stood on when its bubble was made, or null.
    SceneryNode* getHolder() const { return holder; }
    _DialogueFront getFront() const { return front; }

    // Lets a figure's bubble go: its callback dropped, freed by the pool at the end of the tick (never inside
    // a walk over its parent's children), the link emptied; with `remove` it is also taken off its parent.
    // With `dying` (the figure's destructor) it is hidden and removed only while its scene still runs.
    static void letBubbleGo(engine::RefPtr<DialogueTalk>& bubble, bool remove, bool dying = false);

protected:
    People() = default;

private:
    // Dresses the figure from an outfit text: a clothes-id list, or a ready-made armature (mirrored).
    void dressWith(const std::string& outfit, Gender gender, const std::string& fallback);
    // The mouth point in world coordinates, through the node the figure stands on.
    engine::Vec2 mouthInWorld() const;
    void setMouthPointFor(_DialogueFront side);
    void removeTalkDialog();
    // Forgets the bubble (its callback dropped, freed later) and, with `remove`, takes it off its parent.
    void dropTalkDialog(bool remove);

    HomeScene* homeScene = nullptr;
    engine::RefPtr<DialogueTalk> talkDialog;
    SceneryNode* holder = nullptr;
    _DialogueFront front = DialogueFront_Right;
    SceneryTaskLayer* sceneryTaskLayer = nullptr;
};
