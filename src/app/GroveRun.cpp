// grove_run: the game on the headless host, played from launch to the first game screen as a new user would,
// against in-process stand-ins: a loopback HTTP server (gateway lookup, resource packages, resource database), the
// gateway stand-in and the game-server stand-in it lists. The channel login is answered from another thread, as the
// SDK does; on the server choice and on role creation the start buttons are tapped through the touch dispatcher
// once the scene has shown for a second; frames are paced on the wall clock until the first game screen (the
// daily sign-in or the home scene) has run for a second (capped).
//
// Prints every step (scenes, the channel login, HTTP, gateway and game-server requests, the download counter, the
// taps), writes one PNG per scene that ran ("NN-<Scene>.png" in the road folder, the scene's last look), then the
// running scene's tree and a capture of the last frame as "last_frame.png" in the writable path. Exit status 0
// once the first game screen was reached, 1 when the cap came first.
//
//   grove_run --res DIR [--seconds CAP] [--frame WxH] [--writable DIR] [--road DIR] [--keep-writable] [--settings]
//
// The writable folder starts empty (a new user) unless --keep-writable is given (a returning one). With
// --settings the road goes on from the first game screen to the settings screen (the location change to -300) and
// ends once that has run for a second.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/EngineQueue.h"
#include "engine/base/ResetRegistry.h"
#include "engine/core/Ref.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/host/Host.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/jni/JavaValue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/java/JavaClasses.h"
#include "platform/java/JavaSide.h"
#include "src/app/GameApplication.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/HomeScene.h"
#include "src/home/SettingScene.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/LoginScene.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/login/ServerListPop.h"
#include "src/social/SignInScene.h"
#include "src/ui/BaseButton.h"
#include "standin/LoginRoad.h"
#include "tests/support/zip/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr double kCaptureEvery = 0.25; // seconds of wall time between captures of the running scene
constexpr double kLastSceneTime = 1.0; // how long the first game screen runs before the road ends
constexpr double kTapAfter = 1.0;      // how long a scene shows before its start button is tapped

int usage() {
    std::fprintf(stderr, "usage: grove_run --res DIR [--seconds CAP] [--frame WxH] [--writable DIR] [--road DIR] "
                         "[--keep-writable] [--settings]\n");
    return 2;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A package's zip: one text entry and the `extra` files (name in the package, bytes), written through a scratch
// file.
std::string packageZip(const std::string& scratch, const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    const std::string path = scratch + name + ".zip";
    std::vector<testsupport::ZipFixtureEntry> entries = {
        {"packages/" + name + ".txt", "the resource package " + name + "\n"}};
    for (const auto& file : extra)
        entries.emplace_back(file.first, file.second);
    if (!testsupport::writeZip(path, entries))
        return std::string();
    std::string bytes = readFile(path);
    fs::remove(path);
    return bytes;
}

// The game scene layer an engine scene holds, or null.
GameScene* layerOf(engine::Scene* scene) {
    if (!scene)
        return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<GameScene*>(child))
            return layer;
    }
    return nullptr;
}

std::string sceneName(engine::Scene* scene) {
    if (!scene)
        return "no scene";
    GameScene* layer = layerOf(scene);
    return layer ? engine::Ref::classNameOf(layer) : engine::Ref::classNameOf(scene);
}

// Taps the middle of a button's picture through the touch dispatcher, as a finger would; false without one.
bool tapButton(BaseButton* button) {
    engine::Node* picture = button ? static_cast<engine::Node*>(button->getButtonSpriteBg()) : nullptr;
    if (!picture)
        return false;
    const engine::Size size = picture->getContentSize();
    const engine::Vec2 where = picture->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
    touches->handleTouch(engine::EventTouch::EventCode::Began, 0, where);
    touches->handleTouch(engine::EventTouch::EventCode::Ended, 0, where);
    return true;
}

// The start button a new user taps on the running scene's layer, or null (other scenes, or not built).
BaseButton* startButtonOf(GameScene* layer, std::string& what) {
    if (auto* choice = dynamic_cast<ChooseServerScene*>(layer)) {
        what = "the server list's start button";
        return choice->getPop() ? choice->getPop()->getStartButton() : nullptr;
    }
    if (auto* creation = dynamic_cast<NewCreateRoleScene*>(layer)) {
        what = "role creation's start button (name \"" +
               (creation->getNameBox() ? creation->getNameBox()->getText() : std::string()) + "\")";
        return creation->getStartButton();
    }
    return nullptr;
}

bool isFirstGameScreen(GameScene* layer) {
    return dynamic_cast<SignInScene*>(layer) || dynamic_cast<HomeScene*>(layer);
}

