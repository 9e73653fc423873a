// Social: two chat messages to a friend, the street's mail box with a reward mail's gift, the player card (the
// profile edited, a photo added and viewed, the medals), a friend found by the chat window's search and added, and
// the bottom bar's phone book, rankings and social panel once the story has unlocked them.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Sprite.h"
#include "engine/jni/JNIEnv.h"
#include "engine/jni/Jni.h"
#include "engine/scene/Node.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "platform/voice/VoiceScript.h"
#include "platform/voice/VoiceSdk.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/app/GameManager.h"
#include "src/bridge/ImagePicker.h"
#include "src/chat/ChatRoomScene.h"
#include "src/chat/ChatViewPop.h"
#include "src/chat/FriendAndRoomLayer.h"
#include "src/chat/InfoCell.h"
#include "src/chat/ManagerFriendChat.h"
#include "src/chat/SearchFriendLayer.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/home/InterflowPop.h"
#include "src/home/TopBar.h"
#include "src/login/LoadResScene.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryNode.h"
#include "src/social/BadgePop.h"
#include "src/social/EmailPop.h"
#include "src/social/InputBox.h"
#include "src/social/PhonePop.h"
#include "src/social/Photo.h"
#include "src/social/PhotoWall.h"
#include "src/social/RankPop.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/TaskPop.h"
#include "src/task/TaskProgressBar.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

// prepare builds the friends' ids and prepareDevice the player's own id on this base, for example
// 50000 + 1003 = 51003. Both have to use the same one.
constexpr int kImIdBase = 50000; // a player friend's IM id is this plus the uid
constexpr const char* kChatText = "Hello from the road!";
constexpr const char* kSecondChatText = "Coffee later?";
constexpr int kRewardMail = 4; // the world's reward mail with 30 coins
// This is the amount the world's mail already carries; prepare copies the mail's own money into
// its reward text and does not set it from here. If the world's mail changes, this number has to
// follow.
constexpr int kRewardMailCoins = 30;
constexpr int kRewardMailFurniture = 3; // and the Small Flat's oak table (content/data_1.db3.sql), given by prepare

// Commas are put around the list and the id, so only a whole id matches: "13,4" becomes ",13,4,",
// which does not contain ",3,". An empty list becomes ",," and never matches.
bool listed(const std::string& ids, int id) {
    return ("," + ids + ",").find("," + std::to_string(id) + ",") != std::string::npos;
}

// The story goes on past the scenery chapter's tenth task with the same two talks on Maple Street as the sixth, to
// its sixteenth and last: the phone book is open from the ninth task on, finishing the fifteenth offers the second
// packages, finishing the last (the main task id is then 17) unlocks the rankings.
constexpr int kFirstMoreTask = 11; // after the scenery chapter's seventh to tenth tasks
// This equals kFirstMoreTask at present, so the run of tasks before the phone book covers 11 up to
// but not with 11 and adds no step. A higher value here would have the tasks between played first.
constexpr int kPhoneTask = 11;     // where the phone book is played
// This is the main task id the role stands at once the fifteenth task is finished, not the task
// that is played for the offer. The tasks before it therefore run up to kPackagesTask - 1, and the
// fifteenth is played by the offer's own step.
constexpr int kPackagesTask = 16;
constexpr int kLastTask = 16;
// One past the last task: the id the role holds when the sixteenth is done. It is also the
// excluded end of the last run of story steps.
constexpr int kRankTask = 17;
// prepare builds the reward text from this number and the story steps check the client's coins
// with it, so the two cannot drift apart.
constexpr int kMoreTaskCoins = 60; // each task's reward ("r60")
constexpr int kSearchedUid = 1002; // Noor, a player of the world who is no friend yet
constexpr const char* kSignature = "Hello from Maple Street";
// The path is relative to the writable folder. The move below creates the folder "DCIM" by name,
// so changing the folder here means changing it there as well.
constexpr const char* kPickedPhoto = "DCIM/road_photo.png"; // what the phone's picker hands back

// A bottom-bar button the story unlocks: the reason it is still locked, or nothing.
std::function<std::string(GameRoad&)> lockedUntil(std::function<BaseButton*(BottomBar*)> button, std::string when) {
    // The answer is worked out each time the function is called, so it follows the story as it
    // stands at that moment. Both arguments are captured by value because the returned function
    // outlives this call.
    return [button, when](GameRoad& road) {
        BottomBar* bar = road.findFirst<BottomBar>();
        BaseButton* found = bar ? button(bar) : nullptr;
        // An empty text means the way is free. A bar or a button that cannot be found falls
        // through to the same message as a locked one, and the task id in it tells how far the
        // story has come.
        if (found && found->getBtnEnabled())
            return std::string();
        return "the bottom bar's button unlocks " + when + "; the story stands at task " +
               std::to_string(UserDB::getInstance()->getMainTaskId());
    };
}

