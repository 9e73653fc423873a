#pragma once
// The test engine: fresh engine state per test, a temporary file tree, the virtual clock, touches,
// finders and recorders. Tests use it through the EngineTest fixture (EngineTest.h) or on its own
// (`start()` ... `stop()`).
//
// Index: set-up · files · view · clock · threads · scenes and app · touches · finding · logs · store
//
// `start` resets every registered singleton, the director, the engine queue and the autorelease pool,
// makes "<tmp>/res/" (the resource root) and "<tmp>/writable/" (the writable path) in a new folder of its own
// (or throws, naming the reason: tests never share a folder), fixes the wall clock
// and the random generators, sets the frame size and captures log lines. `stop` waits for live
// workers, resets everything again and removes the temporary tree.
//
// Inside `namespace engine { ... }` write `::testing::` for GoogleTest names: this is engine::testing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/input/EventDispatcher.h"
#include "engine/jni/JniTypes.h"
#include "engine/testing/Finders.h"
#include "engine/testing/LogCapture.h"

namespace engine {
class Application;
class GLView;
class Host;
class Layer;
class Scene;
} // namespace engine

namespace engine::testing {

struct TestEngineOptions {
    // The device screen; other sizes of interest: 1920x1080, 2048x1536, 800x480, 2960x1440.
    Size frameSize{1136, 640};
    // Make a view at start (as a device has one before launch); off to test view creation.
    bool createView = true;
    // The fixed wall clock at start, ms since the epoch (2026-01-01 00:00:00 UTC).
    int64_t wallClockMs = 1767225600000LL;
    // Seeds of the two generators.
    unsigned randSeed = 1;
    long rand48Seed = 0;
    // The folder the test's own temporary tree is made in; `start` throws std::runtime_error with the reason
    // when it cannot be made.
    std::string tempParent = "/tmp";
};

// What one gesture did: the began event's claims and swallow, and who got the last event.
struct Gesture {
    TouchDispatchResult began;
    TouchDispatchResult moved; // the last move, if any
    TouchDispatchResult ended;
    bool claimedBy(const Node* n) const;
    bool swallowedBy(const Node* n) const { return began.swallowedBy == n; }
    bool endedAt(const Node* n) const;
};

class TestEngine {
public:
    static constexpr float kFrame = 1.0f / 60;

    TestEngine();
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    // --- set-up -------------------------------------------------------------------------------
    void start(const TestEngineOptions& options = {});
    void stop();
    bool isStarted() const { return started_; }
    // Resets every singleton, the director, the queue and the pool (also done by start/stop).
    static void resetEngineState();

    // --- files --------------------------------------------------------------------------------
    // The temporary root, "<root>/res/" and "<root>/writable/" (each ends with "/").
    const std::string& rootPath() const { return root_; }
    std::string resPath() const { return root_ + "res/"; }
    std::string writablePath() const { return root_ + "writable/"; }
    // Writes a file below res/ or writable/ (folders made as needed); returns its full path.
    std::string writeResource(const std::string& relativePath, const std::string& content);
    std::string writeWritable(const std::string& relativePath, const std::string& content);

    // --- view ---------------------------------------------------------------------------------
    // The frame size of the view (made now if none) and of views made later.
    void setFrameSize(const Size& size);
    GLView* view() const;
    // The director's window size (design size once set).
    Size winSize() const;

    // --- clock --------------------------------------------------------------------------------
    // One frame; the default dt is 1/60 s. Before it, the texture loader finishes the decodes asked (unless they
    // are held), so a load completes at the next tick as if decoding took no time; after it, the settings store's
    // writer finishes what the frame handed it, so the file is written when the tick returns.
    void tick(float dt = kFrame);
    void runFrames(int n);
    // Whole frames, then one partial frame for the rest.
    void advance(double seconds);
    // Frames until `pred` holds (checked after each frame) or `maxSeconds` passed; true when it held.
    bool advanceUntil(const std::function<bool()>& pred, double maxSeconds);
    double engineTime() const;
    unsigned long long frames() const;

    // --- threads ------------------------------------------------------------------------------
    // Runs the engine-thread queue once now (outside a tick), after the texture loader finished the decodes
    // asked (unless they are held), as a tick does.
    void drainQueue();
    // For real workers: ticks one frame per iteration (about 1 ms of real time each) until `pred`
    // holds or `timeout` passes on the real clock. True when it held.
    bool waitUntil(const std::function<bool()>& pred,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Runs `fn` on a new thread and joins it (callbacks and entry points from foreign threads).
    void runOnForeignThread(const std::function<void()>& fn);
    // Waits (real time) for every worker started with engine::Workers to finish.
    bool joinWorkers(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    // --- scenes and app -----------------------------------------------------------------------
    // Runs `scene` as the first scene, or replaces the running one and ticks once so it runs.
    Scene* runScene(Scene* scene);
    // A new scene holding `layer`, run as above; returns the scene.
    Scene* runLayer(Layer* layer);
    Scene* runningScene() const;
    // Class names of the scenes that became running, in order (the first scene included).
    const std::vector<std::string>& sceneHistory() const { return sceneHistory_; }
    bool directorEnded() const;
    // Launches `app` through the host (paths and frame size already set by start).
    bool launch(Application& app);
    // The device path: the game's initialisation entry makes the application object, then launch.
    bool launchWithEntry(const std::function<void(JNIEnv*, jobject)>& entry);
    void enterBackground();
    void enterForeground();
    Host* host() const { return host_.get(); }

    // --- touches (design coordinates) ----------------------------------------------------------
    // Each dispatch is followed, as a tick is, by the settings writer finishing what it was handed.
    TouchDispatchResult touchDown(int id, const Vec2& p);
    TouchDispatchResult touchMove(int id, const Vec2& p);
    TouchDispatchResult touchUp(int id, const Vec2& p);
    TouchDispatchResult touchCancel(int id, const Vec2& p);
    Gesture tap(const Vec2& p, int id = 0);
    // Taps the world centre of `node`.
    Gesture tapNode(const Node* node, int id = 0);
    // Down at `from`, `steps` moves evenly to `to`, up at `to`.
    Gesture drag(const Vec2& from, const Vec2& to, int steps = 5, int id = 0);

    // --- finding (root null = the running scene) -----------------------------------------------
    template <class T = Node> T* byTag(int tag, Node* root = nullptr) const { return testing::findByTag<T>(root, tag); }
    template <class T = Node> T* byName(const std::string& name, Node* root = nullptr) const {
        return testing::findByName<T>(root, name);
    }
    template <class T> std::vector<T*> all(Node* root = nullptr) const { return testing::findAll<T>(root); }
    std::string tree(const Node* root = nullptr) const { return testing::dumpTree(root); }

    // --- logs and assertions -------------------------------------------------------------------
    LogCapture& log() { return log_; }
    int softAssertCount() const;

    // --- key-value store -----------------------------------------------------------------------
    // Orderly restart (unflushed values kept) and crash (unflushed values lost).
    void restartKeyValueStore();
    void crashKeyValueStore();

private:
    TouchDispatchResult touch(EventTouch::EventCode code, int id, const Vec2& p);
    bool started_ = false;
    std::string root_;
    LogCapture log_;
    std::unique_ptr<Host> host_;
    std::vector<std::string> sceneHistory_;
    int swapObserver_ = 0;
};

} // namespace engine::testing
