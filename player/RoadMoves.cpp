/*
 * Builds the moves that road steps are made of (taps, drags, typing, whole calls and tasks, the
 * catching of drops), along with the lookups and checks the steps share. A move's `run` does at
 * most a little at a time: it answers Wait until the screen is ready and is then run again, until
 * it reports Done or Failed with the reason in `how`. What a move must remember between runs sits
 * in shared pointers captured by its lambda, so copies of one move share their counters and
 * timers. Finders return null while their node is not there, which the moves take as a reason to
 * wait. The checks return an empty string when all is well and a text to show otherwise.
 */
#include "player/RoadMoves.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/Event.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "engine/ui/EditBox.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialoguePhone.h"
#include "src/dialogue/DialoguePop.h"
#include "src/dialogue/IncomingTelegramBar.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/FallCollect.h"
#include "src/home/FeedUpWidget.h"
#include "src/home/HomeScene.h"
#include "src/home/ProgressTool.h"
#include "src/home/TopBar.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/PointTask.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/shop/NewClothesScene.h"
#include "src/social/EmailPop.h"
#include "src/store/ItemData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/Guide.h"
#include "src/task/MenuTask.h"
#include "src/task/TaskBar.h"
#include "src/task/TaskItem.h"
#include "src/task/TaskProgressBar.h"
#include "src/ui/BaseButton.h"
#include "src/ui/BasePop.h"
#include "src/ui/GeneralPop.h"
#include "src/ui/TabButtonGroup.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr double kTaskTapPause = 0.6; // seconds between two taps on the task's bubbles and pops
// A drag of the scenery: how far, in how many moves, at which height; how far inside the window a node must stand.
constexpr float kDragLength = 400;
// A full drag of 400 in 8 moves goes 50 at a time.
constexpr int kDragSteps = 8;
constexpr float kDragHeight = 320;
constexpr float kScrollMargin = 100;
constexpr double kPointerTapPause = 0.2; // seconds between two taps on a point task's bubbles and drops
// Longer than the pause between other taps on the scenery, so that a drop has time to show whether
// the tap caught it.
constexpr double kDropTapPause = 0.5;    // seconds before a drop that a tap left lying is tapped again
constexpr double kSlideInTime = 3.0;     // seconds a button outside the window is waited for (a bar sliding in)

// One drag of the scenery across the middle of the window, at most kDragLength, that brings window x `x` toward
// the window's middle.
// A finger put down at `from` and moved `shift` sideways in kDragSteps moves, then lifted.
void swipeFrom(GameRoad& road, const engine::Vec2& from, float shift) {
    road.asInput([from, shift] {
        engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
        touches->handleTouch(engine::EventTouch::EventCode::Began, 0, from);
        // Starts at 1 and ends at kDragSteps, so the last move already stands where the finger is
        // lifted. With a shift of 400 from x 280 the moves go 330, 380 and so on to 680, and the
        // touch ends at 680.
        for (int i = 1; i <= kDragSteps; ++i)
            touches->handleTouch(engine::EventTouch::EventCode::Moved, 0,
                                 engine::Vec2(from.x + shift * static_cast<float>(i) / kDragSteps, from.y));
        touches->handleTouch(engine::EventTouch::EventCode::Ended, 0, engine::Vec2(from.x + shift, from.y));
    });
}

// Only one drag is made, so a node far outside may need several calls with its new x each time.
// Nothing waits here for the scenery to come to rest; the callers do that.
void dragToward(GameRoad& road, float x) {
    const float width = engine::Director::getInstance()->getWinSize().width;
    // The finger goes the opposite way from the node's offset. In a window 960 wide a node at x
    // 1200 asks for 480 - 1200 = -720, which is cut to -400.
    const float shift = std::max(-kDragLength, std::min(kDragLength, width / 2 - x));
    // Half the shift is taken back at the start, so the path lies evenly about the window's
    // middle: a shift of -400 in a window 960 wide goes from x 680 to x 280.
    swipeFrom(road, engine::Vec2(width / 2 - shift / 2, kDragHeight), shift);
}

} // namespace

RoadMove tap(std::string what, Finder find) {
    RoadMove move;
    move.what = what;
    // Since when the node has stood outside the window (a bar still sliding in), or -1.
    auto outsideSince = std::make_shared<double>(-1);
    move.run = [what, find, outsideSince](GameRoad& road, std::string& how) {
        engine::Node* node = find(road);
        // A node that is found but stands outside starts the timer; one that comes in, or is no
        // longer found, resets it. A bar that slides out and in again therefore gets its full
        // three seconds each time.
        if (node && !GameRoad::inWindow(GameRoad::middleOf(node))) {
            if (*outsideSince < 0)
                *outsideSince = road.engineTime();
            // Not in by then: the tap is refused and the step fails with it.
            if (road.engineTime() - *outsideSince < kSlideInTime)
                return MoveResult::Wait;
        } else {
            *outsideSince = -1;
        }
        // The node may be null here, when the finder has nothing yet. A tap that is not taken
        // leaves the move waiting, and the finder is asked again at the next run.
        if (!road.tapNode(node))
            return MoveResult::Wait;
        how = "tapped " + what;
        return MoveResult::Done;
    };
    return move;
}

// Done as soon as no uncollected drop is in the scene, which also holds before the first one has
// fallen. Place it in a step where the drops are already lying.
RoadMove awaitDrops(std::string what) {
    RoadMove move;
    move.what = what;
    move.run = [what](GameRoad& road, std::string& how) {
        const bool lying = road.findInScene([](engine::Node* n) {
            auto* drop = dynamic_cast<FallCollect*>(n);
            return drop && !drop->isCollected();
        }) != nullptr;
        if (lying)
            return MoveResult::Wait;
        how = what + " collected themselves";
        return MoveResult::Done;
    };
    return move;
}

// The guide counts as showing only when it is attached to a parent, stands at exactly this step
// and has a hole. Callers rely on the last point and use `getHole()` without testing it again.
Guide* guideShowing(GameRoad& road, int step) {
    Guide* guide = road.findFirst<Guide>();
    return guide && guide->getParent() && guide->getStepId() == step && guide->getHole() ? guide : nullptr;
}

namespace {

// A node's rectangle in world space, lower left and upper right (a button: its picture's).
struct WorldRect {
    engine::Vec2 low;
    engine::Vec2 high;
};

// `node` must not be null. A button is measured by its background picture, since that is what the
// player sees, and any other node by its content size.
WorldRect worldRect(engine::Node* node) {
    engine::Vec2 low(0, 0);
    engine::Size size = node->getContentSize();
    if (auto* button = dynamic_cast<BaseButton*>(node)) {
        if (engine::Node* picture = button->getButtonSpriteBg()) {
            node = picture;
            size = picture->getContentSize();
        } else {
            // A button drawn by a framed plate of its own size, centred on it.
            size = button->getBtnSize();
            // The plate is centred on the button's origin, so a button of 200 by 80 reaches from
            // (-100, -40) to (100, 40) in its own space.
            low = engine::Vec2(-size.width / 2, -size.height / 2);
        }
    }
    // The two corners are converted one by one and then sorted, because a node mirrored by a
    // negative scale would swap left and right or top and bottom. The overlap test in `guideOver`
    // needs `low` to be the smaller on both axes.
    const engine::Vec2 a = node->convertToWorldSpace(low);
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(low.x + size.width, low.y + size.height));
    return {engine::Vec2(std::min(a.x, b.x), std::min(a.y, b.y)), engine::Vec2(std::max(a.x, b.x), std::max(a.y, b.y))};
}

