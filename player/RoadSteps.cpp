// The road a new player plays: one step per screen, in order. Every move taps a real button through the touch
// dispatcher; a screen whose way in (a bar's button) is not built yet is entered through the location change
// that button makes, and the step says so. Screens not built yet are skipped with the reason.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "platform/voice/VoiceScript.h"
#include "platform/voice/VoiceSdk.h"
#include "player/GameRoad.h"
#include "src/app/GameManager.h"
#include "src/chat/ChatRoomScene.h"
#include "src/chat/ChatViewPop.h"
#include "src/chat/FriendAndRoomLayer.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/home/NetCheckScene.h"
#include "src/home/SettingScene.h"
#include "src/home/TopBar.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/LoginClientScene.h"
#include "src/login/LoginScene.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/login/ServerListPop.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryNode.h"
#include "src/shop/NewClothesScene.h"
#include "src/shop/RechargeShop.h"
#include "src/social/EmailPop.h"
#include "src/social/SignInScene.h"
#include "src/task/TaskProgressBar.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "src/ui/TabButtonGroup.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

// The task texts in prepareWorld spell this id out as the literal 131 ("131,1:1@2", "131,2:2@3",
// "130,131"), so a change here has to be made there too, or the first task's talks and the way
// back stay on the old street.
constexpr int kFirstStreet = 131; // Maple Street, where a new player starts
constexpr int kFirstTravel = 132; // the café the first street's scene button leads to
// The purchase needs three things to agree: this id, its entry in clothesPrices set by
// prepareWorld, and kTopsTab, because the purchase step opens that tab before it asks the wardrobe
// for this item's button.
constexpr int kBoughtTop = 2003;  // the striped knit: a lady's top for 200 coins (content/db/clothes_db.db3.sql)
constexpr int kTopsTab = 1;       // the wardrobe's tab of tops
constexpr int kCoinsTab = 1;      // the recharge shop's tab of coins
constexpr int kCoinProduct = 2;   // the world's coin product: 1,000 coins for 10 premium currency
constexpr int kImIdBase = 50000;  // a player friend's IM id is this plus the uid
constexpr const char* kChatText = "Hello from the road!";
constexpr double kTaskTapPause = 0.6; // seconds between two taps on the task's bubbles and pops

using Finder = std::function<engine::Node*(GameRoad& road)>;

// A tap on the node `find` gives, once it is there.
RoadMove tap(std::string what, Finder find) {
    // The finder runs again on each attempt and no node is kept between frames, so a button that
    // is rebuilt or belongs to a closed scene is not held on to. The lambda takes `what` and
    // `find` by value because the move outlives this call.
    RoadMove move;
    move.what = what;
    move.run = [what, find](GameRoad& road, std::string& how) {
        engine::Node* node = find(road);
        // Whatever the finder gave, null included, goes to tapNode, and a false from it means the
        // move is tried again. This is why the finders below simply return null while their scene
        // or pop is missing.
        if (!road.tapNode(node))
            return MoveResult::Wait;
        how = "tapped " + what;
        return MoveResult::Done;
    };
    return move;
}

// A tap at the world point `where` gives (a table's cell), once it can.
RoadMove tapAt(std::string what, std::function<bool(GameRoad&, engine::Vec2&)> where) {
    RoadMove move;
    move.what = what;
    move.run = [what, where](GameRoad& road, std::string& how) {
        engine::Vec2 point;
        // `where` has to fill `point` whenever it returns true; on false the point is not used and
        // the move waits. Unlike in tap, nothing is read back from the tap itself, so the move is
        // done once the point is known.
        if (!where(road, point))
            return MoveResult::Wait;
        road.tapAt(point);
        how = "tapped " + what;
        return MoveResult::Done;
    };
    return move;
}

