/*
 * Checks how the armature data manager counts references to an armature file, and what goes with
 * the last one: the armature's definition and the sprite frames its sheet brought in. The fixture
 * registers kFile once before each test, so the counts here build on 1. Results are mostly
 * observed from outside, by whether Armature::create succeeds and whether the sprite frame cache
 * still holds a frame. Some tests first write small resource files of their own, and the last one
 * parses inline text without the manager.
 */
#include "engine/armature/ArmatureDataManager.h"

#include "engine/armature/ArmatureData.h"
#include "engine/armature/Bone.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ArmatureDriver.h"
#include "tests/engine/armature/ArmatureTestSupport.h"

namespace {

using armaturetest::kFile;
using engine::Armature;
using engine::ArmatureDataManager;
using engine::SpriteFrameCache;

class ArmatureDataManagerTest : public armaturetest::ArmatureTest {
protected:
    ArmatureDataManager* manager() const { return ArmatureDataManager::getInstance(); }
};

TEST_F(ArmatureDataManagerTest, ReferencesCountAndTheLastRemovalForgetsTheFileAndItsSheet) {
    EXPECT_EQ(manager()->getFileReferenceCount(kFile), 1);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->hasSpriteFrame("body.png"));
    EXPECT_TRUE(manager()->addArmatureFileInfo(kFile));
    EXPECT_EQ(manager()->getFileReferenceCount(kFile), 2);

    // The count goes from 2 to 1 here, so creation must still work; the next removal takes it to 0
    // and drops both the definition and the frames.
    manager()->removeArmatureFileInfo(kFile);
    EXPECT_NE(Armature::create("figure"), nullptr) << "one reference is left";
    manager()->removeArmatureFileInfo(kFile);
    EXPECT_EQ(manager()->getFileReferenceCount(kFile), 0);
    EXPECT_EQ(Armature::create("figure"), nullptr);
    EXPECT_FALSE(SpriteFrameCache::getInstance()->hasSpriteFrame("body.png"));

    // Removing what is not registered is harmless; adding again reads the file again.
    manager()->removeArmatureFileInfo(kFile);
    EXPECT_TRUE(manager()->addArmatureFileInfo(kFile));
    EXPECT_NE(Armature::create("figure"), nullptr);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->hasSpriteFrame("body.png"));
}

// The idiom callers use before every creation; owners that add in a constructor and remove in a
// destructor may overlap.
TEST_F(ArmatureDataManagerTest, RemoveThenAddAgainAndOverlappingOwnersStaySafe) {
    for (int i = 0; i < 3; ++i) {
        manager()->removeArmatureFileInfo(kFile);
        ASSERT_TRUE(manager()->addArmatureFileInfo(kFile));
        ASSERT_NE(Armature::create("figure"), nullptr);
    }
    // Each round goes 1, 0, 1, so a removal that failed to count would show up here as a larger
    // number.
    EXPECT_EQ(manager()->getFileReferenceCount(kFile), 1);

    // Adding before removing takes the count 1, 2, 1; it never reaches 0, so the data is not
    // dropped under the newer owner.
    manager()->addArmatureFileInfo(kFile);    // second bar built
    manager()->removeArmatureFileInfo(kFile); // first bar destroyed after it
    EXPECT_NE(Armature::create("figure"), nullptr);
}

// The armature is created while the file is registered and must outlive that registration: new
// creations fail, yet it keeps its data and displays.
TEST_F(ArmatureDataManagerTest, ALivingArmatureKeepsItsDataAndSkins) {
    engine::Scene* scene = engine::Scene::create();
    Armature* a = Armature::create("figure");
    scene->addChild(a);
    runScene(scene);
    manager()->removeArmatureFileInfo(kFile);
    ASSERT_EQ(Armature::create("figure"), nullptr);

    EXPECT_EQ(a->getArmatureData()->name, "figure");
    EXPECT_EQ(engine::testing::boneDisplay(a, "body"), "body.png");
    // Playing after the removal shows that the movement data survived too; the movement has to
    // finish within the five frames.
    a->getAnimation()->play("roading1");
    runFrames(5);
    EXPECT_TRUE(a->getAnimation()->isComplete());
}