struct Options {
    engine::HostConfig config;
    double cap = 60.0;
    std::string road;
    bool keepWritable = false;
    bool settings = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--keep-writable") {
            options.keepWritable = true;
            continue;
        }
        if (option == "--settings") {
            options.settings = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        int width = 0;
        int height = 0;
        if (option == "--res")
            options.config.resourceRoot = value;
        else if (option == "--writable")
            options.config.writablePath = value;
        else if (option == "--road")
            options.road = value;
        else if (option == "--seconds")
            options.cap = std::atof(value);
        else if (option == "--frame" && std::sscanf(value, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            options.config.frameSize = engine::Size(static_cast<float>(width), static_cast<float>(height));
        else
            return false;
    }
    if (options.config.resourceRoot.empty() || options.cap <= 0)
        return false;
    if (options.config.writablePath.empty())
        options.config.writablePath = options.config.resourceRoot + "/../writable/";
    if (options.road.empty())
        options.road = options.config.writablePath + "/../road/";
    // The engine takes relative search entries below the resource root: hand it absolute folders.
    options.config.resourceRoot = fs::absolute(options.config.resourceRoot).lexically_normal().string();
    options.config.writablePath = fs::absolute(options.config.writablePath).lexically_normal().string();
    options.road = fs::absolute(options.road).lexically_normal().string();
    if (options.road.back() != '/')
        options.road += '/';
    return true;
}

// Empties `folder` of earlier runs (the writable folder: a new user; the road folder: old captures).
bool freshFolder(const std::string& folder, bool onlyPictures) {
    std::error_code error;
    fs::create_directories(folder, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (onlyPictures && entry.path().extension() != ".png")
            continue;
        fs::remove_all(entry.path(), error);
    }
    return !error;
}

// What the road has printed so far, so each step is told once.
struct Progress {
    size_t loginsAnswered = 0;
    size_t httpSeen = 0;
    size_t gatewaySeen = 0;
    size_t gameSeen = 0;
    std::string tip;
    engine::Scene* scene = nullptr;
    double sceneAt = -1;
    bool tapped = false;
    int sceneNumber = 0;
    std::string capturePath;
    double capturedAt = -1;
    double firstGameAt = -1;
    double settingsAt = -1;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    if (!options.keepWritable && fs::absolute(options.config.writablePath) != fs::path("/"))
        freshFolder(options.config.writablePath, false);
    freshFolder(options.road, true);

    // --- the stand-ins ---
    standin::LoginRoad road(options.cap + 30);
    // The first package brings the clothes catalogue, which the figures read from the writable path.
    const char* const catalogue = "db/clothes_db.db3";
    road.addPackage(
        false, "first_1",
        packageZip(options.road, "first_1", {{catalogue, readFile(options.config.resourceRoot + "/" + catalogue)}}));
    road.addPackage(false, "first_2", packageZip(options.road, "first_2"));
    road.addPackage(true, "second_1", packageZip(options.road, "second_1"));
    road.setDatabase(1, readFile(options.config.resourceRoot + "/data_1.db3"));
    if (!road.start()) {
        std::fprintf(stderr, "grove_run: the stand-ins did not start\n");
        return 1;
    }
    std::printf("road: loopback HTTP server %s (gateway lookup, packages first_1 with the clothes catalogue, first_2, "
                "second_1, data_1.db3)\n",
                road.http().url().c_str());
    std::printf("road: gateway stand-in %s (the game is told %s), game-server stand-in %s\n",
                road.gateway().url().c_str(), road.gatewayAddress().c_str(), road.game().url().c_str());
    std::printf("road: captures in %s\n", options.road.c_str());

    // The Java side hands the game the gateway's address; the lookup goes to the loopback server.
    platform::JavaSide::install();
    platform::JavaSide::answer(platform::kAppActivity, "getGw_url", engine::JavaValue(road.gatewayAddress()));

    engine::Host host(options.config);
    if (!host.start(&GameApplication::initEntry))
        return 1;
    engine::KeyValueStore::getInstance()->setString(ClientInfoDB::kDnsQueryBaseKey, road.dnsQueryBase());

    // --- the road, paced on the wall clock ---
    engine::Director* director = engine::Director::getInstance();
    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(
        director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60));
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    unsigned long long frames = 0;
    Progress seen;
    bool openedSettings = false;
    auto now = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    auto capture = [&seen, &now] {
        if (engine::ScreenCapture::getInstance()->saveRunningScene(seen.capturePath))
            seen.capturedAt = now();
    };

    while (now() < options.cap && !director->isEnded()) {
        host.tickOnce();
        ++frames;
        const double t = now();

        engine::Scene* running = director->getRunningScene();
        if (running && running != seen.scene) {
            seen.scene = running;
            seen.sceneAt = t;
            seen.tapped = false;
            char file[128];
            std::snprintf(file, sizeof file, "%02d-%s.png", ++seen.sceneNumber, sceneName(running).c_str());
            seen.capturePath = options.road + file;
            std::printf("[%6.2f s] scene %d: %s\n", t, seen.sceneNumber, sceneName(running).c_str());
            capture();
            if (dynamic_cast<ChooseServerScene*>(layerOf(running)))
                std::printf("[%6.2f s] the server choice is reached\n", t);
            if (isFirstGameScreen(layerOf(running)) && seen.firstGameAt < 0) {
                seen.firstGameAt = t;
                std::printf("[%6.2f s] the first game screen is reached\n", t);
            }
            if (dynamic_cast<SettingScene*>(layerOf(running)) && seen.settingsAt < 0) {
                seen.settingsAt = t;
                std::printf("[%6.2f s] the settings screen is reached\n", t);
            }
        } else if (running && t - seen.capturedAt >= kCaptureEvery) {
            capture(); // the scene's latest look, over its earlier one
        }

        const std::vector<platform::ChannelCall> logins = platform::ChannelSdk::callsTo("login");
        for (; seen.loginsAnswered < logins.size(); ++seen.loginsAnswered) {
            if (logins[seen.loginsAnswered].args.empty() || logins[seen.loginsAnswered].args[0] != "login")
                continue;
            const standin::ChannelIdentity identity = road.channelUser();
            SFNativeOnlineUser user;
            user.productCode = identity.productCode;
            user.channelId = identity.channelId;
            user.userId = identity.userId;
            user.token = identity.token;
            std::thread([user] { platform::ChannelSdk::answerLoginSuccess(user); }).join();
            std::printf("[%6.2f s] channel login opened; answered from the SDK's thread as \"%s\"\n", t,
                        user.productCode.c_str());
        }

        const std::vector<loopback::HttpRecord> http = road.http().requests();
        for (; seen.httpSeen < http.size(); ++seen.httpSeen)
            std::printf("[%6.2f s] http %s %s\n", t, http[seen.httpSeen].method.c_str(),
                        http[seen.httpSeen].target.c_str());
        const std::vector<standin::ReceivedRequest> gateway = road.gateway().requests();
        for (; seen.gatewaySeen < gateway.size(); ++seen.gatewaySeen)
            std::printf("[%6.2f s] gateway command %d\n", t, gateway[seen.gatewaySeen].cmdId);
        const std::vector<standin::ReceivedRequest> game = road.game().requests();
        for (; seen.gameSeen < game.size(); ++seen.gameSeen)
            std::printf("[%6.2f s] game-server command %d\n", t, game[seen.gameSeen].cmdId);

        if (running && !seen.tapped && t - seen.sceneAt >= kTapAfter) {
            std::string what;
            if (BaseButton* button = startButtonOf(layerOf(running), what)) {
                capture(); // the screen as the player saw it before the tap
                seen.tapped = tapButton(button);
                std::printf("[%6.2f s] tapped %s\n", t, what.c_str());
            }
        }

        if (auto* login = dynamic_cast<LoginScene*>(layerOf(running))) {
            const std::string tip = login->getTipLabel() ? login->getTipLabel()->getString() : std::string();
            if (tip != seen.tip) {
                seen.tip = tip;
                std::printf("[%6.2f s] loading screen: \"%s\" (bar %.0f %%)\n", t, tip.c_str(),
                            login->getProgressBar() ? login->getProgressBar()->getPercentage() : 0.0f);
            }
        }

        if (seen.firstGameAt >= 0 && t - seen.firstGameAt >= kLastSceneTime) {
            if (!options.settings || (seen.settingsAt >= 0 && t - seen.settingsAt >= kLastSceneTime)) {
                capture();
                break;
            }
            if (!openedSettings) {
                openedSettings = true;
                std::printf("[%6.2f s] opening the settings (location change to %d)\n", t, GameManager::kSettings);
                GameManager* manager = GameManager::getInstance();
                manager->gotoLocation(2, GameManager::kSettings, manager->getpointerTaskType(), false, 0, 0);
            }
        }
        next += frame;
        std::this_thread::sleep_until(next);
    }

    const bool reached = seen.firstGameAt >= 0 && (!options.settings || seen.settingsAt >= 0);
    const engine::Size win = director->getWinSize();
    std::printf("window: %gx%g, frames: %llu, engine time: %.3f s, wall time: %.2f s\n", win.width, win.height, frames,
                director->getTotalTime(), now());
    std::printf("scene tree:\n");
    if (engine::Scene* scene = director->getRunningScene())
        std::fputs(scene->dumpTree().c_str(), stdout);
    const std::string last = engine::FileUtils::getInstance()->writablePath() + "last_frame.png";
    if (engine::ScreenCapture::getInstance()->saveRunningScene(last))
        std::printf("last frame saved to %s\n", last.c_str());
    std::printf("road captures: %d in %s\n", seen.sceneNumber, options.road.c_str());
    if (!reached)
        std::printf("the road stopped at %s: the %s was not reached in %.0f s\n",
                    sceneName(director->getRunningScene()).c_str(),
                    options.settings ? "settings screen" : "first game screen", options.cap);

    // The game goes first (its downloads, transfers and sockets end), then the stand-ins.
    host.shutdown();
    engine::ResetRegistry::resetAll();
    director->reset();
    engine::EngineQueue::clear();
    while (engine::AutoreleasePool::size() > 0)
        engine::AutoreleasePool::drain();
    engine::ResetRegistry::resetAll();
    return reached ? 0 : 1;
}
