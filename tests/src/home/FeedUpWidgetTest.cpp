// The feed pop-up on a running home scene: the fans line and the lead's reaction, the avatar frame rules, the
// post text with and without a content code, the name cut that keeps whole characters, the entrance times,
// the reply that queues the next due post (or nothing), the rankings branch, the exit and the touch guard.

#include "src/home/FeedUpWidget.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/home/BottomBar.h"
#include "src/social/RankPop.h"
#include "src/store/FeedDB.h"
#include "src/store/LoginDB.h"
#include "src/store/NoticeData.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"
#include "tests/src/home/HudFixture.h"

namespace {

using engine::Vec2;

// A fixed present moment for the whole fixture. Posts are stored relative to it, so whether one is
// due does not depend on the machine's clock.
constexpr int kNow = 1800000000;

// A test usually stores a post, fills the notice, shows the pop-up on a home scene and moves time
// on until the reply button exists. The stored post is what the reply acts on; the notice is what
// the pop-up displays.
class FeedUpWidgetTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        TimeManager::getInstance()->setCurTime(kNow);
        // The name that the text test expects in place of ~R.
        record()->setname("Mira");
    }
    // A running home scene whose task scenery has nothing queued: the scenery opens due posts in its own
    // pop-up, and these tests show theirs.
    HomeScene* home() {
        HomeScene* scene = HudTest::home();
        GameManager::getInstance()->getpopDataQue().clear();
        return scene;
    }
    // A stored post the reply can mark read, due `ago` seconds ago.
    static void storePost(int id, int fans, int ago = 10) {
        // The post is built here and moved into LoginDB, which owns it from then on. A positive
        // ago puts its time in the past, so it is already due.
        auto feed = std::make_unique<protodata::FeedData>();
        feed->set_feedid(id);
        feed->set_time(kNow - ago);
        feed->set_fansnum(fans);
        feed->set_placetype(1);
        feed->set_placeid(12);
        LoginDB::getInstance()->setFeed(std::move(feed));
    }
    // The notice the pop-up shows.
    static NoticeData* notice(int id, int fans, const std::string& text = "Hi ~R") {
        // This fills the notice object that FeedDB hands out, not a new one. Call it before
        // show(), and expect a later call to overwrite what an earlier one set.
        NoticeData* n = FeedDB::getInstance()->getFeedNoticeData();
        n->setMID(id);
        n->setMName("Maple Street");
        n->setMWeiboName("@Maple Street");
        n->setMFansNum(fans);
        n->setMDiscription(text);
        n->setMPicName("logo_0_0.png");
        return n;
    }
    // Builds the pop-up the way its owner would: callback first, then the bottom bar and the
    // scene, and only then into the tree. Passing false for withHome leaves the home scene unset.
    FeedUpWidget* show(HomeScene* scene, bool withHome = true) {
        FeedUpWidget* feed = FeedUpWidget::create();
        // Plays the owner's part: it notes the sender's name and takes the node off the scene. The
        // pop-up may be destroyed here unless a test holds a reference to it.
        feed->initData([this](engine::Ref* sender) {
            auto* node = dynamic_cast<engine::Node*>(sender);
            removed.push_back(node->getName());
            node->removeFromParent();
        });
        feed->setBottomBar(scene->getM_BottomBar());
        if (withHome)
            feed->setHomeScene(scene);
        feed->setPosition(winSize().width, 10);
        scene->addChild(feed, 6);
        return feed;
    }
    // Gives null when the bubble has no child named "fans", which is how a post without a fans
    // change looks. Callers must check before using it.
    static engine::Label* fansLine(FeedUpWidget* feed) {
        return dynamic_cast<engine::Label*>(feed->getPostBubble()->getChildByName("fans"));
    }
    std::vector<std::string> labels(engine::Node* root) {
        std::vector<std::string> texts;
        for (engine::Label* label : all<engine::Label>(root))
            texts.push_back(label->getString());
        return texts;
    }
    static bool has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::vector<std::string> removed;
};

TEST_F(FeedUpWidgetTest, FansLineAndReaction) {
    struct Case {
        int fans;
        const char* line;
        int happy, angry;
        const char* why;
    } cases[] = {
        {0, "", 0, 0, "no change: no line, no reaction"},
        {-4, "-4 fans", 0, 1, "a loss keeps its minus sign and angers the lead"},
        {20, "+20 fans", 1, 0, "a gain with a plus pleases the lead"},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        storePost(++id, c.fans); // a post of its own: a read one counts nothing again
        notice(id, c.fans);
        // The reaction counts are compared as plain totals, so they must start at zero for each
        // case. The gain case, for instance, expects no angry reaction although the loss case
        // before it caused one.
        HomeScene* scene = home();
        FeedUpWidget* feed = show(scene);
        engine::Label* line = fansLine(feed);
        EXPECT_EQ(line ? line->getString() : std::string(), c.line);
        // The reply button comes at 1.4 s, so 1.5 s is enough for it to exist. The fatal check
        // then guards the index into the list.
        advance(1.5);
        ASSERT_EQ(feed->getListBtns().size(), 1u);
        tapNode(feed->getListBtns()[0]);
        EXPECT_EQ(scene->getHappyReactions(), c.happy);
        EXPECT_EQ(scene->getAngryReactions(), c.angry);
    }
}

