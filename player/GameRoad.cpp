#include "player/GameRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/jni/JavaValue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/java/JavaClasses.h"
#include "platform/java/JavaSide.h"
#include "platform/voice/VoiceSdk.h"
#include "player/RoadChapters.h"
#include "src/app/GameApplication.h"
#include "src/app/TimeManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/FallCollect.h"
#include "src/home/ProgressTool.h"
#include "src/home/TopBar.h"
#include "src/net/Connection.h"
#include "src/scenery/RewardShellManager.h"
#include "src/store/TopStarsDB.h"
#include "src/store/UserDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GameScene.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"
#include "tests/support/zip/ZipFixture.h"

namespace fs = std::filesystem;

namespace player {

namespace {

constexpr double kMovePause = 0.5; // virtual seconds between two moves of a step, as a player's hand would take
// How long workers may run without a break before the frames keep to the wall clock while they do.
constexpr std::chrono::milliseconds kWorkerPatience(100);

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of the system's temporary one for this road alone, made empty: the packages' zips are built there,
// never in the writable folder, whose download names the client owns.
std::string scratchFolder() {
    static int made = 0;
    std::error_code error;
    const fs::path folder =
        fs::temp_directory_path(error) / ("grove-road-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    return folder.string() + "/";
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

// Each of the world's activities gets its picture ("activity/act_<id>.png" of the sample content, which carries
// the activity's title) on the loopback server, under the address its record names.
void serveActivityPictures(standin::LoginRoad& peers, const std::string& resourceRoot) {
    peers.world().edit([&peers, &resourceRoot](standin::WorldData& data) {
        for (protodata::ActivitiesDataPro& activity : data.activities) {
            const std::string name = "act_" + std::to_string(activity.id()) + ".png";
            loopback::HttpRoute picture;
            picture.body = readFile(resourceRoot + "/activity/" + name);
            if (picture.body.empty())
                continue;
            peers.http().route("/activity/" + name, picture);
            activity.set_imgurl(peers.http().url("/activity/" + name));
        }
    });
}

// Empties `folder` (made when missing); with `onlyOutput` only earlier captures and index pages.
void freshFolder(const std::string& folder, bool onlyOutput) {
    std::error_code error;
    fs::create_directories(folder, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string extension = entry.path().extension().string();
        if (onlyOutput && extension != ".png" && extension != ".html")
            continue;
        fs::remove_all(entry.path(), error);
    }
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The engine thread's clocks: CPU, wall, and how often it gave the processor up (blocked on disk, a lock or a
// wait for another thread), so a frame that waited shows even when its CPU is small.
struct ThreadClock {
    double cpu = 0;
    double wall = 0;
    long blocks = 0;

    static ThreadClock now() {
        ThreadClock clock;
        clock.cpu = threadCpuSeconds();
        clock.wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        rusage usage{};
        if (getrusage(RUSAGE_THREAD, &usage) == 0)
            clock.blocks = usage.ru_nvcsw;
        return clock;
    }
};

double processCpuSecondsNow() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// VmHWM of /proc/self/status in kB (0 where there is none).
long peakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const char* stateName(StepState state) {
    switch (state) {
    case StepState::Reached:
        return "reached";
    case StepState::NotBuilt:
        return "not built";
    case StepState::Failed:
        return "FAILED";
    case StepState::NotPlayed:
        break;
    }
    return "not played";
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

} // namespace

FrameCost frameCost(const std::vector<double>& frameCpu) {
    FrameCost cost;
    if (frameCpu.empty())
        return cost;
    cost.mean = std::accumulate(frameCpu.begin(), frameCpu.end(), 0.0) / static_cast<double>(frameCpu.size());
    cost.p99 = percentile(frameCpu, 0.99);
    cost.max = *std::max_element(frameCpu.begin(), frameCpu.end());
    return cost;
}

// How far the peers' request and reply logs were read.
struct GameRoad::Cursor {
    size_t logins = 0;
    size_t http = 0;
    size_t gatewayRequests = 0;
    size_t gatewayReplies = 0;
    size_t gameRequests = 0;
    size_t gameReplies = 0;
    size_t im = 0;
};

GameRoad::GameRoad(RoadConfig roadConfig)
    : config(std::move(roadConfig)), peersPtr(std::make_unique<standin::LoginRoad>(3600)),
      cursor(std::make_unique<Cursor>()) {}

GameRoad::~GameRoad() {
    finish();
}

bool GameRoad::start() {
    engine::HostConfig& hostConfig = config.host;
    // The engine takes relative search entries below the resource root: hand it absolute folders.
    hostConfig.resourceRoot = fs::absolute(hostConfig.resourceRoot).lexically_normal().string();
    if (hostConfig.writablePath.empty())
        hostConfig.writablePath = hostConfig.resourceRoot + "/../writable/";
    hostConfig.writablePath = fs::absolute(hostConfig.writablePath).lexically_normal().string();
    if (config.freshWritable && fs::path(hostConfig.writablePath) != fs::path("/"))
        freshFolder(hostConfig.writablePath, false);
    if (!config.captures.empty()) {
        config.captures = fs::absolute(config.captures).lexically_normal().string();
        if (config.captures.back() != '/')
            config.captures += '/';
        freshFolder(config.captures, true);
    }

    // The first package brings the clothes catalogue, which the figures read from the writable path.
    const std::string scratch = scratchFolder();
    const char* const catalogue = "db/clothes_db.db3";
    peersPtr->addPackage(
        false, "first_1",
        packageZip(scratch, "first_1", {{catalogue, readFile(hostConfig.resourceRoot + "/" + catalogue)}}));
    peersPtr->addPackage(false, "first_2", packageZip(scratch, "first_2"));
    peersPtr->addPackage(true, "second_1", packageZip(scratch, "second_1"));
    std::error_code removed;
    fs::remove_all(scratch, removed);
    peersPtr->setDatabase(1, readFile(hostConfig.resourceRoot + "/data_1.db3"));
    if (!peersPtr->start()) {
        std::fprintf(stderr, "road: the stand-ins did not start\n");
        return false;
    }
    prepareWorld(*peersPtr);
    peersPtr->world().edit([this](standin::WorldData& data) { worldClockAtStart = data.clock; });
    serveActivityPictures(*peersPtr, hostConfig.resourceRoot);
    if (config.print) {
        std::printf("road: loopback HTTP server %s, gateway stand-in %s, game-server stand-in %s\n",
                    peersPtr->http().url().c_str(), peersPtr->gateway().url().c_str(), peersPtr->game().url().c_str());
        if (!config.captures.empty())
            std::printf("road: captures and index.html in %s\n", config.captures.c_str());
    }

    started = launchGame();
    return started;
}

bool GameRoad::launchGame() {
    prepareDevice();
    // The Java side hands the game the gateway's address; the lookup goes to the loopback server.
    platform::JavaSide::install();
    platform::JavaSide::answer(platform::kAppActivity, "getGw_url", engine::JavaValue(peersPtr->gatewayAddress()));
    host = std::make_unique<engine::Host>(config.host);
    if (!host->start(&GameApplication::initEntry))
        return false;
    engine::KeyValueStore::getInstance()->setString(ClientInfoDB::kDnsQueryBaseKey, peersPtr->dnsQueryBase());
    return true;
}

void GameRoad::stopGame() {
    if (!host)
        return;
    alertsSeen.clear();
    alertsAnswered.clear();
    earlierLaunches += engine::Director::getInstance()->getTotalTime();
    host->shutdown();
    engine::ResetRegistry::resetAll();
    engine::Director::getInstance()->reset();
    engine::EngineQueue::clear();
    while (engine::AutoreleasePool::size() > 0)
        engine::AutoreleasePool::drain();
    engine::ResetRegistry::resetAll();
    engine::Workers::waitIdle(std::chrono::milliseconds(5000));
    host.reset();
    // The device's SDKs start their logs anew with the game.
    cursor->logins = 0;
    cursor->im = 0;
}

bool GameRoad::relaunch() {
    if (!started)
        return false;
    stopGame();
    return launchGame();
}

void GameRoad::finish() {
    if (!host)
        return;
    // The game goes first (its downloads, transfers and sockets end), then the stand-ins.
    stopGame();
    peersPtr.reset();
}

bool GameRoad::play() {
    return play(roadSteps());
}

bool GameRoad::play(std::vector<RoadStep> steps) {
    const double cpuAtStart = processCpuSecondsNow();
    if (!started && !start())
        return false;
    records.clear();
    engine::SpriteFrameCache::getInstance()->clearFrameMisses();
    bool failed = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        StepRecord record;
        record.number = static_cast<int>(i) + 1;
        record.name = steps[i].name;
        record.screen = steps[i].screen;
        record.chapter = steps[i].chapter;
        if (config.print && !failed && !record.chapter.empty() && (i == 0 || steps[i - 1].chapter != record.chapter)) {
            const RoadChapter* chapter = findChapter(record.chapter);
            std::printf("chapter: %s\n", chapter ? chapter->title.c_str() : record.chapter.c_str());
        }
        if (!failed)
            playStep(steps[i], record);
        failed = failed || record.state == StepState::Failed;
        if (config.print && record.state != StepState::NotPlayed) {
            std::printf("%s\n", stepLine(record).c_str());
            std::fflush(stdout);
        }
        records.push_back(std::move(record));
    }
    processCpu = processCpuSecondsNow() - cpuAtStart;
    return !failed;
}

// ---- the amounts check ----------------------------------------------------------------------------

struct RoadAmounts {
    long long coins = 0, premium = 0, stamina = 0, maxStamina = 0, staminaTime = 0, exp = 0, maxExp = 0, level = 0,
              fans = 0;
};

namespace {

RoadAmounts amountsNow() {
    RoadAmounts now;
    const UserData* record = UserDB::getInstance()->getUserData(0);
    if (!record)
        return now;
    now.coins = record->getmoney();
    now.premium = record->getkValue();
    now.stamina = record->getstamina();
    now.maxStamina = record->getmax_stamina();
    now.staminaTime = record->getstamina_time();
    now.exp = record->getexp();
    now.maxExp = record->getmax_exp();
    now.level = record->getlevel();
    now.fans = UserDB::getInstance()->getFans();
    return now;
}

void addTo(RoadChange& into, const RoadChange& paid) {
    into.coins += paid.coins;
    into.premium += paid.premium;
    into.stamina += paid.stamina;
    into.exp += paid.exp;
    into.fans += paid.fans;
}

// "coins: 1000 at the start, 200 paid, 1150 expected, 1100 held" for one amount that is not as expected.
std::string amountOff(const char* what, long long before, long long change, long long expected, long long held,
                      const std::string& where) {
    return std::string(what) + " " + std::to_string(held) + " " + where + ", " + std::to_string(expected) +
           " expected (" + std::to_string(before) + " at the step's start, " + (change < 0 ? "" : "+") +
           std::to_string(change) + " over the step)";
}

// The stamina points regenerated between two stamina times, by the clock's rule: the time moves on by whole
// intervals as points are added (back, with the points, when a reply restores an older record).
long long regenerated(long long fromTime, long long toTime) {
    const double interval = TimeManager::getInstance()->staminaInterval();
    return interval > 0 ? std::llround(static_cast<double>(toTime - fromTime) / interval) : 0;
}

// Whether stamina `held` is `from` with `change` and `points` regenerated, in either order (regeneration fills
// only up to the maximum and adds nothing above it).
bool staminaFits(long long from, long long change, long long points, long long maxStamina, long long held) {
    const auto regen = [&](long long s) {
        if (points <= 0)
            return s + points;
        return s + points < maxStamina ? s + points : std::max(s, maxStamina);
    };
    return held == regen(from) + change || held == regen(from + change);
}

// Empty when the amounts moved from `before` to `now` by exactly `change`, stamina also by what regenerated.
std::string changeWrong(const RoadAmounts& before, const RoadAmounts& now, const RoadChange& change) {
    const char* const atClient = "on the client";
    if (now.coins != before.coins + change.coins)
        return amountOff("coins", before.coins, change.coins, before.coins + change.coins, now.coins, atClient);
    if (now.premium != before.premium + change.premium)
        return amountOff("premium currency", before.premium, change.premium, before.premium + change.premium,
                         now.premium, atClient);
    if (now.fans != std::max(0LL, before.fans + change.fans))
        return amountOff("fans", before.fans, change.fans, std::max(0LL, before.fans + change.fans), now.fans,
                         atClient);
    const bool levelUp = change.exp > 0 && before.exp + change.exp >= before.maxExp;
    const long long level = before.level + (levelUp ? 1 : 0);
    const long long exp = levelUp ? 0 : before.exp + change.exp;
    if (now.level != level)
        return amountOff("level", before.level, levelUp ? 1 : 0, level, now.level, atClient);
    if (now.exp != exp)
        return amountOff("experience", before.exp, change.exp, exp, now.exp, atClient);
    const long long points = regenerated(before.staminaTime, now.staminaTime);
    if (!staminaFits(before.stamina, change.stamina, points, before.maxStamina, now.stamina))
        return amountOff("stamina", before.stamina, change.stamina, before.stamina + change.stamina, now.stamina,
                         atClient) +
               (points != 0 ? " with " + std::to_string(points) + " regenerated" : std::string());
    return std::string();
}

} // namespace

std::string GameRoad::amountsWrong(const RoadStep& step, const RoadAmounts& before, int rolesTakenBefore) {
    const RoadAmounts now = amountsNow();
    RoadChange change = step.changeOf ? step.changeOf(*this) : step.change;
    addTo(change, tallied);

    // What the top bar shows: the record's amounts less the rewards still lying uncollected.
    if (TopBar* bar = findFirst<TopBar>()) {
        const RewardData* lying = RewardShellManager::getInstance()->getRewardShell(false);
        const auto shows = [](ProgressTool* gauge) {
            return gauge && gauge->getTextLabel() ? gauge->getTextLabel()->getString() : std::string("nothing");
        };
        const struct {
            const char* what;
            std::string shown, expected;
        } gauges[] = {
            {"coins", shows(bar->getMoneyGauge()), std::to_string(now.coins - lying->money)},
            {"premium currency", shows(bar->getKValueGauge()), std::to_string(now.premium - lying->kValue)},
            {"stamina", shows(bar->getStaminaGauge()), std::to_string(now.stamina - lying->stamina)},
            {"level", shows(bar->getLevelGauge()), "L " + std::to_string(now.level)},
            {"fans", bar->getFansLabel() ? bar->getFansLabel()->getString() : std::string("nothing"),
             TopBar::fansText(static_cast<int>(now.fans),
                              TopStarsDB::getInstance()->getNextFans(TopStarsDB::getInstance()->getFansLv(now.fans)))},
        };
        for (const auto& gauge : gauges) {
            if (gauge.shown != gauge.expected)
                return std::string("the top bar shows ") + gauge.what + " \"" + gauge.shown + "\", the record \"" +
                       gauge.expected + "\"";
        }
    }

    // What the step paid or cost.
    if (!step.loadsRecord) {
        const std::string wrong = changeWrong(before, now, change);
        if (!wrong.empty())
            return wrong;
    }

    // The world, once the step has told it the role: the client's amounts less what it has not heard yet.
    const standin::WorldData world = peers().world().data();
    if (step.worldLags || world.rolesTaken == rolesTakenBefore)
        return std::string();
    const protodata::RoleData& role = world.role;
    const char* const inWorld = "in the world";
    const auto heard = [&](const char* what, long long client, long long unsent, long long held) {
        return held == client - unsent
                   ? std::string()
                   : std::string(what) + " " + std::to_string(held) + " " + inWorld + ", " + std::to_string(client) +
                         " on the client" +
                         (unsent != 0 ? " (" + std::to_string(unsent) + " not sent yet)" : std::string());
    };
    std::string wrong = heard("coins", now.coins, step.unsent.coins, role.money());
    if (wrong.empty())
        wrong = heard("premium currency", now.premium, step.unsent.premium, role.kvalue());
    if (wrong.empty())
        wrong = heard("fans", now.fans, step.unsent.fans, role.fans());
    if (wrong.empty())
        wrong = heard("level", now.level, 0, role.level());
    if (wrong.empty())
        wrong = heard("experience", now.exp, step.unsent.exp, role.exp());
    if (wrong.empty() && !staminaFits(role.stamina(), step.unsent.stamina,
                                      regenerated(role.staminatime(), now.staminaTime), now.maxStamina, now.stamina))
        wrong = "stamina " + std::to_string(role.stamina()) + " " + inWorld + ", " + std::to_string(now.stamina) +
                " on the client";
    return wrong;
}

void GameRoad::playStep(const RoadStep& step, StepRecord& record) {
    const std::string blocked = step.notBuilt.empty() && step.blockedBy ? step.blockedBy(*this) : step.notBuilt;
    if (!blocked.empty()) {
        record.state = StepState::NotBuilt;
        record.why = blocked;
        return;
    }
    alertsSeen.clear();
    alertsAnswered.clear();
    current = &record;
    const double begin = engineTime();
    const unsigned long long framesBefore = record.frames;
    const RoadAmounts amountsBefore = amountsNow();
    tallied = RoadChange();
    countingDrops = step.randomDrops;
    dropsLying.clear();
    const int rolesTakenBefore = peers().world().data().rolesTaken;
    if (step.begin)
        step.begin(*this);
    size_t move = 0;
    double nextMoveAt = begin;
    bool there = false;
    std::string waitingOn; // what the move being played last said it waits for
    while (engineTime() - begin < config.stepCap) {
        frame(record);
        if (move < step.moves.size()) {
            if (engineTime() < nextMoveAt)
                continue;
            std::string how;
            const MoveResult result = step.moves[move].run(*this, how);
            if (!tapRefused.empty()) {
                record.state = StepState::Failed;
                record.why = step.moves[move].what + ": " + tapRefused;
                tapRefused.clear();
                break;
            }
            if (result == MoveResult::Wait) {
                if (!how.empty())
                    waitingOn = how;
                continue;
            }
            waitingOn.clear();
            if (result == MoveResult::Failed) {
                record.state = StepState::Failed;
                record.why = step.moves[move].what + ": " + how;
                break;
            }
            record.how.push_back(how.empty() ? step.moves[move].what : how);
            ++move;
            nextMoveAt = engineTime() + kMovePause;
            continue;
        }
        if (!step.reached || step.reached(*this)) {
            there = true;
            break;
        }
    }
    // The first alert of the step that no move answered, as "an alert: \"<text>\"", or nothing.
    const auto openAlert = [this]() -> std::string {
        for (const engine::RefPtr<AlertPop>& alert : alertsSeen) {
            if (std::find(alertsAnswered.begin(), alertsAnswered.end(), alert.get()) != alertsAnswered.end())
                continue;
            return "an alert: \"" + (alert->getContentLabel() ? alert->getContentLabel()->getString() : std::string()) +
                   "\"";
        }
        return std::string();
    };
    if (record.state != StepState::Failed && !there) {
        record.state = StepState::Failed;
        record.why = move < step.moves.size() ? "no " + step.moves[move].what + " within the step's time"
                                              : step.screen + " not reached";
        if (move < step.moves.size() && !waitingOn.empty())
            record.why += " (" + waitingOn + ")";
        // What held the screen up, where the road can tell: a request without its reply, an alert no move answered.
        const std::string open = unanswered();
        if (!open.empty())
            record.why += "; a request left unanswered: " + open;
        const std::string alert = openAlert();
        if (!alert.empty())
            record.why += "; " + alert;
    }
    if (record.state != StepState::Failed) {
        // The screen shows for a while; then its look is captured and the step's exchanges are checked.
        const double show = step.showTime >= 0 ? step.showTime : config.showTime;
        const double shownFrom = engineTime();
        while (engineTime() - shownFrom < show)
            frame(record);
        capture(step, record);
        const std::string missing = framesMissing();
        const double settleFrom = engineTime();
        std::string open = unanswered();
        while (!open.empty() && engineTime() - settleFrom < config.stepCap) {
            frame(record);
            open = unanswered();
        }
        record.state = StepState::Reached;
        if (!open.empty()) {
            record.state = StepState::Failed;
            record.why = "a request left unanswered: " + open;
        }
        if (record.state == StepState::Reached && !missing.empty()) {
            record.state = StepState::Failed;
            record.why = "frames missing on the screen: " + missing;
        }
        const std::string kept = record.state == StepState::Reached && step.keeps ? step.keeps(*this) : std::string();
        if (!kept.empty()) {
            record.state = StepState::Failed;
            record.why = "what the player keeps: " + kept;
        }
        const std::string amounts =
            record.state == StepState::Reached ? amountsWrong(step, amountsBefore, rolesTakenBefore) : std::string();
        if (!amounts.empty()) {
            record.state = StepState::Failed;
            record.why = "the top bar's amounts: " + amounts;
        }
        const std::string alert = openAlert();
        if (record.state != StepState::Failed && !step.alertLeftOpen && !alert.empty()) {
            record.state = StepState::Failed;
            record.why = alert;
        }
    } else if (!config.captures.empty()) {
        capture(step, record); // where the road stopped
    }
    readExchanges(record);
    record.engineSeconds = engineTime() - begin;
    record.frames -= framesBefore;
    record.scene = runningLayer() ? engine::Ref::classNameOf(runningLayer())
                                  : (runningScene() ? engine::Ref::classNameOf(runningScene()) : "no scene");
    record.peakRssKb = peakRssKb();
    current = nullptr;
}

void GameRoad::tally(const RoadChange& paid) {
    addTo(tallied, paid);
}

void GameRoad::followDrops() {
    findInScene([this](engine::Node* n) {
        auto* drop = dynamic_cast<FallCollect*>(n);
        // A shell shows what a reply already paid: collecting it credits nothing.
        if (drop && !drop->isCollected() && !drop->getisShell() &&
            std::none_of(dropsLying.begin(), dropsLying.end(),
                         [drop](const engine::RefPtr<FallCollect>& held) { return held.get() == drop; }))
            dropsLying.emplace_back(drop);
        return false;
    });
    for (auto it = dropsLying.begin(); it != dropsLying.end();) {
        if (!(*it)->isCollected()) {
            ++it;
            continue;
        }
        const long long value = (*it)->getfallValue();
        switch ((*it)->getfallType()) {
        case FallType_Money:
            tallied.coins += value;
            break;
        case FallType_Exp:
            tallied.exp += value;
            break;
        case FallType_Stamina:
            tallied.stamina += value;
            break;
        case FallType_KValue:
            tallied.premium += value;
            break;
        default:
            break;
        }
        it = dropsLying.erase(it);
    }
}

void GameRoad::frame(StepRecord& record) {
    engine::Scene* sceneBefore = runningScene();
    // In virtual time a decode takes no frame: the loader finishes what was asked between frames (the frame
    // itself never waits for it), as the test engine does.
    engine::TextureCache::getInstance()->waitForDecodes(std::chrono::milliseconds(5000));
    const std::chrono::steady_clock::time_point frameBegan = std::chrono::steady_clock::now();
    const ThreadClock before = ThreadClock::now();
    host->tickOnce();
    const ThreadClock after = ThreadClock::now();
    // The road's own tally of the drops walks the whole scene: its work, not the game's, so outside the clocks.
    if (countingDrops)
        followDrops();
    // The stand-in server's clock keeps pace with the road's virtual time, as a server's keeps pace with the
    // device's: the next reply's role does not set the client's clock back behind the seconds it counted since the
    // last one (a news post dated by the client would hide until the clock caught up again). The server's, not the
    // client's, work: outside the frame's clocks, as its world's lock is shared with the server's threads.
    const int virtualNow = worldClockAtStart + static_cast<int>(engineTime());
    peersPtr->world().edit([virtualNow](standin::WorldData& data) { data.clock = std::max(data.clock, virtualNow); });
    // The input dispatched since the last tick belongs to this frame, as on a device.
    const double cost = after.cpu - before.cpu + pendingInputCpu;
    const double wall = after.wall - before.wall + pendingInputWall;
    const bool blocked = after.blocks - before.blocks + pendingInputBlocks > 0;
    const double wait = blocked ? std::max(0.0, wall - cost) : 0.0;
    record.frameCpu.push_back(cost);
    record.frameWall.push_back(wall);
    record.frameWait.push_back(wait);
    auto where = [&] {
        GameScene* layer = runningLayer();
        std::string at = "frame " + std::to_string(record.frames + 1) + " on " +
                         (layer ? engine::Ref::classNameOf(layer) : std::string("no scene"));
        if (runningScene() != sceneBefore)
            at += ", which it entered";
        if (pendingInputCpu > 0)
            at += ", after a tap";
        return at;
    };
    if (cost > record.slowestCpu) {
        record.slowestCpu = cost;
        record.slowest = where();
    }
    if (blocked) {
        ++record.waitedFrames;
        if (wait >= record.longestWait) {
            record.longestWait = wait;
            record.longestWaitAt = where();
        }
    }
    pendingInputCpu = 0;
    pendingInputWall = 0;
    pendingInputBlocks = 0;
    ++record.frames;
    answerChannelLogins();
    watchAlerts(record);
    readExchanges(record);
    pace(frameBegan);
}

void GameRoad::pace(std::chrono::steady_clock::time_point frameBegan) {
    // Real peers need real time: while anything is in flight, pace the frames so engine time waits for them. A
    // millisecond a frame keeps up with a reply on the loopback; workers still running past kWorkerPatience wait
    // on the machine itself (a loaded disk takes seconds to sync a file), so from then on each frame lasts its
    // real 1/60 s and a step's cap counts that wait at its own length, not sixteen times over.
    if (engine::Workers::live() > 0) {
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (!workersSince)
            workersSince = now;
        if (now - *workersSince >= kWorkerPatience) {
            const double interval = engine::Director::getInstance()->getAnimationInterval();
            std::this_thread::sleep_until(frameBegan + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(interval)));
            return;
        }
    } else {
        workersSince.reset();
    }
    if (busy())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void GameRoad::answerChannelLogins() {
    const std::vector<platform::ChannelCall> logins = platform::ChannelSdk::callsTo("login");
    for (; cursor->logins < logins.size(); ++cursor->logins) {
        if (logins[cursor->logins].args.empty())
            continue;
        if (logins[cursor->logins].args[0] == "logout") {
            // The SDK confirms a log-out from its own thread.
            std::thread([] { platform::ChannelSdk::answerLogout(); }).join();
            continue;
        }
        if (logins[cursor->logins].args[0] != "login")
            continue;
        const standin::ChannelIdentity& identity = peersPtr->channelUser();
        SFNativeOnlineUser user;
        user.productCode = identity.productCode;
        user.channelId = identity.channelId;
        user.userId = identity.userId;
        user.token = identity.token;
        // The SDK answers from its own thread.
        std::thread([user] { platform::ChannelSdk::answerLoginSuccess(user); }).join();
    }
}

void GameRoad::watchAlerts(StepRecord& record) {
    engine::Scene* scene = runningScene();
    if (!scene)
        return;
    std::vector<AlertPop*> showing;
    findInScene([&showing](engine::Node* node) {
        if (auto* alert = dynamic_cast<AlertPop*>(node))
            showing.push_back(alert);
        return false;
    });
    for (AlertPop* alert : showing) {
        const bool known = std::any_of(alertsSeen.begin(), alertsSeen.end(),
                                       [alert](const engine::RefPtr<AlertPop>& seen) { return seen.get() == alert; });
        if (known)
            continue;
        alertsSeen.emplace_back(alert);
        record.alerts.push_back(alert->getContentLabel() ? alert->getContentLabel()->getString() : std::string());
    }
}

bool GameRoad::busy() const {
    const Connection* connection = Connection::getExisting();
    return (connection && connection->getWaitWebNum() > 0) || engine::Workers::live() > 0;
}

void GameRoad::readExchanges(StepRecord& record) {
    const std::vector<loopback::HttpRecord> http = peersPtr->http().requests();
    for (; cursor->http < http.size(); ++cursor->http)
        record.requests.push_back("http " + http[cursor->http].method + " " + http[cursor->http].target);
    auto read = [&record](const char* peer, standin::GameServerStandIn& server, size_t& requestsRead,
                          size_t& repliesRead) {
        const std::vector<standin::ReceivedRequest> requests = server.requests();
        for (; requestsRead < requests.size(); ++requestsRead)
            record.requests.push_back(std::string(peer) + " " + std::to_string(requests[requestsRead].cmdId));
        const std::vector<standin::SentReply> replies = server.replies();
        for (; repliesRead < replies.size(); ++repliesRead) {
            const standin::SentReply& reply = replies[repliesRead];
            std::string line = std::string(peer) + " " + std::to_string(reply.cmdId);
            if (reply.pushed)
                line += " push";
            else if (reply.kind == standin::CommandReply::Kind::Reply ||
                     reply.kind == standin::CommandReply::Kind::Text)
                line += " status " + std::to_string(reply.sCode);
            else
                line += " no answer";
            record.replies.push_back(line);
        }
    };
    read("gateway", peersPtr->gateway(), cursor->gatewayRequests, cursor->gatewayReplies);
    read("game", peersPtr->game(), cursor->gameRequests, cursor->gameReplies);
    // The chat's commands to the IM library, by module and command (their texts stay out of the page).
    const std::vector<platform::VoiceSend> sends = platform::VoiceSdk::sends();
    for (; cursor->im < sends.size(); ++cursor->im) {
        char line[64];
        std::snprintf(line, sizeof line, "im %d/0x%x", sends[cursor->im].module, sends[cursor->im].cmd);
        record.requests.push_back(line);
    }
}

std::string GameRoad::unanswered() const {
    const Connection* connection = Connection::getExisting();
    if (connection && connection->getWaitWebNum() > 0)
        return std::to_string(connection->getWaitWebNum()) + " waiting in the game's connection";
    for (standin::GameServerStandIn* server : {&peersPtr->gateway(), &peersPtr->game()}) {
        size_t answered = 0;
        for (const standin::SentReply& reply : server->replies()) {
            if (reply.pushed)
                continue;
            // An answer a fault held back is the client's to resend; one it still waits for shows above.
            if (reply.kind == standin::CommandReply::Kind::Silent && !reply.faulted)
                return "command " + std::to_string(reply.cmdId) + " got no answer";
            ++answered;
        }
        if (answered < server->requestCount())
            return "a request to " + server->url() + " is not answered yet";
    }
    return std::string();
}

void GameRoad::capture(const RoadStep& step, StepRecord& record) {
    if (config.captures.empty())
        return;
    // Named after the step's screen where it shows (a pop over a scene), else after the running scene.
    const std::string& screen = step.screen;
    const bool shown = findInScene([&screen](engine::Node* n) { return engine::Ref::classNameOf(n) == screen; });
    GameScene* layer = runningLayer();
    const std::string name = shown || !layer ? screen : engine::Ref::classNameOf(layer);
    char file[160];
    std::snprintf(file, sizeof file, "%02d-%s.png", ++captures, name.c_str());
    if (engine::ScreenCapture::getInstance()->saveRunningScene(config.captures + file))
        record.capture = file;
    if (const engine::Scene* scene = runningScene())
        record.tree = scene->dumpTree();
}

std::string GameRoad::framesMissing() const {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    std::vector<std::string> missed = frames->getFrameMisses();
    frames->clearFrameMisses();
    if (missed.empty())
        return std::string();
    std::sort(missed.begin(), missed.end());
    missed.erase(std::unique(missed.begin(), missed.end()), missed.end());
    // A frame missed while a scene that was replaced at once was built (a reload freeing the sheet) shows on the
    // screen once its sheet is back: the player never saw it missing.
    findInScene([&missed](engine::Node* node) {
        if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
            auto shown = std::lower_bound(missed.begin(), missed.end(), sprite->getSpriteFrameName());
            if (shown != missed.end() && *shown == sprite->getSpriteFrameName())
                missed.erase(shown);
        }
        return missed.empty();
    });
    std::string names;
    for (const std::string& name : missed)
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

// ---- for the steps ----

double GameRoad::engineTime() const {
    return earlierLaunches + engine::Director::getInstance()->getTotalTime();
}

engine::Scene* GameRoad::runningScene() const {
    return engine::Director::getInstance()->getRunningScene();
}

GameScene* GameRoad::runningLayer() const {
    engine::Scene* scene = runningScene();
    if (!scene)
        return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<GameScene*>(child))
            return layer;
    }
    return nullptr;
}

engine::Node* GameRoad::findInScene(const std::function<bool(engine::Node*)>& pred) const {
    return findIn(runningScene(), pred);
}

engine::Node* GameRoad::findIn(engine::Node* root, const std::function<bool(engine::Node*)>& pred) {
    if (!root)
        return nullptr;
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
        engine::Node* node = stack.back();
        stack.pop_back();
        if (pred(node))
            return node;
        const auto& children = node->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

engine::Vec2 GameRoad::middleOf(engine::Node* node) {
    if (auto* button = dynamic_cast<BaseButton*>(node)) {
        if (engine::Node* picture = button->getButtonSpriteBg())
            node = picture;
    }
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

bool GameRoad::inWindow(const engine::Vec2& where) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return where.x >= 0 && where.y >= 0 && where.x <= window.width && where.y <= window.height;
}

bool GameRoad::tapNode(engine::Node* node) {
    if (!node)
        return false;
    auto* button = dynamic_cast<BaseButton*>(node);
    engine::Node* shown = button && button->getButtonSpriteBg() ? button->getButtonSpriteBg() : node;
    if (!shown->isEffectivelyVisible())
        return false;
    return tapAt(middleOf(node), "a tap on " + std::string(engine::Ref::classNameOf(shown)));
}

bool GameRoad::tapAt(const engine::Vec2& where) {
    return tapAt(where, "a tap");
}

bool GameRoad::tapAt(const engine::Vec2& where, const std::string& what) {
    if (!inWindow(where)) {
        char point[64];
        std::snprintf(point, sizeof point, " at (%.0f, %.0f)", static_cast<double>(where.x),
                      static_cast<double>(where.y));
        tapRefused = what + point + ", outside the window: a player cannot tap there";
        return false;
    }
    asInput([this, &where] {
        engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
        const engine::TouchDispatchResult began = touches->handleTouch(engine::EventTouch::EventCode::Began, 0, where);
        lastTapTaker =
            began.swallowedBy ? began.swallowedBy : (began.claimed.empty() ? nullptr : began.claimed.front());
        touches->handleTouch(engine::EventTouch::EventCode::Ended, 0, where);
    });
    return true;
}

void GameRoad::asInput(const std::function<void()>& input) {
    const ThreadClock before = ThreadClock::now();
    input();
    const ThreadClock after = ThreadClock::now();
    pendingInputCpu += after.cpu - before.cpu;
    pendingInputWall += after.wall - before.wall;
    pendingInputBlocks += after.blocks - before.blocks;
}

bool GameRoad::repliedInStep(int cmdId) const {
    if (!current)
        return false;
    const std::string game = "game " + std::to_string(cmdId) + " status 1";
    return std::find(current->replies.begin(), current->replies.end(), game) != current->replies.end();
}

MoveResult GameRoad::answerAlert(int tag, std::string& how) {
    AlertPop* newest = nullptr;
    findInScene([&newest](engine::Node* node) {
        if (auto* alert = dynamic_cast<AlertPop*>(node))
            newest = alert;
        return false;
    });
    if (!newest)
        return MoveResult::Wait;
    engine::Node* button =
        findIn(newest, [tag](engine::Node* node) { return dynamic_cast<BaseButton*>(node) && node->getTag() == tag; });
    if (!tapNode(button))
        return MoveResult::Wait;
    alertsAnswered.push_back(newest);
    how = "answered the alert \"" + (newest->getContentLabel() ? newest->getContentLabel()->getString() : "") +
          "\" with button " + std::to_string(tag);
    return MoveResult::Done;
}

// ---- results ----

bool GameRoad::reachedAll() const {
    return failure() == nullptr && !records.empty();
}

const StepRecord* GameRoad::failure() const {
    for (const StepRecord& record : records) {
        if (record.state == StepState::Failed)
            return &record;
    }
    return nullptr;
}

double GameRoad::tickCpuSeconds() const {
    double sum = 0;
    for (const StepRecord& record : records)
        sum = std::accumulate(record.frameCpu.begin(), record.frameCpu.end(), sum);
    return sum;
}

std::string GameRoad::stepLine(const StepRecord& record) {
    char head[200];
    std::snprintf(head, sizeof head, "step %2d %-28s %-10s %-20s %5llu frames %3zu requests", record.number,
                  record.name.c_str(), stateName(record.state), record.scene.c_str(), record.frames,
                  record.requests.size());
    std::string line = head;
    if (record.waitedFrames > 0) {
        char waited[96];
        std::snprintf(waited, sizeof waited, " WAITED in %zu frames (longest %.3f ms, ", record.waitedFrames,
                      1e3 * record.longestWait);
        line += waited + record.longestWaitAt + ")";
    }
    if (record.state == StepState::NotBuilt || record.state == StepState::Failed)
        line += " (" + record.why + ")";
    for (const std::string& how : record.how)
        line += "\n        " + how;
    return line;
}

std::string GameRoad::summary() const {
    int reached = 0;
    int notBuilt = 0;
    int failed = 0;
    size_t alerts = 0;
    unsigned long long frames = 0;
    std::vector<double> all;
    for (const StepRecord& record : records) {
        reached += record.state == StepState::Reached;
        notBuilt += record.state == StepState::NotBuilt;
        failed += record.state == StepState::Failed;
        alerts += record.alerts.size();
        frames += record.frames;
        all.insert(all.end(), record.frameCpu.begin(), record.frameCpu.end());
    }
    std::ostringstream out;
    out << "road: " << reached << " of " << records.size() << " steps reached, " << notBuilt << " not built, " << failed
        << " failed; " << alerts << " alerts seen\n";
    const FrameCost whole = frameCost(all);
    char cost[240];
    std::snprintf(cost, sizeof cost,
                  "road: %llu frames, %.3f s of engine time; frame CPU mean %.3f ms, 99th percentile %.3f ms, max "
                  "%.3f ms; ticks %.3f s of CPU, process %.3f s; peak resident memory %.1f MB\n",
                  frames, engineTime(), 1e3 * whole.mean, 1e3 * whole.p99, 1e3 * whole.max, tickCpuSeconds(),
                  processCpu, static_cast<double>(peakRssKb()) / 1024.0);
    out << cost;
    if (const StepRecord* stop = failure())
        out << "road: stopped at step " << stop->number << " (" << stop->name << "): " << stop->why << "\n";
    return out.str();
}

bool GameRoad::writeIndex() const {
    if (config.captures.empty())
        return false;
    std::ofstream out(config.captures + "index.html");
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Grove: the game road</title>\n"
           "<style>body{font-family:sans-serif}td{vertical-align:top;padding:4px 8px;border-top:1px solid #ccc}"
           "img{width:568px;border:1px solid #888}.failed{color:#b00}.skipped{color:#888}ul{margin:0;"
           "padding-left:1.2em}th h2{text-align:left;margin:12px 0 0}</style></head><body>\n<h1>The game "
           "road</h1>\n<pre>"
        << htmlEscaped(summary()) << "</pre>\n";
    // The chapters the road played, in order, each a link to its part of the table.
    std::vector<std::string> chapters;
    for (const StepRecord& record : records) {
        if (!record.chapter.empty() && (chapters.empty() || chapters.back() != record.chapter))
            chapters.push_back(record.chapter);
    }
    auto title = [](const std::string& chapter) {
        const RoadChapter* found = findChapter(chapter);
        return htmlEscaped(found ? found->title : chapter);
    };
    if (!chapters.empty()) {
        out << "<p>Chapters:";
        for (const std::string& chapter : chapters)
            out << " <a href=\"#chapter-" << htmlEscaped(chapter) << "\">" << title(chapter) << "</a>";
        out << "</p>\n";
    }
    out << "<table>\n<tr><th>step</th><th>screen</th><th>what was done</th><th>requests sent</th>"
        << "<th>replies received</th></tr>\n";
    auto list = [&out](const std::vector<std::string>& items) {
        out << "<td><ul>";
        for (const std::string& item : items)
            out << "<li>" << htmlEscaped(item) << "</li>";
        out << "</ul></td>";
    };
    std::string chapter;
    for (const StepRecord& record : records) {
        if (!record.chapter.empty() && record.chapter != chapter) {
            chapter = record.chapter;
            out << "<tr class=\"chapter\"><th colspan=\"5\" id=\"chapter-" << htmlEscaped(chapter) << "\"><h2>"
                << title(chapter) << "</h2></th></tr>\n";
        }
        const char* cls =
            record.state == StepState::Failed ? "failed" : (record.state == StepState::Reached ? "" : "skipped");
        out << "<tr class=\"" << cls << "\"><td>" << record.number << ". " << htmlEscaped(record.name) << "<br>"
            << stateName(record.state) << "<br>" << record.frames << " frames</td><td>";
        out << "scene " << htmlEscaped(record.scene) << "<br>";
        // Each capture links to its full-size image; the scene tree it shows opens beneath it.
        if (!record.capture.empty())
            out << "<a href=\"" << htmlEscaped(record.capture) << "\"><img src=\"" << htmlEscaped(record.capture)
                << "\" alt=\"" << htmlEscaped(record.capture) << "\"></a>";
        if (!record.tree.empty())
            out << "<details><summary>scene tree</summary><pre style=\"max-width:568px;overflow:auto;font-size:11px\">"
                << htmlEscaped(record.tree) << "</pre></details>";
        if (!record.why.empty())
            out << "<p>" << htmlEscaped(record.why) << "</p>";
        out << "</td>";
        std::vector<std::string> done = record.how;
        for (const std::string& alert : record.alerts)
            done.push_back("alert: " + alert);
        list(done);
        list(record.requests);
        list(record.replies);
        out << "</tr>\n";
    }
    out << "</table>\n</body></html>\n";
    return static_cast<bool>(out);
}

} // namespace player