// The phone's picture picker hands a picture back, from its own thread, once the wall waits for it.
RoadMove pickPhoto() {
    RoadMove move;
    move.what = "a picture from the phone's picker";
    move.run = [](GameRoad& road, std::string& how) {
        BadgePop* card = road.findFirst<BadgePop>();
        PhotoWall* wall = card ? card->getPhotoWall() : nullptr;
        // Until the wall is waiting for a picker the move gives Wait, since a picture handed over
        // earlier would reach a wall that has not asked for one. The tap on the add item has to
        // come before this move for that state to arrive.
        if (!wall || wall->getAwaiting() != PhotoWall::Await_Picker)
            return MoveResult::Wait;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // The picture is made here, so the move needs no picture file on the device. Width and
        // height are given twice, once for the pixels and once for the encoder, and the two pairs
        // have to agree.
        const std::vector<uint8_t> png =
            engine::PngFixture::encode(engine::PngFixture::solidPixels(96, 72, 0x4070d0ffu), 96, 72);
        const std::string path = files->writablePath() + kPickedPhoto;
        // The folder has to exist before the write, because the path lies inside it and a new
        // writable folder does not have it yet.
        files->createDirectory(files->writablePath() + "DCIM");
        if (!files->writeBytes(path, png.data(), png.size())) {
            how = "the picture could not be written";
            return MoveResult::Failed;
        }
        // A JNIEnv belongs to the thread it was got on, so it is fetched inside the new thread and
        // not passed in. The join makes sure the callback has returned before the move reports
        // Done, and a std::thread destroyed while still joinable would end the program. The
        // callback must therefore not wait for the thread that runs this move.
        std::thread([path] {
            engine::JNIEnv* env = engine::Jni::getEnv();
            engine::jstring text = env->newStringUTF(path.c_str());
            Java_org_grove_cpp_ImagePicker_onImageSaved(env, nullptr, text);
            env->deleteLocalRef(text);
        }).join();
        how = "the picker handed back " + std::string(kPickedPhoto);
        return MoveResult::Done;
    };
    return move;
}

// Plays the story's tasks from `from` up to (not with) `to`, one step each: its talks, its strip, its reward's drops;
// after each the next task on both sides and the task's coins on the client.
void addStoryTasks(std::vector<RoadStep>& steps, int from, int to) {
    // The end is not included: from 11 to 15 gives steps for 11, 12, 13 and 14, and from 16 to 17
    // gives one step. Equal bounds add nothing.
    for (int task = from; task < to; ++task) {
        // The new task id alone does not end a step. A talk pop or the progress strip still on the
        // screen would be in the way of the next task, so both have to be gone. The same test
        // tells the playing move when it may stop.
        const auto done = [task](GameRoad& road) {
            return UserDB::getInstance()->getMainTaskId() == task + 1 && !road.findFirst<GeneralPop>() &&
                   !road.findFirst<TaskProgressBar>();
        };
        // The drops are collected after the task has been played, because they carry the coins the
        // check below counts.
        RoadStep played = step("story task " + std::to_string(task), "HomeScene", done,
                               {playTask("the task's talks and strip", done), collectDrops("the reward's drops")});
        // The note is made inside the loop, so each task's step has its own. The steps run long
        // after the loop has ended, and the shared pointer keeps the note alive for them.
        auto before = std::make_shared<long long>(0);
        played.begin = [before](GameRoad&) { *before = UserDB::getInstance()->getUserData()->getmoney(); };
        played.change.coins = kMoreTaskCoins;
        // The client has these coins before the world does. That is why the check below compares
        // the coins on the client only, while it compares the task id on both sides.
        played.unsent.coins = kMoreTaskCoins; // collected after the completion went up
        // With task 12 both sides have to stand at 13, and a client that noted 500 coins at the
        // begin has to show 560.
        played.keeps = [before, task](GameRoad& road) {
            const standin::WorldData world = road.peers().world().data();
            std::string wrong =
                kept("main task", task + 1, UserDB::getInstance()->getMainTaskId(), world.role.cur_main_task_id());
            const long long coins = UserDB::getInstance()->getUserData()->getmoney();
            if (coins != *before + kMoreTaskCoins)
                wrong += "coins " + std::to_string(coins) + " on the client, " +
                         std::to_string(*before + kMoreTaskCoins) + " expected; ";
            return wrong;
        };
        steps.push_back(played);
    }
}

// The second packages recorded at the world's version: a writable folder an earlier road left behind has them.
bool secondPackagesInPlace(GameRoad& road) {
    // The version comes from the client's key-value store and reads as 0 when nothing was
    // recorded. With the world at version 3, a missing record means an offer is due, and a
    // recorded 3 means the packages are in place.
    return engine::KeyValueStore::getInstance()->getInt(GameManager::useKey(102), 0) >=
           road.peers().world().data().newSecVersion;
}

