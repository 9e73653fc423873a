// The benchmark behind scripts/bench: what the engine and the command path cost per node, per trip and per
// frame. Prints one table of medians; every ratio is taken between figures timed side by side in this run.
//
//   scene lines   per-node cost of set-up, enter, tick and tear-down at 100, 1,000 and 10,000 nodes
//   round trip    one request and its reply through Connection over the fake socket, against the bare
//                 protobuf work of the same trip, at the main job's default log level and at others
//   JSON reader   JsonNode::parse against its own parser (simdjson) and against RapidJSON, on the same text
//   sprite sheet  a sheet of 100,000 frames built and written as a plist, then read back (plist and frames)
//   capture       the software render of a 1136x640 frame with 1,000 32x32 sprites, and its PNG save: all of
//                 them upright with hard edges, and half of them rotated with soft edges
//   road          the whole game road in virtual time against the in-process stand-ins (player/GameRoad.h): per
//                 screen the mean, 99th percentile and maximum CPU time of one frame (Director::tick), the frames
//                 that waited (blocked on disk or another thread) and the peak resident memory, then the road's
//                 CPU time (its own table, after the medians)
//
// Every line carries its aim beside it and whether this run met it. A line whose work failed (a reply went
// missing, nothing parsed, a sheet not read back, nothing rendered or saved, a road step failed) prints no
// figure, and the bench then exits with 1. A benchmark, not a test: a missed aim fails nothing, and CI does not
// run it. Lines are logged at Info, as the main job does (--log-debug: every line).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <simdjson.h>

#include "engine/actions/IntervalActions.h"
#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/data/JsonNode.h"
#include "engine/data/PlistReader.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/SpriteSheet.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestEngine.h"
#include "player/GameRoad.h"
#include "proto/command.interface.pb.h"
#include "src/net/Connection.h"
#include "src/net/NetHandler.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 11;
const int kSizes[] = {100, 1000, 10000};

double nsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// --- the table ---------------------------------------------------------------------------------------

struct Row {
    std::string what;
    std::string cells[3];
    std::string ratio;
    std::string aim; // empty: no aim
    bool met = false;
};

// The aim column: "aim <text>: met" or "aim <text>: MISSED".
std::string aimCell(const Row& r) {
    return r.aim.empty() ? std::string() : "aim " + r.aim + (r.met ? ": met" : ": MISSED");
}

std::vector<Row>& table() {
    static std::vector<Row> rows;
    return rows;
}

std::string number(double v, const char* unit) {
    char buf[64];
    if (v >= 100)
        std::snprintf(buf, sizeof buf, "%.0f %s", v, unit);
    else if (v >= 10)
        std::snprintf(buf, sizeof buf, "%.1f %s", v, unit);
    else
        std::snprintf(buf, sizeof buf, "%.2f %s", v, unit);
    return buf;
}

std::string times(double ratio, const char* of) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2fx %s", ratio, of);
    return buf;
}

// Lines whose work failed: they print no figure, and the bench exits non-zero.
int& failures() {
    static int count = 0;
    return count;
}

void failLine(const std::string& what, const std::string& why) {
    ++failures();
    table().push_back(Row{what, {"-", "-", ""}, "FAILED: " + why, "", false});
}

void printTable() {
    size_t width[5] = {4, 10, 10, 10, 5};
    for (const Row& r : table()) {
        width[0] = std::max(width[0], r.what.size());
        for (int i = 0; i < 3; ++i)
            width[i + 1] = std::max(width[i + 1], r.cells[i].size());
        width[4] = std::max(width[4], r.ratio.size());
    }
    auto line = [&width](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                         const std::string& e, const std::string& f) {
        std::printf("%-*s  %*s  %*s  %*s  %-*s  %s\n", int(width[0]), a.c_str(), int(width[1]), b.c_str(),
                    int(width[2]), c.c_str(), int(width[3]), d.c_str(), int(width[4]), e.c_str(), f.c_str());
    };
    bool sideBySide = false;
    if (!table().empty() && !table().front().cells[2].empty())
        line("per node (medians of " + std::to_string(kRuns) + " runs)", "100", "1,000", "10,000", "ratio", "aim");
    for (const Row& r : table()) {
        if (!sideBySide && r.cells[2].empty()) {
            sideBySide = true;
            line("side by side (medians of " + std::to_string(kRuns) + " runs)", "this", "against", "", "ratio", "aim");
        }
        line(r.what, r.cells[0], r.cells[1], r.cells[2], r.ratio, aimCell(r));
    }
}

