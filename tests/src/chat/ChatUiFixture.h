#pragma once
// The chat screens on the engine harness: everything of ChatTest, every image the window, the view and the cells
// name as a blank frame (heads 40 x 40, the voice icon 20 x 20), the two playing animations written by the
// armature fixture writer, a home scene running, and a fake socket standing for the game server (`answer`
// delivers a reply through the real connection and command client).

#include <cstdio>
#include <string>
#include <vector>

#include "engine/gfx/PngFixture.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/testing/ArmatureFixture.h"
#include "engine/testing/TextReaders.h"
#include "platform/java/JavaSide.h"
#include "proto/command.interface.pb.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/store/IdentityDB.h"
#include "src/store/TextDB.h"
#include "tests/src/chat/ChatFixture.h"
#include "tests/src/net/NetTestSupport.h"

namespace chat_test {

inline const std::vector<std::string>& chatImages() {
    static const std::vector<std::string> images = {
        "bar_bk.png",
        "chat_bg.png",
        "btn_close.png",
        "chat_friend_01.png",
        "chat_friend_02.png",
        "chat_room_01.png",
        "chat_room_02.png",
        "ico_search_bg.png",
        "ico_search.png",
        "ico_list_selected_00.png",
        "ico_list_selected_01.png",
        "ico_new_info.png",
        "ico_friend_info.png",
        "ico_world.png",
        "white.png",
        "btn_search_friend.png",
        "btn_add_ico.png",
        "bubble_small_.png",
        "voice_input.png",
        "text_input.png",
        "ranking_bg.png",
        "send_ico.png",
        "btn_start_record.png",
        "btn_talk_txt.png",
        "voice_front.png",
        "voice_back.png",
        "into_bg_03.png",
        "into_bg_05.png",
        "ico_forum.png", // the top bar's chat button
        "bblock.png",
        // the player card a head tap opens
        "setting_bg.png",
        "data_actA.png",
        "data_defB.png",
        "data_lv.png",
        "data_lvback.png",
        "data_birth.png",
        "data_place.png",
        "data_sign.png",
        "data_btn1.png",
        "data_btn2.png",
        "data_btn3.png",
        "data_btn4.png",
        "data_btn5.png",
        "data_txt1.png",
        "data_txt2.png",
        "data_photoBg.png",
        "btn_add_friend2.png",
        "sales_people_bg.png",
        "bgRank.png",
        "medal_info_img.png",
        "medal_info_fg.png",
        "medal_info_bg.png",
        "model_tab_act_01.png",
        "model_tab_act_02.png",
        "model_tab_act_04.png",
        "model_tab_def_11.png",
        "model_tab_def_12.png",
        "model_tab_def_14.png",
        "line.png",
        "data_save.png",
        "loading_r2.png",
    };
    return images;
}

class ChatUiTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        // The player card a head tap opens reads the content and option databases.
        platform::JavaSide::install();
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writablePath() + "data_1.db3"));
        ASSERT_TRUE(
            testing_support::copyFile(GROVE_RES_DIR "/data/identity.db3", resPath() + IdentityDB::kDatabaseFile));
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        for (const std::string& image : chatImages())
            frames->addBlankFrame(image, engine::Size(40, 40));
        for (int head = 1; head <= 12; ++head)
            frames->addBlankFrame(InfoCell_headName(head), engine::Size(40, 40));
        frames->addBlankFrame("voice_01.png", engine::Size(20, 20));
        frames->addBlankFrame("voice_02.png", engine::Size(20, 20));
        engine::PngFixture::writeSolid(resPath() + "bblock.png", 4, 4, 0x000000ffu);
        for (const char* name : {"wx_xinhao", "wx_xinhao2"}) {
            engine::testing::ArmatureFixture signal(name, engine::Size(20, 20));
            signal.bone("wave").movement("wait", 30, true);
            ASSERT_TRUE(signal.write(resPath() + "animation/" + name + ".ExportJson"));
        }
        engine::FakeWebSocketHub::install();
        HandlerGame::getInstance()->setServerUrl("game.test", 9100);
        home = HomeScene::createGameScene();
        runScene(home->getScene());
    }

    static std::string InfoCell_headName(int head) {
        char name[32];
        std::snprintf(name, sizeof name, "chat_head_%03d.png", head);
        return name;
    }

    // Requests to the game server so far, as command ids.
    std::vector<protodata::CommandRequest> sent() {
        runFrames(3);
        std::vector<protodata::CommandRequest> out;
        for (size_t i = 0; i < engine::FakeWebSocketHub::created(); ++i) {
            for (const std::string& frame : engine::FakeWebSocketHub::record(i).sent)
                out.push_back(nettest::decode(frame));
        }
        return out;
    }
    template <class Message> std::vector<Message> sentOf(int cmdId) {
        std::vector<Message> out;
        for (const protodata::CommandRequest& request : sent()) {
            if (request.cmdid() != cmdId)
                continue;
            Message body;
            EXPECT_TRUE(body.ParseFromString(request.serializedstring()));
            out.push_back(body);
        }
        return out;
    }
    template <class Message> void answer(int cmdId, const Message& body) {
        runFrames(3);
        engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
        ASSERT_NE(socket, nullptr);
        socket->receiveBinary(nettest::reply(cmdId, 1, "", body.SerializeAsString()));
        runFrames(3);
    }
    // The texts of the bubbles shown by dialogs (warnings) on the home scene.
    // The packaged text `textId` is shown; a missing text shows nothing to a player and counts as not warned.
    bool warned(int textId) {
        const std::string text = TextDB::getInstance()->getStringById(textId);
        return !text.empty() && engine::testing::findLabel(text, home->getScene()) != nullptr;
    }

    HomeScene* home = nullptr;
};

} // namespace chat_test
