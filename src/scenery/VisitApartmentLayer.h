#pragma once
// The scenery of another player's apartment while the player visits it: the scrolling scenery built from
// the visited player's furniture and garbage, the visited player's figure beside the player's own, the
// praise and mock counters, travel lists between the visited player's rooms and back home, collection
// points, and the cleaning of the visited player's rubbish for a reward. No tasks, story people or pop-up
// queue.
//
//   Set-up     create, init (the visited player from VisitUserDB), setScenery, initView, createPeople
//   Taps       nodeClick (scene, collection, list, rubbish), addListButton, listClick, talkBtnClick
//   Cleaning   onCleanGarbageResp (the cleaning itself is the scrolling layer's: one at a time, ended after
//              15 s without a reply)
//   Praise     onAddPraiseResp (every LikePerson reply: the request belongs to the scrolling layer)
//
// The layer registers with the command client in its constructor and leaves in its destructor, so it hears
// the replies to other screens' requests too: a clean reply counts only while its own cleaning runs. The
// visited player's record is VisitUserDB's; node links are plain pointers to children. Engine thread only.

#include <string>
#include <vector>

#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryMoveLayer.h"

namespace protodata {
class PlayerDataPro;
}

class SceneryBtnData;
class SceneryNode;

class VisitApartmentLayer : public SceneryMoveLayer, public HandlerGame::Listener {
public:
    static constexpr int kVisitedTalk = 90002;
    // Person places of the player's own figure and of the visited player's.
    static constexpr int kOwnPlace = 0;
    static constexpr int kVisitedPlace = 1;
    // UI texts: the place name's suffix, the home button, a refused clean, praise refusals 1 and 2.
    static constexpr int kPlaceSuffixText = 145;
    static constexpr int kHomeButtonText = 146;
    static constexpr int kCleanFailText = 147;
    static constexpr int kPraiseFailText1 = 148;
    static constexpr int kPraiseFailText2 = 149;

    static VisitApartmentLayer* create();
    // Leaves the reply listeners.
    ~VisitApartmentLayer() override;

    // ---- set-up ---------------------------------------------------------------------------------
    // The scrolling layer, then the visited player from VisitUserDB (null before any visit).
    bool init() override;
    // Builds the scenery, records it as the visited apartment, then initView; once, after setHomeScene and
    // setlocationId.
    void setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) override;
    // The home scene's task menu goes and its place name becomes the visited player's; both figures; the
    // counters in visiting mode at an apartment (scenery type 6 or 22).
    void initView();
    // A relation figure of `uid` (0: the player) with `talkId` on the person node of `place`; nothing when
    // the scenery has no such node.
    void createPeople(int uid, int talkId, int place, const std::string& clothes);

    // ---- taps -----------------------------------------------------------------------------------
    // Hidden nodes are ignored. Scene: "back" opens the room list, a short positive number visits that room;
    // collection drops; list: the rooms of its command; rubbish: cleaning.
    void nodeClick(engine::Ref* sender) override;
    // Opens `entries` at `node` (to the left near the layer's right end), unless a list is open.
    void addListButton(const std::vector<SceneryBtnData*>& entries, SceneryNode* node);
    // The list's callback: null clears the open list; the home button ends the visit and travels with uid 0,
    // a room travels with the visited player's uid.
    void listClick(engine::Ref* sender) override;
    void talkBtnClick(engine::Ref* sender) { (void)sender; }

    // ---- cleaning and praise --------------------------------------------------------------------
    // The scrolling layer's clean reply handling (removeRubish and the cleaning state are its too).
    void onCleanGarbageResp(protodata::CleanGarbageResponse* reply) override;
    void onAddPraiseResp(protodata::LikePersonResponse* reply) override;

    // ---- state, for tests -----------------------------------------------------------------------
    protodata::PlayerDataPro* getVisitedPlayer() const { return visitedPlayer; }

protected:
    // Joins the reply listeners.
    VisitApartmentLayer();

private:
    // A room button (change type 3) and the home button (change type 2).
    SceneryBtnData* roomButton(int locationId);
    SceneryBtnData* homeButton();
    // A room button for every house of the visited player but the current location.
    void addRooms(std::vector<SceneryBtnData*>& entries);
    void sceneClick(SceneryNode* node);
    void listNodeClick(SceneryNode* node);
    void rubbishClick(SceneryNode* node);

    protodata::PlayerDataPro* visitedPlayer = nullptr; // VisitUserDB's
};
