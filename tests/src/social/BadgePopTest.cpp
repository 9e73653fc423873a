// The player card over the packaged content: options (countries 1 and 2; provinces 11, 31, 44 of 1 and 90 of 2;
// cities 1101, 1102 of 11, 3101 of 31, 4401, 4403 of 44, 9001 of 90) and medals (ids 1, 2 of type 1, 3 of type
// 2, 4 of type 3, 5 and 6 of type 4, 7 of type 5, 8 of type 9). The wall clock stands at 2026-01-01.

#include "src/social/BadgePop.h"

#include <string>
#include <vector>

#include "engine/base/WallClock.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "engine/testing/TableDriver.h"
#include "engine/testing/TextReaders.h"
#include "engine/text/Label.h"
#include "engine/ui/EditBox.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/scenery/AutoPeople.h"
#include "src/social/InputBox.h"
#include "src/social/MedalItem.h"
#include "src/social/PhotoWall.h"
#include "src/store/BaseDB.h"
#include "src/store/FriendDB.h"
#include "src/store/LoginDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/AutoText.h"
#include "src/ui/BaseButton.h"
#include "tests/src/social/SocialFixture.h"

namespace {

using engine::testing::findFirst;
using engine::testing::labelText;
using social_test::repeat;

// Tests the player card by opening it over the home screen, answering its requests with hand-made
// replies through answer(), and reading its labels, panels and sent messages. A card opened
// without a record is the player's own and can be edited; one opened with a record shows the
// player in it. The own card depends on an order: open it, answer the user-info request, then edit
// and save. UserDB holds the name, balance and medals that the card reads, FriendDB has a say in
// the add-friend button, and ages are reckoned from the fixed clock.
const std::string kHan = "\xE5\xAD\x97"; // a three-byte character

class BadgePopTest : public social_test::SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        UserData* user = UserDB::getInstance()->getUserData(0);
        user->setname("Mira");
        user->setlevel(4);
        user->setkValue(20);
        user->setsocialStatus(7);
        user->setassets(1500);
        user->setFans(12500);
        user->setGender(1);
        user->setclothes("101,201");
        *UserDB::getInstance()->getMedals() = {5, 5, 2, 99};
        // A rename costs 5, so a balance of 4 is refused and 5 just passes in the rename cases.
        // The medal list above holds 5 twice and the unknown 99 for the counting tests.
        LoginDB::getInstance()->setchangeNameKvalue(5);
    }

    BadgePop* open(const protodata::PlayerDataPro* record = nullptr) {
        // Null opens the own card. For a card with a record, the callers keep the record in a
        // local that lives as long as the card is open.
        BadgePop* card = BadgePop::create();
        card->show(home, PopAction_Scale);
        card->initView(record);
        advance(0.3); // the entrance
        return card;
    }
    static protodata::PlayerDataPro stranger(int uid = 1002) {
        protodata::PlayerDataPro record;
        record.set_uid(uid);
        record.set_playname("Kit");
        record.set_lv(9);
        record.set_clothes("102,202");
        record.set_socialstatus(3);
        record.set_assets(999);
        record.set_fans(1000);
        record.set_sex(0);
        record.add_medals(7);
        return record;
    }
    static protodata::UerInfoResponse profile() {
        protodata::UerInfoResponse reply;
        reply.set_year(1998);
        reply.set_horoscope(3);
        reply.set_country(1);
        reply.set_province(11);
        reply.set_city(1101);
        reply.set_place("Riverside");
        reply.set_sign("Hello&there");
        return reply;
    }
    // Opens the own card with its profile applied and the editor open.
    BadgePop* editing(const protodata::UerInfoResponse& reply = profile()) {
        BadgePop* card = open();
        // The reply has to come before the tap: until the profile is applied the edit button is
        // disabled and the tap would do nothing.
        answer(HandlerGame::kUserInfoCmdId, reply);
        tapNode(card->getEditButton());
        EXPECT_TRUE(card->isEditData());
        return card;
    }
    std::vector<std::string> alerts() {
        std::vector<std::string> out;
        for (AlertPop* alert : all<AlertPop>())
            out.push_back(alert->getTitleLabel()->getString() + "|" + alert->getContentLabel()->getString());
        return out;
    }
    void closeAlerts() {
        for (AlertPop* alert : all<AlertPop>())
            alert->removeFromParentAndCleanup(true);
    }
    static std::string text(int id) { return TextDB::getInstance()->getStringById(id); }
    // Counts the save requests of the whole test, so a test that saves repeatedly must compare
    // with the count before.
    int saves() {
        int count = 0;
        for (int id : sentIds())
            count += id == HandlerGame::kChangePlayerInfoCmdId ? 1 : 0;
        return count;
    }
    // A success of 0 is a refusal and 1 an acceptance; kvalue is the balance the server reports,
    // which the card adopts on acceptance without reckoning the cost itself.
    static protodata::ChangePlayerInfoResponse saved(int success, int kvalue) {
        protodata::ChangePlayerInfoResponse reply;
        reply.set_issuccess(success);
        reply.set_kvalue(kvalue);
        return reply;
    }
    // Joins the runs of the rich text without separators. A space at which a line was broken is
    // not in the runs, so this gives the sign back unchanged only while it fits on one line.
    static std::string signShown(BadgePop* card) {
        std::string out;
        for (const std::string& run : engine::testing::richRunTexts(card->getSignText()->getRichText()))
            out += run;
        return out;
    }
};

