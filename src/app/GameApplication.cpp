/*
 * Brings the game up in a fixed order: audio hook, view and design size, frame rate, search paths,
 * login scene and last the message node. initEntry makes the process's object once, and the launch
 * and background callbacks then act on the shared Director and AudioEngine. The object holds a
 * reference to the message node from launch until its destructor.
 */
#include "src/app/GameApplication.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "src/app/DispatchMsgNode.h"
#include "src/login/LoginScene.h"

using namespace engine;

namespace {
// The audio engine moves its tracks on engine time: once per tick, for every run (hooks outlive resets).
void hookAudio() {
    // The initialiser of a static runs once per process, so a second launch adds no second step
    // that would advance the audio twice per tick.
    static const bool hooked = [] {
        Director::getInstance()->addPhysicsStep([](float dt) { AudioEngine::getInstance()->advance(dt); });
        return true;
    }();
    (void)hooked;
}
} // namespace

GameApplication::GameApplication() = default;

GameApplication::~GameApplication() {
    if (dispatchMsgNode) {
        // Unscheduled before the reference goes, so the scheduler does not go on updating a
        // released node.
        dispatchMsgNode->stopDispatch();
        dispatchMsgNode->release();
        dispatchMsgNode = nullptr;
    }
}

void GameApplication::initEntry(JNIEnv* env, jobject thiz) {
    (void)env;
    (void)thiz;
    ENGINE_LOGD("main", "native init: creating the application object");
    static std::unique_ptr<GameApplication> application;
    if (!application)
        application = std::make_unique<GameApplication>();
}

// Both sides must be positive. A 2400 x 1080 screen (2.22 against 1.775) gets scale 2400 / 1136
// and the size 1136 x 511.2; 1024 x 768 gets 768 / 640 = 1.2 and 853.3 x 640.
Size GameApplication::fitDesignSize(const Size& frame) {
    const float windowRatio = frame.width / frame.height;
    const float designRatio = kDesignWidth / kDesignHeight;
    const float scale = windowRatio > designRatio ? frame.width / kDesignWidth : frame.height / kDesignHeight;
    return Size(frame.width / scale, frame.height / scale);
}

void GameApplication::setSearchPaths() {
    FileUtils* files = FileUtils::getInstance();
    const std::string writable = files->writablePath();
    files->addSearchPath(writable);
    files->addSearchPath("res");
    const std::vector<std::string> current = files->searchPaths();
    std::vector<std::string> paths{writable, "res"};
    if (!current.empty())
        paths.push_back(current.front());
    // Replaces the whole list: the writable folder comes before res, then the entry that stood
    // first.
    files->setSearchPaths(paths);
}

bool GameApplication::applicationDidFinishLaunching() {
    hookAudio();
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        view = GLView::create("My Game");
        director->setOpenGLView(view);
    }
    const Size design = fitDesignSize(view->getFrameSize());
    // The fitted size has the screen's own aspect, so NoBorder crops nothing.
    view->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::NoBorder);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    director->setProjection(Director::Projection::_2D);
    setSearchPaths();
    // The login scene's first request would set up the TLS library in a frame: a worker does it now.
    Workers::start([] { HttpClient::prepare(); });
    director->runWithScene(LoginScene::createScene());
    if (!dispatchMsgNode) {
        dispatchMsgNode = DispatchMsgNode::create();
        if (dispatchMsgNode) {
            dispatchMsgNode->retain();
            dispatchMsgNode->startDispatch();
        }
    }
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    AudioEngine::getInstance()->pauseBackgroundMusic();
    Director::getInstance()->stopAnimation();
}

void GameApplication::applicationWillEnterForeground() {
    AudioEngine::getInstance()->resumeBackgroundMusic();
    Director::getInstance()->startAnimation();
}
