// grove_run: the game on the headless host, played as a new player plays it from launch to the log-out, against
// in-process stand-ins (a loopback HTTP server for the gateway lookup, the resource packages and the resource
// database; the gateway stand-in and the game-server stand-in it lists). Every screen is reached through the touch
// dispatcher (player/GameRoad.h, the steps in the chapters of player/RoadChapters.h), in virtual time.
//
// Prints one line per step (step, state, scene, frames, requests, then what each move did) and a summary (steps
// reached, alerts, frame cost), writes one capture per screen reached ("NN-<Screen>.png") and index.html to the
// road folder, then the last scene's tree. Exit status 0 when no step failed, 1 otherwise.
//
//   grove_run --res DIR [--frame WxH] [--writable DIR] [--road DIR] [--step-cap SECONDS] [--keep-writable]
//             [--chapter NAME] [--log-debug]
//
// The writable folder starts empty (a new player) unless --keep-writable is given. --chapter plays the start-up,
// then the chapter NAME (after the chapters it needs) in place of the whole road. Log lines from Info up go to
// stderr; --log-debug shows the debug lines too.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "player/GameRoad.h"
#include "player/RoadChapters.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: grove_run --res DIR [--frame WxH] [--writable DIR] [--road DIR] [--step-cap SECONDS] "
                         "[--keep-writable] [--chapter NAME] [--log-debug]\n  chapters:");
    for (const player::RoadChapter& chapter : player::roadChapters())
        std::fprintf(stderr, " %s", chapter.name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

bool parse(int argc, char** argv, player::RoadConfig& config, std::string& chapter, bool& debugLines) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--log-debug") {
            debugLines = true;
            continue;
        }
        if (option == "--keep-writable") {
            config.freshWritable = false;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        int width = 0;
        int height = 0;
        if (option == "--res")
            config.host.resourceRoot = value;
        else if (option == "--writable")
            config.host.writablePath = value;
        else if (option == "--road")
            config.captures = value;
        else if (option == "--chapter" && player::findChapter(value))
            chapter = value;
        else if (option == "--step-cap")
            config.stepCap = std::atof(value);
        else if (option == "--frame" && std::sscanf(value, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            config.host.frameSize = engine::Size(static_cast<float>(width), static_cast<float>(height));
        else
            return false;
    }
    if (config.host.resourceRoot.empty() || config.stepCap <= 0)
        return false;
    if (config.host.writablePath.empty())
        config.host.writablePath = config.host.resourceRoot + "/../writable/";
    if (config.captures.empty())
        config.captures = config.host.writablePath + "/../road/";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    player::RoadConfig config;
    std::string chapter;
    bool debugLines = false;
    if (!parse(argc, argv, config, chapter, debugLines))
        return usage();
    engine::setLogLevel(debugLines ? engine::LogLevel::Debug : engine::LogLevel::Info);
    std::vector<player::RoadStep> steps = chapter.empty() ? player::roadSteps() : player::chapterRoad(chapter);
    player::GameRoad game(config);
    const bool played = game.play(std::move(steps));
    std::fputs(game.summary().c_str(), stdout);
    if (game.writeIndex())
        std::printf("road: open %sindex.html\n", game.capturesFolder().c_str());
    std::printf("scene tree at the end:\n");
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        std::fputs(scene->dumpTree().c_str(), stdout);
    return played && game.reachedAll() ? 0 : 1;
}