// The steps the running scene's pointers have taken.
long long pointerProgress(GameRoad& road) {
    long long steps = 0;
    road.findInScene([&steps](engine::Node* n) {
        if (auto* point = dynamic_cast<PointTask*>(n))
            steps += point->getcurPower();
        // False keeps the search going, so the lambda visits the whole scene and adds up all its
        // pointers instead of stopping at the first.
        return false;
    });
    return steps;
}

// Tells the road the stamina the pointers' steps since `before` (their progress then) cost: one a step.
void tallyPointerSteps(GameRoad& road, long long before) {
    // `before` has to be read right before the tap, or steps taken for another reason would be
    // charged to it. A sum that went from 3 to 5 costs 2 stamina.
    const long long moved = pointerProgress(road) - before;
    // A pointer that left the scene takes its steps out of the sum, which can make the difference
    // negative; that is no refund and is passed over.
    if (moved > 0) {
        RoadChange cost;
        cost.stamina = -moved;
        road.tally(cost);
    }
}

std::string pointText(const engine::Vec2& at) {
    return "(" + std::to_string(static_cast<int>(at.x)) + ", " + std::to_string(static_cast<int>(at.y)) + ")";
}

} // namespace

// Checks that the guide's hole lies over the node the player should tap. An empty result means it
// does, and only then is `tapPoint` written, so a caller must look at the text before it uses the
// point.
std::string guideOver(GameRoad& road, int step, engine::Node* node, engine::Vec2* tapPoint) {
    Guide* guide = guideShowing(road, step);
    if (!guide)
        return "the guide's step " + std::to_string(step) + " is not shown";
    if (!node)
        return "the guide's step " + std::to_string(step) + " has nothing below it to point at";
    const WorldRect hole = worldRect(guide->getHole());
    const WorldRect target = worldRect(node);
    // The overlap of the two rectangles: the larger of the low corners and the smaller of the high
    // ones. A hole from x 100 to 200 over a node from 150 to 300 leaves 150 to 200.
    const engine::Vec2 low(std::max(hole.low.x, target.low.x), std::max(hole.low.y, target.low.y));
    const engine::Vec2 high(std::min(hole.high.x, target.high.x), std::min(hole.high.y, target.high.y));
    // Rectangles that only touch do not count: a hole that ends at x 150 and a node that begins
    // there give low and high both 150, with nothing left to tap.
    if (low.x >= high.x || low.y >= high.y)
        return "the guide's step " + std::to_string(step) + " has its hole from " + pointText(hole.low) + " to " +
               pointText(hole.high) + ", not over the " + engine::Ref::classNameOf(node) + " from " +
               pointText(target.low) + " to " + pointText(target.high);
    // The middle of the overlap, not of the node, because the node's own middle may lie outside
    // the hole. For an overlap from x 150 to 200 the tap goes to 175.
    if (tapPoint)
        *tapPoint = engine::Vec2((low.x + high.x) / 2, (low.y + high.y) / 2);
    return std::string();
}

// A guide that is not at this step yet, or a node still hidden, is waited for. Once both are there
// the hole must fit at once: a misplaced hole fails the move instead of being given time.
RoadMove guidedTap(std::string what, int step, Finder find) {
    RoadMove move;
    move.what = what + " in the guide's hole";
    move.run = [what, step, find](GameRoad& road, std::string& how) {
        // The finder is not asked before the guide shows the step, so a node that already stands
        // below cannot be tapped ahead of the guide.
        engine::Node* node = guideShowing(road, step) ? find(road) : nullptr;
        if (!node || !node->isEffectivelyVisible())
            return MoveResult::Wait;
        engine::Vec2 at;
        const std::string wrong = guideOver(road, step, node, &at);
        if (!wrong.empty()) {
            how = wrong;
            return MoveResult::Failed;
        }
        // The player taps the node where it shows through the hole; a marker's bubble takes stamina for it.
        const long long before = pointerProgress(road);
        if (!road.tapAt(at))
            return MoveResult::Wait;
        tallyPointerSteps(road, before);
        how = "tapped " + what + " in the hole of the guide's step " + std::to_string(step);
        return MoveResult::Done;
    };
    return move;
}

// Takes the first visible button found inside the guide itself as the skip button. Nothing else
// marks it, so a second visible button in the guide's layer could be returned in its place.
engine::Node* guideSkipButton(GameRoad& road, int step) {
    Guide* shown = guideShowing(road, step);
    return shown ? road.findIn(shown,
                               [](engine::Node* n) {
                                   return dynamic_cast<BaseButton*>(n) != nullptr && n->isEffectivelyVisible();
                               })
                 : nullptr;
}

// Starts in the middle of the hole and moves the finger by `shift`, to the right when it is
// positive. The move is done once the swipe is sent; whether the guide went on has to be told by
// the step's own condition.
RoadMove guidedSwipe(std::string what, int step, float shift) {
    RoadMove move;
    move.what = what + " in the guide's hole";
    move.run = [what, step, shift](GameRoad& road, std::string& how) {
        Guide* guide = guideShowing(road, step);
        if (!guide)
            return MoveResult::Wait;
        const WorldRect hole = worldRect(guide->getHole());
        const engine::Vec2 from((hole.low.x + hole.high.x) / 2, (hole.low.y + hole.high.y) / 2);
        swipeFrom(road, from, shift);
        how = what + " from the hole of the guide's step " + std::to_string(step);
        return MoveResult::Done;
    };
    return move;
}

// For a tap that may bring nothing at first. It is repeated until `taken` holds, with at least
// `again` seconds of engine time between two taps; there is no limit on the number of taps here.
RoadMove tapUntil(std::string what, Finder find, std::function<bool(GameRoad&)> taken, double again) {
    RoadMove move;
    move.what = what;
    auto taps = std::make_shared<int>(0);
    auto lastTap = std::make_shared<double>(0);
    move.run = [what, find, taken, again, taps, lastTap](GameRoad& road, std::string& how) {
        // `taken` is asked only after a tap, so a condition that already held beforehand does not
        // end the move with nothing tapped.
        if (*taps > 0 && taken(road)) {
            how = "tapped " + what;
            if (*taps > 1)
                how += " (" + std::to_string(*taps) + " taps: the first brought nothing)";
            return MoveResult::Done;
        }
        // With `again` at 2, a tap at second 10 keeps the move waiting until second 12, and
        // `taken` is still asked at each run in between.
        if (*taps > 0 && road.engineTime() - *lastTap < again)
            return MoveResult::Wait;
        // A tap that is not taken neither counts nor starts the pause, so the next run tries again
        // at once. After a good one the move still waits, since its effect is looked for at the
        // next run.
        if (road.tapNode(find(road))) {
            ++*taps;
            *lastTap = road.engineTime();
        }
        return MoveResult::Wait;
    };
    return move;
}

// For places that are no node's middle. `where` fills in the point and returns true when it is
// known; the move is then done after one tap, whatever that tap met.
RoadMove tapAt(std::string what, std::function<bool(GameRoad&, engine::Vec2&)> where) {
    RoadMove move;
    move.what = what;
    move.run = [what, where](GameRoad& road, std::string& how) {
        engine::Vec2 point;
        if (!where(road, point))
            return MoveResult::Wait;
        road.tapAt(point);
        how = "tapped " + what;
        return MoveResult::Done;
    };
    return move;
}

