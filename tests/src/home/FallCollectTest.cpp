// Falling collectibles in a physics scene: the count-down from set-up, landing and bobbing, a tap on the
// icon or beside it, one collection however many ask, the label and the removal after it.

#include "src/home/FallCollect.h"

#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/gfx/Sprite.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/PhysicsDriver.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "tests/src/home/HomeFixture.h"

namespace {

// Runs a physics scene with one layer for the drops. Without a call to ground() there is nothing
// to land on, so a test chooses between a drop in flight and one that lands.
class FallCollectTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // The icon frames are loaded before a drop is made, because the tests look the icons up by
        // frame name.
        loadIcons();
        engine::Scene* scene = engine::Scene::createWithPhysics();
        layer = engine::Layer::create();
        scene->addChild(layer);
        runScene(scene);
    }
    // A ground edge across the window at y 100.
    void ground() {
        // The box is 100 high and centred at y 50, so its top edge is at 50 + 50 = 100. Its width
        // of 4000 reaches 2000 to either side of x 568.
        engine::Node* floor = engine::Node::create();
        floor->setPosition(568, 50);
        engine::PhysicsBody* edge = engine::PhysicsBody::createEdgeBox(engine::Size(4000, 100));
        edge->attachToNode(floor);
        layer->addChild(floor);
    }
    FallCollect* drop(_FallType type = FallType_Money, int value = 50, engine::Vec2 at = {568, 400}) {
        FallCollect* d = FallCollect::create();
        // setData() also puts the drop into the layer, so there is no addChild() here. The
        // callback stores its sender, which lets a test check both how often it ran and for which
        // drop.
        d->setData(type, value, at, layer, [this](engine::Ref* sender) { collected.push_back(sender); });
        return d;
    }
    engine::Layer* layer = nullptr;
    std::vector<engine::Ref*> collected;
};

TEST_F(FallCollectTest, IconByKind) {
    // Several kinds share a picture, such as the two heart kinds with heart_04.png. The last row
    // casts the number 12 to the type and expects the money icon as the fallback.
    struct Case {
        _FallType type;
        const char* icon;
    } cases[] = {{FallType_Money, "ico_money.png"},     {FallType_Exp, "ico_head.png"},
                 {FallType_Stamina, "ico_stamina.png"}, {FallType_KValue, "ico_kv.png"},
                 {FallType_CoupleStar, "star_04.png"},  {FallType_Heart5, "heart_04.png"},
                 {FallType_Heart6, "heart_04.png"},     {FallType_Star, "star_05.png"},
                 {FallType_Heart, "heart_05.png"},      {static_cast<_FallType>(12), "ico_money.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(drop(c.type)->getIcon()->getSpriteFrameName(), c.icon);
    }
}

// Still falling (no ground): collected by itself 5.0 s after set-up.
TEST_F(FallCollectTest, CollectedAtFiveSecondsInFlight) {
    FallCollect* d = drop();
    EXPECT_EQ(engine::PhysicsWorld::ofRunningScene()->getGravity(), engine::Vec2(0, -140));
    // (1.0 - 0.1) * 40 * 40 = 1440 comes on top of the 1000, so the body's mass is about 2440. The
    // figure depends on an area of 40 by 40.
    EXPECT_EQ(d->getBody()->getMass(), 1000 + (1.0f - 0.1f) * 40 * 40) << "mass 1000, then the density";
    // 4.9 s and then 5.1 s lie on either side of the 5.0 s count-down, so a drop collected too
    // early or too late fails.
    advance(4.9);
    EXPECT_FALSE(d->getLanded());
    EXPECT_TRUE(collected.empty());
    advance(0.2);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0], d);
    // Collection lets go of both the icon and the body, so code that holds a collected drop must
    // expect null from these two getters.
    EXPECT_EQ(d->getIcon(), nullptr);
    EXPECT_EQ(d->getBody(), nullptr);
}

TEST_F(FallCollectTest, LandsLeavesTheWorldAndBobs) {
    engine::testing::setPhysicsLandAtOnce(true);
    ground();
    FallCollect* d = drop();
    // A real fall of 300 under a gravity of 140 would take about 2.1 s, so the one-second limit
    // relies on the land-at-once switch set above.
    ASSERT_TRUE(advanceUntil([d] { return d->getLanded(); }, 1.0));
    EXPECT_EQ(d->getBody(), nullptr);
    EXPECT_EQ(engine::PhysicsWorld::ofRunningScene()->getAllBodies().size(), 1u) << "only the ground stays";
    // The resting height is read after landing, so the rise of 10 is measured from where the icon
    // came to rest.
    const float rest = d->getIcon()->getPositionY();
    EXPECT_GT(d->getIcon()->getNumberOfRunningActions(), 0u);
    advance(1.5);
    EXPECT_NEAR(d->getIcon()->getPositionY(), rest + 10, 0.01);
    EXPECT_TRUE(collected.empty()) << "landing collects nothing";
    advance(5.0);
    EXPECT_EQ(collected.size(), 1u) << "the count-down ran from set-up, not from landing";
}