// --- kinds ---

TEST_F(BadgePopTest, TheOwnCardAndAStrangersCard) {
    BadgePop* own = open();
    EXPECT_EQ(own->getType(), BadgePopType_Self);
    EXPECT_FALSE(own->getAddFriendButton()->isVisible());
    EXPECT_TRUE(own->getEditButton()->isVisible());
    EXPECT_EQ(labelText(own->getNameLabel()), "Mira");
    EXPECT_EQ(labelText(own->getLevelLabel()), "LV. 4");
    EXPECT_EQ(labelText(own->getValueLabel(0)), "7");
    EXPECT_EQ(labelText(own->getValueLabel(1)), "1.5k");
    EXPECT_EQ(labelText(own->getValueLabel(2)), "12.5k");
    // The value boxes move with the button: they stand at y 30 without an add-friend button and at
    // 6 with one.
    EXPECT_FLOAT_EQ(own->getValueBox(1)->getPosition().y, 30);
    EXPECT_TRUE(own->getPhotoWall()->getIsSelf());
    EXPECT_EQ(own->getUidText(), "1001");
    EXPECT_EQ(lastSent<protodata::UserInfoRequest>(HandlerGame::kUserInfoCmdId).uid(), 1001);
    own->onCloseBtnClick(nullptr);

    const protodata::PlayerDataPro record = stranger();
    BadgePop* other = open(&record);
    EXPECT_EQ(other->getType(), BadgePopType_Other);
    EXPECT_TRUE(other->getAddFriendButton()->isVisible());
    EXPECT_FALSE(other->getEditButton()->isVisible());
    EXPECT_EQ(labelText(other->getNameLabel()), "Kit");
    EXPECT_EQ(labelText(other->getLevelLabel()), "LV. 9");
    EXPECT_EQ(labelText(other->getValueLabel(2)), "1.0k");
    EXPECT_FLOAT_EQ(other->getValueBox(1)->getPosition().y, 6);
    EXPECT_FALSE(other->getPhotoWall()->getIsSelf());
    EXPECT_EQ(other->getShownMedalIds(), std::vector<int>{7});
}

