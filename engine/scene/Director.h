#pragma once
// The director: the running scene, the window, the frame loop and the engine's managers.
//
// Index: managers · view and window · scenes · frame loop · hooks · reset
//
// The tick (`tick(dt)`, one frame), in this order:
//   1 actions step (paused targets skipped)       5 engine-thread queue (items posted before the drain)
//   2 physics steps (hooks)                        6 pending scene swap
//   3 per-frame updates (priority, registration)   7 render phase (hooks: captures, render-texture saves)
//   4 interval and once timers                     8 autorelease pool drained
//                                                  9 work held for the frame's end (engine/base/FrameEnd.h)
// While the animation loop is stopped, or after `end`, a tick does nothing.
//
// Scene swap: `replaceScene` records the next scene (retained). At step 6 the old scene gets `onExit`,
// clean-up and its release (destroyed unless held elsewhere); then the new one becomes the running
// scene and gets `onEnter`. So a new scene is always built before the old one dies.
// Engine thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

class Director {
public:
    enum class Projection { _2D, _3D, Default };

    static Director* getInstance();

    // --- managers -----------------------------------------------------------------------------
    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

    // --- view and window ----------------------------------------------------------------------
    GLView* getOpenGLView() const { return view_; }
    // Retains the view.
    void setOpenGLView(GLView* view);
    // The design size once set; else the frame size; else the default frame size.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // --- scenes -------------------------------------------------------------------------------
    Scene* getRunningScene() const { return runningScene_; }
    // Starts the first scene at once (onEnter now). With a scene already running it acts as replaceScene.
    void runWithScene(Scene* scene);
    // Records `scene` as the next scene; the swap happens at step 6 of the current or next tick.
    // A second call before the swap replaces the pending scene.
    void replaceScene(Scene* scene);
    Scene* getNextScene() const { return nextScene_; }

    // --- frame loop ---------------------------------------------------------------------------
    // One frame of `dt` seconds.
    void tick(float dt);
    // Records the end: later ticks do nothing.
    void end();
    bool isEnded() const { return ended_; }
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setProjection(Projection p) { projection_ = p; }
    Projection getProjection() const { return projection_; }
    // Nothing to render headless: kept so callers can flush "now".
    void executeRendererNow() {}
    // Ticks run (not counting skipped ones) and the engine time they covered.
    unsigned long long getTotalFrames() const { return frames_; }
    double getTotalTime() const { return totalTime_; }
    // True while a tick runs.
    bool isInTick() const { return inTick_; }

    // --- hooks --------------------------------------------------------------------------------
    // Other modules slot into the tick here without changes to it. Returns an id for removeHook.
    int addPhysicsStep(std::function<void(float dt)> fn); // step 2
    int addRenderPhase(std::function<void(float dt)> fn); // step 7
    // Told after every swap (old may be null on the first scene); the old scene is still alive.
    int addSceneSwapObserver(std::function<void(Scene* oldScene, Scene* newScene)> fn);
    void removeHook(int id);

    // --- reset --------------------------------------------------------------------------------
    // Back to a fresh director: scenes exited and cleaned up, managers emptied, view dropped, flags
    // cleared, frame count 0. Hooks stay (they are module wiring). The harness calls it between tests.
    void reset();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    ~Director();
    void swapScene();
    void setRunning(Scene* scene, Scene* old);
    struct Hook {
        int id;
        int kind;
        std::shared_ptr<const std::function<void(float)>> fn; // shared with a pass under way
        std::function<void(Scene*, Scene*)> swap;
    };
    void runHooks(int kind, float dt);

    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    GLView* view_ = nullptr;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    bool ended_ = false;
    bool animating_ = true;
    bool inTick_ = false;
    double animationInterval_ = 1.0 / 60;
    bool displayStats_ = false;
    Projection projection_ = Projection::Default;
    unsigned long long frames_ = 0;
    double totalTime_ = 0;
    std::vector<Hook> hooks_;
    std::vector<std::shared_ptr<const std::function<void(float)>>> hookPass_; // the hooks of the pass under way
    int nextHookId_ = 1;
};

} // namespace engine
