#pragma once
// The game's application object: launch (view, design resolution fitted to the screen, frame loop, search
// paths, the login scene, the message node) and the background/foreground callbacks.
//
// On a device the engine's initialisation entry (`GameApplication::initEntry`) makes the one object for the
// process; tests and tools may make their own. Engine thread only.

#include "engine/core/Size.h"
#include "engine/host/Application.h"
#include "engine/jni/JniTypes.h"

class DispatchMsgNode;

class GameApplication : public engine::Application {
public:
    static constexpr float kDesignWidth = 1136.0f;
    static constexpr float kDesignHeight = 640.0f;

    GameApplication();
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The design size for a screen of `frame`: one side 1136 or 640, the screen's own aspect.
    static engine::Size fitDesignSize(const engine::Size& frame);
    // The engine's initialisation entry: one debug line, then the process's application object.
    static void initEntry(engine::JNIEnv* env, engine::jobject thiz);

    DispatchMsgNode* getDispatchMsgNode() const { return dispatchMsgNode; }

private:
    static void setSearchPaths();
    DispatchMsgNode* dispatchMsgNode = nullptr; // retained
};