// A friend, or a record that carries the player's own uid, gets no add-friend button (the boxes rise once).
TEST_F(BadgePopTest, NoFriendRequestToAFriendOrToOneself) {
    // Friendship is looked up by uid in FriendDB, and the player's own uid 1001 is caught as well,
    // although the card was opened with a record.
    const protodata::PlayerDataPro known = stranger(1200);
    FriendDB::getInstance()->setPlayerFriendDataProVec({&known});
    const struct {
        const char* why;
        int uid;
        bool button;
    } cases[] = {{"a friend", 1200, false}, {"oneself", 1001, false}, {"a stranger", 1300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const protodata::PlayerDataPro record = stranger(c.uid);
        BadgePop* card = open(&record);
        EXPECT_EQ(card->getAddFriendButton()->isVisible(), c.button);
        EXPECT_FLOAT_EQ(card->getValueBox(0)->getPosition().y, c.button ? 6 : 30);
        card->onCloseBtnClick(nullptr);
    }
}

TEST_F(BadgePopTest, AFriendRequestHidesTheButtonForGood) {
    const protodata::PlayerDataPro record = stranger(1300);
    BadgePop* card = open(&record);
    answer(HandlerGame::kUserInfoCmdId, protodata::UerInfoResponse());
    tapNode(card->getAddFriendButton());
    const auto request = lastSent<protodata::AddFriendRequest>(HandlerGame::kAddFriendCmdId);
    EXPECT_EQ(request.uid(), 1300);
    EXPECT_EQ(request.relationtype(), 2);
    EXPECT_EQ(request.affirmfriend(), 0);
    EXPECT_FALSE(card->getAddFriendButton()->isVisible());
    // A profile reply fills the card again, so a second one after the request checks that the
    // hidden button is not brought back.
    answer(HandlerGame::kUserInfoCmdId, protodata::UerInfoResponse());
    EXPECT_FALSE(card->getAddFriendButton()->isVisible());
}

// --- profile ---

TEST_F(BadgePopTest, TheProfileReplyFillsTheCardAndTheEditor) {
    BadgePop* card = open();
    EXPECT_EQ(labelText(card->getBirthLabel()), "Birth BirthBirth");
    EXPECT_EQ(labelText(card->getPlaceLabel()), "Place");
    EXPECT_EQ(card->getNameBox()->getText(), text(56));
    writeWritable("photo/1001_1_ico.png", "");
    protodata::UerInfoResponse reply = profile();
    // The sign holds two bytes, ff and fe, that cannot occur in UTF-8. The label shows a U+FFFD
    // for each, while the sign box keeps the raw text, so that editing starts from what the server
    // sent.
    reply.set_sign("&&#FF0000&\xff\xfe broken");
    answer(HandlerGame::kUserInfoCmdId, reply);
    // The age comes from the clock fixed at 2026: 2026 - 1998 = 28. Country 1 is not named in the
    // place text, which has only province and city.
    EXPECT_EQ(labelText(card->getBirthLabel()), "28 " + text(224) + " Gemini");
    EXPECT_EQ(labelText(card->getPlaceLabel()), "Beijing Dongcheng");
    // Bytes that are no UTF-8 show as U+FFFD; the line, too long for the area, breaks at the space.
    EXPECT_EQ(engine::testing::richRunTexts(card->getSignText()->getRichText()),
              (std::vector<std::string>{"#FF0000", "\xEF\xBF\xBD\xEF\xBF\xBD", "broken"}));
    EXPECT_EQ(card->getNameBox()->getText(), "Mira");
    EXPECT_EQ(card->getPulldown(PulldownType_Year)->getValue(), 1998);
    EXPECT_EQ(card->getPulldown(PulldownType_Horoscope)->getValue(), 3);
    EXPECT_EQ(card->getPulldown(PulldownType_Country)->getValue(), 1);
    EXPECT_EQ(card->getPulldown(PulldownType_Province)->getValue(), 11);
    EXPECT_EQ(card->getPulldown(PulldownType_City)->getValue(), 1101);
    EXPECT_EQ(card->getPlaceBox()->getValue(), "Riverside");
    EXPECT_EQ(card->getSignBox()->getValue(), reply.sign());
    EXPECT_TRUE(card->isProfileApplied());
}

TEST_F(BadgePopTest, BirthAndPlaceTexts) {
    // birthText joins two optional parts. The age part appears only for a year in the options:
    // 2026 - 1970 = 56, while 1969 and 0 give none; an unknown horoscope, such as 99, is left out
    // too. With no horoscope the age keeps its trailing blank.
    const std::string years = " " + text(224) + " ";
    const struct {
        const char* why;
        int year, horoscope;
        std::string birth;
    } births[] = {
        {"age and horoscope", 1998, 3, "28" + years + "Gemini"},
        {"year 0: the horoscope only", 0, 12, "Pisces"},
        {"no horoscope", 1970, 0, "56" + years},
        {"neither", 0, 0, ""},
        {"a year the options lack", 1969, 99, ""},
    };
    for (const auto& c : births) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BadgePop::birthText(c.year, c.horoscope), c.birth);
    }
    engine::WallClock::setFixed(1420070400000LL); // 2015-01-01: born this year
    // 2015 - 2015 would give 0, but the age shown is 1; with the usual clock the same year gives
    // 11.
    EXPECT_EQ(BadgePop::birthText(2015, 0), "1" + years);

    const struct {
        const char* why;
        int province, city;
        std::string place;
    } places[] = {
        {"province and city", 44, 4403, "Guangdong Shenzhen"},
        {"a city of another province is still named", 11, 4403, "Beijing Shenzhen"},
        {"no city", 31, 0, "Shanghai "},
        {"a city without its province: nothing", 0, 4403, ""},
        {"an unknown province", 77, 1101, ""},
    };
    // The province carries the text: when it is 0 or unknown the result is empty even with a valid
    // city, and when only the city is missing the separating blank stays, as in "Shanghai ". The
    // city is looked up by itself, so it need not belong to the province.
    for (const auto& c : places) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BadgePop::placeText(c.province, c.city), c.place);
    }
}