// --- scenes ------------------------------------------------------------------------------------------

engine::Director* director() {
    return engine::Director::getInstance();
}

engine::ActionInterval* backAndForth() {
    return engine::RepeatForever::create(engine::Sequence::create(engine::MoveBy::create(1, engine::Vec2(10, 0)),
                                                                  engine::MoveBy::create(1, engine::Vec2(-10, 0))));
}

// Per-node nanoseconds of one scene's life: nodes made and given their work, the scene entered, then replaced
// and freed (the tick that swaps it).
struct Life {
    double setUp = 0, enter = 0, tearDown = 0;
};

Life sceneLife(int nodes, const std::function<void(engine::Node&)>& work) {
    director()->reset();
    engine::Scene* scene = engine::Scene::create();
    scene->retain();
    engine::AutoreleasePool::drain();
    Life life;
    auto t0 = Clock::now();
    for (int i = 0; i < nodes; ++i) {
        engine::Node* n = engine::Node::create();
        scene->addChild(n);
        work(*n);
    }
    life.setUp = nsSince(t0) / nodes;
    engine::AutoreleasePool::drain();
    t0 = Clock::now();
    director()->runWithScene(scene);
    life.enter = nsSince(t0) / nodes;
    scene->release();
    engine::Scene* next = engine::Scene::create();
    t0 = Clock::now();
    director()->replaceScene(next);
    director()->tick(1.f / 60);
    life.tearDown = nsSince(t0) / nodes;
    return life;
}

void sceneLines(const char* kind, const std::function<void(engine::Node&)>& work) {
    Row rows[3];
    rows[0].what = std::string("set-up per node, ") + kind;
    rows[1].what = std::string("enter per node, ") + kind;
    rows[2].what = std::string("tear-down per node, ") + kind;
    double thousand[3] = {}, last[3] = {};
    for (int s = 0; s < 3; ++s) {
        std::vector<double> setUp, enter, tearDown;
        for (int run = 0; run < kRuns; ++run) {
            Life life = sceneLife(kSizes[s], work);
            setUp.push_back(life.setUp);
            enter.push_back(life.enter);
            tearDown.push_back(life.tearDown);
        }
        const double m[3] = {median(setUp), median(enter), median(tearDown)};
        for (int i = 0; i < 3; ++i) {
            rows[i].cells[s] = number(m[i], "ns");
            if (s == 1)
                thousand[i] = m[i];
            if (s == 2)
                last[i] = m[i];
        }
    }
    for (int i = 0; i < 3; ++i) {
        const double growth = last[i] / thousand[i];
        rows[i].ratio = times(growth, "10,000 / 1,000");
        rows[i].aim = "<= 1.5x 10,000 / 1,000";
        rows[i].met = growth <= 1.5;
        table().push_back(rows[i]);
    }
}

// One frame with every sprite running an action, one update and three timers, against a plain loop that
// makes the same kind of property change on the same sprites.
void tickLine() {
    constexpr int kTicks = 60;
    Row tick{"tick per node (actions + update + 3 timers)", {}, {}, {}, false};
    Row plain{"plain loop per node (same changes)", {}, {}, {}, false};
    double tickLast = 0, plainLast = 0, tickThousand = 0;
    for (int s = 0; s < 3; ++s) {
        const int nodes = kSizes[s];
        engine::testing::TestEngine::resetEngineState();
        engine::Scene* scene = engine::Scene::create();
        std::vector<engine::Node*> sprites;
        for (int i = 0; i < nodes; ++i) {
            engine::Sprite* sprite = engine::Sprite::create();
            scene->addChild(sprite);
            sprite->runAction(backAndForth());
            sprites.push_back(sprite);
        }
        scene->scheduleUpdate();
        for (float interval : {0.1f, 0.25f, 0.5f})
            scene->schedule([](float) {}, interval, "timer " + std::to_string(interval));
        director()->runWithScene(scene);
        for (int i = 0; i < 5; ++i)
            director()->tick(1.f / 60);
        std::vector<double> ticks, loops;
        for (int run = 0; run < kRuns; ++run) {
            auto t0 = Clock::now();
            for (int i = 0; i < kTicks; ++i)
                director()->tick(1.f / 60);
            ticks.push_back(nsSince(t0) / (double(kTicks) * nodes));
            t0 = Clock::now();
            for (int i = 0; i < kTicks; ++i)
                for (engine::Node* n : sprites)
                    n->setPosition(n->getPosition() + engine::Vec2(i % 2 ? 0.1f : -0.1f, 0));
            loops.push_back(nsSince(t0) / (double(kTicks) * nodes));
        }
        tick.cells[s] = number(median(ticks), "ns");
        plain.cells[s] = number(median(loops), "ns");
        if (s == 1)
            tickThousand = median(ticks);
        tickLast = median(ticks);
        plainLast = median(loops);
    }
    tick.ratio = times(tickLast / tickThousand, "10,000 / 1,000") + ", " + times(tickLast / plainLast, "plain loop");
    table().push_back(tick);
    table().push_back(plain);
}

