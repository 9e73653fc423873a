#include "src/chat/ManagerFriendChat.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "platform/voice/YvImSdk.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/chat/ManagerChat.h"
#include "src/chat/SendVoiceInfo.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"

namespace {
const char* const kTag = "ManagerFriendChat";
ManagerFriendChat* g_live = nullptr;

std::string roleIdText() {
    return std::to_string(UserDB::getInstance()->getUserData(0)->getRoleId());
}
} // namespace

ManagerFriendChat* ManagerFriendChat::getInstance() {
    return engine::processSingleton<ManagerFriendChat>();
}

ManagerFriendChat* ManagerFriendChat::getExisting() {
    return g_live;
}

ManagerFriendChat::ManagerFriendChat() {
    g_live = this;
    init();
}

ManagerFriendChat::~ManagerFriendChat() {
    if (g_live == this)
        g_live = nullptr;
}

// ---- listener ----

void ManagerFriendChat::releaseUnReadInfoListener(ChatUnReadInfoListener* listener) {
    if (unreadListener == listener)
        unreadListener = nullptr;
}

void ManagerFriendChat::distributeChatUnReadInfoListener() {
    if (unreadListener)
        unreadListener->onUnReadInfo(getPlayerInfoUnReadNum());
}

// ---- the chosen friend ----

void ManagerFriendChat::setCurPlayerData(std::shared_ptr<protodata::PlayerDataPro> record) {
    curPlayer = std::move(record);
    curChatYYUid = curPlayer ? curPlayer->yyuid() : 0;
}

std::vector<ChatMsgInfo> ManagerFriendChat::getCurChatP2PMsgVec() {
    if (!curPlayer)
        return {};
    return conversations[curPlayer->yyuid()];
}

std::vector<ChatMsgInfo> ManagerFriendChat::getChatMsgVec(int yyuid) const {
    auto it = conversations.find(yyuid);
    return it == conversations.end() ? std::vector<ChatMsgInfo>() : it->second;
}

// ---- sending ----

bool ManagerFriendChat::sendMsgInfo(const std::string& text) {
    ManagerChat* chat = ManagerChat::getInstance();
    chat->createMsg(text, InfoContent_Text);
    yv_record* request = yvpacket_get_parser();
    parser_set_uint32(request, 1, static_cast<uint32_t>(curChatYYUid));
    parser_set_string(request, 2, text.c_str());
    parser_set_string(request, 3, roleIdText().c_str());
    parser_set_string(request, 4, "");
    const int result = YVIM_SendCmd(ManagerChat::kPrivateModule, ManagerChat::kPrivateTextCmd, request);
    if (result != 0) {
        ENGINE_LOGW(kTag, "private text not accepted (%d)", result);
        return false;
    }
    chat->addPendingOwnMsg(ChatSource_Private);
    return true;
}

bool ManagerFriendChat::sendMsgVoiceInfo(SendVoiceInfo* clip) {
    if (!clip)
        return false;
    yv_record* request = yvpacket_get_parser();
    parser_set_integer(request, 1, curChatYYUid);
    parser_set_string(request, 2, clip->filePath.c_str());
    parser_set_integer(request, 3, clip->time);
    parser_set_string(request, 4, clip->recognizeText.c_str());
    parser_set_string(request, 5, roleIdText().c_str());
    parser_set_string(request, 6, "");
    const int result = YVIM_SendCmd(ManagerChat::kPrivateModule, ManagerChat::kPrivateVoiceCmd, request);
    if (result != 0) {
        ENGINE_LOGW(kTag, "private voice not accepted (%d)", result);
        return false;
    }
    ManagerChat::getInstance()->addPendingOwnMsg(ChatSource_Private);
    return true;
}