// Entries are "name$url"; one without "$" has an empty url (never a read past its parts); an empty one ends the
// list.
TEST_F(BadgePopTest, PhotoEntries) {
    // In "$$" the name is empty, so reading stops there and the valid "1002_4" after it is not
    // taken: five entries give three photos.
    const std::vector<PhotoInfo> photos =
        BadgePop::photosFromEntries({"1002_1$http://a/1.png", "1002_2", "1002_3$", "$$", "1002_4$http://b"});
    ASSERT_EQ(photos.size(), 3u);
    EXPECT_EQ(photos[0].url, "http://a/1.png");
    EXPECT_EQ(photos[1].name, "1002_2");
    EXPECT_EQ(photos[1].url, "");
    EXPECT_EQ(photos[2].url, "");
    EXPECT_TRUE(BadgePop::photosFromEntries({}).empty());
}

// --- editing ---

// Before the own profile is applied the editor holds start texts; saving them would wipe the stored profile.
TEST_F(BadgePopTest, TheEditorOpensOnlyOnceTheProfileIsApplied) {
    BadgePop* card = open();
    EXPECT_FALSE(card->getEditButton()->getBtnEnabled());
    tapNode(card->getEditButton());
    EXPECT_FALSE(card->isEditData());
    EXPECT_FALSE(card->getEditPanel()->isVisible());
    // Calling the handler directly goes round the editor that did not open, which shows that the
    // handler itself refuses to send before the profile is there.
    card->onBtnClick_SaveData(nullptr);
    EXPECT_EQ(saves(), 0);

    answer(HandlerGame::kUserInfoCmdId, profile());
    EXPECT_TRUE(card->getEditButton()->getBtnEnabled());
    tapNode(card->getEditButton());
    EXPECT_TRUE(card->isEditData());
    EXPECT_TRUE(card->getEditPanel()->isVisible());
    EXPECT_FLOAT_EQ(card->getEditPanel()->getScale(), 1);
    EXPECT_TRUE(card->getSaveButton()->isVisible());
    EXPECT_FALSE(card->getEditButton()->isVisible());
}

// The rename rule counts bytes: fewer than 28, not empty, no forbidden word; the balance must cover the cost. An
// unchanged name is sent without any of it.
TEST_F(BadgePopTest, SavingChecksANewName) {
    // Expected alerts in the form alerts() builds: the cost alert has an empty title and text 63,
    // the name alert has title 65 and text 66.
    const std::string costly = "|" + text(63);
    const std::string refused = text(65) + "|" + text(66);
    struct Case {
        const char* why;
        std::string name;
        int kvalue;
        std::string alert; // empty: sent
    };
    // Nine characters of three bytes make 27 and pass; ten make 30 and fail, though both are well
    // under 28 characters.
    const Case cases[] = {
        {"unchanged, below the cost", "Mira", 0, ""},
        {"new, below the cost", "Nova", 4, costly},
        {"27 bytes", std::string(27, 'n'), 5, ""},
        {"28 bytes", std::string(28, 'n'), 5, refused},
        {"nine three-byte characters", repeat(kHan, 9), 5, ""},
        {"ten three-byte characters", repeat(kHan, 10), 5, refused},
        {"empty", "", 5, refused},
        {"a forbidden word", "Mi ra", 5, refused},
        {"a separator of packed records is no forbidden word", "Mi_ra", 5, ""},
    };
    // One card serves all the cases, so each has to leave it ready for the next: the editor open,
    // the alerts gone, and the request count carried on.
    BadgePop* card = editing();
    int sentSoFar = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UserDB::getInstance()->getUserData(0)->setkValue(c.kvalue);
        card->getNameBox()->setText(c.name);
        tapNode(card->getSaveButton());
        EXPECT_EQ(alerts(), c.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alert});
        const int now = saves();
        EXPECT_EQ(now - sentSoFar, c.alert.empty() ? 1 : 0);
        if (now > sentSoFar) {
            const auto request = lastSent<protodata::ChangePlayerInfoRequest>(HandlerGame::kChangePlayerInfoCmdId);
            EXPECT_EQ(request.newname(), c.name);
            // The request carries the balance as it stands, with the cost of the rename not yet
            // taken off.
            EXPECT_EQ(request.kvalue(), c.kvalue);
            answer(HandlerGame::kChangePlayerInfoCmdId, saved(0, c.kvalue)); // refused: the editor stays
        }
        sentSoFar = now;
        closeAlerts();
        runFrames(1);
        EXPECT_TRUE(card->isEditData());
    }
}