// Without a home scene the reply still counts, but nobody reacts.
TEST_F(FeedUpWidgetTest, NoHomeSceneNoReaction) {
    storePost(3, 20);
    notice(3, 20);
    HomeScene* scene = home();
    FeedUpWidget* feed = show(scene, false);
    advance(1.5);
    // Read just before the tap, so the difference of 20 comes from the reply and not from showing
    // the pop-up.
    const int fansBefore = UserDB::getInstance()->getFans();
    tapNode(feed->getListBtns()[0]);
    EXPECT_EQ(scene->getHappyReactions(), 0);
    EXPECT_EQ(UserDB::getInstance()->getFans(), fansBefore + 20) << "the post's fans are the player's";
}

TEST_F(FeedUpWidgetTest, AvatarFrames) {
    // Only the first two pictures get a frame here. logo_9_99.png has none, which is what sends
    // the third case to the fallback.
    engine::SpriteFrameCache::getInstance()->addBlankFrame("ico_head.png", engine::Size(40, 40));
    engine::SpriteFrameCache::getInstance()->addBlankFrame("logo_1_12.png", engine::Size(60, 60));
    struct Case {
        const char* picture;
        const char* frame;
        const char* why;
    } cases[] = {
        {"logo_0_0.png", "ico_head.png", "the player's own post shows the head icon"},
        {"logo_1_12.png", "logo_1_12.png", "a place's logo"},
        {"logo_9_99.png", "logo_2_1002.png", "a missing frame falls back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FeedUpWidget::avatarFrame(c.picture), c.frame);
    }
}

TEST_F(FeedUpWidgetTest, PostTextWithAndWithoutACode) {
    // A slash in the text makes it a content code. The expected text for the code comes from the
    // same FeedDB lookup, so the test does not depend on the wording of the content.
    struct Case {
        std::string text;
        std::string shown;
        const char* why;
    } cases[] = {
        {"Hi ~R, nice look", "Hi Mira, nice look", "no '/': the player's name in its placeholder"},
        {"5/host/8", FeedDB::getInstance()->getFeedContent("5/host/8"), "a content code is looked up"},
    };
    HomeScene* scene = home();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        notice(3, 0, c.text);
        FeedUpWidget* feed = show(scene);
        engine::Label* body = nullptr;
        for (engine::Label* label : all<engine::Label>(feed->getPostBubble()))
            body = label->getString() == c.shown ? label : body;
        // The body is found by its full text among the labels in the bubble, so a null here means
        // that the text was not shown as expected.
        ASSERT_NE(body, nullptr);
        // The height follows the wrapped text: a body 60 high would give a post 170 high. The 110
        // is the room kept around it.
        EXPECT_FLOAT_EQ(feed->getPostSize().height, body->getContentSize().height + 110) << "the post fits its text";
    }
}

