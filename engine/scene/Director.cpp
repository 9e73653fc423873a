/*
 * Runs the engine frame by frame: tick takes the managers, hooks and queue through a fixed order
 * of steps and swaps scenes at one point among them. replaceScene just parks a retained scene in
 * nextScene_; swapScene later moves that reference to runningScene_, while runWithScene with no
 * scene running or pending skips the parking. Physics, render and swap hooks share one list and
 * one id counter, told apart by kind. reset releases the scenes and the view and replaces the
 * managers, but leaves the hooks in place.
 */
#include "engine/scene/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/EngineQueue.h"
#include "engine/base/FrameEnd.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

namespace engine {
namespace {

enum HookKind { kPhysics, kRender, kSwap };

// Cleared by reset, so the next getInstance adds the reset callback again.
bool g_resetRegistered = false;

} // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes alive at exit still reach their managers from their destructors.
    static Director* instance = new Director;
    if (!g_resetRegistered) {
        g_resetRegistered = true;
        ResetRegistry::add([] { instance->reset(); });
    }
    return instance;
}

Director::Director()
    : scheduler_(new Scheduler), actionManager_(new ActionManager), eventDispatcher_(new EventDispatcher) {}

Director::~Director() = default;

void Director::setOpenGLView(GLView* view) {
    if (view == view_)
        return;
    // Retained before the old view is released, in case the old one holds the last other reference
    // to the new one.
    if (view)
        view->retain();
    if (view_)
        view_->release();
    view_ = view;
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : GLView::getDefaultFrameSize();
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : getWinSize();
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2::ZERO;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ENGINE_LOGE("director", "runWithScene with a null scene, ignored");
        return;
    }
    // A pending scene counts too, so a second call before the first swap replaces that scene
    // instead of starting one beside it.
    if (runningScene_ || nextScene_) {
        replaceScene(scene);
        return;
    }
    // This reference belongs to runningScene_; swapScene or reset releases it.
    scene->retain();
    setRunning(scene, nullptr);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENGINE_LOGE("director", "replaceScene with a null scene, ignored");
        return;
    }
    if (scene == nextScene_)
        return;
    // Refused only while nothing is pending. With A running and B pending, replaceScene(A) drops
    // B, and the swap then exits, cleans up and re-enters A, kept alive by the retain below.
    if (scene == runningScene_ && !nextScene_) {
        ENGINE_LOGW("director", "replaceScene with the running scene, ignored");
        return;
    }
    scene->retain();
    if (nextScene_)
        nextScene_->release(); // an earlier pending scene never runs
    nextScene_ = scene;
}

void Director::setRunning(Scene* scene, Scene* old) {
    runningScene_ = scene;
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].kind == kSwap) {
            // Called through a copy, because an observer that adds or removes hooks can move or
            // destroy the entry in hooks_.
            auto fn = hooks_[i].swap;
            fn(old, scene);
        }
    }
    scene->onEnter();
}

void Director::swapScene() {
    if (!nextScene_)
        return;
    Scene* next = nextScene_;
    // Cleared before any callback runs, so a replaceScene made from onExit, an observer or onEnter
    // is kept for the next swap.
    nextScene_ = nullptr;
    Scene* old = runningScene_;
    // While the old scene exits and cleans up, getRunningScene gives null.
    runningScene_ = nullptr;
    RefPtr<Scene> witness(old); // alive for the observers, then dies before the new scene enters
    if (old) {
        if (old->isRunning())
            old->onExit();
        old->cleanup();
        old->release();
    }
    runningScene_ = next;
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].kind == kSwap) {
            auto fn = hooks_[i].swap;
            fn(old, next);
        }
    }
    witness.reset();
    next->onEnter();
}