// Goes to a location by its button if that is enabled and takes the tap, and otherwise by asking
// the manager for the location change. There is no waiting for the button on a HomeScene: if the
// finder has nothing at the first run there, the direct way is taken at once.
RoadMove enter(std::string what, Finder find, int locationId) {
    RoadMove move;
    move.what = what;
    move.run = [what, find, locationId](GameRoad& road, std::string& how) {
        auto* button = dynamic_cast<BaseButton*>(find(road));
        if (button && button->getBtnEnabled() && road.tapNode(button)) {
            how = "tapped " + what;
            return MoveResult::Done;
        }
        // The direct change is made only from a HomeScene; on another screen the button is looked
        // for again at the next run.
        if (!road.layerAs<HomeScene>())
            return MoveResult::Wait;
        GameManager* manager = GameManager::getInstance();
        manager->gotoLocation(2, locationId, manager->getpointerTaskType(), false, 0, 0);
        how = (button ? what + " is locked for a new player" : "no " + what + " yet (the bar is not built)") +
              ": the location change to " + std::to_string(locationId) + " it makes";
        return MoveResult::Done;
    };
    return move;
}

// Works in two inputs within one run: the first opens the box, the second types and closes it. A
// box that is missing, hidden or does not open is tried again.
RoadMove typeInto(std::string what, std::function<engine::EditBox*(GameRoad&)> find, std::string text) {
    RoadMove move;
    move.what = what;
    move.run = [what, find, text](GameRoad& road, std::string& how) {
        engine::EditBox* box = find(road);
        if (!box || !box->isEffectivelyVisible())
            return MoveResult::Wait;
        bool open = false;
        // `open` is captured by reference and read right after the call, so this needs `asInput`
        // to run its function before it returns.
        road.asInput([box, &open] { open = box->beginEditing(); });
        if (!open)
            return MoveResult::Wait;
        road.asInput([box, &text] {
            box->insertText(text);
            box->finishEditing();
        });
        how = "typed \"" + text + "\" into " + what;
        return MoveResult::Done;
    };
    return move;
}

// The order of `prefer` counts before the order of the buttons. With the preference {"Okay.", "No,
// thank you."} and buttons "No, thank you." and "Okay.", the second button is chosen. When no
// label fits, the first button is taken, so a task goes on even at a choice nobody listed.
BaseButton* chosen(const std::vector<BaseButton*>& choices, const std::vector<std::string>& prefer) {
    for (const std::string& label : prefer) {
        for (BaseButton* choice : choices) {
            if (choice && choice->getContentLabel() && choice->getContentLabel()->getString() == label)
                return choice;
        }
    }
    return choices.empty() ? nullptr : choices.front();
}

// Gives the buttons only when they can be tapped: the talk is open, not scaling, and its list is
// touchable. An empty result can therefore mean "no choices" or "not yet"; whoever needs the
// difference asks `getListBtnVec` as well, as `hearOffers` does.
std::vector<BaseButton*> openChoices(DialoguePop* talk) {
    if (!talk || !talk->getIsOpen() || talk->getIsScaleAct() || !talk->getListBtnTouchable())
        return {};
    return talk->getListBtnVec();
}

// Finds a choice by its operation code instead of its text, so it does not depend on wording. Null
// also while the choices cannot be tapped yet.
BaseButton* choiceOf(DialoguePop* talk, int code) {
    for (BaseButton* each : openChoices(talk)) {
        const TalkButtonData* data = each ? each->getTalkBtnData() : nullptr;
        if (data && data->getoperation() == code)
            return each;
    }
    return nullptr;
}

// Buttons without data are left out, so a place in this list need not be the button's place in the
// talk.
std::vector<int> choiceCodes(DialoguePop* talk) {
    std::vector<int> found;
    for (BaseButton* each : openChoices(talk)) {
        if (const TalkButtonData* data = each ? each->getTalkBtnData() : nullptr)
            found.push_back(data->getoperation());
    }
    return found;
}

// Used as a preference for `chosen`, the order matters: a plain refusal goes before "Okay.", and
// asking for more offers comes last.
const std::vector<std::string>& declineOffers() {
    static const std::vector<std::string> labels = {"No, thank you.", "Okay.", "Anything else?"};
    return labels;
}

// Leading spaces are cut so that a line can be compared with its plain text: "  Hello" gives
// "Hello". No talk, no label and a line of spaces alone all give an empty string.
std::string lineOf(DialoguePop* talk) {
    const std::string shown = talk && talk->getTalkLabel() ? talk->getTalkLabel()->getString() : std::string();
    const size_t start = shown.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : shown.substr(start);
}

// The label has to match in full, punctuation included. Unlike `chosen` there is no fallback to
// the first button, so null tells the caller that this choice is not offered now.
BaseButton* labelled(DialoguePop* talk, const std::string& label) {
    for (BaseButton* each : openChoices(talk)) {
        if (each && each->getContentLabel() && each->getContentLabel()->getString() == label)
            return each;
    }
    return nullptr;
}

namespace {

// The task bar's entry of the refused call, or null.
TaskItem* callEntry(GameRoad& road) {
    TaskBar* bar = road.findFirst<TaskBar>();
    if (!bar)
        return nullptr;
    // The bar holds the items by reference; the bare pointer returned is for use within the same
    // run and should not be kept.
    for (const engine::RefPtr<TaskItem>& item : bar->getItems()) {
        if (item && item->getCurTaskType() == TaskType_CallPhone)
            return item.get();
    }
    return nullptr;
}

} // namespace