// --- the command path --------------------------------------------------------------------------------

class ReplySink : public NetHandler {
public:
    explicit ReplySink(uint16_t cmdId) { registerHandler(cmdId, &ReplySink::onReply); }
    void onReply(const protodata::CommandResponse& response) {
        bytes += response.serializedstring().size();
        ++replies;
    }
    size_t bytes = 0;
    size_t replies = 0;
};

// The bare protobuf work of one trip: build and serialise the request envelope, parse the reply envelope and
// call the handler.
void rawTrip(const std::string& body, const std::string& reply, int32_t index, ReplySink& sink) {
    protodata::CommandRequest request;
    request.set_cmdid(13001);
    request.set_tokenstr("token-0123456789");
    request.set_serializedstring(body);
    request.set_cmdindex(index);
    std::string bytes;
    request.SerializePartialToString(&bytes);
    protodata::CommandResponse response;
    response.ParsePartialFromArray(reply.data(), int(reply.size()));
    auto operation = static_cast<NetHandler::Operation>(&ReplySink::onReply);
    (static_cast<NetHandler&>(sink).*operation)(response);
}

// The server's reply to request number `index`, as the game server sends it: it echoes the request's number.
std::string tripReply(int32_t index) {
    protodata::CommandResponse response;
    response.mutable_status()->set_scode(1);
    response.set_cmdid(13001);
    response.set_cmdindex(index);
    response.set_tokenstr("token-0123456789");
    response.set_serializedstring(std::string(64, 'r'));
    std::string reply;
    response.SerializePartialToString(&reply);
    return reply;
}

// `level`: the lowest log level shown; the sink drops every line that gets through. `aim`: the ratio to raw
// protobuf aimed at (0: none). Every trip must be answered: a reply dropped or a request left queued fails the
// line (no figure), and the run stops there, before the connection's time-out could close the socket under it.
void roundTripLine(engine::LogLevel level, const char* what, double aim) {
    constexpr int kTrips = 2000;
    const std::string urls[2] = {"ws://bench.test:9000", "ws://bench.test:9001"};
    const std::string body(48, 'b');
    engine::testing::TestEngine::resetEngineState();
    engine::FakeWebSocketHub::install();
    engine::setLogLevel(level);
    Connection* conn = Connection::getInstance();
    conn->setTokenStr("token-0123456789");
    ReplySink sink(13001);
    const std::string name = std::string("round trip, ") + what + ": Connection over the fake socket | raw protobuf";

    std::vector<double> trips, raws;
    std::vector<std::string> replies(kTrips);
    for (int run = 0; run < kRuns; ++run) {
        // Each run on a new socket (the other address), so the fake's record of sent frames starts empty.
        const std::string& url = urls[run % 2];
        engine::FakeWebSocketHub::clear();
        const int32_t first = conn->sendMsg(conn->getCommandRequest(13001, body), url);
        engine::EngineQueue::drain();
        conn->updateMe(0.02f);
        engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
        if (!socket) {
            failLine(name, "no socket opened");
            return;
        }
        socket->receiveBinary(tripReply(first));
        engine::EngineQueue::drain();
        if (conn->getQueueSize() != 0) {
            failLine(name, "the first reply was not taken");
            return;
        }
        // The replies are made before the clock starts: the server's work is not the client's.
        for (int i = 0; i < kTrips; ++i)
            replies[size_t(i)] = tripReply(first + 1 + i);

        const size_t answeredBefore = sink.replies;
        int unanswered = -1;
        auto t0 = Clock::now();
        for (int i = 0; i < kTrips; ++i) {
            const int32_t index = conn->sendMsg(conn->getCommandRequest(13001, body), url);
            conn->updateMe(0.02f);
            socket->receiveBinary(replies[size_t(index - first - 1) % size_t(kTrips)]);
            engine::EngineQueue::drain();
            if (conn->getQueueSize() != 0) {
                unanswered = i;
                break;
            }
        }
        const double elapsed = nsSince(t0);
        if (unanswered >= 0 || sink.replies - answeredBefore != size_t(kTrips)) {
            failLine(name, "request " + std::to_string(unanswered + 1) + " of run " + std::to_string(run + 1) +
                               " went unanswered");
            return;
        }
        trips.push_back(elapsed / kTrips);
        t0 = Clock::now();
        for (int i = 0; i < kTrips; ++i)
            rawTrip(body, replies[size_t(i)], i, sink);
        raws.push_back(nsSince(t0) / kTrips);
    }
    Row row{name, {}, {}, {}, false};
    row.cells[0] = number(median(trips), "ns");
    row.cells[1] = number(median(raws), "ns");
    row.ratio = times(median(trips) / median(raws), "raw protobuf") + ", answered " + std::to_string(kRuns * kTrips) +
                " of " + std::to_string(kRuns * kTrips);
    if (aim > 0) {
        row.aim = times(aim, "raw protobuf").insert(0, "<= ");
        row.met = median(trips) / median(raws) <= aim;
    }
    table().push_back(row);
}

