#pragma once
// The placer of the side-job characters: when a playable scenery is set up after main task 16 it queues the
// side-job phone call while the player has no side job, and on a side-job visit it puts the player, the
// photographer or party host with the start or praise talk, or the party partner on fixed person nodes (the
// no-side-job party and photo-shoot talks when there is no job). When their talks end it starts the side
// job's point task, sends the player to the job's place or to the wardrobe.
//
//   Set-up      getInstance, setHomeScene, setSceneryLayer, initData, clearData
//   Placing     createPeople, initBranchPhotoData, initBranchAppreanceData, getCoefficientOfDress
//   Talk ends   talkBtnClick, talkEndBranchData (101, 102, 103)
//
// "Key" is a number of a person node's "cmd" list; a missing person node skips its figure. Figures belong to
// their person nodes; the manager keeps plain pointers to them while the scenery stands. A side job without
// a grading rule dresses to 0 stars and starts no point task. Engine thread only.

#include <memory>
#include <vector>

#include "src/dialogue/DialogueTypes.h"
#include "src/store/BranchData.h"

namespace engine {
class Ref;
struct SingletonAccess;
} // namespace engine

class HomeScene;
class People;
class SceneryTaskLayer;
class TalkButtonData;

class BranchTaskManager {
public:
    // Talks of the generator: an accepted side job's start, the party, and the party and photo shoot
    // without a side job.
    static constexpr int kStartTalk = 9999;
    static constexpr int kPartyTalk = 9998;
    static constexpr int kNoJobPartyTalk = 9997;
    static constexpr int kNoJobPhotoTalk = 9996;

    static BranchTaskManager* getInstance();
    // The manager if it exists, else null (never makes one).
    static BranchTaskManager* getExisting();
    ~BranchTaskManager();

    // The log-out reset: no layer, home scene or side job, no figures (not touched), location 0.
    void clearData();
    // The home scene handed to the figures (not owned; the home scene clears it when it goes while still its own).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }
    void setSceneryLayer(SceneryTaskLayer* target) { layer = target; }
    // Queues the side-job call or places the side job's characters on `layer` (not owned). Null forgets the
    // layer and its figures (the layer is going).
    void initData(SceneryTaskLayer* layer);
    SceneryTaskLayer* getLayer() const { return layer; }

    // ---- placing --------------------------------------------------------------------------------
    // A new figure on the person node of `key` beside those standing there.
    void createPeople(int peopleId, int talkId, int key, int starNum, bool removable, _PersonBubbleType type);
    void initBranchPhotoData();
    void initBranchAppreanceData();
    // The stars of the dress grading `gradeId` at the player's level; 0 without the rule.
    int getCoefficientOfDress(int gradeId) const;
    // The side job read last, or null.
    const BranchData* getBranchData() const { return branch.get(); }
    const std::vector<People*>& getFigures() const { return figures; }
    // Drops one figure from the list (the figure is not touched).
    void forgetFigure(const People* figure);

    // ---- talk ends ------------------------------------------------------------------------------
    // The figures' bubble callback: the side job read again, then `talkEndBranchData`.
    void talkBtnClick(engine::Ref* sender);
    // Applies a side-job choice: 101 to a date place's city, 102 starts the job's point task and goes to
    // it, 103 to the wardrobe.
    void talkEndBranchData(const BranchData* job, const TalkButtonData* choice);

private:
    friend struct engine::SingletonAccess;
    BranchTaskManager();

    HomeScene* homeScene = nullptr;
    SceneryTaskLayer* layer = nullptr;
    std::unique_ptr<BranchData> branch;
    std::vector<People*> figures;
    int locationId = 0;
};
