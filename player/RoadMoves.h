#pragma once
// The moves and step makers every chapter of the road builds its steps from. A move taps a real button through
// the touch dispatcher (found by the finder it is given), types into a field as the keyboard does, answers an
// alert, or plays a story task tap by tap; it waits (tries again next frame) while its button is not there.
//
//   moves      tap, tapAt, enter, typeInto, playTask, collectDrops, tapPointers, answerAlert, putOn, travelBy,
//              scrollTo, tapCoupleWorkHeart, hearOffers (the side jobs' call heard until an offer is wanted),
//              levelUpsFirst (level-up pops closed and their pay tallied)
//   steps      step, running<T> (the screen check "this scene is running")
//   guide      guideShowing (the overlay of a step), guideOver (its hole over a point), guidedTap (a tap in it)
//   finders    named (a node by name), travelList and listEntry (a street's travel list and its menu's entries),
//              closeOf (a pop's close button), coupleWorkHeart, feedPostOk (the rising post's OK), pointBubble, chosen
//              (a talk's choice by its label), openChoices, choiceOf and choiceCodes (an open talk's choices by their
//              codes), declineOffers, lineOf and labelled (an open talk's line and a choice by its label)
//   keeps      kept (one amount on the client and in the stand-in world against what the step expects), sameAsWorld
//              (coins and stamina alike on both sides), paidKept (a job's pay with its level-ups'), dropsLying,
//              shownCoins (the coins the top bar shows), desRecord (one record of a progress text), gradingRule and
//              gradePercent (a side job's rule and a grade's share)
//   scenes     atLocation (the home scene at a location), taskLayer (its scenery's task layer), heartBar (a date's),
//              coins (the client's)
//   places     kFirstStreet (where a new player starts and every chapter begins and ends), openWithFirstTask,
//              tripTask (a main task of one trip)

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "player/GameRoad.h"

class BaseButton;
class DialoguePop;
class GeneralPop;
class Guide;
class ProgressBar;
class SceneryBtnData;
class SceneryTaskLayer;

namespace engine {
class EditBox;
class Node;
} // namespace engine

class SceneryNode;

namespace protodata {
class PunishmentDataPro;
class TaskDataPro;
} // namespace protodata
namespace standin {
struct WorldData;
}

