/*
 * Checks how an armature node is built from loaded data, how its bones are dressed with skins, and
 * how the result is drawn. The base fixture registers the "figure" data before each test, so tests
 * create it by name. Tests of structure read the node and its bones directly and need no scene;
 * the drawing test shows the figure through showFigure and reads captured pixels through pixelAt,
 * so z order, transparency and offsets are judged by what is rendered.
 */
#include "engine/armature/Armature.h"

#include "engine/armature/ArmatureData.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ArmatureDriver.h"
#include "tests/engine/armature/ArmatureTestSupport.h"

namespace {

using armaturetest::kBlue;
using armaturetest::kGreen;
using armaturetest::kRed;
using engine::Armature;
using engine::Bone;
using engine::Rect;
using engine::Size;
using engine::Skin;
using engine::Vec2;
using engine::testing::boneDisplay;
using engine::testing::boneDisplays;

class ArmatureNodeTest : public armaturetest::ArmatureTest {
protected:
    // The armature centred at (300, 300) in a running scene: its box spans (250, 200)-(350, 400).
    Armature* showFigure() {
        Armature* a = Armature::create("figure");
        // EXPECT rather than ASSERT, because a fatal assertion needs a void function and this one
        // returns the node.
        EXPECT_NE(a, nullptr);
        engine::Scene* scene = engine::Scene::create();
        a->setPosition(300, 300);
        scene->addChild(a);
        runScene(scene);
        return a;
    }

    // The captured pixel under engine point (x, y), as 0xRRGGBBAA.
    uint32_t pixelAt(int x, int y) {
        engine::Image* image = engine::ScreenCapture::getInstance()->renderRunningScene();
        // The image stores its top row first while engine y grows upward, so y = 0 reads the last
        // row, height - 1.
        const int row = image->getHeight() - 1 - y;
        const uint8_t* p = image->getData() + (static_cast<size_t>(row) * image->getWidth() + x) * 4;
        // Red goes in the top byte and alpha in the lowest, the layout of kRed, kGreen and kBlue,
        // so the values compare directly.
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    static constexpr uint32_t kBackground = 0x000000ff;
};

TEST_F(ArmatureNodeTest, IsMadeByNameWithItsBoxAndBonesOrNullWhenUnknown) {
    Armature* a = Armature::create("figure");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getContentSize(), Size(100, 200));
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(a->getArmatureName(), "figure");
    EXPECT_EQ(a->getName(), "figure");

    // A child bone's place adds to its parent's; bone z comes from the data.
    struct Case {
        const char* bone;
        Vec2 position;
        int z;
        const char* parent;
    } cases[] = {{"body", {50, 20}, 0, nullptr},
                 {"shirt", {50, 80}, 2, "body"},
                 {"hat", {50, 140}, 1, "body"},
                 {"patch", {50, 80}, 1, "body"}};
    for (const Case& c : cases) {
        Bone* bone = a->getBone(c.bone);
        ASSERT_NE(bone, nullptr) << c.bone;
        // Positions are in armature space, not relative to the parent: shirt holds (0, 60) in the
        // data and body (50, 20), giving (50, 80).
        EXPECT_EQ(bone->getPosition(), c.position) << c.bone;
        EXPECT_EQ(bone->getLocalZOrder(), c.z) << c.bone;
        EXPECT_EQ(bone->getParentBone(), c.parent ? a->getBone(c.parent) : nullptr) << c.bone;
    }
    EXPECT_EQ(a->getBones().size(), 4u);
    EXPECT_EQ(a->getBone("sleeve"), nullptr);

