// The fashion week against a fake game-server socket: pages of three, badges, paging, the own-rank page,
// joining and voting with their replies.

#include "src/social/FashionWeekScene.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/scenery/AutoPeople.h"
#include "src/social/FashionWeekPeople.h"
#include "src/store/TextDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/social/SocialFixture.h"

namespace {

// The name follows from the uid, so 101 becomes P101. The default sex 1 is the one whose figure
// stands at height 0; AManStandsLower changes it to 0.
protodata::PlayerDataPro contestant(int uid, int ticks, int sex = 1) {
    protodata::PlayerDataPro p;
    p.set_uid(uid);
    p.set_playname("P" + std::to_string(uid));
    p.set_sex(sex);
    p.set_fashionweekticks(ticks);
    return p;
}

// Entry i gets uid 100 * number + i and 10 - i votes, so page(1, 3) holds uids 100, 101 and 102
// with 10, 9 and 8 votes, and a card's texts tell which page and entry filled it. The reply also
// says rank 7, one vote left and join state 1; a test that needs other values overwrites them
// before it answers.
protodata::FashionWeekListResponse page(int number, int count, int total = 3) {
    protodata::FashionWeekListResponse reply;
    reply.set_pagenum(number);
    for (int i = 0; i < count; ++i)
        *reply.add_temporarytaskplayer() = contestant(100 * number + i, 10 - i);
    reply.set_pagetotal(total);
    reply.set_fashiontheme("Spring");
    reply.set_fashionweekrank(7);
    reply.set_lastfashionweekvotes(1);
    reply.set_fashionweekvotesjoin(1);
    return reply;
}

// Each test starts with the request for page 1 sent and not yet answered. The tests answer it
// before they press anything, and it counts as the first request in requestsOf().
class FashionWeekSceneTest : public social_test::SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        TextDB::getInstance()->initData();
        // The frames are registered before the scene is created, because its sprites look them up
        // by name while it is built.
        for (const char* image : {"bk_fashionweek.png", "bk_fashionweek2.png", "fashion_box.png", "fashion_btn0.png",
                                  "fashion_btn1.png", "fashion_btn2.png", "fashion_btn3.png", "fashion_btn4.png",
                                  "fashion_1.png", "fashion_2.png", "fashion_3.png"})
            engine::SpriteFrameCache::getInstance()->addBlankFrame(image, engine::Size(1000, 600));
        scene = FashionWeekScene::createGameScene();
        runScene(scene->getScene());
    }
    // Counts over all that sentIds() holds, not since the last call, so the expected numbers add
    // up through a test: 1 after the start, 3 after two more pages.
    int requestsOf(int cmdId) {
        int count = 0;
        for (int id : sentIds())
            count += id == cmdId ? 1 : 0;
        return count;
    }
    // A button of the scene by its image-independent tag, pressed from code.
    void press(void (FashionWeekScene::*handler)(engine::Ref*), int tag) {
        // The handler gets a bare node that carries just the tag, so a press works whether or not
        // the real button is visible. The RefPtr keeps the node alive during the call.
        engine::RefPtr<engine::Node> sender(engine::Node::create());
        sender->setTag(tag);
        (scene->*handler)(sender.get());
    }
    // An alert without a content label gives an empty string instead of being skipped, so there is
    // one entry per alert. Tests that raise several read back() for the newest.
    std::vector<std::string> alerts() {
        std::vector<std::string> texts;
        for (AlertPop* alert : all<AlertPop>())
            texts.push_back(alert->getContentLabel() ? alert->getContentLabel()->getString() : "");
        return texts;
    }
    std::vector<bool> shownCards() const {
        std::vector<bool> shown;
        for (int i = 0; i < FashionWeekScene::kCards; ++i)
            shown.push_back(scene->getCard(i)->isVisible());
        return shown;
    }

    // Set again by SetUp() for each test; nothing here deletes it.
    FashionWeekScene* scene = nullptr;
};