// A save sends the editor's values; its success closes the editor, takes the new name and writes the reply's
// balance even when the name stayed.
TEST_F(BadgePopTest, ASuccessfulSaveAppliesTheProfile) {
    BadgePop* card = editing();
    card->getPulldown(PulldownType_Year)->setValue(2015);
    card->getPulldown(PulldownType_City)->setValue(1102);
    // The country list is left open on purpose, to check further down that a successful save
    // closes it along with the editor.
    card->getPulldown(PulldownType_Country)->showMenu();
    card->getSignBox()->setValue("New words");
    tapNode(card->getSaveButton());
    const auto request = lastSent<protodata::ChangePlayerInfoRequest>(HandlerGame::kChangePlayerInfoCmdId);
    EXPECT_EQ(request.newname(), "Mira");
    EXPECT_EQ(request.year(), 2015);
    EXPECT_EQ(request.horoscope(), 3);
    EXPECT_EQ(request.country(), 1);
    EXPECT_EQ(request.province(), 11);
    EXPECT_EQ(request.city(), 1102);
    EXPECT_EQ(request.place(), "Riverside");
    EXPECT_EQ(request.sign(), "New words");
    EXPECT_EQ(request.kvalue(), 20);

    answer(HandlerGame::kChangePlayerInfoCmdId, saved(0, 20));
    EXPECT_TRUE(card->isEditData()) << "a refusal changes nothing";
    tapNode(card->getSaveButton());
    // 37 is neither the old balance of 20 nor 20 - 5, so finding it in UserDB shows that the
    // reply's figure was taken over and nothing was worked out on the client.
    answer(HandlerGame::kChangePlayerInfoCmdId, saved(1, 37));
    EXPECT_FALSE(card->isEditData());
    EXPECT_FALSE(card->getEditPanel()->isVisible());
    EXPECT_TRUE(card->getEditButton()->isVisible());
    EXPECT_FALSE(card->getSaveButton()->isVisible());
    EXPECT_FALSE(card->getPulldown(PulldownType_Country)->isShowMenu());
    EXPECT_EQ(UserDB::getInstance()->getUserData(0)->getkValue(), 37);
    // The card is redrawn from the values just saved, without another profile reply: 2026 - 2015 =
    // 11, and city 1102 replaces 1101.
    EXPECT_EQ(labelText(card->getBirthLabel()), "11 " + text(224) + " Gemini");
    EXPECT_EQ(labelText(card->getPlaceLabel()), "Beijing Xicheng");
    EXPECT_EQ(signShown(card), "New words");

    tapNode(card->getEditButton());
    card->getNameBox()->setText("Nova");
    tapNode(card->getSaveButton());
    answer(HandlerGame::kChangePlayerInfoCmdId, saved(1, 32));
    EXPECT_EQ(labelText(card->getNameLabel()), "Nova");
    EXPECT_EQ(UserDB::getInstance()->getUserName(), "Nova");
    EXPECT_EQ(UserDB::getInstance()->getUserData(0)->getkValue(), 32);
}

// A save reply reaches every open card; only the one that saved takes it.
TEST_F(BadgePopTest, OnlyTheSavingCardTakesTheSaveReply) {
    const protodata::PlayerDataPro record = stranger();
    BadgePop* other = open(&record);
    answer(HandlerGame::kUserInfoCmdId, protodata::UerInfoResponse());
    BadgePop* own = editing();
    own->getNameBox()->setText("Nova");
    tapNode(own->getSaveButton());
    answer(HandlerGame::kChangePlayerInfoCmdId, saved(1, 15));
    EXPECT_FALSE(own->isEditData());
    // The stranger's card was opened first and is still open, so the reply to the own card's save
    // reaches it too. Had it taken the reply, its edit button could appear, or its name could
    // change to "Nova".
    EXPECT_FALSE(other->getEditButton()->isVisible());
    EXPECT_EQ(labelText(other->getNameLabel()), "Kit");
}

