// grove_run: the headless host with a small test application. Runs a test scene (a layer and a few
// nodes) for some seconds of engine time and prints the scene tree.
//
//   grove_run --res DIR [--seconds N] [--frame WxH] [--writable DIR] [--realtime]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/fs/FileUtils.h"
#include "engine/host/Application.h"
#include "engine/host/Host.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace testapp {

using namespace engine;

// Counts its frames; shows the scheduler working in the printed tree.
class FrameCounter : public Node {
public:
    static FrameCounter* create() { return createWithInit(new FrameCounter); }
    bool init() override {
        setName("frame counter");
        scheduleUpdate();
        // The lambda holds a plain `this`, so the scheduled callback must not outlive the node. It
        // counts separately from `update`, which counts ticks rather than seconds.
        schedule([this](float) { ++seconds_; }, 1.0f, "seconds");
        return true;
    }
    void update(float) override { ++frames_; }
    std::string describe() const override {
        return Node::describe() + " frames=" + std::to_string(frames_) + " seconds=" + std::to_string(seconds_);
    }

private:
    int frames_ = 0;
    int seconds_ = 0;
};

class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        // `Host::launch` has already set a view when `createView` is on, as it is by default, so
        // one is made here only when the host was told not to.
        if (!director->getOpenGLView())
            director->setOpenGLView(GLView::create("grove"));
        // The same size as the default `frameSize`, so the policy only matters when --frame gives
        // a screen of another shape.
        director->getOpenGLView()->setDesignResolutionSize(1136, 640, ResolutionPolicy::NoBorder);
        // `Host::run` reads this interval back before each frame and uses it as the step of engine
        // time.
        director->setAnimationInterval(1.0 / 60);

        Scene* scene = Scene::create();
        scene->setName("test scene");
        Layer* layer = Layer::create();
        layer->setName("test layer");
        scene->addChild(layer);

        LayerColor* backdrop = LayerColor::create(Color4B(20, 40, 60, 255));
        backdrop->setName("backdrop");
        layer->addChild(backdrop, -1);

        Node* mover = Node::create();
        mover->setName("mover");
        mover->setContentSize(Size(100, 100));
        mover->setPosition(100, 320);
        // Starting at x 100 and moving 300 over 2 seconds, the node ends at x 400, well inside the
        // default run of 5 seconds.
        mover->runAction(MoveBy::create(2.0f, Vec2(300, 0)));
        layer->addChild(mover, 1, 7);

        layer->addChild(FrameCounter::create(), 2);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

// Both numbers must be there and above zero: "1136x640" gives 1136 by 640, while "1136" or "0x640"
// returns false. `out` is written only on success, so a refused text leaves the caller's size as
// it was.
bool parseFrame(const char* text, Size& out) {
    int w = 0, h = 0;
    if (std::sscanf(text, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
        return false;
    out = Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

// Returns the exit status so that `main` can leave with `return usage()`. 2 means bad arguments, 1
// a failed launch.
int usage() {
    std::fprintf(stderr, "usage: grove_run --res DIR [--seconds N] [--frame WxH] [--writable DIR] [--realtime]\n");
    return 2;
}

} // namespace testapp

int main(int argc, char** argv) {
    using namespace engine;
    using namespace testapp;
    HostConfig config;
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last matches none of the value branches and ends
        // in the usage message.
        bool hasValue = i + 1 < argc;
        if (arg == "--res" && hasValue) {
            config.resourceRoot = argv[++i];
        } else if (arg == "--seconds" && hasValue) {
            // Text that is not a number reads as 0, and with 0 seconds `Host::run` stops before
            // its first tick.
            seconds = std::atof(argv[++i]);
        } else if (arg == "--frame" && hasValue) {
            if (!parseFrame(argv[++i], config.frameSize))
                return usage();
        } else if (arg == "--writable" && hasValue) {
            config.writablePath = argv[++i];
        } else if (arg == "--realtime") {
            config.realTime = true;
        } else {
            return usage();
        }
    }
    if (config.resourceRoot.empty())
        return usage();
    if (config.writablePath.empty()) {
        std::string root = config.resourceRoot;
        // Drops trailing slashes but keeps a lone "/". "game/res//" becomes "game/res", and the
        // writable path "game/res/../writable/", a folder beside the resources.
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        config.writablePath = root + "/../writable/";
    }

    // Declared before the host, so it is destroyed after it: the host keeps a plain pointer to the
    // application.
    TestApplication app;
    Host host(config);
    // On failure the host's destructor still does the shutdown, because `launch` marks itself
    // launched before it calls the application.
    if (!host.launch(app))
        return 1;
    unsigned long long frames = host.run(seconds);
    Director* director = Director::getInstance();
    std::printf("resource root: %s\n", FileUtils::getInstance()->resourceRoot().c_str());
    std::printf("writable path: %s\n", FileUtils::getInstance()->writablePath().c_str());
    Size win = director->getWinSize();
    std::printf("window: %gx%g, frames: %llu, engine time: %.3f s\n", win.width, win.height, frames,
                director->getTotalTime());
    std::printf("scene tree:\n");
    // Null when no scene is running. The tree has to be read before the director is reset below.
    if (Scene* scene = director->getRunningScene())
        std::fputs(scene->dumpTree().c_str(), stdout);
    // Flushes the store while the director is still set up. The destructor's own call then finds
    // nothing left to do.
    host.shutdown();
    director->reset();
    return 0;
}
