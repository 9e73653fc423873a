// The microblog pop over the star ranking of a small content table and over feed posts: the own row
// selected and scrolled into view, the star rows, the feed row's cut, the detail card and the closing.

#include "src/social/WeiBoPop.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/WallClock.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/scenery/AutoPeople.h"
#include "src/store/BaseDB.h"
#include "src/store/NoticeData.h"
#include "src/store/TopStarsDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "tests/src/social/SocialFixture.h"

namespace {

// The same day appears as 20240301 in useStars, so the two have to change together.
constexpr int kNoon = 1709294400; // 2024-03-01 12:00 UTC

// A test first calls useStars, which fills the table, the date key and the player record, and then
// openStars, which builds the pop over that state. The closing callback adds the sender's name to
// `closed`, so the tests see what reached the owner and how often.
class WeiBoPopTest : public social_test::SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        engine::WallClock::setZoneOffset(0);
        TimeManager::getInstance()->setCurTime(kNoon);
        // Blank 60x60 frames are registered under the image names before a pop is built, so a
        // lookup by one of these names finds a frame without a picture file.
        for (const char* image : {"bubble_small.png", "ico_info.png", "ranking_bg.png", "rank_up.png", "rank_down.png",
                                  "pop_bk2.png", "feed_pic.png", "bg_prop.png"})
            engine::SpriteFrameCache::getInstance()->addBlankFrame(image, engine::Size(60, 60));
    }
    void TearDown() override {
        // The zone offset is set through a static call and belongs to no fixture object, so it is
        // put back here and does not carry over into the next test.
        engine::WallClock::setZoneOffset(0);
        SocialTest::TearDown();
    }
    // `count` stars with 1000, 900, ... fans (the first one up two places, the second down one) and the player
    // with `playerFans`; today's drift already done.
    void useStars(int count, int playerFans) {
        std::string sql = "DELETE FROM top_stars;";
        // Star ids start at 1, which leaves id 0 to the player's own row. For i = 1 the values are
        // (2, 'S2', 900, 1, 1, '1,2', '0'). Fans fall by 100 a row, so they stay positive up to
        // ten stars.
        for (int i = 0; i < count; ++i)
            sql += "INSERT INTO top_stars VALUES (" + std::to_string(i + 1) + ", 'S" + std::to_string(i + 1) + "', " +
                   std::to_string(1000 - 100 * i) + ", " + std::to_string(i) + ", 1, '1,2', '0');";
        ASSERT_TRUE(BaseDB::executeSql(writablePath() + "data_1.db3", sql, nullptr));
        // The stored date equals the day set in SetUp, which marks the day's drift as done. With
        // another date the fans could move away from 1000, 900, ... and the expected ranks would
        // no longer hold.
        engine::KeyValueStore::getInstance()->setInt(GameManager::useKey(TopStarsDB::kDateKey), 20240301);
        UserDB::getInstance()->getUserData()->setFans(playerFans);
        UserDB::getInstance()->getUserData()->setclothes("9,9");
        // This comes last, once the rows, the date and the player's fans are in place, so that the
        // ranking is built from all of them.
        TopStarsDB::getInstance()->initSqlTopStarsDB();
    }
    WeiBoPop* openStars() {
        WeiBoPop* pop = WeiBoPop::create();
        home->addChild(pop, 1001);
        pop->initData([this](engine::Ref* sender) { closed.push_back(static_cast<engine::Node*>(sender)->getName()); });
        return pop;
    }
    // Inside its cell the row node is tagged with the row's own index. The result is nullptr when
    // the table has no cell for that index at the moment.
    static engine::Node* rowNode(WeiBoPop* pop, int index) {
        engine::TableViewCell* cell = pop->getTableView()->cellAtIndex(index);
        return cell ? cell->getChildByTag(index) : nullptr;
    }
    // The opacity is read from the row's child with tag 0. A missing row or child gives 0, so a
    // check for 255 fails on it instead of crashing.
    static uint8_t rowOpacity(WeiBoPop* pop, int index) {
        engine::Node* row = rowNode(pop, index);
        return row && row->getChildByTag(0) ? row->getChildByTag(0)->getOpacity() : 0;
    }
    std::vector<std::string> closed;
};