// The fifteenth task's end offers the second packages; the prompt's OK opens the download scene, which fetches
// them and enters the game again. Where they are in place already the game rightly offers nothing: the steps then
// check that no prompt shows, nothing is fetched and the recorded version stays.
void addSecondPackages(std::vector<RoadStep>& steps) {
    // This is decided once, when the offer's step begins, and read by all three steps. It cannot
    // be asked again later: after the download the recorded version would say "in place" in a run
    // that did fetch the packages.
    auto inPlace = std::make_shared<bool>(false);
    const auto taskDone = [](GameRoad& road) {
        return UserDB::getInstance()->getMainTaskId() == kPackagesTask && !road.findFirst<GeneralPop>() &&
               !road.findFirst<TaskProgressBar>();
    };
    // The step has two good endings. Where the packages are missing the prompt has to show, and
    // where they are in place no prompt may show. Either way the fifteenth task has to be finished
    // first, with its pop and strip gone.
    const auto offered = [inPlace, taskDone](GameRoad& road) {
        return taskDone(road) && (*inPlace ? !road.findFirst<AlertPop>() : road.findFirst<AlertPop>() != nullptr);
    };
    RoadStep prompt = step("second packages offered", "AlertPop", offered,
                           {playTask("the fifteenth task's talks and strip", offered)});
    // The choice has to be noted before the task is played, because the condition of this step
    // already depends on it.
    prompt.begin = [inPlace](GameRoad& road) { *inPlace = secondPackagesInPlace(road); };
    // The prompt is meant to be still open when the step ends; the next step's first move answers
    // it.
    prompt.alertLeftOpen = true;
    steps.push_back(prompt);
    auto httpBefore = std::make_shared<size_t>(0);
    // Without the offer the fifteenth task's drops still lie on the street (the download would have left them): the
    // player collects them.
    RoadMove accept = answerAlert(1);
    // The offer's step does not collect drops as the other story steps do, so this move stands
    // ready for the case where no download clears the street.
    RoadMove collect = collectDrops("the fifteenth task's drops");
    // One move stands for two, because the step list is built before anyone knows which case will
    // come. The choice is made when the move runs, and it carries the name of the accepting move
    // in both cases.
    RoadMove acceptOffer{accept.what, [inPlace, accept, collect](GameRoad& road, std::string& how) {
                             if (!*inPlace)
                                 return accept.run(road, how);
                             // The collecting move runs first and writes its own account into how;
                             // the reason for the missing offer is then put in front of it. The
                             // result is handed on as it is, so a Wait from the collecting still
                             // counts as a Wait.
                             const MoveResult result = collect.run(road, how);
                             how = "no offer: the second packages are in place; " + how;
                             return result;
                         }};
    // Accepting the offer leads to the download scene. Without an offer the player just stays at
    // home, so the condition asks for a different scene in each case.
    RoadStep download = step(
        "in-game download", "LoadResScene",
        [inPlace](GameRoad& road) { return *inPlace ? running<HomeScene>()(road) : running<LoadResScene>()(road); },
        {acceptOffer}, 0);
    // The number of requests is noted before the prompt is answered, so that the download's own
    // requests all come after the mark.
    download.begin = [httpBefore](GameRoad& road) { *httpBefore = road.peers().http().requestCount(); };
    download.randomDrops = true; // the drops collected where no offer came
    steps.push_back(download);
    // This step has no moves: it only waits for the home scene. After a download that is the
    // second entry into the game; without one the home scene is already there.
    RoadStep installed = step("second packages installed", "HomeScene", running<HomeScene>());
    installed.keeps = [httpBefore, inPlace](GameRoad& road) {
        const std::vector<loopback::HttpRecord> requests = road.peers().http().requests();
        bool fetched = false;
        // Earlier requests are skipped, because only the ones made since the offer was answered
        // count. With 12 requests noted the loop starts at index 12, which is the thirteenth.
        for (size_t i = *httpBefore; i < requests.size(); ++i)
            fetched = fetched || requests[i].path == "/res/second_1.zip";
        std::string wrong;
        // Fetching has to be the exact opposite of being in place, so both mistakes are caught: a
        // package fetched though it was there, and one not fetched though it was missing.
        if (fetched != !*inPlace)
            wrong = *inPlace ? "the second package was fetched again; " : "the second package was not fetched; ";
        const int version = engine::KeyValueStore::getInstance()->getInt(GameManager::useKey(102), 0);
        if (version != road.peers().world().data().newSecVersion)
            wrong += "second packages of version " + std::to_string(version) + " recorded; ";
        return wrong;
    };
    steps.push_back(installed);
}

// Home from the chat window, by its close button.
RoadStep homeFromChat(std::string name) {
    // The window is searched anew on each call, because it is gone once the close button has
    // worked and a kept pointer would then point to nothing valid.
    const auto chatWindow = [](GameRoad& road) { return road.findFirst<ChatViewPop>(); };
    // The step ends only when the home scene is the layer and the chat window has left it. The
    // close button is told from the window's other buttons by its tag, and the cast skips nodes
    // that are no buttons.
    return step(std::move(name), "HomeScene",
                [chatWindow](GameRoad& road) { return road.layerAs<HomeScene>() && !chatWindow(road); },
                {tap("the chat window's close button", [chatWindow](GameRoad& road) -> engine::Node* {
                    ChatViewPop* pop = chatWindow(road);
                    return pop ? road.findIn(pop,
                                             [](engine::Node* n) {
                                                 return dynamic_cast<BaseButton*>(n) &&
                                                        n->getTag() == ChatViewPop::kCloseTag;
                                             })
                               : nullptr;
                })});
}