// A tap on the icon collects at once and is claimed; a tap beside it passes to what lies below.
TEST_F(FallCollectTest, TapOnTheIconOnly) {
    FallCollect* d = drop();
    // One tick runs before the icon's place on the screen is worked out for the taps.
    tick();
    const engine::Vec2 icon = engine::testing::worldCenter(d->getIcon());
    EXPECT_FALSE(tap(icon + engine::Vec2(60, 0)).claimedBy(d));
    EXPECT_TRUE(collected.empty());
    const engine::Vec2 where = d->getPosition();
    // The centre is worked out again instead of reusing the earlier point, because the drop is
    // still falling and may have moved since.
    EXPECT_TRUE(tap(engine::testing::worldCenter(d->getIcon())).swallowedBy(d));
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(d->getBody(), nullptr);
    advance(0.1);
    // The position is unchanged 0.1 s after the tap because the body is gone, so gravity no longer
    // moves the node that carries the label.
    EXPECT_EQ(d->getPosition(), where) << "the label starts where the drop was";
    engine::Label* label = engine::testing::findFirst<engine::Label>(d);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "+50");
    EXPECT_FALSE(tap(icon).claimedBy(d)) << "a collected drop claims nothing";
}

// Tap, count-down and the creator's collect-all in one frame: the callback runs once; the node goes 0.5 s
// after.
TEST_F(FallCollectTest, CollectedOnceThenRemoved) {
    // The reference keeps the drop alive after it leaves the layer, so getParent() can still be
    // called at the end.
    engine::RefPtr<FallCollect> d(drop());
    advance(4.99);
    d->collect();
    d->collect();
    // 4.99 + 0.1 = 5.09 s, so the count-down's own moment passes after the two direct calls. It
    // must not run the callback again.
    advance(0.1);
    EXPECT_EQ(collected.size(), 1u);
    EXPECT_EQ(d->getParent(), layer);
    // 0.1 + 0.5 = 0.6 s after the first collect(), past the 0.5 s removal. At 0.1 s the drop was
    // still in the layer.
    advance(0.5);
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_EQ(collected.size(), 1u);
}

// Every collect shows the star burst; its file is read by the first and kept, and read again only once its
// registration is gone.
TEST_F(FallCollectTest, EachCollectShowsTheBurstFromOneReading) {
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    const std::string file = GameManager::getInstance()->getresPath() + "animation/xingxing.ExportJson";
    // Returns a readable text when no armature is found, so a missing burst shows up as a failed
    // comparison and not as a null pointer being used.
    auto burstOf = [](FallCollect* d) {
        engine::Armature* star = engine::testing::findFirst<engine::Armature>(d);
        return star ? star->getName() : std::string("no burst");
    };
    engine::RefPtr<FallCollect> first(drop());
    first->collect();
    EXPECT_EQ(burstOf(first.get()), "xingxing");
    // Holding this shared pointer keeps the first data alive, so a second reading could not land
    // at the same address and pass the pointer comparison by chance.
    const std::shared_ptr<const engine::ArmatureData> read = armatures->getArmatureData("xingxing");
    ASSERT_NE(read, nullptr);

    engine::RefPtr<FallCollect> second(drop());
    second->collect();
    EXPECT_EQ(burstOf(second.get()), "xingxing");
    EXPECT_EQ(armatures->getArmatureData("xingxing"), read) << "the second collect read the file again";
    EXPECT_EQ(armatures->getFileReferenceCount(file), 1);

    // Dropping the registration makes the next collect read the file again, even though the test
    // still holds the old data. The count must then be back at 1.
    armatures->removeArmatureFileInfo(file);
    ASSERT_EQ(armatures->getArmatureData("xingxing"), nullptr);
    engine::RefPtr<FallCollect> third(drop());
    third->collect();
    EXPECT_EQ(burstOf(third.get()), "xingxing") << "a burst whose file was let go is read again";
    EXPECT_EQ(armatures->getFileReferenceCount(file), 1);
}

} // namespace