namespace player {

constexpr int kFirstStreet = 10; // Maple Street, where a new player starts

// Gives the node a move taps, or null while it is not there.
using Finder = std::function<engine::Node*(GameRoad& road)>;

// A tap on the node `find` gives, once it is there; a node outside the window is waited for a while (a bar
// sliding in), then the tap is refused and the step fails, as a player cannot tap there.
RoadMove tap(std::string what, Finder find);
// A tap on the node `find` gives, and another each `again` seconds until `taken` holds, as a player taps again when
// the first tap brought nothing (it landed on a bar still sliding away over the button).
RoadMove tapUntil(std::string what, Finder find, std::function<bool(GameRoad&)> taken, double again = 1.0);
// A tap at the world point `where` gives (a table's cell), once it can.
RoadMove tapAt(std::string what, std::function<bool(GameRoad&, engine::Vec2&)> where);
// The way into a screen through a bar's button; while the bar has no such button to tap, the location change the
// button makes, said as such.
RoadMove enter(std::string what, Finder find, int locationId);
// Types `text` into the edit box `find` gives, as the keyboard does: open, type, return.
RoadMove typeInto(std::string what, std::function<engine::EditBox*(GameRoad&)> find, std::string text);
// Plays the current main task on the scenery as a player does, one tap at a time, until `done` holds: the reward
// pop's OK button, else the task's progress strip waiting for its tap, else a ringing call's phone, else the first
// choice of the open talk bubble (a character's or the phone's), else a closed bubble (which opens its talk). A tap
// waits until the last one has settled (bubbles grow and drop their choices). With `prefer`, the choice taken is the
// one labelled by the earliest text of `prefer` that a choice shows (the first choice when none does).
RoadMove playTask(std::string what, std::function<bool(GameRoad&)> done, std::vector<std::string> prefer = {});
// Taps every falling collectible of the running scene once it has landed, each at most twice a second, until none
// is left (a reward's coins reach the player only when collected); says how many a tap collected and how many
// collected themselves.
RoadMove collectDrops(std::string what);
// Waits until no falling collectible of the running scene is left uncollected: each collects itself a few seconds
// after it fell (the guide's overlay, over them, swallows taps).
RoadMove awaitDrops(std::string what);
// Taps a point task's bubbles on the scenery, one tap at a time as a player would (the first opens a bubble, each
// later one spends stamina on its pointer), and every drop they leave (unless `tapDrops` is false: they collect
// themselves), until `done`; waits while a pop shows.
RoadMove tapPointers(std::string what, std::function<bool(GameRoad&)> done, bool tapDrops = true);
// What level-up pops paid during a step.
struct LevelUps {
    RoadChange paid;
    std::vector<engine::RefPtr<GeneralPop>> seen; // held, so that an address is never taken for a new pop
};
// `inner`, except that a level-up pop showing (the job's experience, or a drop's, crossed a level) is closed first
// by its OK, and what it pays is tallied: the jobs' pay does not depend on where the level falls.
RoadMove levelUpsFirst(RoadMove inner, std::shared_ptr<LevelUps> levels);
// Taps the button tagged `tag` (1: OK) on the newest alert showing.
RoadMove answerAlert(int tag);
// In the wardrobe: the tab `tab`, the clothing `clothingId` (named `what`) on it, then the submit button.
std::vector<RoadMove> putOn(const std::string& what, int tab, int clothingId);

// Drags the scenery, as a finger does, until the node `find` gives stands inside the window (and the scenery has
// stopped moving); done at once when it already does.
RoadMove scrollTo(std::string what, Finder find);
// A trip by a travel list: the scenery's shown travel-list node (named `what`) that lists `destination`, then that
// destination's entry in the list-button menu it opens; the scenery is first scrolled to the node.
std::vector<RoadMove> travelBy(const std::string& what, int destination);

// The newbie guide's overlay while it shows `step` on a screen, or null.
Guide* guideShowing(GameRoad& road, int step);
// Empty when the guide's overlay shows `step` with its hole over part of `node`, else what it shows; `tapPoint`
// (when given) gets the middle of the part that shows through the hole.
std::string guideOver(GameRoad& road, int step, engine::Node* node, engine::Vec2* tapPoint = nullptr);
// Once the guide's overlay shows `step`, a tap on the node `find` gives where it shows through the overlay's hole (a
// tap anywhere else is swallowed by the overlay): the step fails when no part of it lies in the hole.
RoadMove guidedTap(std::string what, int step, Finder find);

// The skip button of the guide's overlay while it shows `step`, or null.
engine::Node* guideSkipButton(GameRoad& road, int step);
// Once the guide's overlay shows the swipe step `step`, a swipe of the finger by `shift` (negative: to the left) from
// the middle of its hole, where the overlay lets touches through.
RoadMove guidedSwipe(std::string what, int step, float shift);

// A step reaching `screen` (the class its capture is named after) once `reached` holds after its moves.
RoadStep step(std::string name, std::string screen, std::function<bool(GameRoad&)> reached,
              std::vector<RoadMove> moves = {}, double showTime = -1);

template <class T> std::function<bool(GameRoad&)> running() {
    return [](GameRoad& road) { return road.layerAs<T>() != nullptr; };
}

// The choice labelled by the earliest text of `prefer` that one shows, else the first; null when there is none.
BaseButton* chosen(const std::vector<BaseButton*>& choices, const std::vector<std::string>& prefer);
// The choices of the talk bubble `talk` once it is open and they take a tap; empty before (or without a bubble).
std::vector<BaseButton*> openChoices(DialoguePop* talk);
// The one of them whose operation code is `code`, or null.
BaseButton* choiceOf(DialoguePop* talk, int code);
// Their operation codes, in order.
std::vector<int> choiceCodes(DialoguePop* talk);
// The labels that decline every offer of the side jobs' call, for `prefer`: "No, thank you." (hang up), "Okay." (the
// refusal), "Anything else?" (the next offer; at the last one the way to the refusal).
const std::vector<std::string>& declineOffers();
// The open talk's line without the indent it shows with, or "".
std::string lineOf(DialoguePop* talk);
// The open talk's choice labelled `label`, or null.
BaseButton* labelled(DialoguePop* talk, const std::string& label);
// The side jobs' call heard as a player hears it until an offer's line is `wanted`, which is taken: a ringing call
// answered by its phone or, with none, the task bar's entry of a refused call unfolded and called back; each other
// offer passed, and past the last the call refused, to be called back. Hearing a call refused within the hour costs
// the world's price in premium currency, added to `paid` and to what the step costs. Done once `taken` holds with no
// call ringing; says what was heard and paid.
RoadMove hearOffers(std::function<bool(const std::string& line)> wanted, std::function<bool(GameRoad&)> taken,
                    std::shared_ptr<long long> paid);

// The scenery's shown travel-list node whose destinations include `destination`, or null.
SceneryNode* travelList(GameRoad& road, int destination);
// The open list menu's button of `destination`, or null.
engine::Node* listEntry(GameRoad& road, int destination);
// The open list menu's first button whose entry `wanted` takes, or null.
engine::Node* listEntryWhere(GameRoad& road, const std::function<bool(const SceneryBtnData&)>& wanted);
// The close button ("btn_close.png") of a pop, or null.
engine::Node* closeOf(GameRoad& road, engine::Node* pop);
// The couple-work button's heart shown on the running scenery, or null.
engine::Node* coupleWorkHeart(GameRoad& road);
// A tap on the couple-work button's heart: its touch box stands half its height above the icon's middle.
RoadMove tapCoupleWorkHeart();
// The OK button of the feed post rising over the scene, or null while none shows.
engine::Node* feedPostOk(GameRoad& road);
// The bubble of the running point task, or null while none runs.
engine::Node* pointBubble(GameRoad& road);

// The node of the running scene named `name` (the top bar names its settings and premium currency buttons).
Finder named(const std::string& name);

// The value of one record of a packed progress text ("PC1001;AA12,;" holds "1001" under "PC"); empty when absent.
std::string desRecord(const std::string& des, const std::string& tag);

// Empty when the client and the stand-in world both hold `expected` of `what`, else what each holds ("coins: 600
// expected, 500 on the client, 600 in the world; ").
std::string kept(const std::string& what, long long expected, long long client, long long world);

// Empty when the client's coins and stamina are the world's, else what each holds (a step that cost or paid nothing
// the world did not hear of).
std::string sameAsWorld(GameRoad& road);

// A job's pay kept: empty when the client holds `expected` coins and what level-ups paid, and the completion carried
// them to the world, all or (a level-up after it) but those; else what each holds.
std::string paidKept(long long expected, const LevelUps& levels, const standin::WorldData& world);

// Whether a drop lies on the running scene, not collected yet.
bool dropsLying(GameRoad& road);

// Whether the running scene is the home scene at `location`.
bool atLocation(GameRoad& road, int location);
// The running home scene's scenery as a task layer, or null (none running, or a scenery of another kind).
SceneryTaskLayer* taskLayer(GameRoad& road);
// The running date's heart bar, or null.
ProgressBar* heartBar(GameRoad& road);
// The coins of the client's record.
long long coins();

// The world's grading rule of side jobs `id`, or null.
const protodata::PunishmentDataPro* gradingRule(const standin::WorldData& world, int id);
// The percentage of a job's reward that the world's fans-up rules give a star grade (the rule of grade - 1), 0
// without one.
int gradePercent(const standin::WorldData& world, int grade);

// Empty when the top bar shows `expected` coins, else what it shows: coins still counted as falling (held back
// from the gauge) after every drop is collected leave the player reading less than they have.
std::string shownCoins(GameRoad& road, long long expected);

// The world's first story task also opens `places` (ids joined by ","), so a chapter's trips can reach them.
void openWithFirstTask(standin::WorldData& data, const std::string& places);

// A main task "Day <id>" paying `coins` ("r<coins>"), of one part: the trip to `destination` that reads `line`. A
// chapter sets on it whatever else it holds (a start talk, the locations it opens).
protodata::TaskDataPro tripTask(int id, int destination, const std::string& line, int coins);

} // namespace player
