// The chat library's results on their way to the open chat window: the input is a list of results, each a
// command the library reports (picked by a byte among those the chat service handles) and a record built from the
// input. Each goes through the library substitute's thread and the chat service's callback, then the engine
// thread runs what it posted while the window is open on a running home scene.
//
// A record is a byte of field count, then per field: the field number (a byte), its type (a byte: text, integer,
// small number, unsigned, object, or a second element of the field) and its value (a length byte and that many
// bytes for a text, four bytes for a number, a nested record for an object, two levels at most).

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/base/EngineQueue.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/testing/TestEngine.h"
#include "fuzz/FuzzSupport.h"
#include "platform/java/JavaSide.h"
#include "platform/voice/VoiceRecord.h"
#include "platform/voice/VoiceScript.h"
#include "platform/voice/VoiceSdk.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/chat/ManagerChat.h"
#include "src/home/HomeScene.h"
#include "src/home/TopBar.h"
#include "src/net/HandlerGame.h"
#include "src/res/ResPathManager.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"

namespace {

constexpr int kMaxResults = 16;

struct Command {
    int module;
    int cmd;
};
const Command kCommands[] = {
    {ManagerChat::kLoginModule, ManagerChat::kNetStateCmd},
    {ManagerChat::kLoginModule, ManagerChat::kLoginResultCmd},
    {ManagerChat::kPrivateModule, ManagerChat::kPrivateMessageCmd},
    {ManagerChat::kPrivateModule, ManagerChat::kPrivateSentCmd},
    {ManagerChat::kCloudModule, ManagerChat::kUnreadCmd},
    {ManagerChat::kCloudModule, ManagerChat::kOfflineMessageCmd},
    {ManagerChat::kCloudModule, ManagerChat::kReadConfirmReplyCmd},
    {ManagerChat::kRoomModule, ManagerChat::kRoomMessageCmd},
    {ManagerChat::kRoomModule, ManagerChat::kHistoryCmd},
    {ManagerChat::kRoomModule, ManagerChat::kRoomEnteredCmd},
    {ManagerChat::kRoomModule, ManagerChat::kRoomSentCmd},
    {ManagerChat::kToolModule, ManagerChat::kRecordStoppedCmd},
    {ManagerChat::kToolModule, ManagerChat::kPlayEndedCmd},
    {ManagerChat::kToolModule, ManagerChat::kRecognisedCmd},
};

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return v;
    }
    std::string text() {
        const size_t length = byte();
        std::string out;
        for (size_t i = 0; i < length && more(); ++i)
            out += static_cast<char>(byte());
        return out;
    }

    platform::VoiceRecord record(int depth) {
        platform::VoiceRecord out;
        const int fields = byte() % 16;
        for (int f = 0; f < fields && more(); ++f) {
            const int field = byte();
            switch (byte() % 7) {
            case 0:
                out.setString(field, text());
                break;
            case 1:
                out.setInteger(field, static_cast<int32_t>(word()));
                break;
            case 2:
                out.setUint8(field, byte());
                break;
            case 3:
                out.setUint32(field, word());
                break;
            case 4:
                if (depth < 2)
                    out.setObject(field, record(depth + 1));
                break;
            case 5:
                if (depth < 2)
                    out.addObject(field, record(depth + 1));
                break;
            default:
                out.addString(field, text());
                break;
            }
        }
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void settle(engine::testing::TestEngine& engine) {
    for (int round = 0; round < 20; ++round) {
        platform::VoiceSdk::waitIdle();
        if (engine::EngineQueue::pending() == 0)
            return;
        engine.drainQueue();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::testing::TestEngine& engine = fuzz::engine();
    fuzz::resetEngineState();
    static const bool copied = [] {
        std::error_code ec;
        std::filesystem::create_directories(fuzz::resPath() + "data", ec);
        std::filesystem::copy_file(GROVE_RES_DIR "/data/identity.db3", fuzz::resPath() + "data/identity.db3",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        return !ec;
    }();
    (void)copied;
    for (const char* file : {"textDB.db3", "data_1.db3"}) {
        std::error_code ec;
        std::filesystem::copy_file(std::string(GROVE_RES_DIR "/") + file, fuzz::writablePath() + file,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    ResPathManager::getInstance()->setDBVersion("1");
    UserData* user = UserDB::getInstance()->getUserData(0);
    user->setRoleId(77);
    user->setname("Mia");
    ClientInfoDB::getInstance()->setserverIdBefore(3);
    platform::JavaSide::install();
    engine::FakeWebSocketHub::install();
    HandlerGame::getInstance()->setServerUrl("game.fuzz", 9100);

    HomeScene* home = HomeScene::createGameScene();
    engine.runScene(home->getScene());
    TopBar* bar = TopBar::create();
    bar->sethomeScene(home);
    home->addChild(bar, 40);

    platform::VoiceScript::login(0, 5000);
    ManagerChat* chat = ManagerChat::getInstance();
    chat->chatSdkInit();
    chat->loginChat("77", "Mia", "chat-7");
    settle(engine);
    bar->createChatViewPop();
    engine.runFrames(20);

    Input input(data, size);
    for (int n = 0; n < kMaxResults && input.more(); ++n) {
        const Command& command = kCommands[input.byte() % (sizeof kCommands / sizeof kCommands[0])];
        platform::VoiceSdk::deliver(command.module, command.cmd, input.record(0));
        settle(engine);
        engine.runFrames(1);
    }
    engine.runScene(engine::Scene::create());
    engine.runFrames(2);
    settle(engine);
    fuzz::endInput();
    return 0;
}