// The windows opened here start from the home scene's bars and are closed again before the next
// part begins. The order matters for the later ones: the story tasks between them unlock the
// buttons they tap.
void addSocialSteps(std::vector<RoadStep>& steps) {
    // The player card from the top bar's player panel.
    const auto card = [](GameRoad& road) { return road.findFirst<BadgePop>(); };
    // An open card is not enough. The step waits until the profile has been applied to it, because
    // the next step types a signature into this card and saves it.
    steps.push_back(step("player card", "BadgePop",
                         [card](GameRoad& road) {
                             BadgePop* pop = card(road);
                             return pop && pop->isProfileApplied();
                         },
                         {tap("the top bar's player panel", [](GameRoad& road) -> engine::Node* {
                             TopBar* bar = road.findFirst<TopBar>();
                             // The panel is recognised by the picture behind the button, by its
                             // sprite frame name. The background is tested for null before its
                             // name is read. If that picture is renamed, this finder has to
                             // follow.
                             return bar ? road.findIn(bar,
                                                      [](engine::Node* n) {
                                                          auto* b = dynamic_cast<BaseButton*>(n);
                                                          return b && b->getButtonSpriteBg() &&
                                                                 b->getButtonSpriteBg()->getSpriteFrameName() ==
                                                                     "xinxin_bg.png";
                                                      })
                                        : nullptr;
                         })}));
    // The order of the moves is fixed: edit, type the signature, save. The step ends on the
    // world's answer to the save, so the checks that follow look at data the world has already
    // handled.
    RoadStep edited = step("profile edited", "BadgePop",
                           [](GameRoad& road) { return road.repliedInStep(HandlerGame::kChangePlayerInfoCmdId); },
                           {tap("the card's edit button",
                                [card](GameRoad& road) -> engine::Node* {
                                    BadgePop* pop = card(road);
                                    return pop ? pop->getEditButton() : nullptr;
                                }),
                            typeInto(
                                "the signature",
                                [card](GameRoad& road) -> engine::EditBox* {
                                    BadgePop* pop = card(road);
                                    return pop && pop->getSignBox() ? pop->getSignBox()->getEditBox() : nullptr;
                                },
                                kSignature),
                            tap("the card's save button", [card](GameRoad& road) -> engine::Node* {
                                BadgePop* pop = card(road);
                                return pop ? pop->getSaveButton() : nullptr;
                            })});
    edited.keeps = [card](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        // The profiles are kept by number while the uid is text, hence std::stoll, which throws if
        // the text is no number. The iterator points into the local copy of the world, so that
        // copy has to stay in scope while it is used.
        const auto own = world.profiles.find(std::stoll(world.uId));
        std::string wrong;
        if (own == world.profiles.end() || own->second.sign() != kSignature)
            wrong += "the world keeps another signature; ";
        BadgePop* pop = card(road);
        if (!pop || pop->getSignBox()->getValue() != kSignature)
            wrong += "the card shows another signature; ";
        return wrong;
    };
    steps.push_back(edited);
    // The condition asks for exactly one thumbnail, and the check below for exactly one address in
    // the world. Both count on a player who had no photo when the step began.
    RoadStep added =
        step("photo added", "BadgePop",
             [card](GameRoad& road) {
                 BadgePop* pop = card(road);
                 return pop && pop->getPhotoWall() && pop->getPhotoWall()->getThumbnails().size() == 1;
             },
             {tap("the photo wall's add item",
                  [card](GameRoad& road) -> engine::Node* {
                      // The add item is found by its node name alone, with no test for a button.
                      // The picker's move comes second, as it waits for the state this tap brings
                      // about.
                      BadgePop* pop = card(road);
                      return pop && pop->getPhotoWall()
                                 ? road.findIn(pop->getPhotoWall(),
                                               [](engine::Node* n) { return n->getName() == PhotoWall::kAddItemName; })
                                 : nullptr;
                  }),
              pickPhoto()});
    added.keeps = [](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        const auto own = world.profiles.find(std::stoll(world.uId));
        return own != world.profiles.end() && own->second.photourls_size() == 1
                   ? std::string()
                   : std::string("the world lists no photo of the player");
    };
    steps.push_back(added);
    const auto viewer = [](GameRoad& road) { return road.findFirst<Photo>(); };
    // The viewer has to report itself shown; its mere presence in the scene does not end the step.
    steps.push_back(step("photo viewed", "Photo",
                         [viewer](GameRoad& road) {
                             Photo* photo = viewer(road);
                             return photo && photo->isShown();
                         },
                         {tap("the photo's thumbnail", [card](GameRoad& road) -> engine::Node* {
                             BadgePop* pop = card(road);
                             PhotoWall* wall = pop ? pop->getPhotoWall() : nullptr;
                             // The search goes through the wall's table only, so a button outside
                             // the table that also has tag 0 is not picked. With just one photo on
                             // the wall, tag 0 is the one wanted.
                             return wall && wall->getTableView()
                                        ? road.findIn(wall->getTableView(),
                                                      [](engine::Node* n) {
                                                          return dynamic_cast<BaseButton*>(n) && n->getTag() == 0;
                                                      })
                                        : nullptr;
                         })}));
    // Closing the viewer has to leave the card open beneath it, and so both are asked: the viewer
    // gone and the card still found. The medals step goes on from that card.
    steps.push_back(step("card from the photo", "BadgePop",
                         [viewer, card](GameRoad& road) { return !viewer(road) && card(road); },
                         {tap("the viewer's close button", [viewer](GameRoad& road) -> engine::Node* {
                             Photo* photo = viewer(road);
                             return photo ? photo->getCloseButton() : nullptr;
                         })}));
    // The tabs are counted from 0, so index 1 is the second one, both in the tap and in the
    // condition.
    steps.push_back(step("medals", "BadgePop",
                         [card](GameRoad& road) {
                             BadgePop* pop = card(road);
                             return pop && pop->getSelectedTab() == 1;
                         },
                         {tap("the card's second medal tab", [card](GameRoad& road) -> engine::Node* {
                             BadgePop* pop = card(road);
                             return pop ? pop->getMedalTab(1) : nullptr;
                         })}));
    steps.push_back(step("home from the card", "HomeScene",
                         [card](GameRoad& road) { return road.layerAs<HomeScene>() && !card(road); },
                         {tap("the card's close button", [card](GameRoad& road) -> engine::Node* {
                             BadgePop* pop = card(road);
                             return pop ? pop->getCloseButton() : nullptr;
                         })}));

    // A friend found by the chat window's search and added.
    const auto chatWindow = [](GameRoad& road) { return road.findFirst<ChatViewPop>(); };
    // The layer can exist while it is hidden, so it is handed out only when it can really be seen.
    // The finders and conditions built on this therefore get null until the search is open.
    const auto search = [chatWindow](GameRoad& road) -> SearchFriendLayer* {
        ChatViewPop* pop = chatWindow(road);
        SearchFriendLayer* layer = pop ? pop->getSearchFriendLayer() : nullptr;
        return layer && layer->isEffectivelyVisible() ? layer : nullptr;
    };
    // Two taps make up this step: the first opens the chat window and the second, looked up inside
    // that window, opens the search.
    steps.push_back(step("friend search", "ChatViewPop", [search](GameRoad& road) { return search(road) != nullptr; },
                         {tap("the top bar's chat button",
                              [](GameRoad& road) -> engine::Node* {
                                  TopBar* bar = road.findFirst<TopBar>();
                                  return bar ? bar->getChatButton() : nullptr;
                              }),
                          tap("the chat window's search button", [chatWindow](GameRoad& road) -> engine::Node* {
                              ChatViewPop* pop = chatWindow(road);
                              return pop ? road.findIn(pop,
                                                       [](engine::Node* n) {
                                                           return dynamic_cast<BaseButton*>(n) &&
                                                                  n->getTag() == ChatViewPop::kSearchTag;
                                                       })
                                         : nullptr;
                          })}));
    // The found player and the add button are both asked for, because the next step taps that
    // button. The uid is typed as text, "1002".
    steps.push_back(step("player found", "ChatViewPop",
                         [search](GameRoad& road) {
                             SearchFriendLayer* layer = search(road);
                             return layer && layer->getFoundPlayer() && layer->getAddButton();
                         },
                         {typeInto(
                              "the search box",
                              [search](GameRoad& road) -> engine::EditBox* {
                                  SearchFriendLayer* layer = search(road);
                                  return layer ? layer->getEditBox() : nullptr;
                              },
                              std::to_string(kSearchedUid)),
                          tap("the search's find button", [search](GameRoad& road) -> engine::Node* {
                              SearchFriendLayer* layer = search(road);
                              return layer ? layer->getSearchButton() : nullptr;
                          })}));
    // The step ends on the world's answer, so the check below reads a list of friends that already
    // reflects the request.
    RoadStep friendAdded = step("friend added", "ChatViewPop",
                                [](GameRoad& road) { return road.repliedInStep(HandlerGame::kAddFriendCmdId); },
                                {tap("the found player's add button", [search](GameRoad& road) -> engine::Node* {
                                    SearchFriendLayer* layer = search(road);
                                    return layer ? layer->getAddButton() : nullptr;
                                })});
    // The world keeps the friendship; the client's list takes a player friend with the next friend list (the next
    // login: the returning day checks it).
    friendAdded.keeps = [](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        // A friend counts only if uid and friend type both match in the same record. A record with
        // the right uid but another type is reported as missing.
        return std::any_of(
                   world.friends.begin(), world.friends.end(),
                   [](const protodata::PlayerDataPro& f) { return f.uid() == kSearchedUid && f.friendtype() == 2; })
                   ? std::string()
                   : std::string("the world has no such friend");
    };
    steps.push_back(friendAdded);
    steps.push_back(homeFromChat("home from the search"));

    // The story on to where the phone book is played (the ninth task unlocked it).
    addStoryTasks(steps, kFirstMoreTask, kPhoneTask);

    // The phone book, the rankings and the social panel from the bottom bar, once the story unlocks them.
    const auto phone = [](GameRoad& road) { return road.findFirst<PhonePop>(); };
    // The lookup has to be null before the tap for this step to mean anything, which the closing
    // steps before it take care of.
    RoadStep book = step("phone book", "PhonePop", [phone](GameRoad& road) { return phone(road) != nullptr; },
                         {tap("the bottom bar's phone button", [](GameRoad& road) -> engine::Node* {
                             BottomBar* bar = road.findFirst<BottomBar>();
                             return bar ? bar->getPhoneButton() : nullptr;
                         })});
    // The function that decides on the lock is set apart from the finder, so a button that exists
    // but is not yet enabled is reported with its reason and not just tapped in vain.
    book.blockedBy = lockedUntil([](BottomBar* bar) { return bar->getPhoneButton(); }, "with the story's ninth task");
    steps.push_back(book);
    RoadStep bookClosed =
        step("home from the phone book", "HomeScene",
             [phone](GameRoad& road) { return road.layerAs<HomeScene>() && !phone(road); },
             {tap("the phone book's close button", [phone](GameRoad& road) { return closeOf(road, phone(road)); })});
    // The closing step takes the same lock as the opening one. If the book could not be opened
    // there is nothing to close, and the step is held back for the same reason.
    bookClosed.blockedBy = book.blockedBy;
    steps.push_back(bookClosed);
    // The story on: the second packages on the way, then the task that unlocks the rankings.
    addStoryTasks(steps, kPhoneTask, kPackagesTask - 1);
    // This plays the fifteenth task itself. The run above ends with the fourteenth and the run
    // below plays the sixteenth, so together they cover 11 to 16 without a gap or a repeat.
    addSecondPackages(steps);
    addStoryTasks(steps, kPackagesTask, kRankTask);

    const auto ranks = [](GameRoad& road) { return road.findFirst<RankPop>(); };
    // The pop can be open before its list has come, so the step also waits for the world's answer
    // to the rankings request.
    RoadStep rankings = step("rankings", "RankPop",
                             [ranks](GameRoad& road) {
                                 RankPop* pop = ranks(road);
                                 return pop && road.repliedInStep(HandlerGame::kRankCmdId);
                             },
                             {tap("the bottom bar's rankings button", [](GameRoad& road) -> engine::Node* {
                                 BottomBar* bar = road.findFirst<BottomBar>();
                                 return bar ? bar->getRankButton() : nullptr;
                             })});
    // The sixteenth task has to be finished for this button, which is why the last run of story
    // steps stands before this one.
    rankings.blockedBy =
        lockedUntil([](BottomBar* bar) { return bar->getRankButton(); }, "after the story's 16th task");
    steps.push_back(rankings);
    RoadStep ranksClosed = step("home from the rankings", "HomeScene",
                                [ranks](GameRoad& road) { return road.layerAs<HomeScene>() && !ranks(road); },
                                {tap("the rankings' close button", [ranks](GameRoad& road) -> engine::Node* {
                                    RankPop* pop = ranks(road);
                                    return pop ? pop->getCloseButton() : nullptr;
                                })});
    ranksClosed.blockedBy = rankings.blockedBy;
    steps.push_back(ranksClosed);
    // The social panel: the goals pop, switched to its achievements tab.
    const auto panel = [](GameRoad& road) -> TaskPop* {
        // The panel is asked from the bottom bar and not searched for in the scene, so without a
        // bar there is no panel either. The closing step takes a null here as closed.
        BottomBar* bar = road.findFirst<BottomBar>();
        return bar ? bar->getTaskPop() : nullptr;
    };
    // An open pop does not end the step. The table has to show the data type 7, which the tap on
    // tab 1 is there to bring.
    RoadStep social = step("social panel", "TaskPop",
                           [panel](GameRoad& road) {
                               TaskPop* pop = panel(road);
                               return pop && pop->getCurTableDataType() == 7;
                           },
                           {tap("the bottom bar's goals button",
                                [](GameRoad& road) -> engine::Node* {
                                    BottomBar* bar = road.findFirst<BottomBar>();
                                    return bar ? bar->getTaskButton() : nullptr;
                                }),
                            tap("the panel's achievements tab", [panel](GameRoad& road) -> engine::Node* {
                                TaskPop* pop = panel(road);
                                return pop ? pop->getTab(1) : nullptr;
                            })});
    social.blockedBy = lockedUntil([](BottomBar* bar) { return bar->getTaskButton(); }, "with the story's sixth task");
    steps.push_back(social);
    RoadStep socialClosed = step("home from the social panel", "HomeScene",
                                 [panel](GameRoad& road) { return road.layerAs<HomeScene>() && !panel(road); },
                                 {tap("the panel's close button", [panel](GameRoad& road) -> engine::Node* {
                                     TaskPop* pop = panel(road);
                                     // The close tag is defined in InterflowPop, not in TaskPop,
                                     // so a change of that constant reaches this finder as well.
                                     return pop ? road.findIn(pop,
                                                              [](engine::Node* n) {
                                                                  return dynamic_cast<BaseButton*>(n) &&
                                                                         n->getTag() == InterflowPop::kCloseTag;
                                                              })
                                                : nullptr;
                                 })});
    socialClosed.blockedBy = social.blockedBy;
    steps.push_back(socialClosed);
}

