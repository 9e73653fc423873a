// The whole game road in virtual time against the in-process stand-ins, as the main job plays it: every chapter,
// every step reaches its screen (or is skipped as not built), with no alert left unanswered, no request left
// without its reply, what the player keeps as each step expects and no error logged on the way; a captured look per
// screen and the index page grouped by chapter; a quicker player, who looks at each screen for a fifth of the time,
// reaches them all too. A game server that stays silent, or refuses, stops the road at the step that needed it.

#include "player/GameRoad.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/EngineQueue.h"
#include "engine/base/Workers.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "proto/base.data.pb.h"
#include "src/store/UserDB.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"
#include "tests/player/RoadTest.h"

namespace {

constexpr int kChangeScene = 13019; // the location change's request

class GameRoadTest : public roadtest::RoadTest {
protected:
    player::RoadConfig config() const {
        player::RoadConfig made = RoadTest::config();
        made.captures = rootPath() + "road/";
        return made;
    }
    static std::vector<std::string> names(const player::GameRoad& road, player::StepState state) {
        std::vector<std::string> out;
        for (const player::StepRecord& record : road.steps())
            if (record.state == state)
                out.push_back(record.name);
        return out;
    }
};

TEST_F(GameRoadTest, EveryBuiltStepReachesItsScreen) {
    player::GameRoad road(config());
    const bool played = road.play();
    const player::StepRecord* stop = road.failure();
    ASSERT_TRUE(played) << "stopped at step " << stop->number << " (" << stop->name << "): " << stop->why;
    EXPECT_TRUE(road.reachedAll());
    EXPECT_TRUE(names(road, player::StepState::NotPlayed).empty());
    const std::vector<std::string> reached = names(road, player::StepState::Reached);
    for (const char* must : {"launch",
                             "server choice",
                             "role creation",
                             "role's outfit",
                             "game-server login",
                             "daily sign-in",
                             "home",
                             "guide's talk step with Ann",
                             "guide's choice step",
                             "guide's marker step again",
                             "level-up pop",
                             "story task's reward",
                             "guide's swipe to the right end",
                             "guide's marker at the right end",
                             "guide's right marker again",
                             "guide's swipe to the left end",
                             "guide's marker at the left end",
                             "guide's left marker again",
                             "guide's strip step again",
                             "story task 2",
                             "guide's café door step",
                             "back to the street",
                             "story task 3",
                             "task bar item folded",
                             "story task 5",
                             "wardrobe button unlocked",
                             "goals pop",
                             "wardrobe through its button",
                             "sixth task's reward",
                             "reward show",
                             "guide's strip step",
                             "guide's talk step",
                             "guide's shop step",
                             "guide's way out of the shop",
                             "guide's way home",
                             "guide's swipe across the home",
                             "guide's marker step",
                             "guide's clothing step skipped",
                             "guide's submit step",
                             "guide's call step",
                             "guide's door step",
                             "guide's swipe on the street",
                             "guide's station step",
                             "guide's station menu",
                             "guide's swipe at Riverside",
                             "guide's office step",
                             "Magazine Office",
                             "guide's talk step in the office",
                             "guide's strip step in the office",
                             "guide's swipe in the office",
                             "guide's photographer step",
                             "point task",
                             "point task's grade and reward",
                             "point task's reward",
                             "guide's swipe out of the office",
                             "guide's office door step",
                             "guide's swipe back at Riverside",
                             "guide's Riverside station step",
                             "Riverside's station menu",
                             "ninth task's reward",
                             "incoming call",
                             "phone dialogue",
                             "call answered",
                             "Sample Square",
                             "tenth task's reward",
                             "falling collectibles collected",
                             "rubbish cleaned",
                             "travel list",
                             "own apartment",
                             "back to the street from home",
                             "furnishing bar",
                             "checkout pop",
                             "car bought",
                             "private-car bar",
                             "landlord at the first home",
                             "rent agreed",
                             "house owner",
                             "house bought",
                             "landlord on the street",
                             "rent paid",
                             "friend's apartment",
                             "apartment praised",
                             "apartment mocked",
                             "friend's rubbish cleaned",
                             "home from the visit",
                             "wardrobe",
                             "wardrobe purchase",
                             "recharge shop",
                             "coins for premium currency",
                             "chat",
                             "chat message to a friend",
                             "mail box",
                             "mail with a gift",
                             "screenshot share",
                             "screenshot shared",
                             "player card",
                             "profile edited",
                             "photo added",
                             "photo viewed",
                             "medals",
                             "story task 11",
                             "phone book",
                             "second packages offered",
                             "in-game download",
                             "second packages installed",
                             "rankings",
                             "social panel",
                             "newbie guide",
                             "guide's rankings step",
                             "visit from the rankings",
                             "guide's take-photo step",
                             "home from the visit",
                             "story task 17",
                             "side jobs' call",
                             "story task 19",
                             "couple-work button",
                             "phone book by the couple-work button",
                             "visitor in the lounge",
                             "lounge visitor's talk",
                             "friend request by the visitor's talk",
                             "visitor in the pub",
                             "visitor's talk",
                             "date started",
                             "date's hearts filling",
                             "date's end",
                             "date's reward",
                             "visitor praised",
                             "helper's gift",
                             "visit to the visitor's apartment",
                             "break-up",
                             "paid date's reward",
                             "work place",
                             "work shift started",
                             "work shift's pay",
                             "work shift done",
                             "side job's place",
                             "side job's start talk",
                             "side job's point task",
                             "side job's grade and reward",
                             "side job done",
                             "news of the job",
                             "side jobs' call declined",
                             "party job by a call back",
                             "party hall",
                             "party job started",
                             "party person's talk",
                             "party job's grade and pay",
                             "party job done",
                             "side jobs' call after the party declined",
                             "friend search",
                             "friend added",
                             "to the city",
                             "offer packs",
                             "offer pack bought",
                             "daily activities",
                             "activity joined",
                             "settings",
                             "help page",
                             "gift code",
                             "log-out",
                             "the next day",
                             "second sign-in day",
                             "second day's reward",
                             "the story where it was left",
                             "overnight feed post",
                             "feed post answered"}) {
        SCOPED_TRACE(must);
        EXPECT_NE(std::find(reached.begin(), reached.end(), must), reached.end());
    }
    EXPECT_EQ(road.steps().back().name, "feed post answered") << "the road ends on the returning day's street";
    // A whole road on the sample content and the stand-ins logs no error: a missing picture, sheet or armature, a
    // location change without its record, all show here.
    std::string errors;
    for (const engine::testing::LogLine& line : log().lines())
        if (line.level == engine::LogLevel::Error)
            errors += "E/" + line.tag + ": " + line.message + "\n";
    EXPECT_TRUE(errors.empty()) << errors;
    // The bin's drops fall into the window, where a player's tap takes each before it collects itself.
    const auto bin = std::find_if(road.steps().begin(), road.steps().end(), [](const player::StepRecord& record) {
        return record.name == "falling collectibles collected";
    });
    ASSERT_NE(bin, road.steps().end());
    const std::string binDrops = "the bin's drops: ";
    const auto drops = std::find_if(bin->how.begin(), bin->how.end(), [&binDrops](const std::string& line) {
        return line.compare(0, binDrops.size(), binDrops) == 0;
    });
    ASSERT_NE(drops, bin->how.end());
    const std::string none = " 0 by themselves";
    EXPECT_EQ(drops->substr(drops->size() - std::min(drops->size(), none.size())), none) << *drops;
    const standin::WorldData world = road.peers().world().data();
    EXPECT_EQ(world.completedTasks.size(), 24u)
        << "each of the nineteen main tasks, the two dates, the work shift, the side job and the party job completed "
           "once";
    EXPECT_EQ(world.role.cur_main_task_id(), 20) << "the story played to its end";
    EXPECT_EQ(road.steps().back().scene, "HomeScene");
    // The returning day logged in once more without role creation, and the world moved on a day.
    EXPECT_EQ(world.signDay, 1);
    EXPECT_TRUE(world.signedToday);
    EXPECT_EQ(std::count_if(road.steps().begin(), road.steps().end(),
                            [](const player::StepRecord& record) { return record.screen == "NewCreateRoleScene"; }),
              2)
        << "role creation only on the first day";

    // Every reached screen left its capture, and the index links each of them, with the scene tree it shows.
    const std::string folder = rootPath() + "road/";
    ASSERT_TRUE(road.writeIndex());
    std::ifstream written(folder + "index.html");
    const std::string html((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    for (const player::StepRecord& record : road.steps()) {
        if (record.state != player::StepState::Reached)
            continue;
        SCOPED_TRACE(record.name);
        ASSERT_FALSE(record.capture.empty());
        EXPECT_TRUE(std::filesystem::exists(folder + record.capture));
        EXPECT_NE(html.find("<a href=\"" + record.capture + "\"><img src=\"" + record.capture + "\""),
                  std::string::npos)
            << "the capture links to its full-size image";
        ASSERT_FALSE(record.tree.empty());
        // The tree's first line is the scene itself, which has no text to escape.
        const std::string scene = record.tree.substr(0, record.tree.find('\n'));
        EXPECT_NE(html.find("<details><summary>scene tree</summary>"), std::string::npos);
        EXPECT_NE(html.find(scene), std::string::npos) << "the scene tree opens under the capture";
        EXPECT_FALSE(record.frameCpu.empty());
    }
    EXPECT_NE(html.find("game 13003 status 1"), std::string::npos) << "the game-server login's reply is listed";
    // Each chapter played heads its part of the page, in road order.
    size_t at = 0;
    for (const player::StepRecord& record : road.steps()) {
        SCOPED_TRACE(record.name);
        ASSERT_FALSE(record.chapter.empty());
        const size_t heading = html.find("id=\"chapter-" + record.chapter + "\"");
        ASSERT_NE(heading, std::string::npos);
        EXPECT_GE(heading, at) << "chapters out of order";
        at = heading;
        if (!record.capture.empty()) {
            EXPECT_LT(heading, html.find(record.capture)) << "a capture above its chapter's heading";
        }
    }
}

// A quicker player: every screen shows for a fifth of the usual time before the next step.
TEST_F(GameRoadTest, AQuickPlayerReachesEveryScreen) {
    player::RoadConfig quick = RoadTest::config();
    quick.showTime = 0.2;
    player::GameRoad road(quick);
    const bool played = road.play();
    const player::StepRecord* stop = road.failure();
    ASSERT_TRUE(played) << "stopped at step " << stop->number << " (" << stop->name << "): " << stop->why << " after "
                        << stop->engineSeconds << " s";
    EXPECT_TRUE(road.reachedAll());
}

// A side job whose experience crosses a level: the level-up pop shows among the job's pops, is closed, and what it
// pays is counted with the job's pay, on the client, in the world and on the top bar; the level-up's reply, between
// the job's post and its strip, does not keep the post from rising as the job's news.
TEST_F(GameRoadTest, ASideJobWhosePayCrossesALevel) {
    std::vector<player::RoadStep> steps = player::chapterRoad("work");
    const auto paid = std::find_if(steps.begin(), steps.end(),
                                   [](const player::RoadStep& step) { return step.name == "job news answered"; });
    ASSERT_NE(paid, steps.end());
    steps.erase(paid + 1, steps.end());
    // Before the game server hands the rules over: the new player's job pays far more than a level's experience.
    const std::function<void(player::GameRoad&)> begin = steps.front().begin;
    steps.front().begin = [begin](player::GameRoad& road) {
        road.peers().world().edit([](standin::WorldData& data) {
            for (protodata::PunishmentDataPro& rule : *data.rules.mutable_punishmentdatas()) {
                if (rule.id() == 0)
                    rule.set_reward("300/4000");
            }
        });
        if (begin)
            begin(road);
    };
    player::GameRoad road(RoadTest::config());
    const bool played = road.play(steps);
    const player::StepRecord* stop = road.failure();
    ASSERT_TRUE(played) << "stopped at step " << stop->number << " (" << stop->name << "): " << stop->why;
    bool levelled = false;
    for (const player::StepRecord& record : road.steps()) {
        for (const std::string& how : record.how)
            levelled = levelled || how.find("level-up pop(s) closed") != std::string::npos;
    }
    EXPECT_TRUE(levelled) << "no level-up pop came with the job";
}

// Chapters come in road order, the start-up first; each is one run of the whole road's steps, and a chapter played
// alone is the start-up, the chapters it needs, then its own steps.
TEST(GameRoadChapters, EachChapterIsOneRunOfTheRoad) {
    const std::vector<player::RoadChapter>& chapters = player::roadChapters();
    ASSERT_FALSE(chapters.empty());
    EXPECT_EQ(chapters.front().name, "start-up");
    const std::vector<player::RoadStep> whole = player::roadSteps();
    const std::vector<player::RoadStep> startUp = player::chapterSteps("start-up");
    ASSERT_FALSE(startUp.empty());
    size_t next = 0;
    for (const player::RoadChapter& chapter : chapters) {
        SCOPED_TRACE(chapter.name);
        EXPECT_EQ(player::findChapter(chapter.name), &chapter);
        EXPECT_FALSE(chapter.title.empty());
        const std::vector<player::RoadStep> own = player::chapterSteps(chapter.name);
        for (const player::RoadStep& step : own) {
            ASSERT_LT(next, whole.size());
            EXPECT_EQ(whole[next].name, step.name);
            EXPECT_EQ(whole[next].chapter, chapter.name);
            ++next;
        }
        const std::vector<player::RoadStep> alone = player::chapterRoad(chapter.name);
        ASSERT_GE(alone.size(), startUp.size());
        for (size_t i = 0; i < startUp.size(); ++i)
            EXPECT_EQ(alone[i].name, startUp[i].name);
        ASSERT_GE(alone.size(), own.size());
        for (size_t i = 0; i < own.size(); ++i)
            EXPECT_EQ(alone[alone.size() - own.size() + i].chapter, chapter.name);
        // What a needed chapter needs is played too. A chapter needs only chapters before it: its steps are
        // played in road order, and needs that went round would never end.
        std::vector<std::string> needs = chapter.needs;
        for (size_t i = 0; i < needs.size(); ++i) {
            const std::string needed = needs[i];
            const player::RoadChapter* more = player::findChapter(needed);
            ASSERT_NE(more, nullptr) << needed;
            ASSERT_LT(more, &chapter) << chapter.name << " needs " << needed << ", which comes later";
            needs.insert(needs.end(), more->needs.begin(), more->needs.end());
            if (player::chapterSteps(needed).empty())
                continue;
            EXPECT_TRUE(std::any_of(alone.begin(), alone.end(), [&needed](const player::RoadStep& step) {
                return step.chapter == needed;
            })) << needed;
        }
    }
    EXPECT_EQ(next, whole.size()) << "a step of the road outside every chapter";
    EXPECT_TRUE(player::chapterRoad("no such chapter").empty());
    EXPECT_TRUE(player::chapterSteps("no such chapter").empty());
}

// The home chapter played on its own (after the start-up and the chapters it needs): the street's taxi list leads
// to the player's own apartment, whose slot shows the bed the new account owns and shows, and the screen is
// captured.
TEST_F(GameRoadTest, TheOwnApartmentShowsItsFurniture) {
    player::GameRoad road(config());
    const bool played = road.play(player::chapterRoad("home"));
    const player::StepRecord* stop = road.failure();
    ASSERT_TRUE(played) << "stopped at step " << stop->number << " (" << stop->name << "): " << stop->why;
    const auto apartment = std::find_if(road.steps().begin(), road.steps().end(),
                                        [](const player::StepRecord& step) { return step.name == "own apartment"; });
    ASSERT_NE(apartment, road.steps().end());
    EXPECT_EQ(apartment->state, player::StepState::Reached);
    EXPECT_EQ(apartment->scene, "HomeScene");
    ASSERT_FALSE(apartment->capture.empty());
    EXPECT_TRUE(std::filesystem::exists(rootPath() + "road/" + apartment->capture));
}

// A step whose screen is there but whose player lost what they should keep fails with the step's reason, and stops
// the road; `begin` runs before the step's first frame, for the check to compare against.
TEST_F(GameRoadTest, WhatThePlayerKeepsFailsTheStep) {
    auto begun = std::make_shared<double>(-1);
    player::RoadStep lost;
    lost.name = "a purchase";
    lost.screen = "LoginScene";
    lost.begin = [begun](player::GameRoad& road) { *begun = road.engineTime(); };
    lost.keeps = [begun](player::GameRoad&) {
        return *begun >= 0 ? std::string("coins 800 on the client, 1000 in the world") : std::string("no begin");
    };
    player::RoadStep after;
    after.name = "after it";
    after.screen = "LoginScene";
    player::GameRoad road(config());
    EXPECT_FALSE(road.play({lost, after}));
    const player::StepRecord* stop = road.failure();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->name, "a purchase");
    EXPECT_EQ(stop->why, "what the player keeps: coins 800 on the client, 1000 in the world");
    EXPECT_EQ(road.steps().back().state, player::StepState::NotPlayed);
}

// Every step checks the amounts the top bar shows against what it declares it pays or costs: the start-up's sign-in
// pays 100 coins, and a step spending stamina the game's way must say so. A declaration that is off,
// or a change that none declares, fails the step with the amount, both values and the declared change.
TEST_F(GameRoadTest, AnAmountOffWhatTheStepDeclaresFailsIt) {
    struct Case {
        const char* name;
        std::function<void(player::RoadStep& signIn, player::RoadStep& spend)> declare;
        const char* failsAt; // null: the road plays through
        const char* reason;
    };
    const Case cases[] = {
        {"as declared", [](player::RoadStep&, player::RoadStep&) {}, nullptr, ""},
        {"the sign-in's coins 10 short", [](player::RoadStep& signIn, player::RoadStep&) { signIn.change.coins -= 10; },
         "first location change",
         "the top bar's amounts: coins 600 on the client, 590 expected (500 at the step's start, +90 over the step)"},
        {"a stamina gain the sign-in does not pay",
         [](player::RoadStep& signIn, player::RoadStep&) { signIn.change.stamina = 5; }, "first location change",
         "the top bar's amounts: stamina 20 on the client, 25 expected (20 at the step's start, +5 over the step)"},
        {"a stamina cost not declared", [](player::RoadStep&, player::RoadStep& spend) { spend.change.stamina = 0; },
         "two stamina spent",
         "the top bar's amounts: stamina 18 on the client, 20 expected (20 at the step's start, +0 over the step)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<player::RoadStep> steps = player::chapterRoad("start-up");
        const auto signIn = std::find_if(steps.begin(), steps.end(),
                                         [](const player::RoadStep& s) { return s.name == "first location change"; });
        ASSERT_NE(signIn, steps.end());
        player::RoadStep spend;
        spend.name = "two stamina spent";
        spend.screen = "HomeScene";
        spend.moves.push_back({"two stamina spent", [](player::GameRoad&, std::string&) {
                                   UserDB::getInstance()->delStamina(2);
                                   return player::MoveResult::Done;
                               }});
        spend.change.stamina = -2;
        c.declare(*signIn, spend);
        steps.push_back(spend);
        player::GameRoad road(config());
        const bool played = road.play(steps);
        const player::StepRecord* stop = road.failure();
        if (!c.failsAt) {
            EXPECT_TRUE(played) << stop->name << ": " << stop->why;
            continue;
        }
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->name, c.failsAt);
        EXPECT_EQ(stop->why, c.reason);
    }
}

// A frame that blocks on another thread is recorded with its wall time and its wait, and marks its step's line,
// although it costs next to no CPU.
TEST_F(GameRoadTest, AFrameThatWaitsForAnotherThreadMarksItsStep) {
    auto ran = std::make_shared<bool>(false);
    player::RoadStep waits;
    waits.name = "a wait";
    waits.screen = "LoginScene";
    waits.begin = [ran](player::GameRoad&) {
        engine::runOnEngineThread([ran] {
            *ran = true;
            std::thread([] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }).join();
        });
    };
    player::GameRoad road(config());
    ASSERT_TRUE(road.play({waits}));
    const player::StepRecord& record = road.steps().back();
    ASSERT_TRUE(*ran);
    ASSERT_EQ(record.frameWall.size(), record.frameCpu.size());
    ASSERT_EQ(record.frameWait.size(), record.frameCpu.size());
    EXPECT_GE(record.waitedFrames, 1u);
    EXPECT_GE(record.longestWait, 0.025);
    EXPECT_LT(record.slowestCpu, record.longestWait) << "the frame's CPU stays small";
    for (size_t i = 0; i < record.frameCpu.size(); ++i)
        EXPECT_LE(record.frameWait[i], record.frameWall[i]);
    const std::string line = player::GameRoad::stepLine(record);
    EXPECT_NE(line.find("WAITED in "), std::string::npos) << line;
    EXPECT_NE(line.find(record.longestWaitAt), std::string::npos) << line;
}

// A worker that the machine holds up for a second (a loaded disk syncing a file) costs its step about a second of
// engine time, as on a device: the frames keep to the wall clock while it runs on, so a step's cap is not spent
// sixteen times faster than the wait it covers.
TEST_F(GameRoadTest, AWorkerHeldUpByTheMachineCostsItsStepItsRealTime) {
    auto done = std::make_shared<bool>(false);
    player::RoadStep waits = player::step("a slow worker", "LoginScene", [done](player::GameRoad&) { return *done; });
    waits.begin = [done](player::GameRoad&) {
        engine::Workers::start([done] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            engine::runOnEngineThread([done] { *done = true; });
        });
    };
    player::RoadConfig made = config();
    made.stepCap = 8; // a millisecond a frame would spend it in about half the wait
    player::GameRoad road(made);
    const bool played = road.play({waits});
    ASSERT_FALSE(road.steps().empty());
    const player::StepRecord& record = road.steps().back();
    ASSERT_TRUE(played) << record.why << " after " << record.engineSeconds << " s";
    EXPECT_LT(record.engineSeconds, 5.0) << "the wait's second, the patience before it and the screen's show";
}