// --- the JSON reader ---------------------------------------------------------------------------------

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void jsonLine(const std::string& what, const std::string& text, int repeat) {
    std::vector<double> ours, simd, rapid;
    size_t parsed[3] = {}; // root members or elements per parser: 0 when one never parsed the text
    // The reader keeps one parser per thread; so does this.
    simdjson::dom::parser parser;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        for (int i = 0; i < repeat; ++i) {
            std::unique_ptr<engine::JsonNode> root = engine::JsonNode::parse(text);
            parsed[0] += root ? size_t(root->childCount()) : 0;
        }
        ours.push_back(nsSince(t0) / repeat);
        t0 = Clock::now();
        for (int i = 0; i < repeat; ++i) {
            simdjson::dom::element root;
            parsed[1] += parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS ? 1 : 0;
        }
        simd.push_back(nsSince(t0) / repeat);
        t0 = Clock::now();
        for (int i = 0; i < repeat; ++i) {
            rapidjson::Document doc;
            doc.Parse(text.data(), text.size());
            parsed[2] += doc.HasParseError() ? 0 : doc.MemberCount();
        }
        rapid.push_back(nsSince(t0) / repeat);
    }
    if (parsed[0] == 0 || parsed[1] == 0 || parsed[2] == 0) {
        failLine(what, std::string("the text did not parse with ") + (parsed[0] == 0   ? "JsonNode"
                                                                      : parsed[1] == 0 ? "simdjson"
                                                                                       : "RapidJSON"));
        return;
    }
    for (const auto& [name, raw] :
         {std::pair<const char*, std::vector<double>*>{"simdjson", &simd}, {"RapidJSON", &rapid}}) {
        Row row{what + ": JsonNode::parse | " + name, {}, {}, {}, false};
        row.cells[0] = number(median(ours) / 1000, "us");
        row.cells[1] = number(median(*raw) / 1000, "us");
        row.ratio = times(median(ours) / median(*raw), name);
        if (raw == &simd) {
            row.aim = "<= 1.50x simdjson";
            row.met = median(ours) / median(*raw) <= 1.5;
        }
        table().push_back(row);
    }
}

void jsonLines() {
    const std::string file = readFile(std::string(GROVE_SOURCE_DIR) + "/content/b_decoration/b_vuxo_nanmo1.ExportJson");
    jsonLine("JSON, content file (" + std::to_string(file.size()) + " B)", file, 200);
    // About 1 MB shaped like the content: the file repeated as the elements of one array.
    std::string big = "{\"files\":[";
    while (big.size() < (1u << 20)) {
        big += file;
        big += ',';
    }
    big.back() = ']';
    big += '}';
    jsonLine("JSON, 1 MB like the content", big, 3);
}

// --- the sprite sheet --------------------------------------------------------------------------------