    log().clear();
    EXPECT_EQ(Armature::create("nobody"), nullptr);
    EXPECT_EQ(log().countAtLeast(engine::LogLevel::Error), 1u);
}

TEST_F(ArmatureNodeTest, BoundingBoxFollowsTheBoxPositionAndScale) {
    Armature* a = Armature::create("figure");
    a->setPosition(300, 300);
    EXPECT_EQ(a->getBoundingBox(), Rect(250, 200, 100, 200));
    a->setScale(0.5f);
    // Scaling works around the anchor at (300, 300): the box halves to 50 x 100 and its corner
    // moves to 300 - 25 = 275, 300 - 50 = 250.
    EXPECT_EQ(a->getBoundingBox(), Rect(275, 250, 50, 100));
}

TEST_F(ArmatureNodeTest, BonesAreDressedFromFramesAndTmPngEmptiesThem) {
    Armature* a = Armature::create("figure");
    const std::map<std::string, std::string> defaults{
        {"body", "body.png"}, {"shirt", "tm.png"}, {"hat", ""}, {"patch", "patch.png"}};
    // "tm.png" is a real, fully transparent skin, so shirt has a display where hat has none and
    // reports an empty name.
    EXPECT_EQ(boneDisplays(a), defaults);

    // A missing frame gives no skin, and the bone keeps what it shows.
    EXPECT_EQ(Skin::createWithSpriteFrameName("shirt_missing.png"), nullptr);
    EXPECT_EQ(boneDisplay(a, "shirt"), "tm.png");

    Bone* shirt = a->getBone("shirt");
    shirt->addDisplay(Skin::createWithSpriteFrameName("shirt.png"), 0);
    EXPECT_EQ(boneDisplay(a, "shirt"), "shirt.png");
    // A bone without a default skin shows display 0 as soon as it is put there.
    a->getBone("hat")->addDisplay(Skin::createWithSpriteFrameName("patch.png"), 0);
    EXPECT_EQ(boneDisplay(a, "hat"), "patch.png");
    shirt->addDisplay(Skin::createWithSpriteFrameName("tm.png"), 0);
    EXPECT_EQ(boneDisplay(a, "shirt"), "tm.png");
    // Both calls replaced slot 0: the count stays 1, and the old skins are no longer children of
    // the bone.
    EXPECT_EQ(shirt->getDisplayCount(), 1);
    EXPECT_EQ(shirt->getChildrenCount(), 1u);

    // Another slot waits until shown; -1 shows nothing; a slot that is not there is ignored.
    shirt->addDisplay(Skin::createWithSpriteFrameName("shirt.png"), 5);
    // Index 5 is past the end, so the skin is appended as slot 1 instead of leaving a gap.
    EXPECT_EQ(shirt->getDisplayCount(), 2);
    EXPECT_EQ(boneDisplay(a, "shirt"), "tm.png");
    shirt->changeDisplayWithIndex(1, true);
    EXPECT_EQ(boneDisplay(a, "shirt"), "shirt.png");
    shirt->changeDisplayWithIndex(-1, true);
    EXPECT_EQ(boneDisplay(a, "shirt"), "");
    EXPECT_EQ(shirt->getDisplayRenderNode(), nullptr);
    shirt->changeDisplayWithIndex(7, true);
    EXPECT_EQ(shirt->getDisplayIndex(), -1);
    shirt->addDisplay(nullptr, 0);
    EXPECT_EQ(shirt->getDisplayCount(), 2);
}

TEST_F(ArmatureNodeTest, SkinsDrawInTheCaptureByBoneZAndSkinOffset) {
    Armature* a = showFigure();
    // body skin: 20 x 40 around (300, 220); shirt (z 2) and patch (z 1) around (300, 280).
    EXPECT_EQ(pixelAt(300, 220), kRed);
    // Box corner (250, 200) plus bone position (50, 80) gives this point, which shirt and patch
    // share; shirt is on top but has zero alpha there.
    EXPECT_EQ(pixelAt(300, 280), kBlue) << "tm.png on the shirt lets the patch through";
    EXPECT_EQ(pixelAt(300, 340), kBackground) << "the hat shows nothing";

    a->getBone("shirt")->addDisplay(Skin::createWithSpriteFrameName("shirt.png"), 0);
    EXPECT_EQ(pixelAt(300, 280), kGreen) << "the shirt draws over the patch";
    a->getBone("patch")->setLocalZOrder(3);
    EXPECT_EQ(a->getBone("patch")->getLocalZOrder(), 3);
    EXPECT_EQ(pixelAt(300, 280), kBlue) << "raised above the shirt";

    Skin* skin = a->getBone("shirt")->getDisplayRenderNode();
    // The shirt skin is 10 wide, so adding 20 moves it to x 315-325, clear of the patch at
    // 295-305; green shows although the patch now has the higher z.
    skin->setSkinOffset(skin->getSkinOffset() + Vec2(20, 0));
    EXPECT_EQ(pixelAt(320, 280), kGreen);

    a->setVisible(false);
    EXPECT_EQ(pixelAt(300, 220), kBackground);
}

} // namespace
