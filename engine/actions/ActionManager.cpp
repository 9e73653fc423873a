#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

struct ActionManager::Element {
    Node* target = nullptr;
    bool paused = false;
    struct Run {
        Action* action; // retained; null once removed
        unsigned long long born;
    };
    std::vector<Run> runs;
    size_t live() const {
        return static_cast<size_t>(std::count_if(runs.begin(), runs.end(), [](const Run& r) { return r.action; }));
    }
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
    purge();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    for (Element* e : elements_)
        if (e->target == target)
            return e;
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENGINE_LOGE("actions", "addAction without an action or a target, ignored");
        return;
    }
    for (Element* e : elements_)
        for (const auto& r : e->runs)
            if (r.action == action) {
                ENGINE_LOGE("actions", "action is already running, ignored");
                return;
            }
    Element* e = find(target);
    if (!e) {
        e = new Element;
        e->target = target;
        e->paused = paused;
        elements_.push_back(e);
    } else if (e->live() == 0) {
        e->paused = paused; // a left-over element (maybe of an earlier node at this address)
    }
    action->retain();
    e->runs.push_back({action, tickSerial_});
    action->startWithTarget(target);
}

void ActionManager::detach(Element& e, size_t index) {
    Action* a = e.runs[index].action;
    if (!a)
        return;
    e.runs[index].action = nullptr;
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
    for (Element* e : elements_)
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
    return e ? e->live() : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Element* e : elements_)
        n += e->live();
    return n;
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
    if (running_ > 0)
        return;
    for (Element* e : elements_)
        e->runs.erase(std::remove_if(e->runs.begin(), e->runs.end(), [](const Element::Run& r) { return !r.action; }),
                      e->runs.end());
    auto keep = std::stable_partition(elements_.begin(), elements_.end(), [](Element* e) { return !e->runs.empty(); });
    for (auto it = keep; it != elements_.end(); ++it)
        delete *it;
    elements_.erase(keep, elements_.end());
}

} // namespace engine