// The IM library's private texts sent so far, in the order sent.
std::vector<platform::VoiceSend> privateTexts() {
    // The list covers everything sent since the library began recording, not only the present
    // step. The checks that ask for exactly two texts therefore count on no private text having
    // been sent before this chapter's first message.
    return platform::VoiceSdk::sendsOf(platform::yvcmd::kPrivateModule, platform::yvcmd::kPrivateText);
}

// A second message to the same friend: the library takes both in order, the conversation shows the player's two
// messages one under the other (the first on top), each with its own text once the library has echoed it, and the
// friend's conversation keeps them newest first.
void addSecondMessage(std::vector<RoadStep>& steps) {
    const auto view = [](GameRoad& road) -> ChatRoomScene* {
        ChatViewPop* pop = road.findFirst<ChatViewPop>();
        return pop ? pop->getChatRoomScene() : nullptr;
    };
    // Three things have to come together: the library has taken two texts, the conversation shows
    // two cells, and no text is still pending. The last one holds back the check until the library
    // has echoed both messages, when the cells carry their final text.
    const auto shown = [view](GameRoad& road) {
        ChatRoomScene* room = view(road);
        return privateTexts().size() == 2 && room && room->getCellMap().size() == 2 && room->getPendingTexts().empty();
    };
    RoadStep second = step("second chat message", "ChatViewPop", shown,
                           {typeInto(
                                "the message field",
                                [view](GameRoad& road) -> engine::EditBox* {
                                    ChatRoomScene* room = view(road);
                                    return room ? room->getEditBox() : nullptr;
                                },
                                kSecondChatText),
                            tap("the send button", [view](GameRoad& road) -> engine::Node* {
                                ChatRoomScene* room = view(road);
                                return room ? room->getSendButton() : nullptr;
                            })});
    // The step's condition has already counted two texts and two cells and found the room, so the
    // check uses sent[0], sent[1] and the room without asking again. It stops at the first
    // finding, as the later comparisons build on the earlier ones.
    second.keeps = [view](GameRoad& road) -> std::string {
        const std::vector<platform::VoiceSend> sent = privateTexts();
        const std::vector<std::string> texts{kChatText, kSecondChatText};
        for (size_t i = 0; i < texts.size(); ++i) {
            // Field 2 of the request is compared as the text and field 1, further down, as the
            // friend it goes to. Comparing by position also proves the order: two right texts sent
            // the wrong way round fail at the first.
            if (sent[i].request.getString(2) != texts[i])
                return "the library's text " + std::to_string(i + 1) + " is \"" + sent[i].request.getString(2) +
                       "\", \"" + texts[i] + "\" expected";
        }
        if (sent[0].request.getUint32(1) != sent[1].request.getUint32(1))
            return std::string("the two texts went to different friends");
        const std::map<int, InfoCell*>& cells = view(road)->getCellMap();
        // The cells are looked up by the keys 0 and 1, the order of the messages. at() throws if
        // the two cells are stored under other keys, where operator[] could not be used on a const
        // map at all.
        for (size_t i = 0; i < texts.size(); ++i) {
            const InfoCell* cell = cells.at(static_cast<int>(i));
            // The type of the cell is checked along with its text, because the same words shown as
            // the friend's message would be wrong too.
            if (cell->getInfoType() != InfoType_Own || cell->getInfo().text != texts[i])
                return "the conversation's message " + std::to_string(i + 1) + " reads \"" + cell->getInfo().text +
                       "\" (" + (cell->getInfoType() == InfoType_Own ? "own" : "another's") + "), the player's \"" +
                       texts[i] + "\" expected";
        }
        // Heights grow upwards in the engine, so the lower message has the smaller y. With the
        // first at 300 and the second at 200 the check passes; equal heights count as wrong, since
        // the messages would lie on each other.
        if (cells.at(1)->getPositionY() >= cells.at(0)->getPositionY())
            return std::string("the second message does not stand under the first");
        const std::vector<ChatMsgInfo> conversation = ManagerFriendChat::getInstance()->getCurChatP2PMsgVec();
        // The conversation is stored the other way round from the cells: index 0 holds the second
        // message and index 1 the first. The size is tested first, so neither index is read from a
        // shorter list.
        if (conversation.size() != 2 || conversation[0].text != kSecondChatText || conversation[1].text != kChatText)
            return "the friend's conversation holds " + std::to_string(conversation.size()) +
                   " messages, the second and the first expected (newest first)";
        return std::string();
    };
    steps.push_back(second);
}

