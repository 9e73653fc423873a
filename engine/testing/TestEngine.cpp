/*
 * Runs the engine inside a test process. `start` makes a private folder, resets global state, pins
 * the clock and random seeds and creates the host; `stop` takes all of that down again. In
 * between, the clock helpers all go through `tick`, which puts the director's frame between a wait
 * for texture decodes and a wait for store writes, so background work seems to take no engine
 * time. Touches go straight to the director's event dispatcher and run no frame. Most of the state
 * lives in process-wide singletons, so only one engine should be started at a time.
 */
#include "engine/testing/TestEngine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "engine/base/EngineQueue.h"
#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/WallClock.h"
#include "engine/base/Workers.h"
#include "engine/core/Ref.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/TextureCache.h"
#include "engine/host/Application.h"
#include "engine/host/Host.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"

namespace engine::testing {
namespace {

// Compares addresses and never dereferences them, so a gesture can still be asked about a node
// that was destroyed while handling it.
bool contains(const std::vector<Node*>& v, const Node* n) {
    for (const Node* x : v)
        if (x == n)
            return true;
    return false;
}

std::string writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps the content byte for byte, and an existing file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closed first, so the bytes have left the stream's buffer before anyone looks the path up
    // again.
    out.close();
    FileUtils::invalidateLookup(path);
    return path;
}

} // namespace

bool Gesture::claimedBy(const Node* n) const {
    return contains(began.claimed, n);
}

bool Gesture::endedAt(const Node* n) const {
    return contains(ended.delivered, n);
}

TestEngine::TestEngine() = default;

// A test that leaves early, even by an exception, still gets its state reset and its folder
// removed.
TestEngine::~TestEngine() {
    if (started_)
        stop();
}

void TestEngine::resetEngineState() {
    ResetRegistry::resetAll();
    Director::getInstance()->reset();
    EngineQueue::clear();
    // One drain may not be enough: an object destroyed by it can autorelease others, so this
    // repeats until the pool is empty.
    while (AutoreleasePool::size() > 0)
        AutoreleasePool::drain();
    resetSoftAssertCount();
    // The director registered its reset again on the way; run it so the next test starts clean.
    ResetRegistry::resetAll();
}

// On a started engine this first ends the old run, so a test can restart with other options.
void TestEngine::start(const TestEngineOptions& options) {
    if (started_)
        stop();
    // A folder of the test's own or none: tests running side by side must never share one (a shared folder
    // lets one test's files and clean-up reach another), so without it the start fails with the reason.
    std::string pattern = options.tempParent + "/grove-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so `pattern` then holds the name of the folder made,
    // such as /tmp/grove-test-a1B2c3. On failure it returns null and sets errno.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder " + pattern + " for the test: " + std::strerror(errno));
    // The trailing slash matters: `resPath` and `writablePath` append "res/" and "writable/" to it
    // directly.
    root_ = pattern + "/";
    log_.clear();
    // Installed before the reset, so lines logged by the reset are captured too.
    log_.install();
    resetEngineState();
    sceneHistory_.clear();

    std::filesystem::create_directories(root_ + "res");
    std::filesystem::create_directories(root_ + "writable");

    // Set after the reset, so nothing the reset does can override the fixed clock and seeds.
    WallClock::setFixed(options.wallClockMs);
    Random::srand(options.randSeed);
    Random::srand48(options.rand48Seed);

    HostConfig config;
    config.frameSize = options.frameSize;
    config.resourceRoot = resPath();
    config.writablePath = writablePath();
    config.createView = options.createView;
    host_ = std::make_unique<Host>(config);
    FileUtils::getInstance()->setResourceRoot(resPath());
    FileUtils::getInstance()->setWritablePath(writablePath());
    // Must precede the view's creation below, which relies on the default size.
    GLView::setDefaultFrameSize(options.frameSize);
    if (options.createView)
        Director::getInstance()->setOpenGLView(GLView::create(config.viewName));
    // Class names are stored instead of pointers, so the history stays readable after the scenes
    // are gone. The callback captures `this`, so `stop` has to remove it before the engine object
    // dies.
    swapObserver_ = Director::getInstance()->addSceneSwapObserver(
        [this](Scene*, Scene* next) { sceneHistory_.push_back(Ref::classNameOf(next)); });
    started_ = true;
}

