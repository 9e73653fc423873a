#pragma once
// The application object the platform entry creates: the game derives from it and gets the three
// lifecycle callbacks. One instance at a time; the latest constructed is `getInstance`.

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The current application object, or null.
    static Application* getInstance();

    // Launch: set up the view, resolution, paths and first scene. False aborts the run.
    virtual bool applicationDidFinishLaunching() = 0;
    // Going to the background and coming back.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