// A sheet of 100,000 frames built and written as plist text, then read back as the engine reads a sheet:
// the plist parsed, its frames laid out. The read must give every frame back, in order.
void sheetLine() {
    constexpr int kFrames = 100000;
    constexpr int kSheetRuns = 3;
    constexpr double kReadAimMs = 500;
    std::vector<double> builds, reads;
    bool readBack = true;
    for (int run = 0; run < kSheetRuns && readBack; ++run) {
        auto t0 = Clock::now();
        engine::SpriteSheet sheet;
        sheet.textureFileName = "bench_sheet.png";
        for (int i = 0; i < kFrames; ++i)
            sheet.addFrame("clothes/item_" + std::to_string(i) + ".png", float(i % 64 * 32), float(i / 64 % 64 * 32),
                           32, 32);
        const std::string text = engine::PlistWriter::write(sheet.toPlist());
        builds.push_back(nsSince(t0) / 1e6);
        t0 = Clock::now();
        std::unique_ptr<engine::PlistValue> root = engine::PlistReader::parse(text);
        std::optional<engine::SpriteSheet> back = root ? engine::SpriteSheet::fromPlist(*root) : std::nullopt;
        reads.push_back(nsSince(t0) / 1e6);
        readBack = back && back->frames.size() == sheet.frames.size() &&
                   back->frames.front().name == sheet.frames.front().name &&
                   back->frames.back().name == sheet.frames.back().name &&
                   back->frames.back().x == sheet.frames.back().x;
    }
    const char* readWhat = "sprite sheet, 100,000 frames: read (plist parsed, frames laid out; median of 3)";
    const char* buildWhat = "sprite sheet, 100,000 frames: built and written as plist text (median of 3)";
    if (!readBack) {
        failLine(readWhat, "the frames did not read back");
        failLine(buildWhat, "the frames did not read back");
        return;
    }
    Row read{readWhat, {number(median(reads), "ms"), "", ""}, "", "< 500 ms", median(reads) < kReadAimMs};
    table().push_back(read);
    table().push_back(Row{buildWhat, {number(median(builds), "ms"), "", ""}, "", "", false});
}

// --- the capture -------------------------------------------------------------------------------------

// A 32x32 sprite texture: a colour ramp whose outer rows and columns fade out, over `edge` pixels (a soft
// edge, as anti-aliased cut-out art has) or at once after two transparent pixels (a hard edge).
engine::Texture2D* benchTexture(bool soft) {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &rgba[size_t(y * 32 + x) * 4];
            p[0] = uint8_t(x * 8);
            p[1] = uint8_t(y * 8);
            p[2] = uint8_t(255 - x * 4);
            const int fromEdge = std::min(std::min(x, 31 - x), std::min(y, 31 - y));
            if (soft)
                p[3] = uint8_t(std::min(255, (fromEdge + 1) * 255 / 5)); // 51, 102, ... 255 from the fifth in
            else
                p[3] = (x < 2 || y < 2) ? 0 : 255;
        }
    return engine::Texture2D::createWithImage(engine::Image::createWithRawData(rgba.data(), rgba.size(), 32, 32));
}

// 1,000 sprites at random places on a 1136x640 frame; with `mixed`, every other one has the soft-edged texture
// and a random rotation.
void captureLine(const std::string& folder, bool mixed) {
    engine::testing::TestEngine::resetEngineState();
    engine::Texture2D* hard = benchTexture(false);
    engine::Texture2D* soft = benchTexture(true);
    engine::Scene* scene = engine::Scene::create();
    std::mt19937 random(17);
    for (int i = 0; i < 1000; ++i) {
        const bool turned = mixed && i % 2 == 1;
        engine::Sprite* sprite = engine::Sprite::createWithTexture(turned ? soft : hard);
        sprite->setPosition(float(random() % 1136), float(random() % 640));
        if (turned)
            sprite->setRotation(float(random() % 360));
        scene->addChild(sprite);
    }
    director()->runWithScene(scene);
    director()->tick(1.f / 60);
    engine::ScreenCapture* capture = engine::ScreenCapture::getInstance();
    const std::string path = folder + "bench_capture.png";
    std::vector<double> renders, saves;
    bool rendered = true, saved = true;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        rendered = capture->renderRunningScene() != nullptr && rendered;
        renders.push_back(nsSince(t0) / 1e6);
        engine::AutoreleasePool::drain();
        t0 = Clock::now();
        saved = capture->saveRunningScene(path) && saved;
        saves.push_back(nsSince(t0) / 1e6);
    }
    const char* what = mixed ? "capture 1136x640, 1,000 sprites, half rotated and soft-edged: render"
                             : "capture 1136x640, 1,000 sprites, upright and hard-edged: render";
    if (!rendered || !saved) {
        failLine(what, rendered ? "the PNG was not saved" : "nothing rendered");
        failLine(std::string(what) + " + PNG save", rendered ? "the PNG was not saved" : "nothing rendered");
        return;
    }
    Row render{what, {number(median(renders), "ms"), "", ""}, "", "< 15 ms", median(renders) < 15};
    table().push_back(render);
    Row save{std::string(what) + " + PNG save", {number(median(saves), "ms"), "", ""}, "", "", false};
    if (mixed) {
        save.aim = "< 40 ms";
        save.met = median(saves) < 40;
    }
    save.ratio = times(median(saves) / median(renders), "render");
    table().push_back(save);
}

} // namespace

