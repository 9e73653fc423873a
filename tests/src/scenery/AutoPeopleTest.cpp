// The idle figure of the pops: dressed from a clothes list, empty or blank; a ready-made armature (not
// mirrored, its first animation playing); a text that may not become a path shows the bare figure.

#include "src/scenery/AutoPeople.h"

#include "engine/armature/ArmatureAnimation.h"
#include "engine/testing/ArmatureDriver.h"
#include "tests/src/scenery/FigureFixture.h"

namespace {

using figure_test::FigureTest;

class AutoPeopleTest : public FigureTest {
protected:
    AutoPeople* shown() {
        AutoPeople* figure = AutoPeople::create();
        node->addChild(figure);
        return figure;
    }
};

TEST_F(AutoPeopleTest, DressesOrLoadsAnArmature) {
    struct Case {
        const char* outfit;
        const char* armature;
        const char* worn;
        const char* why;
    } cases[] = {
        {"1001,2001", "vuxo_test_rect", "1001,2001,", "a clothes list"},
        {"", "vuxo_test_rect", "", "empty"},
        {" ", "vuxo_test_rect", "", "a single blank"},
        {"rex_suit", "rex_suit", "", "a ready-made armature"},
        {"bones/../rex_suit", "vuxo_test_rect", "", "no path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AutoPeople* figure = shown();
        EXPECT_EQ(figure->getArmature(), nullptr);
        figure->initPeople(c.outfit, UserSkeletonModel::Lady);
        EXPECT_EQ(armatureName(figure), c.armature);
        EXPECT_EQ(figure->getDecorationStr(), c.worn);
    }
    AutoPeople* rex = shown();
    rex->initPeople("rex_suit", UserSkeletonModel::Man);
    EXPECT_FLOAT_EQ(rex->getArmature()->getScaleX(), 0.9f) << "not mirrored";
    EXPECT_EQ(log().count("---rex_suit"), 2u);
    tick();
    ASSERT_FALSE(engine::testing::playedMovements(rex->getArmature()).empty());
    EXPECT_EQ(engine::testing::playedMovements(rex->getArmature())[0], "stand") << "the first animation";

    // Shown again for another player: the armature gives way to the dressed figure.
    rex->initPeople("1001", UserSkeletonModel::Lady);
    EXPECT_EQ(armatureName(rex), "(none)") << "\"1001\" names an armature that is not there";
    rex->initPeople("1001,", UserSkeletonModel::Lady);
    EXPECT_EQ(armatureName(rex), "vuxo_test_rect");
    EXPECT_EQ(rex->getChildrenCount(), 1u);
}

} // namespace
