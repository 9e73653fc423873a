#pragma once
// The road in chapters, one file each under player/, in the order a new player's first day plays them:
//
//   start-up      StartUpChapter.cpp      launch to the first street (always played first)
//   story         StoryChapter.cpp        the story tasks and what they open
//   scenery       SceneryChapter.cpp      play on the scenery: point tasks, jobs, calls, visitors, dates
//   shops         ShopsChapter.cpp        the wardrobe and the shops
//   social        SocialChapter.cpp       chat, mail, friends
//   guide         GuideChapter.cpp        the newbie guide's steps the story reaches
//   bar           BarChapter.cpp          the bar scenery and the couple-work button
//   branches      BranchesChapter.cpp     a visitor's other offers: praise, a gift, a visit, a break-up, a paid date
//   jobs          JobsChapter.cpp         jobs at a place: the office's shift work
//   work          WorkChapter.cpp         a side job, taken in the guide's call
//   party         JobsChapter.cpp         a party job at a bar, by the call called back
//   home          HomeChapter.cpp         the way home, the apartment, the rent, a friend's apartment
//   events        EventsChapter.cpp       offers and activities
//   settings      SettingsChapter.cpp     the settings and the log-out
//   returning     ReturningDayChapter.cpp the next day
//
// Every chapter after the start-up begins and ends on a street (a HomeScene), so one can be played on its own
// after the start-up and the chapters it `needs`. A chapter's steps are made anew for each road (steps keep their
// own state).

#include <functional>
#include <string>
#include <vector>

#include "player/GameRoad.h"

namespace standin {
class LoginRoad;
}

namespace player {

struct RoadChapter {
    std::string name;  // "story": as `--chapter` names it and the steps carry it
    std::string title; // "The story": the heading on the index page
    // Chapters played before this one when it is played on its own (after the start-up).
    std::vector<std::string> needs;
    std::function<std::vector<RoadStep>()> steps;
    // What the chapter needs of the stand-ins' world and of the IM library, before the game launches; may be
    // empty. Every chapter's runs on every road, so the world is the same whichever chapters are played.
    std::function<void(standin::LoginRoad& peers)> prepare;
};

// Every chapter, the start-up first, in road order.
const std::vector<RoadChapter>& roadChapters();
// The chapter named `name`, or null.
const RoadChapter* findChapter(const std::string& name);
// The chapter's steps, each carrying the chapter's name; empty for an unknown name.
std::vector<RoadStep> chapterSteps(const std::string& name);
// The whole road: every chapter's steps in order.
std::vector<RoadStep> roadSteps();
// The start-up, the chapters `name` needs (and those they need), then `name`, in road order; empty for an unknown
// name.
std::vector<RoadStep> chapterRoad(const std::string& name);
// Every chapter's `prepare`: called by `GameRoad::play` before the game launches.
void prepareWorld(standin::LoginRoad& peers);
// What the road scripts on the device's SDKs (the IM library, SocialChapter.cpp): called by `GameRoad` before each
// launch of the game, as those SDKs start anew with it.
void prepareDevice();

// The chapters, one a file.
RoadChapter startUpChapter();
RoadChapter storyChapter();
RoadChapter sceneryChapter();
RoadChapter homeChapter();
RoadChapter shopsChapter();
RoadChapter socialChapter();
RoadChapter guideChapter();
RoadChapter workChapter();
RoadChapter barChapter();
RoadChapter branchesChapter();
RoadChapter jobsChapter();
RoadChapter partyJobChapter();
RoadChapter eventsChapter();
RoadChapter settingsChapter();
RoadChapter returningDayChapter();

} // namespace player