TEST_F(ArmatureDataManagerTest, MissingOrBadFilesTakeNoReference) {
    // One way to fail per file: an armature without a name, two bones sharing a name, text that is
    // not JSON, and a path that is never written.
    writeResource("bones/bad.ExportJson", "{\"armatures\": [{\"bones\": []}]}");
    writeResource("bones/twice.ExportJson",
                  "{\"armatures\": [{\"name\": \"t\", \"bones\": [{\"name\": \"a\"}, {\"name\": \"a\"}]}]}");
    writeResource("bones/text.ExportJson", "not json");
    // Cleared so that the errors counted below come from these four loads, at least one for each.
    log().clear();
    for (const char* path :
         {"bones/none.ExportJson", "bones/bad.ExportJson", "bones/twice.ExportJson", "bones/text.ExportJson"}) {
        EXPECT_FALSE(manager()->addArmatureFileInfo(path)) << path;
        EXPECT_EQ(manager()->getFileReferenceCount(path), 0) << path;
    }
    EXPECT_GE(log().countAtLeast(engine::LogLevel::Error), 4u);
    // The file with the duplicate bone does name its armature, so this shows that a rejected file
    // leaves no partial definition behind.
    EXPECT_EQ(Armature::create("t"), nullptr);
}

TEST_F(ArmatureDataManagerTest, ASheetLoadedBySomeoneElseStaysAfterTheFileGoes) {
    ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "bones/shared0.plist", {{"shared.png", {4, 4}, 0}}));
    // The sheet must be in the cache before the armature file that names it is added; that order
    // makes it someone else's, so the removal has to leave its frames alone.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bones/shared0.plist"));
    engine::testing::ArmatureFixture other("other");
    other.sheet("shared0.plist").bone("a", "shared.png");
    ASSERT_TRUE(other.write(resPath() + "bones/other.ExportJson"));
    ASSERT_TRUE(manager()->addArmatureFileInfo("bones/other.ExportJson"));
    manager()->removeArmatureFileInfo("bones/other.ExportJson");
    EXPECT_TRUE(SpriteFrameCache::getInstance()->hasSpriteFrame("shared.png"));
}

// The explicit sheet form loads the given plist with the given texture.
TEST_F(ArmatureDataManagerTest, ThreeArgumentFormLoadsTheGivenSheet) {
    ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "bones/car0.plist", {{"car_body.png", {6, 3}, 0}}));
    engine::testing::ArmatureFixture car("car_1010");
    car.bone("chassis", "car_body.png");
    ASSERT_TRUE(car.write(resPath() + "bones/car_1010.ExportJson"));
    // The car file is written without naming a sheet, so its frame has to come from the plist
    // passed here.
    ASSERT_TRUE(manager()->addArmatureFileInfo("bones/car0.png", "bones/car0.plist", "bones/car_1010.ExportJson"));
    Armature* a = Armature::create("car_1010");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(engine::testing::boneDisplay(a, "chassis"), "car_body.png");
}

// Bone x names y as its parent before y is listed, so the link is dropped and x ends up without a
// parent. A duration of 0 is raised to 1, and a movement with no loop entry does not loop.
TEST(ArmatureFileData, ParentsMustComeFirstAndDurationsAreAtLeastOneFrame) {
    auto file = engine::ArmatureFileData::parse(
        R"({"armatures":[{"name":"a","bones":[{"name":"x","parent":"y"},{"name":"y"}],
            "movements":[{"name":"m","duration":0}]}]})",
        "inline");
    ASSERT_NE(file, nullptr);
    const engine::ArmatureData& a = *file->armatures[0];
    EXPECT_EQ(a.getBone("x")->parent, "");
    EXPECT_EQ(a.animation.getMovement("m")->duration, 1);
    EXPECT_FALSE(a.animation.getMovement("m")->loop);
}

} // namespace