// The way into a screen through a bar's button; while the bar has no such button to tap, the location change the
// button makes, said as such.
RoadMove enter(std::string what, Finder find, int locationId) {
    RoadMove move;
    move.what = what;
    move.run = [what, find, locationId](GameRoad& road, std::string& how) {
        // The cast turns both a missing node and a node that is not a BaseButton into null, so
        // these two cases and a disabled button all go on to the location change below.
        auto* button = dynamic_cast<BaseButton*>(find(road));
        if (button && button->getBtnEnabled() && road.tapNode(button)) {
            how = "tapped " + what;
            return MoveResult::Done;
        }
        // The location change is made only from a running HomeScene; until then the move waits,
        // which also gives the bars time to appear. Once the home scene runs there is no further
        // waiting for the button: if it cannot be tapped on that attempt, the change is made at
        // once.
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

// Types `text` into the edit box `find` gives, as the keyboard does: open, type, return.
RoadMove typeInto(std::string what, std::function<engine::EditBox*(GameRoad&)> find, std::string text) {
    RoadMove move;
    move.what = what;
    move.run = [what, find, text](GameRoad& road, std::string& how) {
        engine::EditBox* box = find(road);
        if (!box || !box->isEffectivelyVisible())
            return MoveResult::Wait;
        bool open = false;
        // `open` is written through a reference and read on the next line, so this relies on
        // asInput running its callback before it returns. A refused beginEditing leaves nothing
        // typed, and the move can try again from the start.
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

// Plays the current main task on the scenery as a player does, one tap at a time, until `done` holds: the reward
// pop's OK button, else the task's progress strip waiting for its tap, else the first choice of the open talk
// bubble, else a closed bubble (which opens its talk). A tap waits until the last one has settled (bubbles grow
// and drop their choices).
RoadMove playTask(std::string what, std::function<bool(GameRoad&)> done) {
    RoadMove move;
    move.what = what;
    // The time and the list sit behind shared pointers because a std::function may be copied with
    // its move, and all copies must see the same last tap. They also outlast a single call: the
    // move runs over many frames. -1 stands for "no tap yet", so the first tap has no pause before
    // it.
    auto last = std::make_shared<double>(-1.0);
    auto taps = std::make_shared<std::vector<std::string>>();
    move.run = [what, done, last, taps](GameRoad& road, std::string& how) {
        // Checked before the pause and before any tap, so the move ends on the first attempt where
        // `done` holds and nothing more is tapped. It is the only way out: each later path returns
        // Wait, even after a successful tap. The report lists the taps in order.
        if (done(road)) {
            how = what + ":";
            for (const std::string& tapped : *taps)
                how += " " + tapped + ";";
            return MoveResult::Done;
        }
        // With a tap at engine time 10.0, an attempt at 10.3 waits (0.3 < 0.6) and one at 10.7 may
        // tap again. Without the pause, the next frame could tap a bubble or pop that has not yet
        // reacted to the last tap.
        if (*last >= 0 && road.engineTime() - *last < kTaskTapPause)
            return MoveResult::Wait;
        // Time and name are recorded only when the tap went through, so a refused tap starts no
        // pause and is tried again on the next attempt. The references captured here are good
        // because the lambda is used only within this one call.
        auto tapped = [&road, &last, &taps](engine::Node* node, const std::string& name) {
            if (!road.tapNode(node))
                return false;
            *last = road.engineTime();
            taps->push_back(name);
            return true;
        };
        // The order of the checks is the order of priority: pop, then strip, then bubble. While a
        // pop is found the move waits even if its OK could not be tapped, so nothing behind it
        // gets a tap.
        if (GeneralPop* pop = road.findFirst<GeneralPop>()) {
            engine::Node* ok = road.findIn(
                pop, [](engine::Node* n) { return dynamic_cast<BaseButton*>(n) && n->getTag() == GeneralPop::kOkTag; });
            tapped(ok, "the reward pop's OK");
            return MoveResult::Wait;
        }
        // A strip that closes by itself is left alone, but it still holds the bubbles back until
        // it is gone.
        if (TaskProgressBar* strip = road.findFirst<TaskProgressBar>()) {
            if (!strip->getAutoClose())
                tapped(strip->getBarBg(), "the task's progress strip");
            return MoveResult::Wait;
        }
        // Takes the first talk that is visible and has a bubble sprite; the sprite is what gets
        // tapped below, so a talk without one is no use here. The search gives a plain node or
        // null, and the cast keeps null as null.
        auto* bubble = dynamic_cast<DialogueTalk*>(road.findInScene([](engine::Node* n) {
            auto* talk = dynamic_cast<DialogueTalk*>(n);
            return talk && talk->isEffectivelyVisible() && talk->getBubbleSprite();
        }));
        if (!bubble || bubble->getIsScaleAct())
            return MoveResult::Wait;
        if (bubble->getIsOpen()) {
            // An open talk with choices is answered by its front choice, once the choices take
            // touches; until then the move waits and does not tap the line instead. An open talk
            // without choices is moved on by a tap on its bubble.
            if (!bubble->getListBtnVec().empty()) {
                if (bubble->getListBtnTouchable())
                    tapped(bubble->getListBtnVec().front(), "a choice");
                return MoveResult::Wait;
            }
            tapped(bubble->getBubbleSprite(), "the line");
            return MoveResult::Wait;
        }
        tapped(bubble->getBubbleSprite(), "the bubble of person " + std::to_string(bubble->getPersonId()));
        return MoveResult::Wait;
    };
    return move;
}

// Hands the work to the road's own answerAlert and returns its result unchanged, so waiting and
// the wording of `how` are decided there. The purchase step passes 1, the alert's OK.
RoadMove answerAlert(int tag) {
    RoadMove move;
    move.what = "the alert's button " + std::to_string(tag);
    move.run = [tag](GameRoad& road, std::string& how) { return road.answerAlert(tag, how); };
    return move;
}

// Looks the scene up anew at each call and compares with null only. It says that a scene of class
// T runs, not which location it shows or whether its content is loaded; steps that depend on those
// write their own check.
template <class T> std::function<bool(GameRoad&)> running() {
    return [](GameRoad& road) { return road.layerAs<T>() != nullptr; };
}

// Bundles the parts of one step. `reached` decides whether the step has succeeded, the moves only
// bring it about; a step without moves just waits for the game to get there by itself. The default
// `showTime` of -1 is passed on as it is, and the two steps that pass 0 are ones whose named
// screen may already have given way to the next when `reached` holds.
RoadStep step(std::string name, std::string screen, std::function<bool(GameRoad&)> reached,
              std::vector<RoadMove> moves = {}, double showTime = -1) {
    RoadStep made;
    made.name = std::move(name);
    made.screen = std::move(screen);
    made.reached = std::move(reached);
    made.moves = std::move(moves);
    made.showTime = showTime;
    return made;
}

// The bars' buttons a player takes into the shops and the settings, by name (the top bar names its settings and
// premium currency buttons; the bottom bar's wardrobe button is locked this early in the story and has no name).
Finder named(const std::string& name) {
    // The finder keeps its own copy of the name because it is called long after this function has
    // returned. The inner predicate may borrow that copy, since it is used only during the search.
    return [name](GameRoad& road) {
        return road.findInScene([&name](engine::Node* node) { return node->getName() == name; });
    };
}

} // namespace

void prepareWorld(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // A new account has not taken today's sign-in reward: the calendar shows after the login.
        data.firstLoadSignState = 0;
        // The lady's tops the wardrobe sells for coins, at their catalogue prices.
        data.clothesPrices[kBoughtTop] = 200;
        data.clothesPrices[2007] = 150;
        // The first task's two talks on Maple Street (content talks 2 and 3) stand beside the player (place 0), on
        // places 1 and 2.
        for (protodata::TaskDataPro& task : data.tasks) {
            // Task 2 gets its start changed and then falls to the `continue` below; the rest of
            // the loop body is for task 1 alone. The tasks are matched by id, so their order in
            // the world does not matter.
            if (task.taskid() == 2)
                task.set_startdata("130,3:0@1"); // the second task starts in the city: the café lets the player go
            if (task.taskid() != 1)
                continue;
            // The number after the comma is the place and the one after "@" the talk: place 1 with
            // talk 2 here, place 2 with talk 3 in the part below. Both texts name location 131, so
            // both talks can be played before the player leaves the street.
            task.set_startdata("131,1:1@2");
            task.set_unlock_city("130,131"); // and the street's way back from the café
            // Only the first part is moved to the street; the café stays the second part, which
            // the story task step waits to see unlocked. The size check matters because
            // mutable_itemdata(0) needs an existing element.
            if (task.itemdata_size() > 0)
                task.mutable_itemdata(0)->set_taskdata("131,2:2@3");
        }
        // The player friends chat over the IM library: they carry its ids.
        for (protodata::PlayerDataPro& record : data.friends) {
            // A friend with uid 1002 gets the IM id 51002; records with a uid under 1000 keep what
            // they had. The chat step picks the first friend whose IM id is at least 1, so without
            // these ids it could find nobody to write to.
            if (record.uid() >= 1000)
                record.set_yyuid(kImIdBase + static_cast<int>(record.uid()));
        }
    });
    // The IM library logs the player in and enters the world room, has no history and no offline messages, and
    // takes every private text.
    platform::VoiceScript::login(0, kImIdBase + 1001);
    // An empty history and an empty offline list mean the chat opens without earlier messages, so
    // the private text typed by the road is the one the chat step looks for.
    platform::VoiceScript::history({});
    platform::VoiceScript::offline({});
    platform::VoiceScript::privateSendEcho(0);
}

// A step on its own, not part of the list roadSteps builds. It can start from any running
// HomeScene and asks for the flat by its location id.
RoadStep apartmentStep() {
    constexpr int kOwnApartment = 40; // the Sample Flat, a furnished home (scenery type 21, scenery 40)
    constexpr const char* kShownFurniture = "furniture_40_9_0"; // the new account's bed in slot 9
    // The right location is not enough: the step also wants the node whose path is the bed's, so
    // it is not reached while the flat stands there without its furniture.
    RoadStep home = step("own apartment", "HomeScene", [](GameRoad& road) {
        HomeScene* scene = road.layerAs<HomeScene>();
        return scene && scene->getLocationId() == kOwnApartment && road.findInScene([](engine::Node* n) {
            auto* slot = dynamic_cast<SceneryNode*>(n);
            return slot && slot->getpath() == kShownFurniture;
        }) != nullptr;
    });
    RoadMove travel;
    travel.what = "the location change to the own apartment";
    travel.run = [](GameRoad& road, std::string& how) {
        // gotoLocation is called once, from a running home scene, and the move is done as soon as
        // the change has been asked for. Whether the player arrived is left to the step's
        // `reached`.
        if (!road.layerAs<HomeScene>())
            return MoveResult::Wait;
        GameManager* manager = GameManager::getInstance();
        manager->gotoLocation(2, kOwnApartment, manager->getpointerTaskType(), false, 0, 0);
        how = "no way home by taps from the street yet: the location change to " + std::to_string(kOwnApartment);
        return MoveResult::Done;
    };
    home.moves.push_back(travel);
    return home;
}

// Builds the road as one chain: each step starts on the screen the step before it reached, so
// moving or removing one means checking what the next step's finders expect. The state of playTask
// and the `rewardShown` flag live inside the returned steps, so a second run needs a freshly built
// list; in a used one the flag is already set.
std::vector<RoadStep> roadSteps() {
    std::vector<RoadStep> steps;
    steps.push_back(step("launch", "LoginScene", running<LoginScene>()));
    // A login scene that is already gone counts as reached too: the game may leave it as soon as
    // the resources are ready, before this check sees it.
    steps.push_back(step("resource update", "LoginScene", [](GameRoad& road) {
        LoginScene* login = road.layerAs<LoginScene>();
        return !login || login->getResourcesReady();
    }));
    steps.push_back(step("server choice", "ChooseServerScene", running<ChooseServerScene>()));
    steps.push_back(step("role creation", "NewCreateRoleScene", running<NewCreateRoleScene>(),
                         {tap("the server list's start button", [](GameRoad& road) -> engine::Node* {
                             ChooseServerScene* choice = road.layerAs<ChooseServerScene>();
                             return choice && choice->getPop() ? choice->getPop()->getStartButton() : nullptr;
                         })}));
    // The same NewClothesScene class serves the wardrobe step later on, so the check also asks
    // whether it was opened from role creation. The girl button comes before the dress button so
    // that the outfit is chosen for a lady.
    steps.push_back(step("role's outfit", "NewClothesScene",
                         [](GameRoad& road) {
                             NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                             return wardrobe && wardrobe->getFromCreateRole();
                         },
                         {tap("the girl button",
                              [](GameRoad& road) -> engine::Node* {
                                  NewCreateRoleScene* creation = road.layerAs<NewCreateRoleScene>();
                                  return creation ? creation->getGirlButton() : nullptr;
                              }),
                          tap("the random name button",
                              [](GameRoad& road) -> engine::Node* {
                                  NewCreateRoleScene* creation = road.layerAs<NewCreateRoleScene>();
                                  return creation ? creation->getRandomButton() : nullptr;
                              }),
                          tap("the dress button", [](GameRoad& road) -> engine::Node* {
                              NewCreateRoleScene* creation = road.layerAs<NewCreateRoleScene>();
                              return creation ? creation->getDressButton() : nullptr;
                          })}));
    // The wardrobe and role creation take turns here: the submit button belongs to the wardrobe
    // reached by the last step, and the check waits until a role creation scene runs again, from
    // which the next step taps start.
    steps.push_back(step("role creation again", "NewCreateRoleScene", running<NewCreateRoleScene>(),
                         {tap("the wardrobe's submit button", [](GameRoad& road) -> engine::Node* {
                             NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                             return wardrobe ? wardrobe->getSubmitButton() : nullptr;
                         })}));
    // The check does not look for LoginClientScene itself. It holds once neither role creation nor
    // the login scene is running, so a login that finishes quickly and moves on is not missed.
    steps.push_back(step(
        "game-server login", "LoginClientScene",
        [](GameRoad& road) { return !road.layerAs<NewCreateRoleScene>() && !road.layerAs<LoginScene>(); },
        {tap("role creation's start button",
             [](GameRoad& road) -> engine::Node* {
                 NewCreateRoleScene* creation = road.layerAs<NewCreateRoleScene>();
                 return creation ? creation->getStartButton() : nullptr;
             })},
        0));
    // Waits for the cell of the last day, index kDays - 1 counted from 0, and not just for the
    // scene, so the calendar is filled to its end before the next step taps its receive button.
    steps.push_back(step("daily sign-in", "SignInScene", [](GameRoad& road) {
        SignInScene* signIn = road.layerAs<SignInScene>();
        return signIn && signIn->getDayCell(SignInScene::kDays - 1);
    }));
    // NetCheckScene may be over before the check runs, so an arrived HomeScene counts as well. The
    // step after this one then asks for HomeScene alone.
    steps.push_back(step(
        "first location change", "NetCheckScene",
        [](GameRoad& road) { return road.layerAs<NetCheckScene>() || road.layerAs<HomeScene>(); },
        {tap("the sign-in's receive button",
             [](GameRoad& road) -> engine::Node* {
                 SignInScene* signIn = road.layerAs<SignInScene>();
                 return signIn ? signIn->getReceiveButton() : nullptr;
             })},
        0));
    steps.push_back(step("home", "HomeScene", running<HomeScene>()));
    // The first street's scene button to the café, as the finder of the move and of the check below.
    const Finder cafe = [](GameRoad& road) -> engine::Node* {
        // Gives the scenery node and not its button, because the callers also read its lock.
        // Scenery that leads to the café but has no button is passed over, since there would be
        // nothing to tap.
        return road.findInScene([](engine::Node* n) {
            auto* scenery = dynamic_cast<SceneryNode*>(n);
            return scenery && scenery->getButton() && scenery->getLocationId() == kFirstTravel;
        });
    };
    // The first task: the talks on the street (its start and its first part) open the café, its second part.
    const auto cafeOpen = [cafe](GameRoad& road) {
        // A missing node and a locked one both mean "not open", so the check stays false while the
        // street is still being built.
        auto* node = dynamic_cast<SceneryNode*>(cafe(road));
        return node && !node->getisLock();
    };
    // The same check ends the move and proves the step: the talks are tapped through until the
    // café unlocks, and no tap follows that.
    steps.push_back(step("story task", "HomeScene", cafeOpen, {playTask("the first task's talks", cafeOpen)}));
    RoadStep travel = step("location change", "HomeScene",
                           [](GameRoad& road) {
                               HomeScene* home = road.layerAs<HomeScene>();
                               return home && home->getLocationId() == kFirstTravel;
                           },
                           {tap("the street's scene button to the café", [cafe](GameRoad& road) -> engine::Node* {
                               auto* node = dynamic_cast<SceneryNode*>(cafe(road));
                               return node ? node->getButton() : nullptr;
                           })});
    // Gives the reason the café cannot be entered, or an empty string when nothing stands in the
    // way. A missing button and a lock are told apart because the first points to the scenery and
    // the second to the story task before it.
    travel.blockedBy = [cafe](GameRoad& road) {
        auto* node = dynamic_cast<SceneryNode*>(cafe(road));
        if (!node)
            return std::string("the street has no scene button to the café");
        return node->getisLock() ? std::string("the café opens with the first task's second part (the story task)")
                                 : std::string();
    };
    steps.push_back(travel);
    // The task's strip at 100 sends CompleteTask; the reward pop that follows is closed with its OK.
    auto rewardShown = std::make_shared<bool>(false);
    // Holds after three things: the reply to CompleteTask, a pop seen at some time, and no pop
    // now. Traced: reply but no pop yet, flag false, result false; pop showing, flag true, result
    // false; pop closed, result true. Without the flag the step could end between the reply and
    // the pop, and the pop would then cover the next step. The flag is shared because both the
    // step and playTask hold a copy of this check.
    const auto completed = [rewardShown](GameRoad& road) {
        const bool showing = road.findFirst<GeneralPop>() != nullptr;
        *rewardShown = *rewardShown || showing;
        return road.repliedInStep(HandlerGame::kCompleteTaskCmdId) && *rewardShown && !showing;
    };
    steps.push_back(
        step("story task's reward", "HomeScene", completed, {playTask("the first task's reward", completed)}));
    // Back on the street, where the mail box is.
    steps.push_back(step("back to the street", "HomeScene",
                         [](GameRoad& road) {
                             HomeScene* home = road.layerAs<HomeScene>();
                             return home && home->getLocationId() == kFirstStreet;
                         },
                         {tap("the café's scene button to the street", [](GameRoad& road) -> engine::Node* {
                             // This way back is open because prepareWorld puts 131 into the first
                             // task's unlock_city. While the node is locked the finder gives null
                             // and the move waits.
                             auto* node = dynamic_cast<SceneryNode*>(road.findInScene([](engine::Node* n) {
                                 auto* scenery = dynamic_cast<SceneryNode*>(n);
                                 return scenery && scenery->getButton() && scenery->getLocationId() == kFirstStreet;
                             }));
                             return node && !node->getisLock() ? node->getButton() : nullptr;
                         })}));
    // The clothes button is locked this early in the story, so `enter` is expected to take the
    // location change to kWardrobe instead, from the home scene the step before ended in.
    steps.push_back(step("wardrobe", "NewClothesScene", running<NewClothesScene>(),
                         {enter(
                             "the bottom bar's clothes button",
                             [](GameRoad& road) -> engine::Node* {
                                 BottomBar* bar = road.findFirst<BottomBar>();
                                 return bar ? bar->getClothesButton() : nullptr;
                             },
                             GameManager::kWardrobe)}));
    // The order of the moves matters: the tab brings up the tops, the tap on the knit picks it,
    // submit asks for the purchase and the alert's OK confirms it. The check wants both the
    // server's reply and the home scene, so neither leaving the wardrobe without buying nor a
    // reply with the wardrobe still open is enough.
    steps.push_back(step(
        "wardrobe purchase", "HomeScene",
        [](GameRoad& road) { return road.layerAs<HomeScene>() && road.repliedInStep(HandlerGame::kBuyClothesCmdId); },
        {tap("the wardrobe's tab of tops",
             [](GameRoad& road) -> engine::Node* {
                 NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                 return wardrobe && wardrobe->getTabs() ? wardrobe->getTabs()->getTabByIndex(kTopsTab) : nullptr;
             }),
         tap("the striped knit",
             [](GameRoad& road) -> engine::Node* {
                 NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                 return wardrobe ? wardrobe->getItemButton(kBoughtTop) : nullptr;
             }),
         tap("the wardrobe's submit button",
             [](GameRoad& road) -> engine::Node* {
                 NewClothesScene* wardrobe = road.layerAs<NewClothesScene>();
                 return wardrobe ? wardrobe->getSubmitButton() : nullptr;
             }),
         answerAlert(1)}));
    steps.push_back(step("recharge shop", "RechargeShop", running<RechargeShop>(),
                         {enter("the top bar's premium currency button", named("premium currency button"),
                                GameManager::kRechargeShop)}));
    // The reply to the coin purchase is the whole check; the player stays in the shop, and the
    // next step closes it.
    steps.push_back(step("coins for premium currency", "RechargeShop",
                         [](GameRoad& road) { return road.repliedInStep(HandlerGame::kBuyCoinCmdId); },
                         {tap("the shop's tab of coins",
                              [](GameRoad& road) -> engine::Node* {
                                  RechargeShop* shop = road.layerAs<RechargeShop>();
                                  return shop && shop->getTabs() ? shop->getTabs()->getTabByIndex(kCoinsTab) : nullptr;
                              }),
                          tap("the card of 1,000 coins", [](GameRoad& road) -> engine::Node* {
                              RechargeShop* shop = road.layerAs<RechargeShop>();
                              engine::Node* list = shop ? shop->getList() : nullptr;
                              // The card is known by its tag, which equals the product id. The
                              // search stays inside the shop's list because a button elsewhere
                              // could carry the tag 2 for another purpose.
                              return list ? road.findIn(list,
                                                        [](engine::Node* n) {
                                                            return dynamic_cast<BaseButton*>(n) &&
                                                                   n->getTag() == kCoinProduct;
                                                        })
                                          : nullptr;
                          })}));
    steps.push_back(step("home from the shop", "HomeScene", running<HomeScene>(),
                         {tap("the shop's close button", [](GameRoad& road) -> engine::Node* {
                             RechargeShop* shop = road.layerAs<RechargeShop>();
                             return shop ? road.findIn(shop,
                                                       [](engine::Node* n) {
                                                           return dynamic_cast<BaseButton*>(n) &&
                                                                  n->getName() == "close";
                                                       })
                                         : nullptr;
                         })}));
    // The window is looked up at each use and not stored, so the steps below never hold a pointer
    // to a chat window that has been closed.
    const auto chatWindow = [](GameRoad& road) { return road.findFirst<ChatViewPop>(); };
    steps.push_back(step("chat", "ChatViewPop", [chatWindow](GameRoad& road) { return chatWindow(road) != nullptr; },
                         {tap("the top bar's chat button", [](GameRoad& road) -> engine::Node* {
                             TopBar* bar = road.findFirst<TopBar>();
                             return bar ? bar->getChatButton() : nullptr;
                         })}));
    // Proven by the IM library's record of sent private texts, not by a game-server reply, since
    // private messages go out through that library. The moves build on each other: the tab shows
    // the friends, a friend opens the room, and only a room has the field and the send button.
    steps.push_back(step(
        "chat message to a friend", "ChatViewPop",
        [](GameRoad&) {
            return !platform::VoiceSdk::sendsOf(platform::yvcmd::kPrivateModule, platform::yvcmd::kPrivateText).empty();
        },
        {tap("the chat window's friends tab",
             [chatWindow](GameRoad& road) -> engine::Node* {
                 ChatViewPop* pop = chatWindow(road);
                 return pop ? pop->getFriendTab() : nullptr;
             }),
         tapAt("the first friend with an IM id",
               [chatWindow](GameRoad& road, engine::Vec2& where) {
                   ChatViewPop* pop = chatWindow(road);
                   FriendAndRoomLayer* list = pop ? pop->getListLayer() : nullptr;
                   if (!list || !list->getTable())
                       return false;
                   const std::vector<FriendAndRoomLayer::Friend>& friends = list->getFriendList();
                   for (size_t i = 0; i < friends.size(); ++i) {
                       // Passes over empty entries and friends without an IM id. The index is that
                       // of the whole friend list, so it is also the table's cell index, and
                       // skipped friends still count: if entry 0 has no id, the tap goes to cell
                       // 1.
                       if (!friends[i] || friends[i]->yyuid() < 1)
                           continue;
                       engine::TableViewCell* cell = list->getTable()->cellAtIndex(static_cast<ssize_t>(i));
                       // A friend who qualifies but has no cell yet makes the move wait; the
                       // search does not go on to a later friend.
                       if (!cell)
                           return false;
                       where = cell->convertToWorldSpace(engine::Vec2(200, 50));
                       return true;
                   }
                   return false;
               }),
         typeInto(
             "the message field",
             [chatWindow](GameRoad& road) -> engine::EditBox* {
                 ChatViewPop* pop = chatWindow(road);
                 return pop && pop->getChatRoomScene() ? pop->getChatRoomScene()->getEditBox() : nullptr;
             },
             kChatText),
         tap("the send button", [chatWindow](GameRoad& road) -> engine::Node* {
             ChatViewPop* pop = chatWindow(road);
             return pop && pop->getChatRoomScene() ? pop->getChatRoomScene()->getSendButton() : nullptr;
         })}));
    // The chat is a pop and not a scene, so a running HomeScene alone would not show that it has
    // closed; the check also asks that no chat window is left.
    steps.push_back(step("home from the chat", "HomeScene",
                         [chatWindow](GameRoad& road) { return road.layerAs<HomeScene>() && !chatWindow(road); },
                         {tap("the chat window's close button", [chatWindow](GameRoad& road) -> engine::Node* {
                             ChatViewPop* pop = chatWindow(road);
                             return pop ? road.findIn(pop,
                                                      [](engine::Node* n) {
                                                          return dynamic_cast<BaseButton*>(n) &&
                                                                 n->getTag() == ChatViewPop::kCloseTag;
                                                      })
                                        : nullptr;
                         })}));
    const auto mailBox = [](GameRoad& road) { return road.findFirst<EmailPop>(); };
    steps.push_back(step("mail box", "EmailPop", [mailBox](GameRoad& road) { return mailBox(road) != nullptr; },
                         {tap("the street's mail box", [](GameRoad& road) -> engine::Node* {
                             // The mail box stands on the first street, which is why the road came
                             // back from the café. A button with the right tag that is hidden is
                             // not taken, as a player could not tap it.
                             return road.findInScene([](engine::Node* n) {
                                 return dynamic_cast<BaseButton*>(n) && n->getTag() == SceneryNode::kEmailTag &&
                                        n->isEffectivelyVisible();
                             });
                         })}));
    steps.push_back(step("mail with a gift", "EmailPop",
                         [](GameRoad& road) { return road.repliedInStep(HandlerGame::kMailGiftCmdId); },
                         {tap("the mail box's tab of reward mails",
                              [mailBox](GameRoad& road) -> engine::Node* {
                                  EmailPop* box = mailBox(road);
                                  return box ? box->getTabButton(EmailPop::Tab_Rewards) : nullptr;
                              }),
                          tap("the first reward mail's receive button", [mailBox](GameRoad& road) -> engine::Node* {
                              EmailPop* box = mailBox(road);
                              // The receive button is recognised by the picture it shows, so a
                              // button with another frame does not match, and the background is
                              // checked for null before its frame name is read. With no such mail
                              // on the tab, the finder gives null and the move waits.
                              return box ? road.findIn(box,
                                                       [](engine::Node* n) {
                                                           auto* button = dynamic_cast<BaseButton*>(n);
                                                           return button && button->getButtonSpriteBg() &&
                                                                  button->getButtonSpriteBg()->getSpriteFrameName() ==
                                                                      "email_receive.png";
                                                       })
                                         : nullptr;
                          })}));
    // As with the chat, the mail box lies over the home scene, so its absence has to be checked as
    // well.
    steps.push_back(step("home from the mail box", "HomeScene",
                         [mailBox](GameRoad& road) { return road.layerAs<HomeScene>() && !mailBox(road); },
                         {tap("the mail box's close button", [mailBox](GameRoad& road) -> engine::Node* {
                             EmailPop* box = mailBox(road);
                             return box ? box->getCloseButton() : nullptr;
                         })}));
    steps.push_back(step("settings", "SettingScene", running<SettingScene>(),
                         {enter("the top bar's settings button", named("settings button"), GameManager::kSettings)}));
    // The road ends on the login scene where it began, which shows that the log-out really left
    // the game and not just the settings.
    steps.push_back(step("log-out", "LoginScene", running<LoginScene>(),
                         {tap("the settings' log-out button", [](GameRoad& road) -> engine::Node* {
                             SettingScene* settings = road.layerAs<SettingScene>();
                             return settings ? settings->getButton(SettingScene::Tag_Logout) : nullptr;
                         })}));
    return steps;
}

} // namespace player
