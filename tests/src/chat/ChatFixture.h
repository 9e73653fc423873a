#pragma once
// The chat on the engine harness: the packaged text database, the player's record, and the voice/IM library
// substitute driven by the test (`VoiceSdk`, `VoiceScript`). `settle` lets every queued library result through
// the service's callback and then drains the engine queue, until both are quiet (a closure may send a command
// whose answer comes back on the library's thread).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/testing/EngineTest.h"
#include "platform/voice/VoiceScript.h"
#include "platform/voice/VoiceSdk.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/chat/ManagerChat.h"
#include "src/chat/ManagerFriendChat.h"
#include "src/res/ResPathManager.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "tests/support/TestFolder.h"

namespace chat_test {

using platform::VoiceRecord;
using platform::VoiceScript;
using platform::VoiceSdk;
using platform::VoiceSend;
namespace yvcmd = platform::yvcmd;

constexpr int kOwnRoleId = 77;
constexpr int kOwnImId = 5000;
constexpr int kServerId = 3;

// Records every listener call, as short texts.
struct RecordingListener : ManagerChat::ChatInfoListener {
    std::vector<ChatMsgInfo> newMessages;
    std::vector<int> ownFlags;
    std::vector<std::vector<ChatMsgInfo>> lists;
    std::vector<ChatMsgInfo> failed;
    int playEnds = 0;

    void onReceiveNewMsgInfo(ChatMsgInfo info, int own) override {
        newMessages.push_back(info);
        ownFlags.push_back(own);
    }
    void onReceiveHistoryMsgInfo(std::vector<ChatMsgInfo> list) override { lists.push_back(list); }
    void onPlayVoiceEnd() override { ++playEnds; }
    void onSendMsgFailed(ChatMsgInfo info, ChatSourceType source) override {
        (void)source;
        failed.push_back(info);
    }
};

class ChatTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath() + "textDB.db3"));
        ResPathManager::getInstance()->setDBVersion("1");
        UserData* user = UserDB::getInstance()->getUserData(0);
        user->setRoleId(kOwnRoleId);
        user->setname("Mia");
        ClientInfoDB::getInstance()->setserverIdBefore(kServerId);
    }

    // Lets the library's results and the engine's closures run until nothing is left.
    void settle() {
        for (int round = 0; round < 20; ++round) {
            VoiceSdk::waitIdle();
            if (engine::EngineQueue::pending() == 0)
                return;
            drainQueue();
        }
        ADD_FAILURE() << "chat did not settle";
    }

    // Starts the library and logs in as the login flow does, entering the room.
    void loginToRoom(int imId = kOwnImId) {
        VoiceScript::login(0, imId);
        ManagerChat* chat = ManagerChat::getInstance();
        ASSERT_EQ(chat->chatSdkInit(), 0);
        chat->loginChat(std::to_string(kOwnRoleId), "Mia", "chat-7");
        settle();
    }

    // A result delivered by the library, then settled.
    void deliver(int module, int cmd, const VoiceRecord& record) {
        VoiceSdk::deliver(module, cmd, record);
        settle();
    }

    static std::vector<int> indices(const std::vector<ChatMsgInfo>& list) {
        std::vector<int> out;
        for (const ChatMsgInfo& info : list)
            out.push_back(info.index);
        return out;
    }
    static std::vector<std::string> texts(const std::vector<ChatMsgInfo>& list) {
        std::vector<std::string> out;
        for (const ChatMsgInfo& info : list)
            out.push_back(info.text);
        return out;
    }
};

} // namespace chat_test
