// grove_run: the game on the headless host. Starts the game's application object through its
// initialisation entry, runs some seconds of engine time (5 by default), prints the running scene's
// tree and saves a capture of the last frame as "last_frame.png" in the writable path.
//
//   grove_run --res DIR [--seconds N] [--frame WxH] [--writable DIR]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/fs/FileUtils.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/host/Host.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "src/app/GameApplication.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: grove_run --res DIR [--seconds N] [--frame WxH] [--writable DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    engine::HostConfig config;
    double seconds = 5.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        int width = 0;
        int height = 0;
        if (option == "--res")
            config.resourceRoot = value;
        else if (option == "--writable")
            config.writablePath = value;
        else if (option == "--seconds")
            seconds = std::atof(value);
        else if (option == "--frame" && std::sscanf(value, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            config.frameSize = engine::Size(static_cast<float>(width), static_cast<float>(height));
        else
            return usage();
    }
    if (argc % 2 == 0 || config.resourceRoot.empty())
        return usage();
    if (config.writablePath.empty())
        config.writablePath = config.resourceRoot + "/../writable/";
    // The engine takes relative search entries below the resource root: hand it absolute folders.
    config.resourceRoot = std::filesystem::absolute(config.resourceRoot).lexically_normal().string();
    config.writablePath = std::filesystem::absolute(config.writablePath).lexically_normal().string();

    engine::Host host(config);
    if (!host.start(&GameApplication::initEntry))
        return 1;
    const unsigned long long frames = host.run(seconds);
    engine::Director* director = engine::Director::getInstance();
    const engine::Size win = director->getWinSize();
    std::printf("window: %gx%g, frames: %llu, engine time: %.3f s\n", win.width, win.height, frames,
                director->getTotalTime());
    std::printf("scene tree:\n");
    if (engine::Scene* scene = director->getRunningScene())
        std::fputs(scene->dumpTree().c_str(), stdout);
    const std::string capture = engine::FileUtils::getInstance()->writablePath() + "last_frame.png";
    if (engine::ScreenCapture::getInstance()->saveRunningScene(capture))
        std::printf("last frame saved to %s\n", capture.c_str());
    host.shutdown();
    director->reset();
    return 0;
}