// --- the game road ------------------------------------------------------------------------------------

constexpr double kFrameBudgetMs = 1000.0 / 60; // one frame at 60 frames a second
constexpr double kRoadMaxAimMs = 4;            // no frame of the road above this

const char* metOrMissed(bool met) {
    return met ? "met" : "MISSED";
}

// One line per step: frames, CPU of one frame (mean, p99, max), the frames that blocked and the longest block,
// peak memory, and whether the step met the frame aims. A step that failed prints no figure and fails the bench.
void roadTable(const std::string& writable) {
    player::RoadConfig config;
    config.host.resourceRoot = GROVE_RES_DIR;
    config.host.writablePath = writable + "road-writable/";
    config.print = false;
    player::GameRoad road(config);
    const bool played = road.play();
    const double p99Aim = kFrameBudgetMs / 100;
    std::printf("\nthe game road (virtual time; CPU time of one frame: its Director::tick and the input before it; "
                "budget 1 %% of %.1f ms = %.3f ms; a frame waited when its thread blocked, on disk or on another "
                "thread)\n",
                kFrameBudgetMs, p99Aim);
    std::printf("%-3s %-28s %-20s %7s %9s %9s %9s %7s %9s %9s  aim p99 <= %.3f ms, max <= %.0f ms, no wait\n", "",
                "step", "screen", "frames", "mean", "p99", "max", "waited", "longest", "peak RSS", p99Aim,
                kRoadMaxAimMs);
    int p99Met = 0, maxMet = 0, stepsMeasured = 0, stepsWaiting = 0;
    size_t framesWaited = 0;
    double worst = 0, longestWait = 0;
    for (const player::StepRecord& record : road.steps()) {
        if (record.state == player::StepState::NotBuilt || record.state == player::StepState::NotPlayed) {
            std::printf("%-3d %-28s %-20s (%s)\n", record.number, record.name.c_str(), record.screen.c_str(),
                        record.state == player::StepState::NotBuilt ? "not built" : "not played");
            continue;
        }
        if (record.state == player::StepState::Failed) {
            std::printf("%-3d %-28s %-20s FAILED: %s\n", record.number, record.name.c_str(), record.screen.c_str(),
                        record.why.c_str());
            continue;
        }
        const player::FrameCost cost = player::frameCost(record.frameCpu);
        const bool p99Ok = 1e3 * cost.p99 <= p99Aim;
        const bool maxOk = 1e3 * cost.max <= kRoadMaxAimMs;
        const bool waitOk = record.waitedFrames == 0;
        ++stepsMeasured;
        p99Met += p99Ok;
        maxMet += maxOk;
        stepsWaiting += !waitOk;
        framesWaited += record.waitedFrames;
        worst = std::max(worst, 1e3 * cost.max);
        longestWait = std::max(longestWait, 1e3 * record.longestWait);
        std::string missed;
        for (const auto& [ok, aim] : {std::pair<bool, const char*>{p99Ok, "p99"}, {maxOk, "max"}, {waitOk, "wait"}})
            if (!ok)
                missed += (missed.empty() ? "" : ", ") + std::string(aim);
        std::printf("%-3d %-28s %-20s %7llu %6.3f ms %6.3f ms %6.3f ms %7zu %6.3f ms %6.1f MB  %s\n", record.number,
                    record.name.c_str(), record.scene.c_str(), record.frames, 1e3 * cost.mean, 1e3 * cost.p99,
                    1e3 * cost.max, record.waitedFrames, 1e3 * record.longestWait,
                    static_cast<double>(record.peakRssKb) / 1024.0,
                    missed.empty() ? "met" : ("MISSED (" + missed + ")").c_str());
    }
    if (!played) {
        const player::StepRecord* stop = road.failure();
        ++failures();
        std::printf("road: FAILED at step %d (%s): %s; its aims are not measured\n", stop ? stop->number : 0,
                    stop ? stop->name.c_str() : "?", stop ? stop->why.c_str() : "the road did not play to its end");
    } else {
        std::printf("aim: every step's p99 frame <= %.3f ms of CPU: %d of %d steps: %s\n", p99Aim, p99Met,
                    stepsMeasured, metOrMissed(p99Met == stepsMeasured));
        std::printf("aim: no frame over %.0f ms: %d of %d steps, costliest frame %.3f ms: %s\n", kRoadMaxAimMs, maxMet,
                    stepsMeasured, worst, metOrMissed(maxMet == stepsMeasured));
        std::printf("aim: no frame that waits on disk or another thread: %zu frames in %d of %d steps waited, "
                    "longest %.3f ms: %s\n",
                    framesWaited, stepsWaiting, stepsMeasured, longestWait, metOrMissed(framesWaited == 0));
    }
    std::printf("the costliest frame of each step, and its longest wait:\n");
    for (const player::StepRecord& record : road.steps()) {
        if (record.state != player::StepState::Reached)
            continue;
        std::printf("%-3d %-28s %6.3f ms, %s\n", record.number, record.name.c_str(), 1e3 * record.slowestCpu,
                    record.slowest.c_str());
        if (record.waitedFrames > 0)
            std::printf("    %-28s %6.3f ms waited, %s\n", "", 1e3 * record.longestWait, record.longestWaitAt.c_str());
    }
    std::fputs(road.summary().c_str(), stdout);
}

