// The alert and the warning pop: button layouts and tags, events, auto-hide, and the warning pop's confirm.

#include "src/ui/AlertPop.h"

#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "src/login/LoginScene.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GameScene.h"
#include "src/ui/WarnPopup.h"
#include "tests/src/ui/GameUiFixture.h"

namespace {

// Builds a login scene and takes its first child as the GameScene that pops are shown on. host
// would be null if that child were of another type.
class AlertPopTest : public gameui::GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        engine::Scene* scene = LoginScene::createScene();
        runScene(scene);
        host = dynamic_cast<GameScene*>(scene->getChildren().front());
    }
    // The visible buttons of a pop, by tag, with their x offset from the frame's centre.
    static std::vector<std::pair<int, float>> visibleButtons(engine::Node* pop) {
        // Buttons that a layout does not use can exist hidden, so they are skipped here. Half of
        // the 601 wide frame is 300.5, so a button at x 170.5 is reported as -130. Sorting by tag
        // makes the result independent of child order.
        std::vector<std::pair<int, float>> out;
        for (BaseButton* b : engine::testing::findAll<BaseButton>(pop)) {
            if (b->isVisible())
                out.emplace_back(b->getTag(), b->getPositionX() - 601 / 2.0f);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Finds hidden buttons as well, and returns null when no button has the tag.
    static BaseButton* buttonWithTag(engine::Node* pop, int tag) {
        for (BaseButton* b : engine::testing::findAll<BaseButton>(pop)) {
            if (b->getTag() == tag)
                return b;
        }
        return nullptr;
    }
    GameScene* host = nullptr;
};

TEST_F(AlertPopTest, LayoutsPlaceTheirButtons) {
    using Row = std::vector<std::pair<int, float>>;
    // Layouts 0 and 3 give the same three buttons, with tag 2 in the middle. The height is the
    // same in each layout: 376 / 2 - 120 = 68.
    struct Case {
        int layout;
        Row buttons;
    } cases[] = {
        {1, {{1, 0.0f}}},
        {2, {{0, -130.0f}, {1, 130.0f}}},
        {0, {{0, -175.0f}, {1, 175.0f}, {2, 0.0f}}},
        {3, {{0, -175.0f}, {1, 175.0f}, {2, 0.0f}}},
    };
    for (const Case& c : cases) {
        AlertPop* alert = AlertPop::create();
        alert->initView(engine::Size(601, 376), c.layout);
        EXPECT_EQ(visibleButtons(alert), c.buttons) << "layout " << c.layout;
        EXPECT_FLOAT_EQ(buttonWithTag(alert, 1)->getPositionY(), 376 / 2.0f - 120) << "layout " << c.layout;
    }
}

TEST_F(AlertPopTest, LabelsReadPlaceholdersUntilSet) {
    AlertPop* alert = AlertPop::create();
    alert->initView(engine::Size(601, 376), 1);
    EXPECT_EQ(alert->getTitleLabel()->getString(), "title");
    EXPECT_EQ(alert->getContentLabel()->getString(), "content");
    alert->setShowInfo("T", "C");
    EXPECT_EQ(alert->getTitleLabel()->getString(), "T");
    EXPECT_EQ(alert->getContentLabel()->getString(), "C");
}

TEST_F(AlertPopTest, TappedButtonIsReportedAndTheAlertCloses) {
    // The tag of a tapped button is the event that the callback receives, so one number serves for
    // both the tap and the expected event.
    struct Case {
        int layout;
        int tag;
        bool autoHide;
    } cases[] = {{1, PopEvent_OK, true}, {0, PopEvent_Wait, true}, {2, PopEvent_Cancel, false}};
    for (const Case& c : cases) {
        std::vector<int> events;
        // The RefPtr keeps the alert alive after it has left the scene, so getParent can still be
        // asked.
        engine::RefPtr<AlertPop> alert = host->showAlert(
            "t", "c", [&events](BasePop*, _PopEventType e) { events.push_back(e); }, c.layout, c.autoHide);
        // Lets the entrance finish, so the tap meets the button at its final place. The same wait
        // after the tap gives the closing time to end.
        advance(0.3);
        tapNode(buttonWithTag(alert.get(), c.tag)->getButtonSpriteBg());
        EXPECT_EQ(events, std::vector<int>{c.tag});
        advance(0.3);
        EXPECT_EQ(alert->getParent() != nullptr, !c.autoHide) << "layout " << c.layout;
        // Without auto-hide the tap reports its event but leaves the alert open, so the test
        // closes it before the next row.
        if (!c.autoHide)
            alert->hide(true);
        advance(0.3);
    }
}

TEST_F(AlertPopTest, AlertWithoutCallbackStillCloses) {
    engine::RefPtr<AlertPop> alert = host->showAlert("t", "c", nullptr, 1, true);
    advance(0.3);
    tapNode(buttonWithTag(alert.get(), 1)->getButtonSpriteBg());
    advance(0.3);
    EXPECT_EQ(alert->getParent(), nullptr);
}

// Derives from Ref because the pop calls its confirm target through a member pointer of a base
// type. lastNode starts as a non-null marker that is never dereferenced; without it, a null passed
// to confirm would look the same as no call.
class Buyer : public engine::Ref {
public:
    void confirm(engine::Node* node) {
        ++calls;
        lastNode = node;
    }
    int calls = 0;
    engine::Node* lastNode = reinterpret_cast<engine::Node*>(1);
};

class WarnPopupTest : public AlertPopTest {
protected:
    // The cast to ConfirmSelector is valid only because the target passed with it really is a
    // Buyer. That target is a member of the fixture, so it outlives the ticks on which the confirm
    // may arrive.
    WarnPopup* showWarn() {
        WarnPopup* pop = WarnPopup::create();
        pop->initView(engine::Size(601, 376), false);
        pop->setCallbackFunc(&buyer, static_cast<WarnPopup::ConfirmSelector>(&Buyer::confirm));
        pop->show(host, PopAction_Scale);
        kept = pop;
        return pop;
    }
    Buyer buyer;
    engine::RefPtr<WarnPopup> kept; // a removed pop can still be asked about
};

// Here tag 1 is cancel and tag 2 is OK, while in the alert tag 1 is OK. Code that handles both
// kinds of pop must not share tag numbers between them.
TEST_F(WarnPopupTest, TagsDifferFromTheAlertAndCancelOnlyCloses) {
    WarnPopup* pop = showWarn();
    EXPECT_EQ(visibleButtons(pop), (std::vector<std::pair<int, float>>{{1, -130.0f}, {2, 130.0f}}));
    advance(0.3);
    tapNode(buttonWithTag(pop, 1)->getButtonSpriteBg());
    advance(0.3);
    EXPECT_EQ(pop->getParent(), nullptr);
    EXPECT_EQ(buyer.calls, 0);
}

// The tap itself does not call the target; the call comes with the next tick. The last check,
// after the closing time, shows that it is not repeated.
TEST_F(WarnPopupTest, OkConfirmsOnTheNextTickWithANullNode) {
    WarnPopup* pop = showWarn();
    advance(0.3);
    tapNode(buttonWithTag(pop, 2)->getButtonSpriteBg());
    EXPECT_EQ(buyer.calls, 0);
    tick();
    EXPECT_EQ(buyer.calls, 1);
    EXPECT_EQ(buyer.lastNode, nullptr);
    advance(0.3);
    EXPECT_EQ(buyer.calls, 1);
}

TEST_F(WarnPopupTest, OkDuringTheEntranceStillConfirms) {
    WarnPopup* pop = showWarn();
    // One tick starts the entrance but does not finish it, which the ASSERT confirms.
    tick();
    ASSERT_TRUE(pop->getIsInAction());
    // The window is still growing: tap where the OK button is at this moment.
    tapNode(buttonWithTag(pop, 2)->getButtonSpriteBg());
    EXPECT_EQ(pop->getParent(), nullptr) << "a close during the entrance removes at once";
    // The pop has already left the scene here, yet the pending confirm must still reach the buyer.
    tick();
    EXPECT_EQ(buyer.calls, 1);
}

} // namespace