// Plays a refused call from the task bar's entry to its end. Each run reads the state from the
// screen and makes at most one tap: close a mail box, unfold the entry, call back, answer, go on
// with a line or pick a choice. `wanted` judges an offer by its line, `taken` says when the call
// has brought what it should, and `paid` sums up the price of hearing offers again, so it must be
// set wherever that choice can come up.
RoadMove hearOffers(std::function<bool(const std::string&)> wanted, std::function<bool(GameRoad&)> taken,
                    std::shared_ptr<long long> paid) {
    static const char* const kPay = "Fine, I'll pay to hear it!";
    static const char* const kTake = "I'll take it!";
    static const char* const kNext = "Anything else?";
    static const char* const kRefuse = "No, thank you.";
    static const char* const kOkay = "Okay.";
    RoadMove move;
    move.what = "the call's offers";
    // -1 means that nothing has been tapped yet, which lets the first tap go without a pause.
    auto last = std::make_shared<double>(-1.0);
    auto heard = std::make_shared<std::vector<std::string>>();
    auto answered = std::make_shared<bool>(false);
    const auto heardSoFar = [heard]() {
        std::string list = "the call's offers:";
        for (const std::string& each : *heard)
            list += " " + each + ";";
        return list;
    };
    const auto play = [wanted, taken, paid, last, heard, answered, heardSoFar](GameRoad& road, std::string& how) {
        // Both are needed: the offer may count as taken while the call's bar is still on the
        // screen, where it would get in the way of the next move.
        if (taken(road) && !road.findFirst<IncomingTelegramBar>()) {
            how = heardSoFar();
            return MoveResult::Done;
        }
        if (*last >= 0 && road.engineTime() - *last < kTaskTapPause)
            return MoveResult::Wait;
        // Returns Wait whether or not the tap was taken, so the callers can return it directly. A
        // good tap shows only in a new entry of `heard` and a new time in `last`; a refused one
        // leaves both alone and is tried again.
        const auto tapped = [&road, &last, &heard](engine::Node* node, const std::string& what) {
            if (!node || !GameRoad::inWindow(GameRoad::middleOf(node)) || !road.tapNode(node))
                return MoveResult::Wait;
            *last = road.engineTime();
            heard->push_back(what);
            return MoveResult::Wait;
        };
        // The call entry's button lets its tap through to the scenery below, whose mail button may open the mail
        // box: closed again.
        if (EmailPop* mail = road.findFirst<EmailPop>())
            return tapped(closeOf(road, mail), "the mail box closed");
        IncomingTelegramBar* call = road.findFirst<IncomingTelegramBar>();
        // With no call on the screen `answered` is cleared, so that when the player calls back the
        // new call's phone is tapped again.
        if (!call) {
            *answered = false;
            // No call rings: the task bar's entry of the refused call, unfolded, calls back by its button.
            TaskItem* entry = callEntry(road);
            if (!entry || entry->getIsAnimating())
                return MoveResult::Wait;
            // The call button is reached in two runs: a folded entry is opened first, and its
            // button is looked for after the unfolding has ended.
            if (!entry->getIsOpen())
                return tapped(entry->getBackground(), "the call entry unfolded");
            engine::Node* button = road.findIn(entry, [](engine::Node* n) { return n->getName() == "btnCallPhone"; });
            return tapped(button, "the call entry's call button");
        }
        // The phone is tapped once, when the bar has slid in: a second tap would land on what lies below.
        if (call->getIsOpen())
            *answered = true;
        if (!*answered) {
            engine::Node* icon = call->getPhoneIcon();
            auto* slider = icon ? icon->getParent() : nullptr;
            // Being inside the window is not enough: the bar or the icon's parent may still be
            // moving, and the tap would then land beside the phone.
            if (!icon || !GameRoad::inWindow(GameRoad::middleOf(icon)) || call->getNumberOfRunningActions() > 0 ||
                (slider && slider->getNumberOfRunningActions() > 0))
                return MoveResult::Wait;
            *answered = true;
            return tapped(icon, "the incoming call's phone");
        }
        // Answered: the phone slides in and opens its talk by itself.
        auto* phone = dynamic_cast<DialoguePhone*>(road.findInScene([](engine::Node* n) {
            // The talk must be visible and have its bubble, since a phone dialogue without them
            // has nothing to tap.
            auto* talk = dynamic_cast<DialoguePhone*>(n);
            return talk && talk->isEffectivelyVisible() && talk->getBubbleSprite();
        }));
        if (!phone || !phone->getIsOpen() || phone->getIsScaleAct())
            return MoveResult::Wait;
        if (openChoices(phone).empty()) {
            // Tells the two meanings of no open choices apart. A talk without buttons shows a
            // plain line, and a tap on its bubble goes on; a talk with buttons that cannot be
            // touched yet is waited for.
            if (phone->getListBtnVec().empty() && phone->getBubbleSprite())
                return tapped(phone->getBubbleSprite(), "the line");
            return MoveResult::Wait;
        }
        const std::string line = lineOf(phone);
        if (BaseButton* pay = labelled(phone, kPay)) {
            // Since `tapped` answers Wait either way, the length of the list before and after
            // shows if the payment was really made. Without this, each refused tap would add the
            // price once more.
            const size_t taps = heard->size();
            tapped(pay, "paid to hear the offers");
            if (heard->size() > taps) {
                // The world's price of hearing a refused call again.
                const long long price = road.peers().world().data().rules.timetodiamond();
                *paid += price;
                // The second value is the premium currency. A price of 5 raises `*paid` by 5 and
                // tells the road to expect 5 less.
                road.tally(RoadChange{0, -price, 0, 0, 0});
            }
            return MoveResult::Wait;
        }
        // The order of these tests is the player's plan: take a wanted offer, else ask for the
        // next, and refuse only when there is no next one. Testing the refusal earlier would end
        // the call at its first offer.
        if (BaseButton* take = labelled(phone, kTake); take && wanted(line))
            return tapped(take, "taken: \"" + line + "\"");
        if (BaseButton* next = labelled(phone, kNext))
            return tapped(next, "passed: \"" + line + "\"");
        // Past the last offer: refused, to be called again.
        if (BaseButton* refuse = labelled(phone, kRefuse))
            return tapped(refuse, "refused");
        if (BaseButton* okay = labelled(phone, kOkay))
            return tapped(okay, "\"Okay.\"");
        // The choices can be tapped but none has a known label. Waiting would not change that, so
        // the move fails and names the line.
        how = "the call shows \"" + line + "\" with no choice the player knows";
        return MoveResult::Failed;
    };
    // A step that runs out of time says how far the call got.
    move.run = [play, heardSoFar](GameRoad& road, std::string& how) {
        const MoveResult result = play(road, how);
        if (result == MoveResult::Wait && how.empty())
            how = heardSoFar() + " still waiting";
        return result;
    };
    return move;
}

