#pragma once
// Runs actions: one step per running action per tick (frame step 1), targets in the order they got
// their first action, each target's actions in the order they were added. Actions of paused targets do
// not advance. Retains running actions, not their targets. Adding and removing from inside an action's
// step is safe; actions added during a tick first step at the next tick. Engine thread only.
// Each target and each running action links to its record here: adding, finding, pausing and removing
// cost the same whatever the number of targets, with no look-up that grows with the scene.

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`; `paused` applies when the target has no running action yet.
    void addAction(Action* action, Node* target, bool paused);

    // Removal calls the action's `stop` (no completion).
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Frame step 1.
    void update(float dt);

    // A target being destroyed: its record, if any manager still has one, no longer points at it.
    static void forgetTarget(Node* target);

private:
    struct Element;
    Element* find(const Node* target) const;
    Element* findRunning(const Action* action) const;
    void detach(Element& e, size_t index);
    void unlinkTarget(Element& e);
    void purge();

    std::vector<Element*> elements_; // stepping order
    std::vector<Element*> dirty_;    // elements with removed runs, for purge
    std::vector<Element*> purging_;  // purge's working list, kept for its room
    size_t runningActions_ = 0;
    size_t retired_ = 0; // emptied elements still in elements_
    unsigned long long tickSerial_ = 0;
    int running_ = 0;
};

} // namespace engine
