#pragma once
// The newbie-guide manager, as far as the router and the talk bubbles use it: it forgets the guide's target
// nodes at every arrival at a location, and for now records the steps offered and closed and the node the
// talk steps point at; the overlays themselves come with the guide.

#include <cstddef>
#include <vector>

namespace engine {
class Node;
struct SingletonAccess;
} // namespace engine

class GuideManager {
public:
    // One offered step, as asked.
    struct OpenedStep {
        engine::Node* parent = nullptr; // not owned
        int locationId = 0;
        int step = 0;
    };

    static GuideManager* getInstance();

    // Forgets the registered target nodes (not owned).
    void clearData() {
        _targets.clear();
        _talkBtn = nullptr;
    }
    void addTarget(engine::Node* node) { _targets.push_back(node); }
    size_t getTargetCount() const { return _targets.size(); }

    // ---- talk steps (recorded) ------------------------------------------------------------------
    // Offers guide step `step` (1 to 43) over `parent` at the location.
    void openGuide(engine::Node* parent, int locationId, int step) { _opened.push_back({parent, locationId, step}); }
    // Closes the overlay of that step.
    void closeGuide(int step) { _closed.push_back(step); }
    // The node whose talk button the talk steps point at: the speaker's scenery node, or the first choice of
    // a talk bubble (not owned).
    void setReferNode_TalkBtn(engine::Node* node) { _talkBtn = node; }
    engine::Node* getReferNode_TalkBtn() const { return _talkBtn; }
    const std::vector<OpenedStep>& getOpenedSteps() const { return _opened; }
    const std::vector<int>& getClosedSteps() const { return _closed; }

private:
    friend struct engine::SingletonAccess;
    GuideManager() = default;

    std::vector<engine::Node*> _targets;
    engine::Node* _talkBtn = nullptr;
    std::vector<OpenedStep> _opened;
    std::vector<int> _closed;
};