// Plays a story task through, whatever it puts on the screen, until `done` holds. What lies on top
// is dealt with first: a reward pop, the progress strip, an incoming call, a phone talk, an open
// talk, and last a closed bubble. At most one tap or drag is made in kTaskTapPause seconds, and
// each one is noted for the report.
RoadMove playTask(std::string what, std::function<bool(GameRoad&)> done, std::vector<std::string> prefer) {
    RoadMove move;
    move.what = what;
    auto last = std::make_shared<double>(-1.0);
    auto taps = std::make_shared<std::vector<std::string>>();
    move.run = [what, done, last, taps, prefer](GameRoad& road, std::string& how) {
        // Asked before the pause and before any tap, so that nothing more is touched once the task
        // has reached its goal.
        if (done(road)) {
            how = what + ":";
            for (const std::string& tapped : *taps)
                how += " " + tapped + ";";
            return MoveResult::Done;
        }
        if (*last >= 0 && road.engineTime() - *last < kTaskTapPause)
            return MoveResult::Wait;
        // The results of these calls are not needed: a tap that was refused leaves `last` as it
        // was, and the next run finds the same thing on the screen and tries again.
        auto tapped = [&road, &last, &taps](engine::Node* node, const std::string& name) {
            // A strip or bubble still sliding in from the edge is tapped once it is inside the window.
            if (!node || !GameRoad::inWindow(GameRoad::middleOf(node)) || !road.tapNode(node))
                return false;
            *last = road.engineTime();
            taps->push_back(name);
            return true;
        };
        // While the pop shows, the run ends here even if its OK could not be tapped yet, since
        // taps on what lies below it are not meant.
        if (GeneralPop* pop = road.findFirst<GeneralPop>()) {
            engine::Node* ok = road.findIn(
                pop, [](engine::Node* n) { return dynamic_cast<BaseButton*>(n) && n->getTag() == GeneralPop::kOkTag; });
            tapped(ok, "the reward pop's OK");
            return MoveResult::Wait;
        }
        if (TaskProgressBar* strip = road.findFirst<TaskProgressBar>()) {
            // A strip that closes by itself is only waited for; any other needs the player's tap
            // to go.
            if (!strip->getAutoClose())
                tapped(strip->getBarBg(), "the task's progress strip");
            return MoveResult::Wait;
        }
        // An incoming call rings: its phone icon answers it, and the phone dialogue opens below the bar.
        if (IncomingTelegramBar* call = road.findFirst<IncomingTelegramBar>()) {
            // A ringing call holds back all talks behind it, also when the phone icon is not
            // inside the window yet.
            if (!call->getIsOpen()) {
                tapped(call->getPhoneIcon(), "the incoming call's phone");
                return MoveResult::Wait;
            }
            // Answered: the phone slides in and opens its talk by itself; a tap on it before then would close it.
            DialoguePhone* phone = call->getPhone();
            if (phone && !phone->getIsOpen())
                return MoveResult::Wait;
        }
        // The phone dialogue, once a call is answered, goes before the bubbles of the characters around.
        const auto talking = [](engine::Node* n) {
            auto* talk = dynamic_cast<DialoguePop*>(n);
            return talk && talk->isEffectivelyVisible() && talk->getBubbleSprite();
        };
        auto* bubble = dynamic_cast<DialoguePop*>(
            road.findInScene([&talking](engine::Node* n) { return dynamic_cast<DialoguePhone*>(n) && talking(n); }));
        // An open talk is answered before any closed bubble around is opened.
        if (!bubble)
            bubble = dynamic_cast<DialoguePop*>(road.findInScene(
                [&talking](engine::Node* n) { return talking(n) && static_cast<DialoguePop*>(n)->getIsOpen(); }));
        // Last comes any visible bubble, which by now can only be a closed one, because open talks
        // were looked for just before.
        if (!bubble)
            bubble = dynamic_cast<DialoguePop*>(road.findInScene(talking));
        if (!bubble || bubble->getIsScaleAct())
            return MoveResult::Wait;
        if (bubble->getIsOpen()) {
            // Buttons that are there but cannot be touched yet mean waiting; a tap on the bubble
            // is for lines without choices.
            if (!bubble->getListBtnVec().empty()) {
                if (bubble->getListBtnTouchable()) {
                    // With an empty `prefer` this is the first button, and the report then says
                    // just "a choice" in place of its text.
                    BaseButton* choice = chosen(bubble->getListBtnVec(), prefer);
                    tapped(choice, prefer.empty() || !choice->getContentLabel()
                                       ? std::string("a choice")
                                       : "\"" + choice->getContentLabel()->getString() + "\"");
                }
                return MoveResult::Wait;
            }
            tapped(bubble->getBubbleSprite(), "the line");
            return MoveResult::Wait;
        }
        // A closed bubble on the scenery past the window's side: the scenery is dragged until it shows.
        const float x = GameRoad::middleOf(bubble->getBubbleSprite()).x;
        const float width = engine::Director::getInstance()->getWinSize().width;
        // The phone is left out because it slides in over the window and does not move with the
        // scenery. The drag also sets `last`, so the bubble's place is measured again only after
        // the pause.
        if (!dynamic_cast<DialoguePhone*>(bubble) && (x < 0 || x > width)) {
            dragToward(road, x);
            *last = road.engineTime();
            taps->push_back("a drag toward the bubble of person " + std::to_string(bubble->getPersonId()));
            return MoveResult::Wait;
        }
        tapped(bubble->getBubbleSprite(), "the bubble of person " + std::to_string(bubble->getPersonId()));
        return MoveResult::Wait;
    };
    return move;
}

// Catches the drops one by one and counts how each was collected. A run first notes new drops,
// then books those collected since the last run, and only then taps one more. Drops outside the
// window are left to collect themselves, and the move ends when none is lying.
RoadMove collectDrops(std::string what) {
    RoadMove move;
    move.what = what;
    // Every drop seen, held so that its address is never taken for a new one, with the time of its last tap.
    struct Seen {
        engine::RefPtr<FallCollect> drop;
        // -1 while the drop has not been tapped. Besides the pause it also decides the count,
        // since a drop with a time here is booked as caught by the player.
        double tappedAt = -1;
        // Set once the drop is in one of the two totals, so that it is not booked again while it
        // stays in the list.
        bool counted = false;
    };
    auto seen = std::make_shared<std::vector<Seen>>();
    auto byTap = std::make_shared<int>(0);
    auto byThemselves = std::make_shared<int>(0);
    move.run = [what, seen, byTap, byThemselves](GameRoad& road, std::string& how) {
        bool lying = false;
        road.findInScene([&seen, &lying](engine::Node* node) {
            auto* drop = dynamic_cast<FallCollect*>(node);
            // A drop already collected is not noted here. One that was seen lying before is in the
            // list already and is booked below.
            if (!drop || drop->isCollected())
                return false;
            lying = true;
            const bool known =
                std::any_of(seen->begin(), seen->end(), [drop](const Seen& entry) { return entry.drop.get() == drop; });
            if (!known)
                seen->push_back({engine::RefPtr<FallCollect>(drop)});
            // False lets the search run through the whole scene, so that all drops lying now are
            // noted in one run.
            return false;
        });
        // Must come before the test of `lying`, or the last drops would be missing from the final
        // totals. A drop may have left the scene by now; the reference in the list keeps it
        // readable.
        for (Seen& entry : *seen) {
            if (entry.counted || !entry.drop->isCollected())
                continue;
            entry.counted = true;
            ++*(entry.tappedAt >= 0 ? byTap : byThemselves);
        }
        // Also true when no drop was ever seen, and the report then gives 0 and 0.
        if (!lying) {
            how = what + ": " + std::to_string(*byTap) + " collected by a tap, " + std::to_string(*byThemselves) +
                  " by themselves";
            return MoveResult::Done;
        }
        for (Seen& entry : *seen) {
            // A drop tapped at second 10.0 is passed over until 10.5, which lets the run go on to
            // the next one in the list.
            if (entry.counted || (entry.tappedAt >= 0 && road.engineTime() - entry.tappedAt < kDropTapPause))
                continue;
            engine::Node* icon = entry.drop->getIcon();
            if (!icon || !GameRoad::inWindow(GameRoad::middleOf(icon)))
                continue; // where no player can tap it: it collects itself
            if (road.tapNode(icon)) {
                entry.tappedAt = road.engineTime();
                // The drop takes its tap at once; a tap on its icon that collected no drop went elsewhere. Drops
                // lie on each other, so the one on top may take the tap: that is the player's catch too.
                engine::Node* taker = road.lastTapTakenBy();
                auto* other = dynamic_cast<FallCollect*>(taker);
                // The tap was good if the drop itself is collected or another drop took it and is
                // collected. Anything else means that something over the drop was pressed, and the
                // move fails before it presses more.
                if (!entry.drop->isCollected() && !(other && other->isCollected())) {
                    how = "a tap on a drop was taken by " +
                          (taker ? std::string(engine::Ref::classNameOf(taker)) : std::string("nothing"));
                    return MoveResult::Failed;
                }
                // The drop on top was caught by this tap, so it gets the time too and is booked as
                // tapped, not as collected by itself. If `other` is null nothing matches, as the
                // list holds real drops.
                for (Seen& top : *seen)
                    if (top.drop.get() == other)
                        top.tappedAt = road.engineTime();
                break; // one tap a frame
            }
        }
        return MoveResult::Wait;
    };
    return move;
}