// City -> province -> country, and country -> provinces -> cities, through real picks; the input boxes take no
// input while a list is open.
TEST_F(BadgePopTest, PicksCascade) {
    // Starts with a city but no province or country: the city list is that of province 44, so its
    // first row is 4401, and the province list has all four entries, 11, 31, 44 and 90.
    protodata::UerInfoResponse reply = profile();
    reply.set_country(0);
    reply.set_province(0);
    reply.set_city(4403); // the province menu still lists every province
    BadgePop* card = editing(reply);
    PulldownMenu* country = card->getPulldown(PulldownType_Country);
    PulldownMenu* province = card->getPulldown(PulldownType_Province);
    PulldownMenu* city = card->getPulldown(PulldownType_City);
    ASSERT_EQ(province->getOptions().size(), 4u);

    // Does a pick as a player would: opens the list with its button, waits out the opening, taps a
    // row and waits for the list to close. The checks in between hold for each pick: the input box
    // is off while the list is open and on again after it.
    auto pick = [&](PulldownMenu* menu, ssize_t index) {
        tapNode(menu->getPullButton());
        advance(0.2);
        EXPECT_FALSE(card->getPlaceBox()->getEditBox()->isEnabled());
        engine::testing::TableDriver(*this, menu->getTableView()).tapCell(index);
        advance(0.2);
        EXPECT_FALSE(menu->isShowMenu());
        EXPECT_TRUE(card->getPlaceBox()->getEditBox()->isEnabled());
    };
    pick(city, 0); // Guangzhou
    // Upwards, a city fixes its province and that its country: 4401 gives 44, which gives 1.
    EXPECT_EQ(city->getValue(), 4401);
    EXPECT_EQ(province->getValue(), 44);
    EXPECT_EQ(labelText(province->getValueLabel()), "Guangdong");
    EXPECT_EQ(country->getValue(), 1);
    EXPECT_EQ(labelText(country->getValueLabel()), "China");

    pick(country, 1); // Elsewhere
    // Downwards, country 2 has 90 as its only province, and 90 has 9001 as its only city, so the
    // values 44 and 4401, which no longer fit, are replaced.
    EXPECT_EQ(province->getValue(), 90);
    EXPECT_EQ(labelText(province->getValueLabel()), "Overseas");
    pick(province, 0);
    EXPECT_EQ(country->getValue(), 2);
    EXPECT_EQ(city->getValue(), 9001);
    EXPECT_EQ(labelText(city->getValueLabel()), "Abroad");

    // Two lists open: the boxes wait for the last to close.
    country->showMenu();
    city->showMenu();
    country->hideMenu();
    // One list is still open, so closing the other must not switch the boxes on; a closing has to
    // take account of the other lists and not just its own.
    EXPECT_FALSE(card->getSignBox()->getEditBox()->isEnabled());
    city->hideMenu();
    EXPECT_TRUE(card->getSignBox()->getEditBox()->isEnabled());
}

// --- the rest of the window ---

TEST_F(BadgePopTest, SideTabsAndClosing) {
    GameManager::getInstance()->setCurShowPop(true);
    BadgePop* card = open();
    answer(HandlerGame::kUserInfoCmdId, profile()); // the wait layer goes
    tapNode(card->getSideTab(2));
    EXPECT_FALSE(card->getDataPanel()->isVisible());
    EXPECT_TRUE(card->getFigurePanel()->isVisible());
    ASSERT_NE(card->getFigure(), nullptr);
    EXPECT_EQ(card->getFigure()->getParent(), card->getFigurePanel());
    // The buttons of the hidden data panel do nothing now.
    tapNode(engine::testing::findByName(card->getPhotoWall(), PhotoWall::kAddItemName));
    // Both taps aim at nodes that still exist under a hidden panel, so a touch check that looked
    // only at the node itself and not at its parents would let them through.
    tapNode(card->getEditButton());
    EXPECT_EQ(card->getPhotoWall()->getPendingOp(), PhotoWall::Pending_None);
    EXPECT_FALSE(card->isEditData());
    tapNode(card->getSideTab(1));
    EXPECT_TRUE(card->getDataPanel()->isVisible());
    EXPECT_FALSE(card->getFigurePanel()->isVisible());

    EXPECT_TRUE(tap(engine::Vec2(3, 3)).began.swallowed) << "nothing under the card gets a touch";
    EXPECT_EQ(card->getParent(), home) << "and no outside touch closes it";
    tapNode(card->getCloseButton());
    EXPECT_EQ(findFirst<BadgePop>(), nullptr);
    EXPECT_FALSE(GameManager::getInstance()->getCurShowPop());
}

