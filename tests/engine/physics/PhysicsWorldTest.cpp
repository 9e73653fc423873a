/*
 * Steps physics bodies attached to scene nodes and checks where the nodes end up, which bodies
 * meet, and when bodies and worlds are freed. The fixture runs a scene that has a physics world,
 * with the ground on one layer and the drops on another placed 50 points higher, so heights read
 * from a drop are relative to its own layer. Bodies are configured first and attached to their
 * nodes last, and they take part once the node is in a running physics scene. The final test
 * builds its own engine to cover scenes without a world.
 */
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"
#include "engine/testing/PhysicsDriver.h"

namespace {

using engine::Layer;
using engine::Node;
using engine::PhysicsBody;
using engine::PhysicsMaterial;
using engine::PhysicsWorld;
using engine::Scene;
using engine::Size;
using engine::Vec2;

// The home scene's arrangement: an edge box (W, 600) at (W / 2, 380) on the main layer, so its floor's
// top is at 80 + 1.5; drops on a pointer layer placed 50 points up.
class PhysicsWorldTest : public engine::testing::EngineTest {
protected:
    // The box is 600 high around y = 380, so its lower edge lies at 380 - 300 = 80; half of the
    // border width of 3 adds 1.5.
    static constexpr float kFloorTop = 81.5f;
    static constexpr float kPointerLayerY = 50.f;

    void SetUp() override {
        EngineTest::SetUp();
        scene_ = Scene::createWithPhysics();
        mainLayer_ = Layer::create();
        pointerLayer_ = Layer::create();
        pointerLayer_->setPosition(0, kPointerLayerY);
        scene_->addChild(mainLayer_);
        scene_->addChild(pointerLayer_, 1);
        runScene(scene_);
        world_ = PhysicsWorld::forScene(scene_);
        ASSERT_NE(world_, nullptr);
        world_->setGravity(Vec2(0, -140));
    }

    PhysicsBody* addGround(int group = 0, uint32_t category = 0xFFFFFFFFu, float restitution = 1.0f,
                           float friction = 0.5f) {
        const float w = winSize().width;
        Node* ground = Node::create();
        PhysicsBody* edge = PhysicsBody::createEdgeBox(Size(w, 600), PhysicsMaterial(0.1f, 0.5f, 0.5f), 3);
        // Set on the shape after creation, so these arguments replace the friction and restitution
        // given in the material above.
        edge->getShape(0)->setFriction(friction);
        edge->getShape(0)->setRestitution(restitution);
        edge->setGroup(group);
        edge->setCategoryBitmask(category);
        ground->setPosition(w / 2, 380);
        edge->attachToNode(ground);
        mainLayer_->addChild(ground, 6, 0);
        return edge;
    }

    // A 40 x 40 drop set up as the falling collectibles are, at `at` in the pointer layer.
    PhysicsBody* addDrop(const Vec2& at, const Vec2& impulse, int group = -2, uint32_t masks = 1) {
        Node* drop = Node::create();
        pointerLayer_->addChild(drop, 10);
        drop->setPosition(at);
        // The last argument shifts the box by one point relative to the node, so the node comes to
        // rest one point lower than a centred box would put it.
        PhysicsBody* body = PhysicsBody::createBox(Size(40, 40), engine::PHYSICSBODY_MATERIAL_DEFAULT, Vec2(1, 1));
        body->setMass(1000);
        body->setRotationEnable(false);
        body->setCategoryBitmask(masks);
        body->setContactTestBitmask(masks);
        body->setCollisionBitmask(masks);
        body->setGroup(group);
        body->getShape(0)->setRestitution(0.42f);
        body->getShape(0)->setFriction(0.2f);
        // Comes after setMass and changes the mass again, so swapping the two would give a
        // different body.
        body->getShape(0)->setDensity(1.0f);
        body->setGravityEnable(true);
        // Applied once the mass is final and before there is a world: the velocity follows from
        // the impulse at once and is kept until the body starts moving.
        body->applyImpulse(impulse);
        body->attachToNode(drop);
        return body;
    }

    // The drop's resting height in its layer: floor top + half its box - its offset.
    static constexpr float kRestY = kFloorTop + 20 - 1 - kPointerLayerY;