// Drags until the node stands at least kScrollMargin inside both sides of the window and no longer
// moves. Only the horizontal place is looked at.
RoadMove scrollTo(std::string what, Finder find) {
    RoadMove move;
    move.what = what;
    auto lastX = std::make_shared<float>(0);
    auto drags = std::make_shared<int>(0);
    move.run = [what, find, lastX, drags](GameRoad& road, std::string& how) {
        engine::Node* node = find(road);
        if (!node)
            return MoveResult::Wait;
        const float width = engine::Director::getInstance()->getWinSize().width;
        const engine::Size size = node->getContentSize();
        const float x = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)).x;
        // Compared with the place of the run before, so it has to be worked out before `lastX` is
        // set anew. Only an exactly equal x counts as rest. Before the first drag the scenery is
        // taken as still, so a node already in view is done at once.
        const bool still = *drags == 0 || x == *lastX;
        *lastX = x;
        // In a window 960 wide the node's middle must lie between x 100 and x 860.
        if (x >= kScrollMargin && x <= width - kScrollMargin) {
            if (!still)
                return MoveResult::Wait; // the scenery still glides
            how = *drags == 0 ? what + " is in view"
                              : "dragged the scenery " + std::to_string(*drags) + " times to " + what;
            return MoveResult::Done;
        }
        // A new drag begins only when the last one has run out; measured during the glide, x would
        // make it too long or send it the wrong way.
        if (!still)
            return MoveResult::Wait;
        dragToward(road, x);
        ++*drags;
        return MoveResult::Wait;
    };
    return move;
}

namespace {

// Taps `node`; every step a pointer takes from the tap costs the player one stamina, told to the road.
bool tapCosted(GameRoad& road, engine::Node* node) {
    // Read on both sides of the tap, which relies on the pointer taking its step within the tap
    // itself and not some frames later.
    const long long before = pointerProgress(road);
    const bool tapped = road.tapNode(node);
    tallyPointerSteps(road, before);
    return tapped;
}

} // namespace

namespace {

// What holds a point task's end back while no bubble can be tapped: whatever shows over the scenery that the game's
// pop-up queue waits for (a call, a feed post, a strip, another pop, an open talk); empty when nothing does.
std::string overTheScenery(GameRoad& road) {
    // Only describes and changes nothing: `tapPointers` puts the text in its report. With a call
    // and an open talk it reads "a call, an open talk".
    std::string shown;
    const auto add = [&shown](const std::string& what) { shown += (shown.empty() ? "" : ", ") + what; };
    if (road.findFirst<IncomingTelegramBar>())
        add("a call");
    if (road.findFirst<FeedUpWidget>())
        add("a feed post");
    if (road.findFirst<TaskProgressBar>())
        add("a task strip");
    if (auto* pop = road.findFirst<BasePop>())
        add("a pop (" + std::string(engine::Ref::classNameOf(pop)) + ")");
    // Asked from the manager and not looked up in the scene like the others.
    if (GameManager::getInstance()->getTalkOpen())
        add("an open talk");
    return shown;
}

} // namespace

// Wraps a move so that level-up pops are closed before it gets its turn. Other pops go on to the
// inner move. `levels` can be shared by several moves and be given to `paidKept` later, which
// needs the sum of what these pops paid.
RoadMove levelUpsFirst(RoadMove inner, std::shared_ptr<LevelUps> levels) {
    RoadMove move;
    move.what = inner.what;
    move.run = [inner, levels](GameRoad& road, std::string& how) {
        GeneralPop* pop = road.findFirst<GeneralPop>();
        if (pop && pop->getIsLevelPop()) {
            // The pop stays in the scene for a while after its OK. Recognising it here keeps its
            // reward from being added twice, and since `seen` holds a reference, a later pop
            // cannot come to the same address.
            for (const engine::RefPtr<GeneralPop>& held : levels->seen) {
                if (held.get() == pop)
                    return MoveResult::Wait; // tapped, going
            }
            engine::Node* ok = road.findIn(
                pop, [](engine::Node* n) { return dynamic_cast<BaseButton*>(n) && n->getTag() == GeneralPop::kOkTag; });
            // A tap that is not taken leaves the pop unnoted, so that the next run tries again and
            // its reward is counted only when it has been closed.
            if (!ok || !GameRoad::inWindow(GameRoad::middleOf(ok)) || !road.tapNode(ok))
                return MoveResult::Wait;
            levels->seen.emplace_back(pop);
            // What the pop shows as its reward is what the road is told to expect. Two pops of 30
            // and 50 coins tell the road 30 and then 50, and leave 80 in `levels->paid`.
            const RewardStruct& reward = pop->getRewardData();
            const RoadChange paid{reward.money, reward.kValue, reward.stamina, 0, 0};
            levels->paid.coins += paid.coins;
            levels->paid.premium += paid.premium;
            levels->paid.stamina += paid.stamina;
            road.tally(paid);
            return MoveResult::Wait;
        }
        const MoveResult result = inner.run(road, how);
        // The number covers all pops held in `levels`, including those closed during an earlier
        // move that shares it.
        if (result == MoveResult::Done && !levels->seen.empty())
            how += " " + std::to_string(levels->seen.size()) + " level-up pop(s) closed by their OK;";
        return result;
    };
    return move;
}

// Taps the bubbles of point tasks until `done` holds, and the drops first if `tapDrops` is set. It
// does not close reward pops but waits until they are gone; wrapped in `levelUpsFirst`, it is not
// run while a level-up pop shows.
RoadMove tapPointers(std::string what, std::function<bool(GameRoad&)> done, bool tapDrops) {
    RoadMove move;
    move.what = what;
    auto last = std::make_shared<double>(-1);
    auto taps = std::make_shared<int>(0);
    auto drops = std::make_shared<int>(0);
    move.run = [what, done, last, taps, drops, tapDrops](GameRoad& road, std::string& how) {
        if (done(road)) {
            how = what + ": " + std::to_string(*taps) + " taps on the bubbles, " + std::to_string(*drops) +
                  " drops tapped";
            return MoveResult::Done;
        }
        if (GeneralPop* pop = road.findFirst<GeneralPop>()) {
            // Text left in `how` while waiting is no result; it says what the move was held up by
            // if the step runs out of time.
            how = "waiting while a reward pop shows (" + std::string(engine::Ref::classNameOf(pop)) + ")";
            return MoveResult::Wait;
        }
        if (*last >= 0 && road.engineTime() - *last < kPointerTapPause)
            return MoveResult::Wait;
        // A drop comes before any bubble, but only one whose icon is inside the window. Without
        // `tapDrops` this is null and the drops are left lying.
        auto* drop = !tapDrops ? nullptr : dynamic_cast<FallCollect*>(road.findInScene([](engine::Node* n) {
            auto* lying = dynamic_cast<FallCollect*>(n);
            return lying && !lying->isCollected() && lying->getIcon() &&
                   GameRoad::inWindow(GameRoad::middleOf(lying->getIcon()));
        }));
        if (drop) {
            if (tapCosted(road, drop->getIcon())) {
                *last = road.engineTime();
                ++*drops;
                // A tap on a drop is taken by it or by a drop lying on it (the player's catch as well); anything else
                // (a button over the scenery) would open what no player meant to.
                auto* taker = dynamic_cast<FallCollect*>(road.lastTapTakenBy());
                // The same rule as in `collectDrops`: a catch by this drop or by one on top of it
                // is fine, any other taker fails the move.
                if (!drop->isCollected() && !(taker && taker->isCollected())) {
                    how = "a tap on a drop was taken by " +
                          (road.lastTapTakenBy() ? std::string(engine::Ref::classNameOf(road.lastTapTakenBy()))
                                                 : std::string("nothing"));
                    return MoveResult::Failed;
                }
            }
            return MoveResult::Wait;
        }
        // The search gives the point task and not its bubble. Bubbles that are still scaling are
        // passed over, as are those outside the window; the scenery is not dragged to them.
        engine::Node* bubble = road.findInScene([](engine::Node* n) {
            auto* point = dynamic_cast<PointTask*>(n);
            return point && point->isEffectivelyVisible() && point->getBubble() && !point->getIsScaleAct() &&
                   GameRoad::inWindow(GameRoad::middleOf(static_cast<engine::Node*>(point->getBubble())));
        });
        // The cast needs no test, because the search accepts nothing but a PointTask. If a bubble
        // is there but the tap is refused, neither branch runs and the next run tries again.
        if (bubble && tapCosted(road, static_cast<engine::Node*>(static_cast<PointTask*>(bubble)->getBubble()))) {
            *last = road.engineTime();
            ++*taps;
        } else if (!bubble) {
            const std::string shown = overTheScenery(road);
            how = "no bubble inside the window" + (shown.empty() ? std::string() : "; showing: " + shown);
        }
        return MoveResult::Wait;
    };
    return move;
}

