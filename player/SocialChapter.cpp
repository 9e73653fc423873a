// Social: a chat message to a friend, the street's mail box with a reward mail's gift.

#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "platform/voice/VoiceScript.h"
#include "platform/voice/VoiceSdk.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/chat/ChatRoomScene.h"
#include "src/chat/ChatViewPop.h"
#include "src/chat/FriendAndRoomLayer.h"
#include "src/home/HomeScene.h"
#include "src/home/TopBar.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryNode.h"
#include "src/social/EmailPop.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"

namespace player {

namespace {

constexpr int kImIdBase = 50000; // a player friend's IM id is this plus the uid
constexpr const char* kChatText = "Hello from the road!";

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    const auto chatWindow = [](GameRoad& road) { return road.findFirst<ChatViewPop>(); };
    steps.push_back(step("chat", "ChatViewPop", [chatWindow](GameRoad& road) { return chatWindow(road) != nullptr; },
                         {tap("the top bar's chat button", [](GameRoad& road) -> engine::Node* {
                             TopBar* bar = road.findFirst<TopBar>();
                             return bar ? bar->getChatButton() : nullptr;
                         })}));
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
                       if (!friends[i] || friends[i]->yyuid() < 1)
                           continue;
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
                              return box ? road.findIn(box,
                                                       [](engine::Node* n) {
                                                           auto* button = dynamic_cast<BaseButton*>(n);
                                                           return button && button->getButtonSpriteBg() &&
                                                                  button->getButtonSpriteBg()->getSpriteFrameName() ==
                                                                      "email_receive.png";
                                                       })
                                         : nullptr;
                          })}));
    steps.push_back(step("home from the mail box", "HomeScene",
                         [mailBox](GameRoad& road) { return road.layerAs<HomeScene>() && !mailBox(road); },
                         {tap("the mail box's close button", [mailBox](GameRoad& road) -> engine::Node* {
                             EmailPop* box = mailBox(road);
                             return box ? box->getCloseButton() : nullptr;
                         })}));
    return steps;
}

void prepare(standin::LoginRoad& peers) {
    peers.world().edit([](standin::WorldData& data) {
        // The player friends chat over the IM library: they carry its ids.
        for (protodata::PlayerDataPro& record : data.friends) {
            if (record.uid() >= 1000)
                record.set_yyuid(kImIdBase + static_cast<int>(record.uid()));
        }
    });
    // The IM library logs the player in and enters the world room, has no history and no offline messages, and
    // takes every private text.
    platform::VoiceScript::login(0, kImIdBase + 1001);
    platform::VoiceScript::history({});
    platform::VoiceScript::offline({});
    platform::VoiceScript::privateSendEcho(0);
}

} // namespace

RoadChapter socialChapter() {
    return RoadChapter{"social", "Social", {}, makeSteps, prepare};
}

} // namespace player
