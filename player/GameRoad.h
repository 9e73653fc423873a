#pragma once
// The whole game road, played headless as a new player plays it, against the road's stand-ins started
// in-process (the loopback HTTP server, the gateway and the game server of `standin::LoginRoad`): one step per
// screen, each reached through the real touch dispatcher (taps on the real buttons, found by name, tag or the
// screen's own accessor), never by calling the scene's methods. The main job, the road test and the benchmark
// all play it through this class; the steps come in chapters (player/RoadChapters.h).
//
//   set up      GameRoad(config), then play (launch, every step, until the first failure)
//   results     steps (one record per step: state, scene, frames, requests, replies, alerts, capture, frame
//               costs), reachedAll, failure
//   output      printStep (one line), summary, writeIndex (index.html beside the captures)
//   for steps   runningLayer, layerAs, findInScene, findIn, tapNode, tapAt, asInput, answerAlert, repliedInStep,
//               peers, engineTime
//
// Time is virtual: every frame is one `Director::tick` of 1/60 s. While a request or an HTTP transfer is in
// flight, each frame also gives the peers 1 ms of real time, so engine time does not race ahead of them; once
// workers have run for 0.1 s without a break (held up by a loaded machine), each frame lasts its real 1/60 s until
// none runs. A step fails when its screen is not reached within `stepCap` seconds, when an alert shows that no
// move of the step answers, when a request is left without an answer at its end, when its screen draws a frame the
// sheets loaded lack, or when what the player keeps is not as the step expects. Engine thread only; one road per
// process at a time (the engine's singletons are the road's).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/host/Host.h"

namespace engine {
class Node;
class Scene;
} // namespace engine
namespace standin {
class LoginRoad;
}
class AlertPop;
class FallCollect;
class GameScene;