// Waiting, success and failure are all decided by the road's own method of this name; its result
// and text are passed on as they are.
RoadMove answerAlert(int tag) {
    RoadMove move;
    move.what = "the alert's button " + std::to_string(tag);
    move.run = [tag](GameRoad& road, std::string& how) { return road.answerAlert(tag, how); };
    return move;
}

// Three taps that have to stay in this order: the tab, the piece of clothing, the submit button.
// Each finder looks the wardrobe up anew at each run, so no move keeps a pointer to a scene that
// may have closed, and a wardrobe not open yet just makes the tap wait.
std::vector<RoadMove> putOn(const std::string& what, int tab, int clothingId) {
    return {tap("the wardrobe's tab " + std::to_string(tab),
                [tab](GameRoad& road) -> engine::Node* {
                    NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                    return wardrobe && wardrobe->getTabs() ? wardrobe->getTabs()->getTabByIndex(tab) : nullptr;
                }),
            tap(what,
                [clothingId](GameRoad& road) -> engine::Node* {
                    NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                    return wardrobe ? wardrobe->getItemButton(clothingId) : nullptr;
                }),
            tap("the wardrobe's submit button", [](GameRoad& road) -> engine::Node* {
                NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                return wardrobe ? wardrobe->getSubmitButton() : nullptr;
            })};
}

// Sets only these five fields. Checks, expected changes and the like are added by the chapter to
// the step it gets back, and the chapter's name is put in by `chapterSteps`.
RoadStep step(std::string name, std::string screen, std::function<bool(GameRoad&)> reached, std::vector<RoadMove> moves,
              double showTime) {
    RoadStep made;
    made.name = std::move(name);
    made.screen = std::move(screen);
    made.reached = std::move(reached);
    made.moves = std::move(moves);
    made.showTime = showTime;
    return made;
}

// The visible list on the scenery whose command names `destination` among its comma-separated
// numbers. Null when the place cannot be reached from here.
SceneryNode* travelList(GameRoad& road, int destination) {
    const std::string wanted = std::to_string(destination);
    return dynamic_cast<SceneryNode*>(road.findInScene([&wanted](engine::Node* n) {
        auto* node = dynamic_cast<SceneryNode*>(n);
        if (!node || node->getactionType() != ActType_List || !node->isEffectivelyVisible())
            return false;
        // Commas on both ends make each number a whole word. Destination 12 is looked for as
        // ",12,", which is found in ",3,12," but not in ",112,120,".
        const std::string command = "," + node->getactionCommand() + ",";
        return command.find("," + wanted + ",") != std::string::npos;
    }));
}

// The close button is known by its picture alone. A null `pop` gives null, so the result of a
// search can be passed in directly.
engine::Node* closeOf(GameRoad& road, engine::Node* pop) {
    return pop ? road.findIn(pop,
                             [](engine::Node* n) {
                                 auto* button = dynamic_cast<BaseButton*>(n);
                                 return button && button->getButtonSpriteBg() &&
                                        button->getButtonSpriteBg()->getSpriteFrameName() == "btn_close.png";
                             })
               : nullptr;
}

engine::Node* coupleWorkHeart(GameRoad& road) {
    return road.findInScene([](engine::Node* n) {
        auto* icon = dynamic_cast<engine::Armature*>(n);
        // `rfind` with position 0 tests only the start of the name, so any armature with this
        // prefix fits, whatever follows it.
        return icon && icon->getName().rfind("dh_tubiao_", 0) == 0 && icon->isEffectivelyVisible();
    });
}

RoadMove tapCoupleWorkHeart() {
    return tapAt("the couple-work button's heart", [](GameRoad& road, engine::Vec2& where) {
        engine::Node* icon = coupleWorkHeart(road);
        if (!icon)
            return false;
        // The point is counted from the armature's anchor: straight up by the height of its box,
        // so a box 60 high is tapped 60 above the anchor. This is why the move uses `tapAt` and
        // not `tap`, which goes for the node's middle.
        const engine::Rect box = icon->getBoundingBox();
        where = icon->convertToWorldSpaceAR(engine::Vec2(0, box.size.height));
        return true;
    });
}

// Takes the first button of the post as its OK. While the post has no buttons yet this is null,
// and a `tap` built on it waits.
engine::Node* feedPostOk(GameRoad& road) {
    FeedUpWidget* widget = road.findFirst<FeedUpWidget>();
    return widget && !widget->getListBtns().empty() ? widget->getListBtns().front() : nullptr;
}

// The first point task in the scene, with no test that its bubble is visible or inside the window,
// unlike the search in `tapPointers`. The pointer may be null in both cases: no task, or a task
// without a bubble.
engine::Node* pointBubble(GameRoad& road) {
    auto* point = road.findFirst<PointTask>();
    return point ? static_cast<engine::Node*>(point->getBubble()) : nullptr;
}

// Adds places to those that task 1 unlocks and keeps the ones it has: "3" with "5,6" becomes
// "3,5,6". `places` is a list with commas and none at its start. Without a task 1 the data stays
// as it is.
void openWithFirstTask(standin::WorldData& data, const std::string& places) {
    for (protodata::TaskDataPro& task : data.tasks) {
        if (task.taskid() == 1)
            task.set_unlock_city(task.unlock_city() + "," + places);
    }
}

// A task with a single item, the trip to `destination`. The caller picks an id that no other task
// uses.
protodata::TaskDataPro tripTask(int id, int destination, const std::string& line, int coins) {
    protodata::TaskDataPro task;
    task.set_taskid(id);
    task.set_title("Day " + std::to_string(id));
    // The reward is text: the letter r and the number, so 200 coins are written "r200".
    task.set_reward("r" + std::to_string(coins));
    protodata::ItemDataPro* trip = task.add_itemdata();
    // The item's id is made from the task's, so task 7 gets item 71, and different tasks get
    // different items.
    trip->set_taskid(id * 10 + 1);
    trip->set_tasktype(MainTaskType_GoTo);
    trip->set_taskdata(std::to_string(destination));
    trip->set_des(line);
    return task;
}