// With arguments, only the named lines run: scene, tick, trip, json, sheet, capture, road (for profiling one of
// them).
int main(int argc, char** argv) {
    std::vector<std::string> only(argv + 1, argv + argc);
    // Lines at Info and above are formatted (and dropped), as the main job logs; --log-debug formats every line.
    const auto debugFlag = std::find(only.begin(), only.end(), "--log-debug");
    const engine::LogLevel level = debugFlag == only.end() ? engine::LogLevel::Info : engine::LogLevel::Debug;
    if (debugFlag != only.end())
        only.erase(debugFlag);
    auto wanted = [&only](const char* name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };
    engine::testing::TestEngine harness;
    harness.start();
    engine::setLogLevel(level);
    // Nobody reads the lines: they go to a sink that drops them.
    engine::LogSink harnessSink = engine::setLogSink([](engine::LogLevel, const std::string&, const std::string&) {});

    if (wanted("scene")) {
        sceneLines("action", [](engine::Node& n) { n.runAction(backAndForth()); });
        sceneLines("0.5 s timer", [](engine::Node& n) { n.schedule([](float) {}, 0.5f, "bench"); });
    }
    if (wanted("tick"))
        tickLine();
    if (wanted("trip")) {
        roundTripLine(engine::LogLevel::Info, "default level (Info)", 2);
        roundTripLine(engine::LogLevel::Warn, "info and debug lines hidden", 0);
        roundTripLine(engine::LogLevel::Debug, "every line formatted", 0);
        engine::setLogLevel(level); // the level holds over the engine resets: back to the run's own
    }
    if (wanted("json"))
        jsonLines();
    if (wanted("sheet"))
        sheetLine();
    if (wanted("capture")) {
        captureLine(harness.writablePath(), false);
        captureLine(harness.writablePath(), true);
    }

    engine::setLogSink(std::move(harnessSink));
    const std::string writable = harness.writablePath();
    printTable();
    if (wanted("road")) {
        // On fresh engine state, as the game starts; its log lines are dropped too.
        engine::testing::TestEngine::resetEngineState();
        engine::setLogLevel(level);
        harnessSink = engine::setLogSink([](engine::LogLevel, const std::string&, const std::string&) {});
        roadTable(writable);
        engine::setLogSink(std::move(harnessSink));
    }
    harness.stop();
    if (failures() > 0) {
        std::printf("%d line%s FAILED: no figure printed for %s\n", failures(), failures() == 1 ? "" : "s",
                    failures() == 1 ? "it" : "them");
        return 1;
    }
    return 0;
}