namespace player {

class GameRoad;
struct RoadAmounts; // the player's amounts at a step's start

struct RoadConfig {
    // The resource root (the built content tree), the writable folder and the frame size of the host.
    engine::HostConfig host;
    // Where the captures and index.html go; empty: no captures.
    std::string captures;
    // Empty the writable folder before launch (a new player).
    bool freshWritable = true;
    // Virtual seconds a step may take to reach its screen, and how long a reached screen shows before its
    // capture and the next step.
    double stepCap = 40.0;
    double showTime = 1.0;
    // Print one line per step on stdout as the road goes.
    bool print = true;
};

// What a move of a step did this frame.
enum class MoveResult {
    Done,   // acted; the next move follows after a short pause
    Wait,   // its button is not there yet: try again next frame
    Failed, // cannot go on (the reason in the step's record)
};

// One action of a step: a tap on a button, text typed into a field, an alert answered.
struct RoadMove {
    std::string what;
    std::function<MoveResult(GameRoad& road, std::string& how)> run; // `how` says what it did, for the line
};

// What a step pays or costs, per amount the top bar shows (a cost negative). Experience gained past the level's
// maximum raises the level by one and starts the new level at 0, as the player store does.
struct RoadChange {
    long long coins = 0;
    long long premium = 0;
    long long stamina = 0;
    long long exp = 0;
    long long fans = 0;
};

struct RoadStep {
    std::string name;    // "server choice"
    std::string screen;  // the class of the screen it reaches, as the capture is named
    std::string chapter; // the chapter it belongs to ("start-up"), set when the road is put together
    // Non-empty: the screen is not built yet and the step is skipped (printed with this reason).
    std::string notBuilt;
    // Checked when the step's turn comes: a non-empty reason skips it as not built (a way in that only a screen
    // still missing opens).
    std::function<std::string(GameRoad& road)> blockedBy;
    std::vector<RoadMove> moves;
    // The screen is there (checked once every move is done).
    std::function<bool(GameRoad& road)> reached;
    // Called as the step begins, before its first frame: notes what `keeps` compares against (the coins before a
    // purchase).
    std::function<void(GameRoad& road)> begin;
    // What the player keeps, checked once the screen is reached and every request of the step has its reply: on the
    // client and in the stand-in world. A non-empty text fails the step with it ("coins 800 on the client, 1000 in
    // the world").
    std::function<std::string(GameRoad& road)> keeps;
    // What the step pays or costs (none unless said): after `keeps`, every amount the top bar shows must have moved
    // over the step by exactly this, stamina also by what regenerated meanwhile; `changeOf`, when set, gives it in
    // place of `change` (an amount the step learns as it goes, the coins that dropped).
    RoadChange change;
    std::function<RoadChange(GameRoad& road)> changeOf;
    // What the step leaves with the client that the world has not heard of yet (a drop collected after the step's
    // last request): the world holds the client's amounts less this once the step sent the role.
    RoadChange unsent;
    // What the step leaves unsent is not known ahead (drops of a random size collected after the last request): the
    // world is compared at the next step that sends the role.
    bool worldLags = false;
    // The step loads the player record anew (a login, a log-out): its amounts are no change to check.
    bool loadsRecord = false;
    // The step's bubbles drop at random: what the player collects during the step counts as paid.
    bool randomDrops = false;
    // Overrides RoadConfig::showTime (a screen that leaves by itself is captured at once).
    double showTime = -1;
    // The screen is an alert the next step answers (a prompt, captured as it shows): the step does not fail for it.
    bool alertLeftOpen = false;
};

enum class StepState { Reached, NotBuilt, Failed, NotPlayed };

struct StepRecord {
    int number = 0;
    std::string name;
    std::string screen;
    std::string chapter;
    std::string scene; // class of the running scene's layer when the step ended
    StepState state = StepState::NotPlayed;
    std::vector<std::string> how; // what each move did
    std::string why;              // why it failed or is not built
    unsigned long long frames = 0;
    double engineSeconds = 0;
    std::vector<std::string> requests; // "game 13019", "gateway 13001", "http GET /res/first_1.zip"
    std::vector<std::string> replies;  // "game 13019 status 1", "game 13025 push"
    std::vector<std::string> alerts;   // texts of the alerts that showed, answered or not
    std::string capture;               // file name in the captures folder, or empty
    std::string tree;                  // the running scene's tree when it was captured (Node::dumpTree)
    std::vector<double> frameCpu;      // CPU seconds of every frame of the step: its Director::tick and the input
                                       // dispatched before it
    double slowestCpu = 0;             // the costliest of them, and where it was ("frame 3 on HomeScene, which
    std::string slowest;               // it entered, after a tap")
    std::vector<double> frameWall;     // wall seconds of the same frames
    std::vector<double> frameWait;     // seconds each frame was blocked (wall less CPU), 0 when it never blocked
    size_t waitedFrames = 0;           // frames whose thread blocked (on disk or another thread)
    double longestWait = 0;            // the longest of those waits, and where it was (as `slowest`)
    std::string longestWaitAt;
    long peakRssKb = 0; // the process's peak resident memory at the step's end
};

// The CPU cost of a run of frames, in seconds.
struct FrameCost {
    double mean = 0;
    double p99 = 0; // 99th percentile
    double max = 0;
};
FrameCost frameCost(const std::vector<double>& frameCpu);

class GameRoad {
public:
    explicit GameRoad(RoadConfig config);
    ~GameRoad();
    GameRoad(const GameRoad&) = delete;
    GameRoad& operator=(const GameRoad&) = delete;

    // Starts the peers, launches the game and plays every step of `roadSteps()` (every chapter) in order,
    // stopping at the first failure. True when no step failed.
    bool play();
    // Plays `steps` in place of the whole road (after the same start): `chapterRoad(name)`, or any list.
    bool play(std::vector<RoadStep> steps);
    // The player closes the game and starts it again: the game goes as at the road's end and launches anew on the
    // same writable folder against the same stand-ins, with the device's SDKs scripted again (`prepareDevice`).
    // Engine time goes on from where it was. False when the road has not started or the game does not launch.
    bool relaunch();

    const std::vector<StepRecord>& steps() const { return records; }
    bool reachedAll() const;
    // The first failed step's record, or null.
    const StepRecord* failure() const;
    // Summary lines: steps reached, not built, failed; alerts; frame cost and CPU time of the road.
    std::string summary() const;
    // index.html in the captures folder: every step with its capture, scene, requests and replies, grouped by
    // chapter.
    bool writeIndex() const;
    // The captures folder as the road uses it (absolute, ending in "/"), empty without captures.
    const std::string& capturesFolder() const { return config.captures; }
    static std::string stepLine(const StepRecord& record);
    // CPU seconds of the whole road's ticks, and of the process (peers' threads included).
    double tickCpuSeconds() const;
    double processCpuSeconds() const { return processCpu; }