// A tap the road makes is one a player could make: a node that stays outside the window fails the step with the
// reason; one that slides into the window in time is tapped there.
TEST_F(GameRoadTest, ATapOutsideTheWindowFailsTheStep) {
    struct Case {
        const char* what;
        engine::Vec2 at;
        engine::Vec2 slide; // moved by this within a second of the step's start
        bool tapped;
    };
    const Case cases[] = {
        {"past the left edge", engine::Vec2(-100, 300), engine::Vec2(), false},
        {"below the window", engine::Vec2(300, -60), engine::Vec2(), false},
        {"sliding in from below", engine::Vec2(300, -60), engine::Vec2(0, 200), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto touches = std::make_shared<int>(0);
        auto target = std::make_shared<engine::RefPtr<engine::Node>>();
        player::RoadStep tapped = player::step(
            "a tap", "LoginScene", [touches](player::GameRoad&) { return *touches > 0; },
            {player::tap("the node", [c, touches, target](player::GameRoad&) -> engine::Node* {
                if (!*target) {
                    engine::Node* node = engine::Node::create();
                    node->setContentSize(engine::Size(40, 40));
                    node->setPosition(c.at);
                    engine::Director::getInstance()->getRunningScene()->addChild(node);
                    auto* listener = engine::EventListenerTouchOneByOne::create();
                    listener->onTouchBegan = [touches](engine::Touch*, engine::Event*) {
                        ++*touches;
                        return true;
                    };
                    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
                        listener, node);
                    if (c.slide != engine::Vec2())
                        node->runAction(engine::MoveBy::create(1, c.slide));
                    *target = engine::RefPtr<engine::Node>(node);
                }
                return target->get();
            })});
        player::GameRoad road(config());
        EXPECT_EQ(road.play({tapped}), c.tapped);
        EXPECT_EQ(*touches, c.tapped ? 1 : 0);
        if (!c.tapped) {
            ASSERT_NE(road.failure(), nullptr);
            EXPECT_NE(road.failure()->why.find("outside the window: a player cannot tap there"), std::string::npos)
                << road.failure()->why;
        }
    }
}