// The cut keeps 15 bytes at most and never splits a character; 15 bytes or fewer show whole.
TEST_F(FeedUpWidgetTest, NameCutKeepsWholeCharacters) {
    // In the third case 6 * 3 = 18 bytes are too many, and 15 bytes end exactly after the fifth
    // character. In the last, 14 letters and a 2-byte character make 16, so the cut moves back to
    // 14.
    struct Case {
        std::string name;
        std::string shown;
        const char* why;
    } cases[] = {
        {"abcdefghijklmno", "abcdefghijklmno", "exactly 15 bytes: whole"},
        {"abcdefghijklmnop", "abcdefghijklmno...", "16 bytes: 15 and the dots"},
        {"\xe5\xb0\x8f\xe7\xba\xa2\xe5\xb8\xbd\xe5\x92\x96\xe5\x95\xa1\xe5\xba\x97",
         "\xe5\xb0\x8f\xe7\xba\xa2\xe5\xb8\xbd\xe5\x92\x96\xe5\x95\xa1...", "six 3-byte characters: five whole ones"},
        {"abcdefghijklmn\xc3\xa9xyz", "abcdefghijklmn...", "a 2-byte character across byte 15 is left out whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FeedUpWidget::shortName(c.name), c.shown);
    }
}

TEST_F(FeedUpWidgetTest, EntranceTimes) {
    notice(3, 5);
    FeedUpWidget* feed = show(home());
    engine::Scale9Sprite* title = feed->getTitleBubble();
    engine::Scale9Sprite* post = feed->getPostBubble();
    EXPECT_EQ(title->getOpacity(), 0);
    EXPECT_EQ(TextDB::getInstance()->getStringById(FeedUpWidget::kTitleText).empty(), false);
    // The times add up over the test: 0.52, 0.82, 1.24 and 1.44 s. Changing one step shifts the
    // later checks too.
    advance(0.52);
    EXPECT_EQ(title->getOpacity(), 255) << "the title is in at 0.5 s";
    EXPECT_EQ(post->getOpacity(), 0);
    advance(0.3); // 0.82 s
    EXPECT_GT(post->getOpacity(), 0) << "the post fades in from 0.7 s";
    EXPECT_LT(post->getOpacity(), 255);
    advance(0.42); // 1.24 s
    EXPECT_EQ(post->getOpacity(), 255);
    // Subtracting the height from the position gives the lower edge, so the bubble's position is
    // that of its top. A taller post grows upwards from 130.
    EXPECT_FLOAT_EQ(post->getPositionY() - feed->getPostSize().height, 130) << "its lower edge 130 above the origin";
    EXPECT_TRUE(feed->getListBtns().empty()) << "no reply before 1.4 s";
    advance(0.2); // 1.44 s
    ASSERT_EQ(feed->getListBtns().size(), 1u);
    // Tag 1 belongs to the last reply, and with a single button that is the same one. Its tap
    // takes the OK path and not the rankings path.
    EXPECT_EQ(feed->getListBtns()[0]->getTag(), 1);
    EXPECT_TRUE(has(labels(feed->getListBtns()[0]), "OK"));
}

TEST_F(FeedUpWidgetTest, OkQueuesTheNextDuePost) {
    struct Case {
        bool another;
        const char* why;
    } cases[] = {
        {false, "no other post due: nothing queued"},
        {true, "another one due: a feed pop-up request for it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GameManager::getInstance()->getpopDataQue().clear();
        // The cases use different ids, 10 against 20 and 21, so the second does not reuse the post
        // that the first has already answered.
        const int id = c.another ? 20 : 10;
        storePost(id, 2);
        if (c.another)
            storePost(id + 1, 1, 5);
        notice(id, 2);
        FeedUpWidget* feed = show(home());
        advance(1.5);
        tapNode(feed->getListBtns()[0]);
        std::deque<PopData>& pops = GameManager::getInstance()->getpopDataQue();
        if (!c.another) {
            EXPECT_TRUE(pops.empty());
            // With an empty queue there is no first entry to look at, so the case ends here.
            continue;
        }
        ASSERT_EQ(pops.size(), 1u);
        // Both 20 and 21 are due, but the reply has just dealt with 20, so the request must name
        // 21.
        EXPECT_EQ(pops[0].id, 21);
        EXPECT_EQ(pops[0].type, 5);
        EXPECT_EQ(pops[0].value, 0);
        EXPECT_EQ(pops[0].priority, 4);
    }
}

TEST_F(FeedUpWidgetTest, ReplyRisesAwayAndHandsItselfToTheOwner) {
    storePost(3, 2);
    notice(3, 2);
    HomeScene* scene = home();
    // The owner's callback removes the pop-up during this test, so a reference is needed to ask
    // for its parent afterwards.
    engine::RefPtr<FeedUpWidget> feed(show(scene));
    advance(1.5);
    tapNode(feed->getListBtns()[0]);
    EXPECT_TRUE(feed->getListBtns().empty()) << "the replies go at once";
    advance(0.3);
    EXPECT_TRUE(removed.empty());
    // 0.3 s after the tap the pop-up is still on its way, and by 0.6 s it has called its owner.
    // One entry in the list shows that it did so once.
    advance(0.3);
    EXPECT_EQ(removed, (std::vector<std::string>{"move"}));
    EXPECT_EQ(feed->getParent(), nullptr);
}

// A reply other than the last one opens the rankings through the bottom bar after half a second.
TEST_F(FeedUpWidgetTest, AnotherReplyOpensTheRankings) {
    storePost(3, 2);
    notice(3, 2);
    HomeScene* scene = home();
    FeedUpWidget* feed = show(scene);
    // The texts are set while the buttons do not exist yet, before 1.4 s, and each one gives a
    // button. Tags count down to 1 at the last, so the first of two gets tag 2.
    feed->setM_talkBtns({"Rankings", ""});
    advance(1.5);
    ASSERT_EQ(feed->getListBtns().size(), 2u);
    EXPECT_EQ(feed->getListBtns()[0]->getTag(), 2);
    EXPECT_TRUE(has(labels(feed->getListBtns()[1]), FeedUpWidget::kNoReplyText)) << "an empty text";
    EXPECT_LT(feed->getListBtns()[1]->getPositionY(), feed->getListBtns()[0]->getPositionY()) << "fanned down";
    // The handler is called directly with the first button, whose tag 2 marks it as not the last
    // reply. The test leaves the feed alone after this and looks at the scene instead.
    feed->btnClickHandle(feed->getListBtns()[0]);
    advance(0.3);
    EXPECT_TRUE(all<RankPop>(scene).empty());
    advance(0.3);
    EXPECT_EQ(all<RankPop>(scene).size(), 1u);
}

TEST_F(FeedUpWidgetTest, TouchesDoNotReachTheScene) {
    notice(3, 0);
    FeedUpWidget* feed = show(home());
    advance(1.5);
    // Two points far apart are tried, so that the guard is shown to reach beyond the bubbles and
    // the button.
    EXPECT_TRUE(tap(Vec2(100, 500)).swallowedBy(feed->getRootNode()));
    EXPECT_TRUE(tap(Vec2(1000, 600)).swallowedBy(feed->getRootNode()));
}

} // namespace