    // ---- for the steps ------------------------------------------------------------------------
    engine::Scene* runningScene() const;
    // The game scene layer the running scene holds, or null.
    GameScene* runningLayer() const;
    template <class T> T* layerAs() const { return dynamic_cast<T*>(runningLayer()); }
    // The first node of the running scene's tree (depth first) for which `pred` holds, or null.
    engine::Node* findInScene(const std::function<bool(engine::Node*)>& pred) const;
    // The same below `root` (itself included).
    static engine::Node* findIn(engine::Node* root, const std::function<bool(engine::Node*)>& pred);
    template <class T> T* findFirst() const {
        return dynamic_cast<T*>(findInScene([](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
    }
    // Taps the middle of `node` through the touch dispatcher (a button: the middle of its picture). False
    // when there is no node or it is not visible. A middle outside the window is refused as a player cannot tap
    // there: false, and the step fails with the reason.
    bool tapNode(engine::Node* node);
    // A tap at a world (design) point through the touch dispatcher; refused as above outside the window.
    bool tapAt(const engine::Vec2& where);
    // Whether a world point lies inside the window (a player can tap it).
    static bool inWindow(const engine::Vec2& where);
    // The middle of `node` in world space (a button: the middle of its picture).
    static engine::Vec2 middleOf(engine::Node* node);
    // The node that took the last tap (its touch listener's node), or null when none claimed it.
    engine::Node* lastTapTakenBy() const { return lastTapTaker.get(); }
    // Runs `input` (a tap, keys typed) as the device would between two ticks: its CPU time counts towards the
    // next frame.
    void asInput(const std::function<void()>& input);
    // Whether a stand-in answered a request of `cmdId` with status 1 during the step being played.
    bool repliedInStep(int cmdId) const;
    // Taps the button tagged `tag` (1: OK) on the newest alert showing; the alert counts as answered.
    MoveResult answerAlert(int tag, std::string& how);
    // The stand-ins (made with the road, started by `play`): script or edit them before playing.
    standin::LoginRoad& peers() { return *peersPtr; }
    // Adds to what the step being played pays or costs, for a move that knows the price of what it did by the
    // game's rule (one stamina for a tap that moves a pointer on).
    void tally(const RoadChange& paid);
    double engineTime() const;

private:
    struct Cursor; // how far the peers' logs were read
    bool start();
    bool launchGame();
    void stopGame();
    void finish();
    void frame(StepRecord& record);
    void answerChannelLogins();
    void watchAlerts(StepRecord& record);
    bool busy() const;
    // Sleeps as the frame that began at `frameBegan` should while the peers or workers run (see the top).
    void pace(std::chrono::steady_clock::time_point frameBegan);
    void readExchanges(StepRecord& record);
    std::string unanswered() const;
    void playStep(const RoadStep& step, StepRecord& record);
    // The amounts check run at every step's end (empty when they hold, else the first that does not).
    std::string amountsWrong(const RoadStep& step, const RoadAmounts& before, int rolesTakenBefore);
    void capture(const RoadStep& step, StepRecord& record);
    // The frames looked up and missing since the last call that the running screen does not show ("a.png, b.png"),
    // or empty: a sprite of a missing frame draws as an empty stand-in or keeps its old picture.
    std::string framesMissing() const;
    bool tapAt(const engine::Vec2& where, const std::string& what);
    // Follows the drops lying on the running scene and tallies each one's value as it is collected.
    void followDrops();

    RoadConfig config;
    std::unique_ptr<standin::LoginRoad> peersPtr;
    std::unique_ptr<engine::Host> host;
    std::unique_ptr<Cursor> cursor;
    std::vector<StepRecord> records;
    std::vector<engine::RefPtr<AlertPop>> alertsSeen; // held so an address is never taken for a new alert
    std::vector<AlertPop*> alertsAnswered;
    const StepRecord* current = nullptr; // the step being played
    double pendingInputCpu = 0;          // input since the last tick: its CPU, wall time and blocks
    double pendingInputWall = 0;
    long pendingInputBlocks = 0;
    // Since when workers have run without a break (wall time); empty while none runs.
    std::optional<std::chrono::steady_clock::time_point> workersSince;
    int captures = 0;
    bool started = false;
    double earlierLaunches = 0; // engine time of the launches before the running one
    int worldClockAtStart = 0;  // the stand-in server's clock when the road began
    std::string tapRefused;     // why the last tap was refused, until the step fails with it
    engine::RefPtr<engine::Node> lastTapTaker;
    RoadChange tallied;                                  // what the step being played paid by its moves and drops
    bool countingDrops = false;                          // the step's collected drops are tallied
    std::vector<engine::RefPtr<FallCollect>> dropsLying; // the drops followed, not collected yet
    double processCpu = 0;
};

} // namespace player
