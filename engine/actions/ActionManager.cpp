#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

// One target's runs. The target links to its element while the element has a run; once the last run goes the
// link is cut (a later action on the target makes a new element), and the element stays in the stepping list
// until a purge retires it and the list is compacted.
struct ActionManager::Element {
    const ActionManager* owner = nullptr;
    Node* target = nullptr; // null once unlinked; whether it is paused is kept on the target
    bool dirty = false;     // has removed runs, listed in dirty_
    bool retired = false;   // out of the index, waiting for compaction
    size_t live = 0;        // runs whose action is still set
    struct Run {
        Action* action; // retained; null once removed
        unsigned long long born;
    };
    std::vector<Run> runs;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
    purge();
    for (Element* e : elements_)
        delete e;
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto* e = target ? static_cast<Element*>(target->actionRecord_) : nullptr;
    return e && e->owner == this ? e : nullptr;
}

ActionManager::Element* ActionManager::findRunning(const Action* action) const {
    auto* e = static_cast<Element*>(action->runningIn_);
    return e && e->owner == this ? e : nullptr;
}

void ActionManager::unlinkTarget(Element& e) {
    if (e.target && e.target->actionRecord_ == &e)
        e.target->actionRecord_ = nullptr;
    e.target = nullptr;
}

void ActionManager::forgetTarget(Node* target) {
    if (auto* e = static_cast<Element*>(target->actionRecord_)) {
        e->target = nullptr;
        target->actionRecord_ = nullptr;
    }
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENGINE_LOGE("actions", "addAction without an action or a target, ignored");
        return;
    }
    if (action->runningIn_) {
        ENGINE_LOGE("actions", "action is already running, ignored");
        return;
    }
    Element* e = find(target);
    if (!e) {
        if (target->actionRecord_)
            forgetTarget(target); // linked to another manager's record: this manager runs it from now on
        e = new Element;
        e->owner = this;
        e->target = target;
        target->actionsPaused_ = paused;
        elements_.push_back(e);
        target->actionRecord_ = e;
    }
    action->retain();
    e->runs.push_back({action, tickSerial_});
    ++e->live;
    ++runningActions_;
    action->runningIn_ = e;
    action->startWithTarget(target);
}

void ActionManager::detach(Element& e, size_t index) {
    Action* a = e.runs[index].action;
    if (!a)
        return;
    e.runs[index].action = nullptr;
    --e.live;
    --runningActions_;
    a->runningIn_ = nullptr;
    if (e.live == 0)
        unlinkTarget(e);
    if (!e.dirty) {
        e.dirty = true;
        dirty_.push_back(&e);
    }
    a->stop();
    a->release();
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < elements_.size(); ++i)
        for (size_t j = 0; j < elements_[i]->runs.size(); ++j)
            detach(*elements_[i], j);
    purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e)
        return;
    for (size_t j = 0; j < e->runs.size(); ++j)
        detach(*e, j);
    purge();
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    Element* e = findRunning(action);
    if (!e)
        return;
    for (size_t j = 0; j < e->runs.size(); ++j)
        if (e->runs[j].action == action) {
            detach(*e, j);
            purge();
            return;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e)
        return;
    for (size_t j = 0; j < e->runs.size(); ++j)
        if (e->runs[j].action && e->runs[j].action->getTag() == tag) {
            detach(*e, j);
            break;
        }
    purge();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e)
        return;
    for (size_t j = 0; j < e->runs.size(); ++j)
        if (e->runs[j].action && e->runs[j].action->getTag() == tag)
            detach(*e, j);
    purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Element* e = find(target))
        for (const auto& r : e->runs)
            if (r.action && r.action->getTag() == tag)
                return r.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? e->live : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    return runningActions_;
}

// The flag is set on the target whether or not it has a record here: it is read only through this manager's
// record, and a new record sets it afresh. So entering and leaving a scene touch the node alone, not its record.
void ActionManager::pauseTarget(Node* target) {
    if (target)
        target->actionsPaused_ = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (target)
        target->actionsPaused_ = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && target->actionsPaused_;
}

void ActionManager::update(float dt) {
    ++tickSerial_;
    ++running_;
    // Elements are only deleted by purge (not while running), so indexes stay valid; new elements
    // and runs appended meanwhile are born in this tick and wait.
    for (size_t i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        for (size_t j = 0; j < e->runs.size(); ++j) {
            if (!e->target || e->target->actionsPaused_)
                break;
            Action* a = e->runs[j].action;
            if (!a || e->runs[j].born >= tickSerial_)
                continue;
            // The target may be removed and released by the action itself (remove-self, callbacks).
            RefPtr<Node> keepTarget(e->target);
            RefPtr<Action> keepAction(a);
            a->step(dt);
            if (e->runs[j].action == a && a->isDone())
                detach(*e, j);
        }
    }
    --running_;
    purge();
}

void ActionManager::purge() {
    if (running_ > 0 || dirty_.empty())
        return;
    purging_.swap(dirty_);
    for (Element* e : purging_) {
        e->dirty = false;
        e->runs.erase(std::remove_if(e->runs.begin(), e->runs.end(), [](const Element::Run& r) { return !r.action; }),
                      e->runs.end());
        if (!e->runs.empty() || e->retired)
            continue;
        e->retired = true;
        unlinkTarget(*e);
        ++retired_;
    }
    purging_.clear();
    // Retired elements go in one stable pass once they are half the list, so each costs O(1) overall.
    if (retired_ * 2 < elements_.size())
        return;
    size_t kept = 0;
    for (Element* e : elements_) {
        if (e->retired)
            delete e;
        else
            elements_[kept++] = e;
    }
    elements_.resize(kept);
    retired_ = 0;
}

} // namespace engine