void Director::tick(float dt) {
    // Tested on entry only: end or stopAnimation called during a tick lets that tick finish.
    // inTick_ turns a nested tick into a no-op.
    if (ended_ || !animating_ || inTick_)
        return;
    inTick_ = true;
    FrameEnd::open();
    scheduler_->beginTick();
    actionManager_->update(dt); // 1
    runHooks(kPhysics, dt);     // 2
    scheduler_->runUpdates(dt); // 3
    scheduler_->runTimers(dt);  // 4
    EngineQueue::drain();       // 5
    // A replaceScene made in steps 1 to 5 takes effect in this same tick, before rendering; one
    // made in step 7 waits for the next tick.
    swapScene();                // 6
    runHooks(kRender, dt);      // 7
    AutoreleasePool::drain();   // 8
    FrameEnd::close();          // 9: work held for the frame's end (the settings file written once)
    // Counted last, so code running inside the first tick still reads 0 frames.
    ++frames_;
    totalTime_ += dt;
    inTick_ = false;
}

void Director::end() {
    if (!ended_)
        ENGINE_LOGI("director", "director end requested");
    ended_ = true;
}

void Director::stopAnimation() {
    animating_ = false;
}

void Director::startAnimation() {
    animating_ = true;
}

int Director::addPhysicsStep(std::function<void(float)> fn) {
    hooks_.push_back(
        {nextHookId_, kPhysics, std::make_shared<const std::function<void(float)>>(std::move(fn)), nullptr});
    return nextHookId_++;
}

int Director::addRenderPhase(std::function<void(float)> fn) {
    hooks_.push_back(
        {nextHookId_, kRender, std::make_shared<const std::function<void(float)>>(std::move(fn)), nullptr});
    return nextHookId_++;
}

// Swap hooks leave fn null, so they must not go through runHooks; setRunning and swapScene call
// them directly.
int Director::addSceneSwapObserver(std::function<void(Scene*, Scene*)> fn) {
    hooks_.push_back({nextHookId_, kSwap, nullptr, std::move(fn)});
    return nextHookId_++;
}

// An unknown id is ignored. A physics or render hook removed during its own pass still runs in it
// if its turn has not come, since hookPass_ shares the function.
void Director::removeHook(int id) {
    for (auto it = hooks_.begin(); it != hooks_.end(); ++it) {
        if (it->id == id) {
            hooks_.erase(it);
            return;
        }
    }
}

void Director::runHooks(int kind, float dt) {
    // Over the hooks as they were when the pass began: a hook may add or remove hooks, itself among them. The
    // pass shares the functions instead of copying them, and reuses its list (a tick runs one pass at a time).
    hookPass_.clear();
    for (const Hook& h : hooks_)
        if (h.kind == kind)
            hookPass_.push_back(h.fn);
    for (const auto& fn : hookPass_)
        (*fn)(dt);
    hookPass_.clear();
}

void Director::reset() {
    // The pending scene was never entered, so it is released without onExit or cleanup.
    if (nextScene_) {
        Scene* s = nextScene_;
        nextScene_ = nullptr;
        s->release();
    }
    if (runningScene_) {
        Scene* s = runningScene_;
        runningScene_ = nullptr;
        if (s->isRunning())
            s->onExit();
        s->cleanup();
        s->release();
    }
    // Repeated because objects destroyed by one drain may autorelease others.
    while (AutoreleasePool::size() > 0)
        AutoreleasePool::drain();
    // Fresh managers first: destructors reached while the old ones empty find the new ones.
    Scheduler* oldScheduler = scheduler_;
    ActionManager* oldActions = actionManager_;
    EventDispatcher* oldDispatcher = eventDispatcher_;
    scheduler_ = new Scheduler;
    actionManager_ = new ActionManager;
    eventDispatcher_ = new EventDispatcher;
    delete oldActions;
    delete oldScheduler;
    delete oldDispatcher;
    setOpenGLView(nullptr);
    while (AutoreleasePool::size() > 0)
        AutoreleasePool::drain();
    ended_ = false;
    animating_ = true;
    // A reset from inside a tick closes the frame that tick opened.
    if (inTick_)
        FrameEnd::close();
    inTick_ = false;
    animationInterval_ = 1.0 / 60;
    displayStats_ = false;
    projection_ = Projection::Default;
    frames_ = 0;
    totalTime_ = 0;
    g_resetRegistered = false;
}

} // namespace engine
