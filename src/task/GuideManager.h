#pragma once
// The newbie-guide step manager. Screens offer step numbers (1 to 43) wherever a guided action becomes
// possible and register the nodes the steps point at; a step opens only while the guide is not finished, no
// other step waits, and the player stands at the step's story point (main task, child index) and location.
// An accepted step waits its delay on the director's scheduler, then tests its show gate again and hands the
// overlay (`Guide`) its parent and target point.
//
// Index: offers (openGuide, closeGuide, setGuide) · finished flag (setPass, getPass, reloadPass) ·
//        registered nodes (setReferNode_*, getReferBtnPos, setVogue_Korea) · reset (clearData)
//
// Ownership: every registered node and the kept parent are non-owning weak handles: a node that died reads
// as never registered, so its step falls back to its fixed point or is skipped. The named buttons are owned
// records (`GuideReferBtn`). Pending is cleared by the delayed show in every case, also when its parent has
// gone. Engine thread only.

#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "src/task/GuideReferBtn.h"
#include "src/util/WeakHandle.h"

namespace engine {
class Node;
struct SingletonAccess;
} // namespace engine

class BaseButton;
class ListButton;
class SceneryNode;

class GuideManager {
public:
    // One offer or close as the screens made it, newest last (the last kHistory kept), for checking callers.
    struct OpenedStep {
        engine::Node* parent = nullptr; // not owned; only a record
        int locationId = 0;
        int step = 0;
    };
    static constexpr size_t kHistory = 64;
    static constexpr const char* kPassKey = "passGuide";

    static GuideManager* getInstance();
    ~GuideManager();

    // ---- offers ---------------------------------------------------------------------------------
    // Offers `step` over `parent` (null: the parent of the previous offer) at `locationId`; accepted when the
    // guide is not finished, nothing is pending and the step's offer gate holds; the show follows its delay.
    void openGuide(engine::Node* parent, int locationId, int step);
    // Removes the overlay, whatever step shows; `step` names the one the caller expects. Pending stays.
    void closeGuide(int step);
    // The delayed show: clears pending, tests the show gate, and shows the overlay at the step's target.
    void setGuide();
    bool isPending() const { return _pending; }
    // The step accepted last and the location id of the last offer that passed the finished/pending test.
    int getStep() const { return _step; }
    int getLocationId() const { return _locationId; }
    const std::vector<OpenedStep>& getOpenedSteps() const { return _opened; }
    const std::vector<int>& getClosedSteps() const { return _closed; }

    // ---- finished flag --------------------------------------------------------------------------
    // The guide is finished (the key-value store's "passGuide", read when first needed after a reset).
    bool getPass();
    void setPass(bool pass);
    // Reads "passGuide" again at the next offer: the game state was reset, and a role made after it (the
    // server choice writes false) must get the guide.
    void reloadPass() { _passRead = false; }

    // ---- registered nodes (not owned) -----------------------------------------------------------
    void setReferNode_TalkBtn(SceneryNode* figure); // the story figure of the talk steps
    void setReferNode_TalkBtn(BaseButton* button);  // the first dialogue choice
    void setReferNode_PointerTask(SceneryNode* marker);
    void setReferNode_FinishTask(engine::Node* strip);
    void setReferNode_RankBtn(BaseButton* button);
    void setReferNode_SeeHouseBtn(BaseButton* button);
    void setReferNode_TakephotoBtn(BaseButton* button);
    void setReferNode_ListBtn(ListButton* listButton); // the scenery's travel-list menu
    // Appends a named scenery button: its picture and the node's action command text.
    void setReferNode_VecBtn(engine::Node* picture, const std::string& name);
    SceneryNode* getReferNode_TalkFigure() const { return _talkFigure.get(); }
    BaseButton* getReferNode_TalkBtn() const { return _talkBtn.get(); }
    SceneryNode* getReferNode_PointerTask() const { return _pointerTask.get(); }
    engine::Node* getReferNode_FinishTask() const { return _finishTask.get(); }
    BaseButton* getReferNode_TakephotoBtn() const { return _takePhotoBtn.get(); }
    ListButton* getReferNode_ListBtn() const { return _listBtn.get(); }
    const std::vector<GuideReferBtn>& getReferBtns() const { return _referBtns; }
    // World position of the first named button called `name`; (0, 0) when none matches or it has gone.
    engine::Vec2 getReferBtnPos(const std::string& name) const;
    // Hands the first named button called `name` to the overlay for the step-26 follow-up.
    void setVogue_Korea(const std::string& name);

    // ---- reset ----------------------------------------------------------------------------------
    // Forgets the named buttons (a location is entered, the game state is reset); the rest stays.
    void clearData() { _referBtns.clear(); }

private:
    friend struct engine::SingletonAccess;
    GuideManager() = default;

    // Where the step points, or false when its node is gone and it has no fallback.
    bool targetPoint(int step, engine::Vec2& point) const;
    bool showGateHolds(int step, int mainId, int childId) const;
    void remember(std::vector<OpenedStep>& into, const OpenedStep& entry);

    bool _pass = false;
    bool _passRead = false;
    bool _pending = false;
    WeakHandle<SceneryNode> _talkFigure;
    WeakHandle<BaseButton> _talkBtn;
    WeakHandle<SceneryNode> _pointerTask;
    WeakHandle<engine::Node> _finishTask;
    std::vector<GuideReferBtn> _referBtns;
    WeakHandle<BaseButton> _rankBtn;
    WeakHandle<BaseButton> _seeHouseBtn;
    WeakHandle<BaseButton> _takePhotoBtn;
    WeakHandle<ListButton> _listBtn;
    WeakHandle<engine::Node> _parent;
    int _locationId = 0;
    int _step = 0;
    bool _rankStepUsed = false;
    std::vector<OpenedStep> _opened;
    std::vector<int> _closed;
};
