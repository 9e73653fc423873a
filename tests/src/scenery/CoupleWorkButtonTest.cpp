// The couple-work button: which relation types and main tasks give an icon, the touch rectangle above the
// icon's anchor (a touch that ends outside opens nothing, one that ends inside opens the phone book for the
// icon's tag, and the touch is swallowed), and the button going with its icon, armature registrations
// counted back.

#include "src/scenery/CoupleWorkButton.h"

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/testing/ArmatureFixture.h"
#include "engine/testing/Finders.h"
#include "src/figure/UserSkeletonModel.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/social/PhonePop.h"
#include "src/store/UserDB.h"
#include "tests/src/scenery/FigureFixture.h"

namespace {

using engine::Vec2;

class CoupleWorkButtonTest : public figure_test::FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        for (const char* name : {CoupleWorkButton::kRedHeart, CoupleWorkButton::kBlueHeart}) {
            engine::testing::ArmatureFixture heart(name, engine::Size(60, 40));
            heart.bone("heart").movement("wait", 20, true);
            ASSERT_TRUE(heart.write(resPath() + "animation/" + name + ".ExportJson"));
        }
        bar = BottomBar::create();
        bar->setHomeScene(home);
        home->addChild(bar, 7);
        home->setM_BottomBar(bar);
        UserDB::getInstance()->setMainTaskId(20);
    }
    static int registrations(const char* name) {
        return engine::ArmatureDataManager::getInstance()->getFileReferenceCount(std::string("animation/") + name +
                                                                                 ".ExportJson");
    }
    CoupleWorkButton* button(RelationDataType type) {
        return CoupleWorkButton::createButton(node, home, type, Vec2(10, 20));
    }
    BottomBar* bar = nullptr;
};

TEST_F(CoupleWorkButtonTest, IconByTypeAndMainTask) {
    struct Case {
        int type;
        const char* armature; // null: no icon
    } cases[] = {{1, CoupleWorkButton::kRedHeart},
                 {2, CoupleWorkButton::kBlueHeart},
                 {3, CoupleWorkButton::kBlueHeart},
                 {6, CoupleWorkButton::kRedHeart},
                 {4, nullptr},
                 {5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CoupleWorkButton* made = button(static_cast<RelationDataType>(c.type));
        if (!c.armature) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        engine::Armature* icon = made->getIcon();
        EXPECT_EQ(icon->getName(), c.armature);
        EXPECT_EQ(icon->getTag(), c.type);
        EXPECT_EQ(icon->getParent(), node);
        EXPECT_EQ(icon->getAnimation()->getCurrentMovementID(), "wait");
        EXPECT_EQ(icon->getPosition(), Vec2(10, 20 - icon->getContentSize().height));
        icon->removeFromParent();
    }
    UserDB::getInstance()->setMainTaskId(19);
    EXPECT_EQ(button(RelationData_Friendship), nullptr) << "main task 19";
    EXPECT_EQ(CoupleWorkButton::createButton(nullptr, home, RelationData_Friendship, Vec2()), nullptr);
}

// The rectangle lies above the anchor (origin y = +h/2): a touch that leaves it opens nothing, one that
// ends in it opens the phone book for the icon's tag; the touch never reaches what lies under the icon.
TEST_F(CoupleWorkButtonTest, TouchOpensThePhoneBook) {
    CoupleWorkButton* made = button(RelationData_Job3);
    engine::Armature* icon = made->getIcon();
    const engine::Rect rect = made->getBtnRect();
    EXPECT_EQ(rect.origin, Vec2(-rect.size.width / 2, rect.size.height / 2));
    const Vec2 inside = icon->convertToWorldSpaceAR(Vec2(0, rect.size.height));
    const Vec2 centre = icon->convertToWorldSpaceAR(Vec2(0, 0));

    engine::TouchDispatchResult down = touchDown(0, inside);
    EXPECT_EQ(down.swallowedBy, icon) << "the scenery below does not see it";
    touchUp(0, centre);
    EXPECT_TRUE(engine::testing::findAll<PhonePop>(home).empty()) << "ended outside";
    EXPECT_NE(touchDown(1, centre).swallowedBy, icon) << "the icon's own centre lies below the rectangle";
    touchUp(1, centre);

    tap(inside);
    const std::vector<PhonePop*> books = engine::testing::findAll<PhonePop>(home);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->getFriendType(), RelationData_Job3) << "the icon's tag";
    EXPECT_EQ(bar->getM_RelationType(), RelationData_Job3);
}

// The button lives as long as its icon: when the scenery's node goes, both go and the heart files are
// unregistered again.
TEST_F(CoupleWorkButtonTest, ButtonGoesWithItsIcon) {
    const int red = registrations(CoupleWorkButton::kRedHeart);
    const int blue = registrations(CoupleWorkButton::kBlueHeart);
    button(RelationData_Friendship);
    button(RelationData_Work);
    tick();
    EXPECT_EQ(registrations(CoupleWorkButton::kRedHeart), red + 2);
    EXPECT_EQ(registrations(CoupleWorkButton::kBlueHeart), blue + 2);
    node->removeFromParent();
    node = nullptr;
    tick();
    EXPECT_EQ(registrations(CoupleWorkButton::kRedHeart), red);
    EXPECT_EQ(registrations(CoupleWorkButton::kBlueHeart), blue);
}

} // namespace