// --- medals ---

TEST_F(BadgePopTest, MedalTabsCountWhatThePlayerHolds) {
    BadgePop* card = open();
    answer(HandlerGame::kUserInfoCmdId, profile());
    // Tab 0 holds type 4 (ids 5 and 6), tab 1 types 1 to 3 (ids 1 to 4) and tab 2 type 5 (id 7);
    // type 9 belongs to no tab. The first number counts holdings, not kinds, so 5 held twice gives
    // "2 / 2" although 6 is missing.
    EXPECT_EQ(card->getTabMedals(0).size(), 2u);
    EXPECT_EQ(card->getTabMedals(1).size(), 4u);
    EXPECT_EQ(card->getTabMedals(2).size(), 1u);
    EXPECT_EQ(card->getOwnedIds(0), (std::vector<int>{5, 5})) << "a medal held twice counts twice";
    EXPECT_EQ(card->getOwnedIds(1), std::vector<int>{2});
    EXPECT_TRUE(card->getOwnedIds(2).empty()) << "99 is in no table";
    EXPECT_EQ(labelText(card->getMedalCount(0)), " ( 2 / 2 ) ");
    EXPECT_EQ(labelText(card->getMedalCount(1)), " ( 1 / 4 ) ");
    EXPECT_EQ(labelText(card->getMedalCount(2)), " ( 0 / 1 ) ");
    EXPECT_EQ(engine::testing::labelColor(card->getMedalCount(0)), engine::Color3B(255, 69, 123));
    EXPECT_EQ(engine::testing::labelColor(card->getMedalCount(1)), engine::Color3B(0, 0, 0));
    EXPECT_EQ(card->getMedalTable()->getCellCount(), 1);

    tapNode(card->getMedalTab(1));
    EXPECT_EQ(card->getSelectedTab(), 1);
    EXPECT_EQ(engine::testing::labelColor(card->getMedalCount(1)), engine::Color3B(255, 69, 123));
    std::vector<MedalItem*> slots = all<MedalItem>(card->getMedalTable());
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_FALSE(slots[0]->isOwned()); // 1
    EXPECT_TRUE(slots[1]->isOwned());  // 2
    EXPECT_EQ(slots[1]->getPulse(), nullptr);
}

TEST_F(BadgePopTest, AnEmptyTabAndAPartRow) {
    // The table is changed before open(), so that the card is built from the new rows. Type 5 is
    // emptied, so tab 2 has nothing, and the new medal of type 2 gives tab 1 five medals: at four
    // to a row that is one full row and one with a single medal.
    ASSERT_TRUE(BaseDB::executeSql(writablePath() + "data_1.db3",
                                   "DELETE FROM medal WHERE medal_type = 5;"
                                   "INSERT INTO medal VALUES (9, 2, 3, 1, 'Decorator', 'Three pieces.');",
                                   nullptr));
    BadgePop* card = open();
    EXPECT_EQ(labelText(card->getMedalCount(2)), " ( 0 / 0 ) ");
    card->onSelectBtnClick(card->getMedalTab(2));
    EXPECT_EQ(card->getMedalTable()->getCellCount(), 0);
    card->onSelectBtnClick(card->getMedalTab(1));
    ASSERT_EQ(card->getMedalTable()->getCellCount(), 2);
    engine::testing::TableDriver table(*this, card->getMedalTable());
    table.setOffset(table.maxOffset());
    EXPECT_EQ(all<MedalItem>(table.cell(1)).size(), 1u) << "one medal, three empty places";
}

// The just-awarded medal opens its tab gray and pulsing, and pulses again after a tab switch; a medal the player
// does not hold is only gray; one in no tab, or unknown, changes nothing.
TEST_F(BadgePopTest, AnAwardedMedalPulses) {
    BadgePop* card = open();
    // Despite its name, getMedal is used here to tell the card which medal was just awarded. 2
    // belongs to tab 1, so the card leaves tab 0, and since the player holds it, it pulses.
    card->getMedal(2);
    EXPECT_EQ(card->getSelectedTab(), 1);
    // Looks only at the slots now in the table, so the answer changes with the chosen tab while
    // the card goes on remembering the new medal.
    auto pulsing = [&] {
        for (MedalItem* slot : all<MedalItem>(card->getMedalTable()))
            if (slot->getPulse())
                return true;
        return false;
    };
    EXPECT_TRUE(pulsing());
    card->onSelectBtnClick(card->getMedalTab(0));
    EXPECT_FALSE(pulsing());
    card->onSelectBtnClick(card->getMedalTab(1));
    EXPECT_TRUE(pulsing());
    MedalItem* awarded = all<MedalItem>(card->getMedalTable())[1];
    EXPECT_TRUE(awarded->isNew()) << "gray under the pulse";
    advance(0.5);
    EXPECT_GT(awarded->getPulse()->getOpacity(), 200);

    // 3 is also in tab 1, so the tab stays, and as the new medal it takes the place of 2, whose
    // pulse ends. The calls with 8 and 99 find no tab and keep 3 as the last new id; holding 99
    // does not help, since it is in no table.
    card->getMedal(3);
    EXPECT_EQ(card->getSelectedTab(), 1);
    EXPECT_FALSE(pulsing()) << "not held: plain gray";
    card->getMedal(8);
    card->getMedal(99);
    EXPECT_EQ(card->getSelectedTab(), 1);
    EXPECT_EQ(card->getNewMedalId(), 3);
}

