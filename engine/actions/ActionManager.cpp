#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

// One target's runs. An element is reached by its target through the index until a purge finds it empty;
// it then stays in the stepping list, retired, until the list is compacted.
struct ActionManager::Element {
    Node* target = nullptr;
    bool paused = false;
    bool dirty = false;   // has removed runs, listed in dirty_
    bool retired = false; // out of the index, waiting for compaction
    size_t live = 0;      // runs whose action is still set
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
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENGINE_LOGE("actions", "addAction without an action or a target, ignored");
        return;
    }
    if (byAction_.count(action)) {
        ENGINE_LOGE("actions", "action is already running, ignored");
        return;
    }
    Element* e = find(target);
    if (!e) {
        e = new Element;
        e->target = target;
        e->paused = paused;
        elements_.push_back(e);
        byTarget_.emplace(target, e);
    } else if (e->live == 0) {
        e->paused = paused; // a left-over element (maybe of an earlier node at this address)
    }
    action->retain();
    e->runs.push_back({action, tickSerial_});
    ++e->live;
    byAction_.emplace(action, e);
    action->startWithTarget(target);
}

void ActionManager::detach(Element& e, size_t index) {
    Action* a = e.runs[index].action;
    if (!a)
        return;
    e.runs[index].action = nullptr;
    --e.live;
    byAction_.erase(a);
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
    auto it = byAction_.find(action);
    if (it == byAction_.end())
        return;
    Element* e = it->second;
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
    return byAction_.size();
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target))
        e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target))
        e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    ++tickSerial_;
    ++running_;
    // Elements are only deleted by purge (not while running), so indexes stay valid; new elements
    // and runs appended meanwhile are born in this tick and wait.
    for (size_t i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        for (size_t j = 0; j < e->runs.size(); ++j) {
            if (e->paused)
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
    std::vector<Element*> dirty;
    dirty.swap(dirty_);
    for (Element* e : dirty) {
        e->dirty = false;
        e->runs.erase(std::remove_if(e->runs.begin(), e->runs.end(), [](const Element::Run& r) { return !r.action; }),
                      e->runs.end());
        if (!e->runs.empty() || e->retired)
            continue;
        e->retired = true;
        byTarget_.erase(e->target);
        ++retired_;
    }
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