    Scene* scene_ = nullptr;
    Layer* mainLayer_ = nullptr;
    Layer* pointerLayer_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

TEST_F(PhysicsWorldTest, ADropLandsAndRestsWithExactlyEqualPositionsOnConsecutiveFrames) {
    addGround();
    PhysicsBody* body = addDrop(Vec2(300, 400), Vec2(-7 * 10000, 12 * 10000));
    Node* drop = body->getNode();
    // The density set after the mass adds the shape's change: 1000 + (1.0 - 0.1) x 1600.
    EXPECT_FLOAT_EQ(body->getMass(), 2440.f);
    EXPECT_TRUE(body->getVelocity().fuzzyEquals(Vec2(-70000, 120000) / 2440.f, 1e-4f)) << "impulse / mass at once";

    // As the collectible does it: compare with the last frame's position after every frame.
    Vec2 last = drop->getPosition();
    bool rose = false;
    int frame = 0;
    for (; frame < 600; ++frame) {
        tick();
        // Makes sure the impulse acted at all, since a drop that merely fell would come to rest as
        // well. An upward speed of about 49 against gravity of 140 lifts it by roughly 49 x 49 /
        // 280, between 8 and 9 points.
        rose = rose || drop->getPositionY() > 400;
        // The exact comparison is deliberate: a resting body has to stop completely, not creep by
        // tiny amounts. At the top of the flight the sideways speed still changes x, so the loop
        // does not end there.
        if (drop->getPosition() == last)
            break;
        last = drop->getPosition();
    }
    ASSERT_LT(frame, 600) << "no rest within 10 s";
    EXPECT_TRUE(rose) << "the impulse threw it up first";
    EXPECT_TRUE(body->isResting());
    // In numbers, 81.5 + 20 - 1 - 50 = 50.5 in the pointer layer.
    EXPECT_NEAR(drop->getPositionY(), kRestY, 1e-3);
    EXPECT_LT(drop->getPositionX(), 300.f);
    for (int i = 0; i < 30; ++i) {
        tick();
        ASSERT_EQ(drop->getPosition(), last) << "frame " << i << " after rest";
    }

    // Taken out of the world, the body lets go of the node; again is harmless.
    body->retain();
    body->removeFromWorld();
    body->removeFromWorld();
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(body->getNode(), nullptr);
    EXPECT_EQ(PhysicsBody::ofNode(drop), nullptr);
    body->release();
    EXPECT_EQ(world_->getAllBodies().size(), 1u) << "the ground stays";
}

TEST_F(PhysicsWorldTest, GroupsAndMasksDecideWhatMeets) {
    // Equal nonzero groups decide by their sign, without looking at the masks. Otherwise the masks
    // count: 1 and 0xFFFFFFFF share a bit, while 1 and 2 share none.
    struct Case {
        const char* what;
        int dropGroup, edgeGroup;
        uint32_t dropMasks, edgeCategory;
        bool lands;
    } cases[] = {
        {"the collectibles' settings on a default edge", -2, 0, 1, 0xFFFFFFFFu, true},
        {"one negative group never meets", -2, -2, 1, 0xFFFFFFFFu, false},
        {"one positive group meets despite the masks", 3, 3, 1, 2, true},
        {"masks without a shared bit", 0, 0, 1, 2, false},
    };
    for (const Case& c : cases) {
        addGround(c.edgeGroup, c.edgeCategory);
        PhysicsBody* body = addDrop(Vec2(300, 200), Vec2::ZERO, c.dropGroup, c.dropMasks);
        Node* drop = body->getNode();
        advance(3);
        // A drop that met the floor is at about 50.5 or above it, even in mid-bounce. One that
        // passed through has fallen for 3 seconds, to about 200 - 140 x 9 / 2 = -430, so the
        // margin of one point is ample.
        EXPECT_EQ(drop->getPositionY() > kRestY - 1, c.lands) << c.what << ": y " << drop->getPositionY();
        // Removes the bodies together with their nodes, so that the next case does not collide
        // with this one's ground or drop.
        mainLayer_->removeAllChildren();
        pointerLayer_->removeAllChildren();
        tick();
    }
}

TEST_F(PhysicsWorldTest, FullRestitutionKeepsBouncingToItsHeight) {
    addGround(0, 0xFFFFFFFFu, 1.0f, 0.f);
    PhysicsBody* body = addDrop(Vec2(300, 300), Vec2::ZERO);
    // Replaces the 0.42 set by addDrop; with that value the drop would lose height at the first
    // bounce.
    body->getShape(0)->setRestitution(1.0f);
    Node* drop = body->getNode();
    int bounces = 0;
    float peakAfterFirst = 0;
    float vy = 0;
    // Falling about 250 points takes close to 1.9 seconds and a full bounce twice that, so the 10
    // seconds simulated here leave room for the two bounces required below.
    for (int i = 0; i < 600; ++i) {
        tick();
        // A bounce is counted when the vertical speed turns from downward to upward between two
        // frames; the turn at the top goes the other way and does not count.
        if (vy < 0 && body->getVelocity().y > 0)
            ++bounces;
        vy = body->getVelocity().y;
        if (bounces > 0)
            peakAfterFirst = std::max(peakAfterFirst, drop->getPositionY());
        ASSERT_FALSE(body->isResting()) << "frame " << i;
    }
    EXPECT_GE(bounces, 2);
    EXPECT_NEAR(peakAfterFirst, 300.f, 6.f);
}

TEST_F(PhysicsWorldTest, ABodyWaitsForItsNodeToEnterThePhysicsScene) {
    addGround();
    Node* drop = Node::create();
    drop->retain(); // held by its owner until added
    drop->setPosition(300, 200);
    PhysicsBody* body = PhysicsBody::createBox(Size(40, 40));
    body->attachToNode(drop);
    EXPECT_EQ(PhysicsBody::ofNode(drop), body);
    EXPECT_EQ(body->getWorld(), nullptr);
    runFrames(3);
    // Gravity has not moved it in three frames, because a body without a world is not simulated.
    EXPECT_EQ(drop->getPosition(), Vec2(300, 200));
    pointerLayer_->addChild(drop);
    // The layer holds its own reference by now, so giving up the owner's does not free the node.
    drop->release();
    tick();
    EXPECT_EQ(body->getWorld(), world_);
    runFrames(10);
    EXPECT_LT(drop->getPositionY(), 200.f);
}

TEST_F(PhysicsWorldTest, BodiesGoWithTheirNodesAndScenes) {
    addGround();
    PhysicsBody* body = addDrop(Vec2(300, 300), Vec2::ZERO);
    runFrames(5);
    // The node was held by its layer, so removing it frees both the node and the body; `body` must
    // not be used after this.
    body->getNode()->removeFromParent();
    runFrames(2);
    EXPECT_EQ(world_->getAllBodies().size(), 1u);

    // An attached node that never joins a tree goes with its body.
    Node* loose = Node::create();
    PhysicsBody::createBox(Size(4, 4))->attachToNode(loose);
    addDrop(Vec2(300, 300), Vec2(0, 5000));
    runFrames(3);
    EXPECT_EQ(engine::liveCountOf<PhysicsBody>(), 2u) << "the ground and the drop in flight";

    // Replacing the scene releases the old one, and its world, layers and bodies have to go along,
    // which the two zero counts confirm.
    runScene(Scene::create());
    runFrames(2);
    EXPECT_EQ(engine::liveCountOf<PhysicsBody>(), 0u);
    EXPECT_EQ(engine::liveCountOf<PhysicsWorld>(), 0u);
}

TEST_F(PhysicsWorldTest, LandAtOnceRestsDropsOnTheEdgeBelowAtTheNextStep) {
    engine::testing::setPhysicsLandAtOnce(true);
    addGround();
    // The same throw as in the landing test above, which takes many frames there; here a single
    // tick has to be enough.
    PhysicsBody* body = addDrop(Vec2(300, 400), Vec2(-7 * 10000, 12 * 10000));
    Node* drop = body->getNode();
    tick();
    EXPECT_TRUE(body->isResting());
    EXPECT_NEAR(drop->getPositionY(), kRestY, 1e-3);
    const Vec2 landed = drop->getPosition();
    tick();
    EXPECT_EQ(drop->getPosition(), landed);

    // Moved by the game, it wakes and lands again.
    engine::testing::setPhysicsLandAtOnce(false);
    // Moving the node from outside has to wake the resting body. With the switch off again it
    // falls gradually, so after one tick it is only slightly below the raised position.
    drop->setPosition(landed + Vec2(0, 100));
    tick();
    EXPECT_FALSE(body->isResting());
    EXPECT_LT(drop->getPositionY(), landed.y + 100);

    // Switched on again so that the reset has something to undo.
    engine::testing::setPhysicsLandAtOnce(true);
    resetEngineState();
    EXPECT_FALSE(PhysicsWorld::isLandAtOnce()) << "the switch does not outlive a test";
}

TEST_F(PhysicsWorldTest, WithoutGravityABodyKeepsItsVelocity) {
    PhysicsBody* body = addDrop(Vec2(100, 300), Vec2::ZERO);
    body->setGravityEnable(false);
    body->setVelocity(Vec2(60, 0));
    runFrames(60);
    // A speed of 60 for 60 frames, which is one second, moves it from 100 to 160. The tolerance
    // covers rounding summed over the frames.
    EXPECT_NEAR(body->getNode()->getPositionX(), 160.f, 0.05);
    EXPECT_FLOAT_EQ(body->getNode()->getPositionY(), 300.f);
}

// Uses its own engine because the fixture would already be running a scene with a physics world.
TEST(PhysicsWithoutWorld, PlainScenesHaveNoWorldAndTheirBodiesStayPut) {
    engine::testing::TestEngine engine;
    engine.start();
    EXPECT_EQ(PhysicsWorld::ofRunningScene(), nullptr) << "no running scene";
    EXPECT_EQ(PhysicsWorld::forScene(nullptr), nullptr);
    Scene* plain = Scene::create();
    engine.runScene(plain);
    EXPECT_EQ(PhysicsWorld::forScene(plain), nullptr);
    EXPECT_EQ(PhysicsWorld::ofRunningScene(), nullptr);

    Node* drop = Node::create();
    drop->setPosition(10, 300);
    plain->addChild(drop);
    PhysicsBody* body = PhysicsBody::createBox(Size(10, 10));
    // Gives the body a velocity, so that standing still below shows that it is not simulated and
    // not merely that it has no reason to move.
    body->applyImpulse(Vec2(0, 50));
    body->attachToNode(drop);
    engine.runFrames(20);
    EXPECT_EQ(drop->getPosition(), Vec2(10, 300));
    EXPECT_EQ(body->getWorld(), nullptr);
    // Logged once although the body waits through 20 frames, so the message does not repeat per
    // frame.
    EXPECT_EQ(engine.log().count("scene without physics"), 1u);
    engine.stop(); // with the body still waiting
    EXPECT_EQ(engine::liveCountOf<PhysicsBody>(), 0u);
}

} // namespace
