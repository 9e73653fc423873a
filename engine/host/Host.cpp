/*
 * Drives an application without a device. `launch` sets the paths, the frame size and the view
 * before it calls the application, since the callback may use all of them; `start` reaches the
 * same point through an entry function that constructs the application. `run` then ticks the
 * shared director, adding up engine time itself. The background and foreground calls and
 * `shutdown` are guarded by flags, so repeating them has no effect.
 */
#include "engine/host/Host.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/host/Application.h"
#include "engine/jni/Jni.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/store/KeyValueStore.h"

namespace engine {

Host::Host(HostConfig config) : config_(std::move(config)) {}

Host::~Host() {
    shutdown();
}

bool Host::launch(Application& app) {
    app_ = &app;
    FileUtils* fu = FileUtils::getInstance();
    if (!config_.resourceRoot.empty())
        fu->setResourceRoot(config_.resourceRoot);
    if (!config_.writablePath.empty()) {
        fu->createDirectory(config_.writablePath);
        fu->setWritablePath(config_.writablePath);
    }
    GLView::setDefaultFrameSize(config_.frameSize);
    Director* director = Director::getInstance();
    if (config_.createView && !director->getOpenGLView())
        director->setOpenGLView(GLView::create(config_.viewName));
    // Set before the callback, so that `shutdown` still flushes the store after a launch that
    // returned false.
    launched_ = true;
    if (!app.applicationDidFinishLaunching()) {
        ENGINE_LOGE("host", "the application's launch failed");
        return false;
    }
    return true;
}

bool Host::start(const InitEntry& entry) {
    // An empty entry is skipped; an application object constructed earlier is then the one
    // launched.
    if (entry)
        entry(Jni::getEnv(), nullptr);
    Application* app = Application::getInstance();
    if (!app) {
        ENGINE_LOGE("host", "the initialisation entry made no application object");
        return false;
    }
    return launch(*app);
}

void Host::tickOnce() {
    Director* director = Director::getInstance();
    director->tick(static_cast<float>(director->getAnimationInterval()));
}

unsigned long long Host::run(double seconds) {
    Director* director = Director::getInstance();
    unsigned long long frames = 0;
    double elapsed = 0;
    // Wake times are added to this fixed start, not to the time each sleep ended, so one late wake
    // does not delay all later frames.
    auto next = std::chrono::steady_clock::now();
    while (!director->isEnded()) {
        double interval = director->getAnimationInterval();
        // Without a positive step `elapsed` would never grow and the loop could run for ever.
        if (interval <= 0)
            interval = 1.0 / 60;
        // Half a frame of slack, so 5 s at 1/60 is 300 frames, not 299 or 301.
        if (elapsed + interval > seconds + interval / 2)
            break;
        if (config_.realTime) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(interval));
            std::this_thread::sleep_until(next);
        }
        director->tick(static_cast<float>(interval));
        elapsed += interval;
        ++frames;
    }
    return frames;
}

void Host::enterBackground() {
    if (background_ || !app_)
        return;
    background_ = true;
    // Called before the flush, so that values the application stores in this callback are written
    // too.
    app_->applicationDidEnterBackground();
    // A paused app may be killed without notice: what changed is on disk before it sleeps.
    KeyValueStore::getInstance()->flushNow();
}

void Host::enterForeground() {
    if (!background_ || !app_)
        return;
    background_ = false;
    app_->applicationWillEnterForeground();
}

void Host::shutdown() {
    if (!launched_)
        return;
    // Cleared first, so the destructor's call after an explicit shutdown returns at once.
    launched_ = false;
    KeyValueStore::getInstance()->flushNow();
}

} // namespace engine