// A step whose screen draws a frame that the loaded sheets lack fails with the frame's name: as an empty stand-in or
// as a sprite that keeps its old picture. A frame missed while a screen was built and shown once its sheet is
// loaded does not count: the player never saw it missing.
TEST_F(GameRoadTest, AFrameMissingOnTheScreenFailsTheStep) {
    const std::string dots = resPath() + "sample/dots.plist"; // dot_red.png and dot_blue.png
    struct Case {
        const char* what;
        std::function<void(engine::Node* screen)> draw;
        const char* missing; // empty: the step passes
    };
    const Case cases[] = {
        {"an empty stand-in",
         [](engine::Node* screen) {
             if (!engine::Sprite::createWithSpriteFrameName("road_absent.png"))
                 screen->addChild(engine::Sprite::create());
         },
         "road_absent.png"},
        {"an old picture kept",
         [dots](engine::Node* screen) {
             engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dots);
             engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("dot_red.png");
             sprite->setSpriteFrame(std::string("dot_green.png"));
             screen->addChild(sprite);
         },
         "dot_green.png"},
        {"two frames, each named once",
         [](engine::Node* screen) {
             for (const char* name : {"road_b.png", "road_a.png", "road_b.png"})
                 if (!engine::Sprite::createWithSpriteFrameName(name))
                     screen->addChild(engine::Sprite::create());
         },
         "road_a.png, road_b.png"},
        {"shown once its sheet is loaded",
         [dots](engine::Node* screen) {
             engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
             frames->removeSpriteFramesFromFile(dots);
             EXPECT_EQ(engine::Sprite::createWithSpriteFrameName("dot_blue.png"), nullptr);
             frames->addSpriteFramesWithFile(dots);
             screen->addChild(engine::Sprite::createWithSpriteFrameName("dot_blue.png"));
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player::RoadMove draw;
        draw.what = "the screen's pictures";
        draw.run = [&c](player::GameRoad& road, std::string&) {
            c.draw(road.runningScene());
            return player::MoveResult::Done;
        };
        player::RoadStep drawn = player::step("a screen", "LoginScene", nullptr, {draw});
        player::RoadStep after = player::step("after it", "LoginScene", nullptr, {});
        player::GameRoad road(config());
        const bool passes = *c.missing == '\0';
        EXPECT_EQ(road.play({drawn, after}), passes);
        if (passes)
            continue;
        ASSERT_NE(road.failure(), nullptr);
        EXPECT_EQ(road.failure()->name, "a screen");
        EXPECT_EQ(road.failure()->why, std::string("frames missing on the screen: ") + c.missing);
    }
}

// A location change the game server never answers stops the road at the step that waits for it.
TEST_F(GameRoadTest, ASilentServerStopsTheRoadAtItsStep) {
    player::GameRoad road(config());
    road.peers().game().script(kChangeScene, standin::CommandReply::of(standin::CommandReply::Kind::Silent));
    EXPECT_FALSE(road.play());
    const player::StepRecord* stop = road.failure();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->name, "home") << "the location change's request goes out once its loading picture has faded in";
    EXPECT_NE(stop->why.find("unanswered"), std::string::npos) << stop->why;
    EXPECT_TRUE(names(road, player::StepState::NotPlayed).size() > 3) << "nothing is played after the failure";
}

// A refused location change shows the error alert, which no move answers: the road stops there.
TEST_F(GameRoadTest, AnErrorAlertStopsTheRoad) {
    player::GameRoad road(config());
    road.peers().game().script(kChangeScene, standin::CommandReply::error(300));
    EXPECT_FALSE(road.play());
    const player::StepRecord* stop = road.failure();
    ASSERT_NE(stop, nullptr);
    EXPECT_NE(stop->why.find("alert"), std::string::npos) << stop->why;
    EXPECT_FALSE(stop->alerts.empty());
}

} // namespace
