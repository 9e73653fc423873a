#pragma once
// The headless host: plays the platform's part around an application. It prepares the director
// (frame size, an optional pre-made view), the writable path and the resource root, calls the
// application's launch, then runs the director's tick at the frame interval for a span of engine
// time or until the director ends, and forwards background/foreground.
//
// Time is virtual by default: frames follow each other at once (`realTime` paces them on the wall
// clock instead). Engine thread = the thread calling the host.

#include <functional>
#include <string>

#include "engine/core/Size.h"
#include "engine/jni/JniTypes.h"

namespace engine {

class Application;

struct HostConfig {
    // The device screen in pixels.
    Size frameSize{1136, 640};
    // Packaged resources (the default search root) and the writable folder; empty = leave as is.
    std::string resourceRoot;
    std::string writablePath;
    // Whether a view already exists at launch, as on a device (named `viewName`).
    bool createView = true;
    std::string viewName = "grove";
    // Pace frames on the wall clock (sleeps between ticks); off = virtual time.
    bool realTime = false;
};

class Host {
public:
    explicit Host(HostConfig config = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The platform's initialisation entry (the game's): given the JNI environment and the calling
    // Java object, it creates the application object.
    using InitEntry = std::function<void(JNIEnv* env, jobject thiz)>;

    // Paths, frame size and view, then the launch callback. False when launch returned false.
    bool launch(Application& app);
    // As the device starts a game: calls `entry` once (engine thread's environment, no Java object),
    // then launches the application object it made. False when it made none or launch failed.
    bool start(const InitEntry& entry);
    // Ticks at the director's frame interval until `seconds` of engine time passed or the director
    // ended. Returns the frames run.
    unsigned long long run(double seconds);
    // One frame at the director's frame interval.
    void tickOnce();
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }
    // Orderly shutdown: flushes the key-value store. Also done by the destructor after a launch.
    void shutdown();

    const HostConfig& config() const { return config_; }
    Application* application() const { return app_; }

private:
    HostConfig config_;
    Application* app_ = nullptr;
    bool background_ = false;
    bool launched_ = false;
};

} // namespace engine