// The menu's data and its buttons are matched by their place in the two lists, so the answer is
// right only while both have the same order.
engine::Node* listEntryWhere(GameRoad& road, const std::function<bool(const SceneryBtnData&)>& wanted) {
    ListButton* menu = road.findFirst<ListButton>();
    if (!menu)
        return nullptr;
    const std::vector<SceneryBtnData*> entries = menu->getBtnDataes();
    const std::vector<BaseButton*>& buttons = menu->getButtons();
    // Stops at the shorter list, since the buttons may be fewer than the entries. A null entry is
    // skipped before `wanted` gets a reference to it.
    for (size_t i = 0; i < entries.size() && i < buttons.size(); ++i) {
        if (entries[i] && wanted(*entries[i]))
            return buttons[i];
    }
    return nullptr;
}

engine::Node* listEntry(GameRoad& road, int destination) {
    return listEntryWhere(road,
                          [destination](const SceneryBtnData& entry) { return entry.getsceneId() == destination; });
}

// The list is brought into view first, because `tap` waits only kSlideInTime for a node outside
// the window. `scrollTo` also ends only when the scenery rests, so the second move hits a list
// that stands still. The third waits until the menu has opened with its entry.
std::vector<RoadMove> travelBy(const std::string& what, int destination) {
    const Finder list = [destination](GameRoad& road) -> engine::Node* { return travelList(road, destination); };
    return {scrollTo(what, list), tap(what, list),
            tap("the menu's entry " + std::to_string(destination),
                [destination](GameRoad& road) { return listEntry(road, destination); })};
}

Finder named(const std::string& name) {
    // The name is copied into the finder, which is called long after the argument is gone. The
    // inner lambda may refer to it because it is used up within the call.
    return [name](GameRoad& road) {
        return road.findInScene([&name](engine::Node* node) { return node->getName() == name; });
    };
}

// Reads one record from a text of records parted by semicolons. From "a1;b22;c3" the tag "b" gives
// "22". The first match counts, and an empty result means either that there is no such record or
// that it has no value.
std::string desRecord(const std::string& des, const std::string& tag) {
    size_t begin = 0;
    while (begin < des.size()) {
        size_t end = des.find(';', begin);
        // The last record may stand without a semicolon and then runs to the end of the text.
        if (end == std::string::npos)
            end = des.size();
        // The tag must stand at the very start of the record, and it must hold no semicolon
        // itself: then a match lies wholly inside the record and the length cannot fall below
        // zero.
        if (des.compare(begin, tag.size(), tag) == 0)
            return des.substr(begin + tag.size(), end - begin - tag.size());
        begin = end + 1;
    }
    return std::string();
}

std::string kept(const std::string& what, long long expected, long long client, long long world) {
    // Both sides must have the expected value; that they agree with each other is not enough.
    // Expected 100 with 100 on the client and 90 in the world gives a text with all three numbers.
    if (client == expected && world == expected)
        return std::string();
    // Ends with "; " so that the checks of one step read apart when they are joined.
    return what + ": " + std::to_string(expected) + " expected, " + std::to_string(client) + " on the client, " +
           std::to_string(world) + " in the world; ";
}

std::string sameAsWorld(GameRoad& road) {
    const UserData* user = UserDB::getInstance()->getUserData();
    const protodata::RoleData role = road.peers().world().data().role;
    // The client's own value is passed as the expected one, so only a difference between client
    // and world is reported and not whether the amount itself is right.
    return kept("coins", user->getmoney(), user->getmoney(), role.money()) +
           kept("stamina", user->getstamina(), user->getstamina(), role.stamina());
}

// Like `kept`, but for a step in which level-ups may have paid as well. The client must have these
// coins on top, while the world may or may not have booked them yet.
std::string paidKept(long long expected, const LevelUps& levels, const standin::WorldData& world) {
    const long long client = UserDB::getInstance()->getUserData()->getmoney();
    const long long withLevels = expected + levels.paid.coins;
    // With 500 expected and 40 from level-ups the client must have 540, and the world either 540
    // or 500; 520 on either side is reported.
    if (client == withLevels && (world.role.money() == withLevels || world.role.money() == expected))
        return std::string();
    return "coins: " + std::to_string(expected) + " and " + std::to_string(levels.paid.coins) +
           " of level-ups expected, " + std::to_string(client) + " on the client, " +
           std::to_string(world.role.money()) + " in the world; ";
}

// The same test that `awaitDrops` waits on, for use in a step's condition. A collected drop that
// is still in the scene does not count.
bool dropsLying(GameRoad& road) {
    return road.findInScene([](engine::Node* n) {
        auto* drop = dynamic_cast<FallCollect*>(n);
        return drop && !drop->isCollected();
    }) != nullptr;
}

// False on any other screen, so a step that waits for a street can ask this during the change of
// scenes too.
bool atLocation(GameRoad& road, int location) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home && home->getLocationId() == location;
}

// Null both when no HomeScene is up and when the current place is not a SceneryTaskLayer, so one
// test by the caller covers both.
SceneryTaskLayer* taskLayer(GameRoad& road) {
    HomeScene* home = road.layerAs<HomeScene>();
    return home ? dynamic_cast<SceneryTaskLayer*>(home->getCurCity()) : nullptr;
}

ProgressBar* heartBar(GameRoad& road) {
    SceneryTaskLayer* layer = taskLayer(road);
    ProgressBar* bar = layer ? layer->getCurProgressBar() : nullptr;
    // A progress bar of another type is treated as none, so a caller that gets a bar need not look
    // at its type.
    return bar && bar->getM_progressType() == ProgressType_Heart ? bar : nullptr;
}

// The client's coins, not the world's. The user's data must be there, so this is for steps after
// the login.
long long coins() {
    return UserDB::getInstance()->getUserData()->getmoney();
}

// The result points into `world` and is good only as long as that object lives: keep the data in a
// variable and do not pass in a temporary whose rule is needed later.
const protodata::PunishmentDataPro* gradingRule(const standin::WorldData& world, int id) {
    for (const protodata::PunishmentDataPro& rule : world.rules.punishmentdatas()) {
        if (rule.id() == id)
            return &rule;
    }
    return nullptr;
}

int gradePercent(const standin::WorldData& world, int grade) {
    for (const protodata::FansUpRuleDataPro& rule : world.rules.fansupruledatas()) {
        // The rules are numbered one below the grades: grade 3 reads the rule with id 2. A grade
        // without a rule gives 0.
        if (rule.id() == grade - 1)
            return rule.reward();
    }
    return 0;
}

// Compares what the player can read with what is expected, as text, so a figure written with
// separators, such as "1,200" for 1200, would be reported too. A missing top bar, gauge or label
// is an error as well. The texts begin with a space so that they can be put behind another one.
std::string shownCoins(GameRoad& road, long long expected) {
    TopBar* bar = road.findFirst<TopBar>();
    ProgressTool* gauge = bar ? bar->getMoneyGauge() : nullptr;
    if (!gauge || !gauge->getTextLabel())
        return " no top bar shows the coins";
    const std::string shown = gauge->getTextLabel()->getString();
    return shown == std::to_string(expected)
               ? std::string()
               : " the top bar shows " + shown + " coins, " + std::to_string(expected) + " expected";
}

} // namespace player