void TestEngine::stop() {
    if (!started_)
        return;
    // Cleared first, so a second call, such as the destructor's after an explicit `stop`, returns
    // at once.
    started_ = false;
    // Workers may still use the singletons and files taken down below. The wait is bounded: after
    // five seconds the teardown goes on regardless.
    Workers::waitIdle(std::chrono::milliseconds(5000));
    // Removed before the host and director are torn down, so scene changes during teardown are not
    // recorded. The history itself is kept until the next `start`.
    Director::getInstance()->removeHook(swapObserver_);
    swapObserver_ = 0;
    host_.reset(); // a launched host flushes the store as at an orderly exit; the temp tree goes anyway
    resetEngineState();
    // The same size as the default in TestEngineOptions, so one test's choice does not carry over
    // to the next.
    GLView::setDefaultFrameSize(Size(1136, 640));
    log_.uninstall();
    // With an error code, remove_all reports a failed removal there instead of throwing, which
    // matters because the destructor calls this function.
    std::error_code ec;
    if (!root_.empty())
        std::filesystem::remove_all(root_, ec);
    FileUtils::invalidateLookups();
    root_.clear();
}

// --- files -------------------------------------------------------------------------------------

std::string TestEngine::writeResource(const std::string& relativePath, const std::string& content) {
    return writeFile(resPath() + relativePath, content);
}

std::string TestEngine::writeWritable(const std::string& relativePath, const std::string& content) {
    return writeFile(writablePath() + relativePath, content);
}

// --- view --------------------------------------------------------------------------------------

void TestEngine::setFrameSize(const Size& size) {
    // The default serves views made later; a view that already exists has to be resized itself.
    GLView::setDefaultFrameSize(size);
    if (GLView* v = view())
        v->setFrameSize(size.width, size.height);
}

GLView* TestEngine::view() const {
    return Director::getInstance()->getOpenGLView();
}

Size TestEngine::winSize() const {
    return Director::getInstance()->getWinSize();
}

// --- clock -------------------------------------------------------------------------------------

void TestEngine::tick(float dt) {
    // In virtual time a decode takes no frame: the loader finishes what was asked before the frame (never
    // inside it). Held decodes are not waited for, so a test can see a decode outlast frames.
    TextureCache::getInstance()->waitForDecodes(std::chrono::milliseconds(5000));
    Director::getInstance()->tick(dt);
    // Likewise the disk: the settings the frame handed to the store's writer are written when the tick returns.
    KeyValueStore::getInstance()->waitForWrites();
}

void TestEngine::runFrames(int n) {
    for (int i = 0; i < n; ++i)
        tick();
}

// Counts in frames of 1/60 s. For 0.025 s that is 1.5 frames: lround gives 2, which is 0.5 off, so
// floor makes it 1 whole frame, and the remaining 0.00833 s become one partial tick.
void TestEngine::advance(double seconds) {
    double frames = seconds * 60.0;
    long whole = std::lround(frames);
    // A product that rounding left just beside a whole number counts as that number. Without this,
    // 2.99999 would be floored to 2 and the third frame would run as a partial one.
    if (std::fabs(frames - static_cast<double>(whole)) > 1e-4)
        whole = static_cast<long>(std::floor(frames));
    for (long i = 0; i < whole; ++i)
        tick();
    double rest = seconds - static_cast<double>(whole) / 60.0;
    // The rest can be a rounding residue, even slightly negative, and then gets no tick.
    if (rest > 1e-6)
        tick(static_cast<float>(rest));
}

// The predicate is asked before the first frame, so a condition that already holds costs no engine
// time.
bool TestEngine::advanceUntil(const std::function<bool()>& pred, double maxSeconds) {
    if (pred())
        return true;
    // Partial frames count as whole ones: 0.51 s is 30.6 frames and allows 31. The small
    // subtraction keeps a rounding error just above 30 from adding a frame.
    long limit = static_cast<long>(std::ceil(maxSeconds * 60.0 - 1e-4));
    for (long i = 0; i < limit; ++i) {
        tick();
        if (pred())
            return true;
    }
    return false;
}

double TestEngine::engineTime() const {
    return Director::getInstance()->getTotalTime();
}

unsigned long long TestEngine::frames() const {
    return Director::getInstance()->getTotalFrames();
}

// --- threads -----------------------------------------------------------------------------------

void TestEngine::drainQueue() {
    // As before a tick: the decodes asked are done (unless held), so their loads complete in this drain.
    TextureCache::getInstance()->waitForDecodes(std::chrono::milliseconds(5000));
    EngineQueue::drain();
}