TEST_F(WeiBoPopTest, OwnRowSelectedAndScrolledFromIndexThree) {
    struct Case {
        int stars;
        int playerFans;
        int selected;
        bool scrolled;
        const char* reason;
    };
    // Each expected index follows from the fans in falling order. With four stars and 750 fans the
    // order is 1000, 900, 800, 750, 700, so the player is at index 3; with six stars and 850 fans
    // two stars are ahead, which gives index 2.
    const std::vector<Case> cases = {
        {4, 2000, 0, false, "the player first"},
        {4, 750, 3, true, "index 3: scrolled into view"},
        {6, 850, 2, false, "index 2: not scrolled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        useStars(c.stars, c.playerFans);
        WeiBoPop* pop = openStars();
        EXPECT_EQ(pop->getSelectStarIndex(), c.selected);
        EXPECT_EQ(pop->getStars()[static_cast<size_t>(c.selected)]->getid(), 0);
        if (c.scrolled) {
            // The table holds the stars plus the player, so the last index is stars + 1 - 1. The
            // offset is minus the height of the rows below the selected one: for four stars and
            // index 3 that is 4 - 3 = 1 row, or -kRowHeight.
            const float expected = -static_cast<float>(c.stars + 1 - 1 - c.selected) * WeiBoPop::kRowHeight;
            EXPECT_FLOAT_EQ(pop->getTableView()->getContentOffset().y, expected);
        }
        EXPECT_EQ(pop->getPersonData().rank, c.selected + 1) << "the own row's card shows while it is built";
        // The pop leaves the scene before the next case refills the table and adds a new pop to
        // the same parent.
        pop->removeFromParent();
    }
}

TEST_F(WeiBoPopTest, StarRowsAndTheCard) {
    useStars(3, 5000);
    WeiBoPop* pop = openStars();
    EXPECT_EQ(pop->getSelectStarIndex(), 0) << "the player first";
    engine::Node* first = rowNode(pop, 1);
    ASSERT_NE(first, nullptr);
    // The checks find the parts of a row by tag: 6 is the name, 7 the fans, 3 inside 2 the rank
    // text and 4 the arrow picture. A changed tag in the row has to be changed here too.
    EXPECT_EQ(first->getChildByTag<engine::Label>(6)->getString(), "S1");
    EXPECT_EQ(first->getChildByTag<engine::Label>(7)->getString(), "1000");
    EXPECT_EQ(first->getChildByTag(2)->getChildByTag<engine::Label>(3)->getString(), "#2");
    EXPECT_EQ(first->getChildByTag(4)->getName(), "rank_down.png") << "one place down behind the player";
    EXPECT_EQ(rowOpacity(pop, 1), WeiBoPop::kDimOpacity);
    EXPECT_EQ(rowOpacity(pop, 0), 255);

    // A tap on a star row selects it and puts the star on the card, as the lady figure.
    pop->tableCellTouched(pop->getTableView(), pop->getTableView()->cellAtIndex(2));
    EXPECT_EQ(pop->getSelectStarIndex(), 2);
    EXPECT_EQ(rowOpacity(pop, 2), 255);
    EXPECT_EQ(rowOpacity(pop, 0), WeiBoPop::kDimOpacity);
    // Index 2 is the second star, since the player holds index 0: rank 2 + 1 = 3 with 1000 - 100 =
    // 900 fans. The clothes "1,2" come from the star's table row, while the player wears "9,9", so
    // a card still showing the player would fail.
    EXPECT_EQ(pop->getPersonData().rank, 3);
    EXPECT_EQ(pop->getPersonData().fans, 900);
    EXPECT_EQ(pop->getPersonData().clothes, "1,2");
    EXPECT_EQ(pop->getPersonData().fansGrade, TopStarsDB::getInstance()->getFansLv(900));
    ASSERT_NE(pop->getPersonFigure(), nullptr);
    EXPECT_EQ(pop->getPersonFigure()->getGender(), UserSkeletonModel::Lady);
}

TEST_F(WeiBoPopTest, FeedRowCut) {
    // One character of three UTF-8 bytes. The limit of 90 counts bytes, so such a character can
    // lie across it.
    const std::string three = "\xe5\x90\x8d";
    struct Case {
        std::string text;
        std::string shown;
        const char* reason;
    };
    const std::string ninety(90, 'a');
    // After 89 letters the character takes bytes 90 to 92, so a cut at 90 would split it and 89
    // bytes remain. After 87 letters it takes bytes 88 to 90 and is kept whole.
    const std::vector<Case> cases = {
        {ninety, ninety, "90 bytes: whole"},
        {ninety + "b", "  " + ninety + "...", "91 bytes: two spaces, 90 bytes, dots"},
        {std::string(89, 'a') + three, "  " + std::string(89, 'a') + "...", "a character across the cut is left out"},
        {std::string(88, 'a') + three + "b", "  " + std::string(88, 'a') + "...", "bytes 89 to 91 are one character"},
        {std::string(87, 'a') + three + "bc", "  " + std::string(87, 'a') + three + "...", "ends on the character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(WeiBoPop::feedRowText(c.text), c.shown);
    }
}

TEST_F(WeiBoPopTest, FeedDetailCard) {
    NoticeData rich;
    rich.setMName("Juno");
    rich.setMWeiboName("@juno");
    rich.setMDiscription("New look");
    rich.setMPicName("feed_pic.png");
    rich.setMFansNum(12);
    // A copy that differs in its fans alone, so the missing label at the end can be put down to
    // the 0.
    NoticeData plain = rich;
    plain.setMFansNum(0);
    WeiBoPop* pop = WeiBoPop::create();
    home->addChild(pop, 1001);
    // The feed type is set before the posts are handed over, unlike in openStars, which leaves the
    // type as it was created.
    pop->setCurTableDataType(tableDataType_Feeds);
    pop->initData({&rich, &plain}, [this](engine::Ref*) { closed.push_back("feed owner"); });
    ASSERT_EQ(pop->getTableView()->getCellCount(), 2);
    // The row joins name, microblog name and description with single spaces. These are 19 bytes,
    // well below the cut at 90, so no dots are added.
    EXPECT_EQ(rowNode(pop, 0)->getChildByTag<engine::Label>(4)->getString(), "Juno @juno New look");

    pop->tableCellTouched(pop->getTableView(), pop->getTableView()->cellAtIndex(0));
    ASSERT_TRUE(pop->getInfoCardOpen());
    ASSERT_NE(pop->getInfoCard(), nullptr);
    auto* fans = byName<engine::Label>("fans", pop->getInfoCard());
    ASSERT_NE(fans, nullptr);
    EXPECT_EQ(fans->getString(), "+12 fans");
    engine::Node* card = pop->getInfoCard();
    pop->tableCellTouched(pop->getTableView(), pop->getTableView()->cellAtIndex(1));
    EXPECT_EQ(pop->getInfoCard(), card) << "rows do nothing while the card is open";
    // The card for the second post is built directly, because a tap on its row has no effect while
    // the first card is open.
    EXPECT_EQ(byName("fans", pop->createFeedInfo(engine::Vec2(0, 0), &plain)), nullptr) << "no fans, no label";
}

// Only the closing panel reaches the owner; a tab button does nothing here.
TEST_F(WeiBoPopTest, OnlyTheClosingReachesTheOwner) {
    useStars(2, 0);
    WeiBoPop* pop = openStars();
    // A bare node with a name is enough as a sender, and the RefPtr keeps it alive during the
    // call.
    engine::RefPtr<engine::Node> tab(engine::Node::create());
    tab->setName("tab");
    pop->removePopCallBack(tab.get());
    EXPECT_TRUE(closed.empty());
    advance(0.3);
    tapNode(pop->getCloseButton());
    advance(0.3);
    // Comparing the whole list also proves that the owner is told once, with the sender named
    // "remove".
    EXPECT_EQ(closed, (std::vector<std::string>{"remove"}));
}

} // namespace