TEST_F(FashionWeekSceneTest, FirstPageFillsTheContest) {
    EXPECT_EQ(lastSent<protodata::FashionWeekListRequest>(HandlerGame::kFashionWeekListCmdId).pagenum(), 1);
    // The placeholder theme, which stays until the first page's reply replaces it.
    EXPECT_EQ(scene->getThemeLabel()->getString(), "服装主题");
    answer(HandlerGame::kFashionWeekListCmdId, page(1, 3));
    EXPECT_EQ(scene->getThemeLabel()->getString(), "Spring");
    EXPECT_EQ(scene->getPageTotal(), 3);
    EXPECT_EQ(scene->getOwnRank(), 7);
    EXPECT_EQ(scene->getVotesLeft(), 1);
    EXPECT_EQ(scene->getJoinState(), 1);
    EXPECT_EQ(shownCards(), (std::vector<bool>{true, true, true}));
    // Card 1 shows entry 1 of page 1: uid 100 * 1 + 1 and 10 - 1 votes.
    EXPECT_EQ(scene->getCard(1)->getNameLabel()->getString(), "P101");
    EXPECT_EQ(scene->getCard(1)->getVotesLabel()->getString(), "9");
    EXPECT_TRUE(scene->getCard(0)->getBadge()->isVisible()) << "badges on page 1";
}

TEST_F(FashionWeekSceneTest, PagingBadgesAndShortPages) {
    answer(HandlerGame::kFashionWeekListCmdId, page(1, 3));
    // Tag 1 pages back and tag 2 forward. The one request counted is the scene's own for page 1.
    press(&FashionWeekScene::onBtnClick_Left_Right, 1);
    EXPECT_EQ(requestsOf(HandlerGame::kFashionWeekListCmdId), 1) << "no page before 1";

    press(&FashionWeekScene::onBtnClick_Left_Right, 2);
    EXPECT_EQ(lastSent<protodata::FashionWeekListRequest>(HandlerGame::kFashionWeekListCmdId).pagenum(), 2);
    // The theme and the vote count differ from page 1 on purpose: if a later page were allowed to
    // overwrite the contest's data, the checks below would see "ignored" and 9.
    protodata::FashionWeekListResponse second = page(2, 3);
    second.set_fashiontheme("ignored");
    second.set_lastfashionweekvotes(9);
    answer(HandlerGame::kFashionWeekListCmdId, second);
    EXPECT_EQ(scene->getCurPage(), 2);
    EXPECT_EQ(scene->getThemeLabel()->getString(), "Spring") << "later pages change nothing";
    EXPECT_EQ(scene->getVotesLeft(), 1);
    EXPECT_FALSE(scene->getCard(0)->getBadge()->isVisible()) << "no badges past page 1";

    press(&FashionWeekScene::onBtnClick_Left_Right, 2);
    answer(HandlerGame::kFashionWeekListCmdId, page(3, 1));
    EXPECT_EQ(shownCards(), (std::vector<bool>{true, false, false})) << "cards without an entry hidden";
    // The page total from the first reply is 3, so going forward from page 3 must not send a
    // fourth request.
    press(&FashionWeekScene::onBtnClick_Left_Right, 2);
    EXPECT_EQ(requestsOf(HandlerGame::kFashionWeekListCmdId), 3) << "no page after the last";

    press(&FashionWeekScene::onBtnClick_Left_Right, 1);
    EXPECT_EQ(scene->getCurPage(), 2) << "a cached page shows at once";
    EXPECT_EQ(requestsOf(HandlerGame::kFashionWeekListCmdId), 3);
    // Page 9 has not been received, so there is nothing to show and the current page stays.
    scene->updateView(9);
    EXPECT_EQ(scene->getCurPage(), 2) << "an uncached page is refused";
}

// With three cards a page, ranks 1 to 3 are on page 1, 4 to 6 on page 2 and 7 to 9 on page 3. The
// jump asks for page 3 directly, without loading page 2.
TEST_F(FashionWeekSceneTest, OwnRankPage) {
    answer(HandlerGame::kFashionWeekListCmdId, page(1, 3));
    press(&FashionWeekScene::onBtnClick_Event, 1);
    EXPECT_EQ(lastSent<protodata::FashionWeekListRequest>(HandlerGame::kFashionWeekListCmdId).pagenum(), 3)
        << "rank 7 is on page 3";
    answer(HandlerGame::kFashionWeekListCmdId, page(3, 2));
    EXPECT_EQ(scene->getCurPage(), 3);
}

TEST_F(FashionWeekSceneTest, OwnRankBeforeJoining) {
    // Join state 0 means there is no own rank to go to, although the reply still says 7: the press
    // gives an alert and sends nothing.
    protodata::FashionWeekListResponse first = page(1, 3);
    first.set_fashionweekvotesjoin(0);
    answer(HandlerGame::kFashionWeekListCmdId, first);
    press(&FashionWeekScene::onBtnClick_Event, 1);
    EXPECT_EQ(alerts(), (std::vector<std::string>{TextDB::getInstance()->getStringById(228)}));
    EXPECT_EQ(requestsOf(HandlerGame::kFashionWeekListCmdId), 1);
}

