#pragma once
// The profile screens on the engine harness: the packaged text, option and content databases, every image the
// card, the photo wall and the viewer name as a blank sprite frame, the Java side installed (`installContent`,
// also for the end-to-end tests), a home scene running (it pumps the connection), and a fake socket standing for
// the game server: `sent` reads the requests that went out, `answer` delivers a reply through the real
// connection and command client.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/PngFixture.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/testing/EngineTest.h"
#include "platform/java/JavaSide.h"
#include "proto/command.interface.pb.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/res/ResPathManager.h"
#include "src/store/IdentityDB.h"
#include "tests/src/net/NetTestSupport.h"
#include "tests/support/TestFolder.h"

namespace social_test {

// `piece` `times` times over.
inline std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Every image the profile screens name.
inline const std::vector<std::string>& screenImages() {
    static const std::vector<std::string> images = {
        "data_txt1.png",
        "data_btn3.png",
        "data_txt2.png",
        "bubble_small_.png",
        "data_photoBg.png",
        "data_btn5.png",
        "badPng.png",
        "data_btn2.png",
        "data_btn4.png",
        "loading_r2.png",
        "btn_close.png",
        "setting_bg.png",
        "data_actA.png",
        "data_defB.png",
        "data_defA.png",
        "data_actB.png",
        "chat_bg.png",
        "data_lv.png",
        "data_lvback.png",
        "data_birth.png",
        "data_place.png",
        "data_sign.png",
        "data_btn1.png",
        "data_save.png",
        "sales_people_bg.png",
        "bgRank.png",
        "btn_add_friend2.png",
        "medal_info_img.png",
        "model_tab_act_01.png",
        "model_tab_act_02.png",
        "model_tab_act_04.png",
        "model_tab_def_11.png",
        "model_tab_def_12.png",
        "model_tab_def_14.png",
        "line.png",
        "medal_info_fg.png",
        "medal_info_bg.png",
    };
    return images;
}

// The packaged text, content and option databases, the dim image and every image of the screens as a blank
// frame, and the Java side.
inline void installContent(engine::testing::TestEngine& engine) {
    platform::JavaSide::install();
    ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", engine.writablePath() + "textDB.db3"));
    ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", engine.writablePath() + "data_1.db3"));
    ASSERT_TRUE(
        testing_support::copyFile(GROVE_RES_DIR "/data/identity.db3", engine.resPath() + IdentityDB::kDatabaseFile));
    ResPathManager::getInstance()->setDBVersion("1");
    engine::PngFixture::writeSolid(engine.resPath() + "bblock.png", 4, 4, 0x000000ffu);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& image : screenImages())
        frames->addBlankFrame(image, engine::Size(40, 40));
    for (int id = 1; id <= 8; ++id)
        frames->addBlankFrame("medal_" + std::to_string(id) + ".png", engine::Size(60, 60));
}

class SocialTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(installContent(*this));
        ClientInfoDB::getInstance()->setuId("1001");

        engine::FakeWebSocketHub::install();
        HandlerGame::getInstance()->setServerUrl("game.test", 9100);
        home = HomeScene::createGameScene();
        runScene(home->getScene());
    }

    // Every request that went out since the start, oldest first (the connection sends the next one only
    // after the reply to the last).
    std::vector<protodata::CommandRequest> sent() {
        runFrames(3);
        std::vector<protodata::CommandRequest> out;
        for (size_t i = 0; i < engine::FakeWebSocketHub::created(); ++i) {
            for (const std::string& frame : engine::FakeWebSocketHub::record(i).sent)
                out.push_back(nettest::decode(frame));
        }
        return out;
    }
    std::vector<int> sentIds() {
        std::vector<int> ids;
        for (const protodata::CommandRequest& request : sent())
            ids.push_back(request.cmdid());
        return ids;
    }
    // The body of the last request of that command.
    template <class Message> Message lastSent(int cmdId) {
        Message body;
        const std::vector<protodata::CommandRequest> all = sent();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->cmdid() == cmdId) {
                EXPECT_TRUE(body.ParseFromString(it->serializedstring()));
                return body;
            }
        }
        ADD_FAILURE() << "no request " << cmdId << " went out";
        return body;
    }
    // The server's reply to the request in flight, through the connection and the command client.
    template <class Message> void answer(int cmdId, const Message& body) {
        runFrames(3); // the request is out
        engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
        ASSERT_NE(socket, nullptr);
        socket->receiveBinary(nettest::reply(cmdId, 1, "", body.SerializeAsString()));
        runFrames(3);
    }

    HomeScene* home = nullptr;
};

} // namespace social_test
