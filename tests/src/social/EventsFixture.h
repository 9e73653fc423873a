#pragma once
// The mail box, rankings, phone book and sign-in on the profile screens' fixture: every image they name as a
// blank sprite frame (buttons then have a size to tap), and small builders of the records their replies carry.

#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/testing/Finders.h"
#include "engine/testing/TextReaders.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "tests/src/social/SocialFixture.h"

namespace social_test {

inline const std::vector<std::string>& eventImages() {
    static const std::vector<std::string> images = {
        // mail box
        "tab_act_pop.png", "tab_def_pop.png", "btn_base.png", "bubble_small.png", "email_check.png", "email_refuse.png",
        "email_agree.png", "email_receive.png", "email_bg1.png", "email_bg2.png", "email_bg3.png", "email_bg4.png",
        "ico_money.png", "ico_kv.png", "ico_stamina.png", "ico_furniture.png",
        // rankings and phone book
        "bar_bk.png", "worldrank.png", "starrank.png", "visitapartment.png", "medal_See.png", "upRank.png",
        "downRank.png", "xinxin_bg.png", "ranking_bg.png", "rank_up.png", "rank_down.png", "table_contacts.png",
        "table_friends.png", "btn_phone_call.png", "sendstanima.png", "proBg_01.png", "heart_04.png", "star_04.png",
        "progress_phone_couple.png", "progress_phone_work.png",
        // sign-in
        "bk_normal.png", "signin_bg.png", "signin_title.png", "receive.png", "signin_today.png", "signin_item.png",
        "signin_past.png", "ico_kv_01.png", "ico_money_01.png", "ico_stamina_01.png", "ico_suit_018.png"};
    return images;
}

inline void installEventImages() {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& image : eventImages())
        frames->addBlankFrame(image, engine::Size(60, 40));
    for (const char* grade : {"f", "e", "d", "c", "b", "a", "s", "ss", "sss"})
        frames->addBlankFrame(std::string("rank_") + grade + ".png", engine::Size(30, 30));
}

inline protodata::PlayerDataPro person(int uid, const std::string& name, int friendType = 0) {
    protodata::PlayerDataPro record;
    record.set_uid(uid);
    record.set_playname(name);
    record.set_friendtype(friendType);
    record.set_fans(uid);
    return record;
}

class EventsTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        installEventImages();
        // The packaged clothes catalogue (lady 1001 to 5001, man 101 to 401).
        ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(writablePath() + "db"));
        ASSERT_TRUE(
            testing_support::copyFile(GROVE_RES_DIR "/db/clothes_db.db3", writablePath() + "db/clothes_db.db3"));
    }
    // The bubble text on the home scene, or null.
    engine::Label* bubble(const std::string& text) { return engine::testing::findLabel(text, home); }
};

} // namespace social_test