// The join state goes from 0 to kJoinPending when the request is sent, then back to 0 on a refusal
// or on to kJoined on success. The pending state is what keeps a second press from sending twice.
TEST_F(FashionWeekSceneTest, Joining) {
    protodata::FashionWeekListResponse first = page(1, 3);
    first.set_fashionweekvotesjoin(0);
    answer(HandlerGame::kFashionWeekListCmdId, first);
    press(&FashionWeekScene::onBtnClick_Event, 3);
    EXPECT_EQ(scene->getJoinState(), FashionWeekScene::kJoinPending);
    const auto join = lastSent<protodata::FashionWeekVoteRequest>(HandlerGame::kFashionWeekVoteCmdId);
    EXPECT_EQ(join.actiontype(), 1);
    EXPECT_EQ(join.voteuid(), 0);
    press(&FashionWeekScene::onBtnClick_Event, 3);
    EXPECT_EQ(requestsOf(HandlerGame::kFashionWeekVoteCmdId), 1) << "nothing sent while pending";

    // An empty reply leaves issuccess at its default 0, which counts as a refusal.
    answer(HandlerGame::kFashionWeekVoteCmdId, protodata::FashionWeekVoteResponse());
    EXPECT_EQ(scene->getJoinState(), 0) << "refused: back to not joined";
    EXPECT_EQ(alerts().back(), TextDB::getInstance()->getStringById(232));

    // This press can send again because the refusal put the state back to 0.
    press(&FashionWeekScene::onBtnClick_Event, 3);
    protodata::FashionWeekVoteResponse ok;
    ok.set_issuccess(1);
    answer(HandlerGame::kFashionWeekVoteCmdId, ok);
    EXPECT_EQ(scene->getJoinState(), FashionWeekScene::kJoined);
    EXPECT_EQ(alerts().back(), TextDB::getInstance()->getStringById(231));
}

// Tag 2 switches vote mode on and, pressed again, off. A vote takes its target from the button
// passed in: card 2 holds uid 102.
TEST_F(FashionWeekSceneTest, Voting) {
    answer(HandlerGame::kFashionWeekListCmdId, page(1, 3));
    press(&FashionWeekScene::onBtnClick_Event, 2);
    EXPECT_TRUE(scene->getCard(2)->getVoteButton()->isVisible()) << "vote mode shows the buttons";
    scene->onBtnClick_Vote(scene->getCard(2)->getVoteButton());
    EXPECT_EQ(lastSent<protodata::FashionWeekVoteRequest>(HandlerGame::kFashionWeekVoteCmdId).voteuid(), 102);
    protodata::FashionWeekVoteResponse ok;
    ok.set_issuccess(1);
    answer(HandlerGame::kFashionWeekVoteCmdId, ok);
    EXPECT_EQ(scene->getVotesLeft(), 0);
    // Entry 2 came with 10 - 2 = 8 votes, and the label keeps that number after a successful vote.
    EXPECT_EQ(scene->getCard(2)->getVotesLabel()->getString(), "8") << "counts are not refreshed";

    // The reply to the first vote used up the only one, so this one ends in an alert before
    // anything is sent.
    scene->onBtnClick_Vote(scene->getCard(0)->getVoteButton());
    EXPECT_EQ(requestsOf(HandlerGame::kFashionWeekVoteCmdId), 1) << "no votes left";
    EXPECT_EQ(alerts().back(), TextDB::getInstance()->getStringById(230));
    press(&FashionWeekScene::onBtnClick_Event, 2);
    EXPECT_FALSE(scene->getCard(0)->getVoteButton()->isVisible());
}

TEST_F(FashionWeekSceneTest, AManStandsLower) {
    protodata::FashionWeekListResponse first = page(1, 2);
    // Index 1 is the second contestant. The first keeps sex 1, so both heights are compared on the
    // same page.
    first.mutable_temporarytaskplayer(1)->set_sex(0);
    answer(HandlerGame::kFashionWeekListCmdId, first);
    EXPECT_FLOAT_EQ(scene->getCard(0)->getFigure()->getPositionY(), 0);
    EXPECT_FLOAT_EQ(scene->getCard(1)->getFigure()->getPositionY(), -10);
}

} // namespace
