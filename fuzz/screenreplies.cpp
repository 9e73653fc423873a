// Reply envelopes reaching the screens through the one connection: a running home scene with its pops open (mail,
// activities, rankings, the player card, the sales pop), or one of the screens that are scenes of their own (the
// daily sign-in, the recharge shop, the wardrobe, the server choice with its list), picked by the input's first
// byte. The rest is a list of replies: a byte picks a command id the client knows, a byte the status (odd: 1,
// else the byte as it stands), two bytes the body's length, then the body.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/net/FakeWebSocket.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestEngine.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KnownCommands.h"
#include "platform/java/JavaSide.h"
#include "proto/command.interface.pb.h"
#include "src/home/HomeScene.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/ServerListPop.h"
#include "src/net/Connection.h"
#include "src/net/HandlerGame.h"
#include "src/res/ResPathManager.h"
#include "src/shop/NewClothesScene.h"
#include "src/shop/RechargeShop.h"
#include "src/shop/SalesPopup.h"
#include "src/social/BadgePop.h"
#include "src/social/DailyActivitiesPop.h"
#include "src/social/EmailPop.h"
#include "src/social/RankPop.h"
#include "src/social/SignInScene.h"

namespace {

constexpr int kMaxReplies = 24;

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string bytes(size_t count) {
        const size_t n = std::min(count, size_ - at_);
        std::string out(reinterpret_cast<const char*>(data_) + at_, n);
        at_ += n;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void installContent() {
    static const bool copied = [] {
        std::error_code ec;
        std::filesystem::copy(
            GROVE_RES_DIR, fuzz::resPath(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
        return !ec;
    }();
    fuzz::check(copied, "the resource tree is copied");
    for (const char* file : {"textDB.db3", "data_1.db3"}) {
        std::error_code ec;
        std::filesystem::copy_file(fuzz::resPath() + file, fuzz::writablePath() + file,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    ResPathManager::getInstance()->setDBVersion("1");
}

engine::Scene* openScreens(int pick) {
    switch (pick % 5) {
    case 1:
        return SignInScene::createGameScene()->getScene();
    case 2:
        return RechargeShop::createGameScene()->getScene();
    case 3:
        return NewClothesScene::createGameScene()->getScene();
    case 4: {
        ChooseServerScene* choose = ChooseServerScene::createGameScene();
        choose->addChild(ServerListPop::create(), 10);
        return choose->getScene();
    }
    default: {
        HomeScene* home = HomeScene::createGameScene();
        home->addChild(EmailPop::create(), 20);
        home->addChild(DailyActivitiesPop::create(), 21);
        home->addChild(RankPop::create(), 22);
        home->addChild(BadgePop::create(), 23);
        home->addChild(SalesPopup::create(), 24);
        return home->getScene();
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    engine::testing::TestEngine& engine = fuzz::engine();
    fuzz::resetEngineState();
    installContent();
    platform::JavaSide::install();
    engine::FakeWebSocketHub::install();
    HandlerGame::getInstance()->setServerUrl("game.fuzz", 9100);
    Input input(data, size);
    engine.runScene(openScreens(input.byte()));
    engine.runFrames(3);
    Connection* connection = Connection::getInstance();
    if (!engine::FakeWebSocketHub::last()) {
        // A screen that asked nothing: a request in flight all the same, for the replies to reach the socket.
        connection->sendMsg(connection->getCommandRequest(HandlerGame::kFriendListCmdId, ""), "ws://game.fuzz:9100");
        engine.runFrames(2);
    }
    engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
    fuzz::check(socket != nullptr, "the connection made a socket");
    for (int n = 0; n < kMaxReplies && input.more(); ++n) {
        const int cmdId = fuzz::kKnownCommandIds[input.byte() % fuzz::kKnownCommandCount];
        const uint8_t statusByte = input.byte();
        const int status = (statusByte & 1) != 0 ? 1 : static_cast<int8_t>(statusByte);
        const size_t length = static_cast<size_t>(input.byte()) << 8 | input.byte();
        socket->receiveBinary(fuzz::replyEnvelope(cmdId, status, input.bytes(length)));
        engine.runFrames(2);
    }
    engine.runScene(engine::Scene::create());
    engine.runFrames(2);
    fuzz::endInput();
    return 0;
}