// The chat comes first and its window stays open for the second message. The mail box and the rest
// follow from the home scene, and the story tasks come late, inside the social steps.
std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    const auto chatWindow = [](GameRoad& road) { return road.findFirst<ChatViewPop>(); };
    steps.push_back(step("chat", "ChatViewPop", [chatWindow](GameRoad& road) { return chatWindow(road) != nullptr; },
                         {tap("the top bar's chat button", [](GameRoad& road) -> engine::Node* {
                             TopBar* bar = road.findFirst<TopBar>();
                             return bar ? bar->getChatButton() : nullptr;
                         })}));
    // One recorded private text is enough here, and the next step then counts up to two. The moves
    // depend on each other: the friends tab shows the list, the tapped friend opens the
    // conversation, and only then are there a message field and a send button.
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
                   // The place in the friend list is also the index of the table's cell, so
                   // friends without an IM id are skipped but still counted. If the third friend
                   // is the first with an id, the cell at index 2 is tapped.
                   for (size_t i = 0; i < friends.size(); ++i) {
                       if (!friends[i] || friends[i]->yyuid() < 1)
                           continue;
                       // The table may have no cell for this row yet. The finder then reports no
                       // point and does not go on to a later friend, so it stays with the first
                       // one that has an id. The point is given in the cell's own coordinates and
                       // turned into those of the world.
                       engine::TableViewCell* cell = list->getTable()->cellAtIndex(static_cast<ssize_t>(i));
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
    // The second message needs the conversation the first one opened, so it has to come before the
    // window is closed.
    addSecondMessage(steps);
    steps.push_back(homeFromChat("home from the chat"));
    const auto mailBox = [](GameRoad& road) { return road.findFirst<EmailPop>(); };
    // One finder serves the scrolling and the tap, so both mean the same button. It asks for
    // visibility because a button with this tag may exist in the scene without being shown.
    const Finder mailButton = [](GameRoad& road) -> engine::Node* {
        return road.findInScene([](engine::Node* n) {
            return dynamic_cast<BaseButton*>(n) && n->getTag() == SceneryNode::kEmailTag && n->isEffectivelyVisible();
        });
    };
    // The box stands on the street and may lie outside the screen, so the street is scrolled to it
    // before the tap.
    steps.push_back(step("mail box", "EmailPop", [mailBox](GameRoad& road) { return mailBox(road) != nullptr; },
                         {scrollTo("the street's mail box", mailButton), tap("the street's mail box", mailButton)}));
    RoadStep gift = step("mail with a gift", "EmailPop",
                         [](GameRoad& road) { return road.repliedInStep(HandlerGame::kMailGiftCmdId); },
                         {tap("the mail box's tab of reward mails",
                              [mailBox](GameRoad& road) -> engine::Node* {
                                  EmailPop* box = mailBox(road);
                                  return box ? box->getTabButton(EmailPop::Tab_Rewards) : nullptr;
                              }),
                          tap("the first reward mail's receive button", [mailBox](GameRoad& road) -> engine::Node* {
                              EmailPop* box = mailBox(road);
                              // The receive button is known by the picture behind it. The first
                              // match in the box is taken, and the check below expects it to
                              // belong to the mail kRewardMail.
                              return box ? road.findIn(box,
                                                       [](engine::Node* n) {
                                                           auto* button = dynamic_cast<BaseButton*>(n);
                                                           return button && button->getButtonSpriteBg() &&
                                                                  button->getButtonSpriteBg()->getSpriteFrameName() ==
                                                                      "email_receive.png";
                                                       })
                                         : nullptr;
                          })});
    // The reward mail's coins and furniture reach both sides once, and the world marks the mail received.
    auto coinsBefore = std::make_shared<int>(0);
    // The coins are noted before the mail is opened. A gift paid out twice then shows as 60 more
    // coins instead of 30 and fails.
    gift.begin = [coinsBefore](GameRoad&) { *coinsBefore = UserDB::getInstance()->getUserData()->getmoney(); };
    gift.change.coins = kRewardMailCoins;
    gift.keeps = [coinsBefore](GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        std::string wrong;
        for (const standin::WorldData::Mail& mail : world.mails) {
            // Other mails are passed over; only the reward mail has to carry the received mark.
            if (mail.mail.mailid() == kRewardMail && mail.mail.havereceive() != 1)
                wrong += "the world has the reward mail unreceived; ";
        }
        const int client = UserDB::getInstance()->getUserData()->getmoney();
        if (client != *coinsBefore + kRewardMailCoins)
            wrong += "client coins " + std::to_string(client) + ", not " +
                     std::to_string(*coinsBefore + kRewardMailCoins) + "; ";
        // The world is compared with the client's actual coins and not with the expected sum. If
        // both are off by the same amount, only the client's line above reports it.
        if (world.role.money() != client)
            wrong += "world coins " + std::to_string(world.role.money()) + ", client " + std::to_string(client) + "; ";
        // The furnishing bar lists what the player has; the role record carries it to the world.
        const std::vector<int> has = UserDB::getInstance()->getFurnitureHave();
        // The table has to turn up in three places: the client's list of furniture, the client's
        // role record, and the world's role. Each has its own message, so a failure tells how far
        // the gift came.
        if (std::find(has.begin(), has.end(), kRewardMailFurniture) == has.end())
            wrong += "the client does not have the oak table; ";
        if (!listed(UserDB::getInstance()->getUserData()->getfurnitureOwned(), kRewardMailFurniture))
            wrong += "the client's role does not own the oak table; ";
        if (!listed(world.role.furnitureowned(), kRewardMailFurniture))
            wrong += "the world does not own the oak table (\"" + world.role.furnitureowned() + "\"); ";
        return wrong;
    };
    steps.push_back(gift);
    steps.push_back(step("home from the mail box", "HomeScene",
                         [mailBox](GameRoad& road) { return road.layerAs<HomeScene>() && !mailBox(road); },
                         {tap("the mail box's close button", [mailBox](GameRoad& road) -> engine::Node* {
                             EmailPop* box = mailBox(road);
                             return box ? box->getCloseButton() : nullptr;
                         })}));
    // These steps start from the home scene, which the closing of the mail box has just brought
    // back.
    addSocialSteps(steps);
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The story's tasks after the tenth, on Maple Street as the sixth: Ada's start talk on place 1 (content
        // talk 4), Ben's talk on place 2 (talk 5).
        for (int id = kFirstMoreTask; id <= kLastTask; ++id) {
            // Tasks 11 to 16 are made alike and differ only in id and title, each with a start
            // talk and one further talk to play.
            protodata::TaskDataPro task;
            task.set_taskid(id);
            task.set_title("Day " + std::to_string(id));
            task.set_startdata("10,1:1@4");
            // The reward text comes out as "r60", from the constant the story steps use for their
            // coin check.
            task.set_reward("r" + std::to_string(kMoreTaskCoins));
            protodata::ItemDataPro* talk = task.add_itemdata();
            // The item ids come from the task's own id, so they stay apart from each other: task
            // 11 gets 111 and task 16 gets 161.
            talk->set_taskid(id * 10 + 1);
            talk->set_tasktype(1);
            talk->set_taskdata("10,2:2@5");
            talk->set_des("Talk to Ben");
            data.tasks.push_back(task);
        }
        // The total has to reach the last task made above. The two share kLastTask, so a longer
        // story needs only that constant changed.
        data.rules.set_tasktotal(kLastTask);
        // The reward mail gives a piece of furniture besides its coins, named in its reward string as the coins.
        for (standin::WorldData::Mail& mail : data.mails) {
            if (mail.mail.mailid() != kRewardMail)
                continue;
            // The gift is written down twice, as the mail's furniture and in the reward text, and
            // the two have to name the same piece. With 30 coins the text reads "30,0,0,null,3".
            mail.furniture = {kRewardMailFurniture};
            mail.mail.set_rewardstr(std::to_string(mail.money) + ",0,0,null," + std::to_string(kRewardMailFurniture));
        }
        // The player friends chat over the IM library: they carry its ids.
        for (protodata::PlayerDataPro& record : data.friends) {
            // Only records with a uid from 1000 on get an IM id, so a friend 1003 becomes 51003
            // and the others stay as they were. The chat step looks for the first friend with such
            // an id and would find none without this.
            if (record.uid() >= 1000)
                record.set_yyuid(kImIdBase + static_cast<int>(record.uid()));
        }
    });
}

} // namespace

// The IM library logs the player in and enters the world room, has no history and no offline messages, and takes
// every private text.
void prepareDevice() {
    // The player's IM id is 50000 + 1001 = 51001, made in the same way as the friends' ids in
    // prepare.
    platform::VoiceScript::login(0, kImIdBase + 1001);
    platform::VoiceScript::history({});
    platform::VoiceScript::offline({});
    // The echo is what empties the list of pending texts. Without it the second message's step
    // would never see its condition met.
    platform::VoiceScript::privateSendEcho(0);
}

// The list names the chapters this one builds on, by the ids they give themselves. makeSteps and
// prepare are this file's own: the unnamed namespace keeps them apart from the functions of the
// same name in the shops chapter.
RoadChapter socialChapter() {
    // The eleventh task's figures stand on the street once it is entered again after the tenth task: the shops
    // chapter's way back from the wardrobe does that.
    return RoadChapter{"social", "Social", {"story", "scenery", "shops"}, makeSteps, prepare};
}

} // namespace player