bool TestEngine::waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    // The steady clock is independent of the fixed wall clock, so the timeout really passes.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Asked before the deadline is looked at, so work finished during the last sleep still
        // counts. With a zero timeout the predicate is asked once and no frame runs.
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        tick();
        if (pred())
            return true;
        // Real workers need real time; pace the frames so engine time does not race ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The caller is blocked until `fn` returns, so `fn` may use the caller's locals by reference but
// must not wait for the engine thread to do something. An exception leaving `fn` would end the
// process.
void TestEngine::runOnForeignThread(const std::function<void()>& fn) {
    std::thread worker(fn);
    worker.join();
}

bool TestEngine::joinWorkers(std::chrono::milliseconds timeout) {
    return Workers::waitIdle(timeout);
}

// --- scenes and app ----------------------------------------------------------------------------

Scene* TestEngine::runScene(Scene* scene) {
    Director* d = Director::getInstance();
    if (!d->getRunningScene()) {
        d->runWithScene(scene);
    } else {
        // Unlike the first scene, a replacement costs one frame of engine time.
        d->replaceScene(scene);
        tick();
    }
    return scene;
}

Scene* TestEngine::runLayer(Layer* layer) {
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return runScene(scene);
}

Scene* TestEngine::runningScene() const {
    return Director::getInstance()->getRunningScene();
}

bool TestEngine::directorEnded() const {
    return Director::getInstance()->isEnded();
}

// The host exists only between `start` and `stop`, so this call and the entry, background and
// foreground calls below need a started engine.
bool TestEngine::launch(Application& app) {
    return host_->launch(app);
}

bool TestEngine::launchWithEntry(const std::function<void(JNIEnv*, jobject)>& entry) {
    return host_->start(entry);
}

void TestEngine::enterBackground() {
    host_->enterBackground();
}

void TestEngine::enterForeground() {
    host_->enterForeground();
}

// --- touches -----------------------------------------------------------------------------------

// As after a tick: the settings store's writer finishes what the dispatch handed it at its end.
TouchDispatchResult TestEngine::touch(EventTouch::EventCode code, int id, const Vec2& p) {
    TouchDispatchResult result = Director::getInstance()->getEventDispatcher()->handleTouch(code, id, p);
    KeyValueStore::getInstance()->waitForWrites();
    return result;
}

TouchDispatchResult TestEngine::touchDown(int id, const Vec2& p) {
    return touch(EventTouch::EventCode::Began, id, p);
}

TouchDispatchResult TestEngine::touchMove(int id, const Vec2& p) {
    return touch(EventTouch::EventCode::Moved, id, p);
}

TouchDispatchResult TestEngine::touchUp(int id, const Vec2& p) {
    return touch(EventTouch::EventCode::Ended, id, p);
}

TouchDispatchResult TestEngine::touchCancel(int id, const Vec2& p) {
    return touch(EventTouch::EventCode::Cancelled, id, p);
}

// Both events are dispatched with no frame between them, so no engine time passes during the tap;
// `moved` keeps its default value.
Gesture TestEngine::tap(const Vec2& p, int id) {
    Gesture g;
    g.began = touchDown(id, p);
    g.ended = touchUp(id, p);
    return g;
}

// The centre is worked out once before the touch, so down and up hit the same point even if the
// node moves in response.
Gesture TestEngine::tapNode(const Node* node, int id) {
    return tap(worldCenter(node), id);
}

// From (0, 0) to (100, 0) in 5 steps the moves land on x = 20, 40, 60, 80 and 100, and the up
// event repeats the end point. Each move overwrites `moved`, so the last one's result remains.
// With zero steps no move is sent and nothing is divided.
Gesture TestEngine::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    Gesture g;
    g.began = touchDown(id, from);
    for (int i = 1; i <= steps; ++i)
        g.moved = touchMove(id, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    g.ended = touchUp(id, to);
    return g;
}

// --- logs, store -------------------------------------------------------------------------------

int TestEngine::softAssertCount() const {
    // The qualifier is needed: the bare name would find this member and call itself without end.
    return engine::softAssertCount();
}

void TestEngine::restartKeyValueStore() {
    KeyValueStore::getInstance()->simulateRestart();
}

void TestEngine::crashKeyValueStore() {
    KeyValueStore::getInstance()->simulateCrash();
}

} // namespace engine::testing