void ManagerFriendChat::cloudMsgResq(int yyuid, const std::string& source) {
    yv_record* request = yvpacket_get_parser();
    parser_set_string(request, 1, source.c_str());
    parser_set_uint32(request, 2, static_cast<uint32_t>(yyuid));
    parser_set_integer(request, 3, 0);
    parser_set_integer(request, 4, kOfflineCount);
    YVIM_SendCmd(ManagerChat::kCloudModule, ManagerChat::kOfflineRequestCmd, request);
}

void ManagerFriendChat::affirmReceiveInfo(int index, const std::string& source) {
    yv_record* request = yvpacket_get_parser();
    parser_set_integer(request, 1, index);
    parser_set_string(request, 2, source.c_str());
    YVIM_SendCmd(ManagerChat::kCloudModule, ManagerChat::kReadConfirmCmd, request);
}

void ManagerFriendChat::affirmInfoByYYUID(int yyuid, int index, const std::string& source) {
    if (recordOf(yyuid).unReadNum <= 0)
        return;
    setP2PChatIsRead(yyuid, 0);
    affirmReceiveInfo(index, source);
}

// ---- filing ----

void ManagerFriendChat::newChatMsgInfo(const ChatMsgInfo& info, int unused) {
    (void)unused;
    std::vector<ChatMsgInfo>& conversation = conversations[info.peerYYUid];
    conversation.insert(conversation.begin(), info);
    // Only received messages are unread, once, under their partner; not while the window shows that friend.
    if (!info.isPrivate)
        return;
    const bool shown =
        GameManager::getInstance()->getCurOpenChat() && shownChatYYUid != 0 && shownChatYYUid == info.peerYYUid;
    if (!shown)
        setP2PChatIsRead(info.peerYYUid, 1);
}

void ManagerFriendChat::addChatMsgInfo(const ChatMsgInfo& info) {
    const bool p2p = info.offlineSource == kP2PSource;
    if (p2p) {
        std::vector<ChatMsgInfo>& conversation = conversations[info.peerYYUid];
        conversation.insert(conversation.begin(), info);
    }
    auto it = unread.find(info.peerYYUid);
    const int endIndex = it == unread.end() ? 0 : it->second.endIndex;
    if (info.index != endIndex)
        return;
    ManagerChat::getInstance()->setChatInfoVecListener(p2p ? getChatMsgVec(info.peerYYUid)
                                                           : std::vector<ChatMsgInfo>());
}

// ---- unread ----

UnReadChatMsgInfo& ManagerFriendChat::recordOf(int yyuid) {
    auto it = unread.find(yyuid);
    if (it == unread.end()) {
        UnReadChatMsgInfo record;
        record.yyuid = yyuid;
        it = unread.emplace(yyuid, record).first;
    }
    return it->second;
}

void ManagerFriendChat::setP2PChatIsRead(int yyuid, int amount) {
    UnReadChatMsgInfo& record = recordOf(yyuid);
    if (amount < 1)
        record.unReadNum = amount;
    else
        record.unReadNum += amount;
    distributeChatUnReadInfoListener();
}

void ManagerFriendChat::setP2PInfoStatue(int yyuid, const UnReadChatMsgInfo& record) {
    unread[yyuid] = record;
}

bool ManagerFriendChat::getHaveUnReadNews(int yyuid) {
    return recordOf(yyuid).unReadNum > 0;
}

int ManagerFriendChat::getPlayerInfoUnReadNum() const {
    for (const auto& entry : unread) {
        if (entry.second.unReadNum > 0)
            return 1;
    }
    return 0;
}

UnReadChatMsgInfo ManagerFriendChat::getUnReadInfo(int yyuid) const {
    auto it = unread.find(yyuid);
    if (it != unread.end())
        return it->second;
    UnReadChatMsgInfo record;
    record.yyuid = yyuid;
    return record;
}

std::string ManagerFriendChat::getCurService() const {
    return "[" + std::to_string(ClientInfoDB::getInstance()->getserverIdBefore()) +
           TextDB::getInstance()->getStringById(ManagerChat::kServerTagText) + "]";
}