TEST_F(BadgePopTest, ATouchedMedalTellsItsStoryExceptWhileEditing) {
    BadgePop* card = editing();
    card->getEditPanel()->setPosition(-5000, -5000); // the editor covers the medals: out of the way, still open
    card->onSelectBtnClick(card->getMedalTab(1));
    // Slot 0 is medal 1, whose story is the text looked for. The same tap is made again after the
    // save, when the editor is closed, and then the story has to appear.
    tapNode(all<MedalItem>(card->getMedalTable())[0]->getIcon());
    EXPECT_EQ(engine::testing::findLabel("Talk to 5 people."), nullptr);

    tapNode(card->getSaveButton());
    answer(HandlerGame::kChangePlayerInfoCmdId, saved(1, 20));
    ASSERT_FALSE(card->isEditData());
    tapNode(all<MedalItem>(card->getMedalTable())[0]->getIcon());
    EXPECT_NE(engine::testing::findLabel("Talk to 5 people."), nullptr);
}

// A capture of the own card with its profile, saved as a picture.
TEST_F(BadgePopTest, ACaptureOfTheOwnCard) {
    // The main pictures in colours of their own, so the capture shows the layout.
    const struct {
        const char* frame;
        uint32_t rgba;
    } colours[] = {
        {"setting_bg.png", 0xe8dcc8ffu},     {"chat_bg.png", 0xfaf6eeffu},       {"bgRank.png", 0x6c8ebfffu},
        {"medal_info_img.png", 0x334466ffu}, {"medal_info_fg.png", 0x8fa9d1ffu}, {"medal_info_bg.png", 0x222222ffu},
        {"data_photoBg.png", 0xccccccffu},   {"data_btn2.png", 0x77bb77ffu},     {"btn_close.png", 0xcc4444ffu},
        {"medal_5.png", 0xf2c230ffu},        {"medal_6.png", 0x30a2f2ffu},       {"data_actA.png", 0xf08080ffu},
        {"data_defB.png", 0xb0b0b0ffu},      {"data_btn1.png", 0x4477ccffu},     {"model_tab_act_01.png", 0xf08080ffu},
    };
    for (const auto& c : colours) {
        // Solid squares of 40 by 40 pixels at four bytes each, 6400 bytes in all, put in the frame
        // cache under the names the card asks for. This has to be done before open(), so that the
        // card's sprites are built from them.
        engine::Image* image = engine::Image::createWithRawData(engine::PngFixture::solidPixels(40, 40, c.rgba).data(),
                                                                40 * 40 * 4, 40, 40);
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(engine::Texture2D::createWithImage(image),
                                                   engine::Rect(0, 0, 40, 40)),
            c.frame);
    }
    BadgePop* card = open();
    answer(HandlerGame::kUserInfoCmdId, profile());
    // Awards medal 5, which the player holds, so that the picture shows tab 0 with a pulsing
    // medal.
    card->getMedal(5);
    runFrames(2);
    const std::string path = writablePath() + "own_card.png";
    ASSERT_TRUE(engine::ScreenCapture::getInstance()->saveRunningScene(path));
    engine::Image* image = engine::Image::createWithImageFile(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 1136);
    EXPECT_EQ(image->getHeight(), 640);
    EXPECT_NE(image->getPixel(568, 320), image->getPixel(2, 2)) << "the window is drawn over the dimmed scene";
    // Kept for a look beside the build.
    testing_support::copyFile(path, GROVE_CAPTURE_DIR "/own_card.png");
}

} // namespace
