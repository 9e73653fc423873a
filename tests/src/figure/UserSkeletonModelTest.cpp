// The dressed character figure on the packaged armatures and clothes: dressing from clothes-id strings, the
// suit rules, sheet references, the written outfit, default underwear, broken content, random picks, the
// idle loop and the angry face; the packaged sheets' pictures and what a capture of the figure shows.

#include "src/figure/UserSkeletonModel.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/testing/ArmatureDriver.h"
#include "engine/testing/ArmatureFixture.h"
#include "engine/testing/CaptureReader.h"
#include "engine/testing/Finders.h"
#include "src/figure/ClothesDataFileManager.h"
#include "src/store/UserDB.h"
#include "tests/src/figure/ClothesFixture.h"

namespace {

using engine::testing::boneDisplay;
using engine::testing::playedMovements;
constexpr auto Man = UserSkeletonModel::Man;
constexpr auto Lady = UserSkeletonModel::Lady;
constexpr int kRandMax = 2147483647; // rand() / 2^31 just below 1

class UserSkeletonModelTest : public clothestest::ClothesTest {
protected:
    void SetUp() override {
        ClothesTest::SetUp();
        usePackagedCatalog(changes());
        layer = engine::Layer::create();
        runLayer(layer);
    }
    virtual std::string changes() const { return ""; }

    // A figure on the running scene, dressed: the sheets it asked for have arrived.
    UserSkeletonModel* figure(UserSkeletonModel::Gender gender, const std::string& clothes) {
        UserSkeletonModel* model = UserSkeletonModel::create(gender, clothes);
        EXPECT_NE(model, nullptr);
        if (model)
            layer->addChild(model);
        drainQueue();
        return model;
    }
    static std::string shows(UserSkeletonModel* model, const std::string& bone) {
        return boneDisplay(model->getArmature(), bone);
    }
    static int refs(int id, UserSkeletonModel::Gender gender) {
        return ClothesDataFileManager::getInstance()->fileAddNum(id, gender);
    }
    static SkeletonDataPro::Clothing clothing(int id, int gender) {
        return SkeletonDataPro::getInstance()->getClotingDataById(id, gender);
    }

    engine::Layer* layer = nullptr;
};

TEST_F(UserSkeletonModelTest, EmptyOutfitShowsTmEverywhereAndStillIdles) {
    UserSkeletonModel* lady = figure(Lady, "");
    ASSERT_NE(lady->getArmature(), nullptr);
    EXPECT_EQ(lady->getArmature()->getName(), "vuxo_test_rect");
    EXPECT_FLOAT_EQ(lady->getArmature()->getScale(), 0.9f);
    for (const auto& [bone, frame] : engine::testing::boneDisplays(lady->getArmature()))
        EXPECT_EQ(frame, "tm.png") << bone;
    EXPECT_EQ(lady->getDecorationStr(), "");
    EXPECT_EQ(lady->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(softAssertCount(), 0);

    UserSkeletonModel* man = figure(Man, "");
    EXPECT_EQ(man->getArmature()->getName(), "b_vuxo_nanmo1");
    EXPECT_FLOAT_EQ(man->getArmature()->getScale(), 0.86f);
    EXPECT_EQ(man->getMouthPoint(), engine::Vec2(-30, 380));
    EXPECT_FALSE(man->getisSit());
}

// Leading, doubled and trailing "," add nothing; the outfit is written in part order with a "," after each id.
TEST_F(UserSkeletonModelTest, DressesAClothesIdStringAndWritesItBack) {
    UserSkeletonModel* lady = figure(Lady, ",3001,,1001,2001,");
    EXPECT_EQ(shows(lady, "hair_b1"), "g_hair_1001.png");
    EXPECT_EQ(shows(lady, "clothes_b1"), "g_top_2001_a.png");
    EXPECT_EQ(shows(lady, "clothes_b2"), "g_top_2001_b.png");
    EXPECT_EQ(shows(lady, "pants_b1_t"), "g_pants_3001_t.png");
    EXPECT_EQ(shows(lady, "pants_l_b2"), "tm.png");
    EXPECT_EQ(lady->getDecorationStr(), "1001,2001,3001,");
    EXPECT_EQ(lady->getCurClotingIdByPartId(6), 3001);
    EXPECT_EQ(lady->getCurClotingIdByPartId(8), -1);
    EXPECT_EQ(refs(3001, Lady), 1);
    EXPECT_FALSE(lady->isImageMissing());
    EXPECT_EQ(softAssertCount(), 0);

    UserSkeletonModel* man = figure(Man, "301,201");
    EXPECT_EQ(man->getDecorationStr(), "201,301,");
    EXPECT_EQ(shows(man, "pants_b1_u"), "b_pants_301_u.png");
}

// A figure dressed whole decodes no sheet on the engine thread: each one it lacks loads on the loader thread
// and its skins go on when it arrives; a single clothing put on still loads at once. A figure gone before its
// sheets arrive is left alone.
TEST_F(UserSkeletonModelTest, AWholeOutfitWaitsForItsSheetsOffTheEngineThread) {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    UserSkeletonModel* man = figure(Man, "");
    // A random outfit the same way.
    textures->setHoldAsyncCompletions(true);
    engine::Random::scriptRand({0, 0, 0, 0, 0, 0, 0, 0});
    man->setRandomClothingByTable(SkeletonDataPro::getInstance()->getClotingMap(Man));
    const std::string outfit = man->getDecorationStr();
    ASSERT_FALSE(outfit.empty());
    const int first = std::atoi(outfit.c_str());
    EXPECT_TRUE(ClothesDataFileManager::getInstance()->isSheetLoading(first, Man));
    textures->setHoldAsyncCompletions(false);
    drainQueue();
    EXPECT_TRUE(ClothesDataFileManager::getInstance()->isSheetCached(first, Man));

    textures->setHoldAsyncCompletions(true);
    UserSkeletonModel* lady = UserSkeletonModel::create(Lady, "1001,2001,");
    ASSERT_NE(lady, nullptr);
    layer->addChild(lady);
    EXPECT_TRUE(ClothesDataFileManager::getInstance()->isSheetLoading(1001, Lady));
    EXPECT_EQ(shows(lady, "hair_b1"), "tm.png") << "not decoded yet";
    EXPECT_EQ(lady->getDecorationStr(), "1001,2001,");
    EXPECT_EQ(refs(1001, Lady), 1);
    lady->setSkeletonModelByCId(3001, Lady);
    EXPECT_EQ(shows(lady, "pants_b1_t"), "g_pants_3001_t.png") << "one clothing put on loads in the call";

    UserSkeletonModel* gone = UserSkeletonModel::create(Man, "101,");
    ASSERT_NE(gone, nullptr);
    layer->addChild(gone);
    gone->removeFromParent();
    tick(); // the frame's end frees it; its sheet is still held
    textures->setHoldAsyncCompletions(false);
    drainQueue();
    EXPECT_EQ(shows(lady, "hair_b1"), "g_hair_1001.png");
    EXPECT_EQ(shows(lady, "clothes_b1"), "g_top_2001_a.png");
    EXPECT_EQ(shows(lady, "pants_b1_t"), "g_pants_3001_t.png");

    EXPECT_EQ(softAssertCount(), 0);
}

// Putting on what a part already wears changes nothing; two figures wearing one item hold two references.
TEST_F(UserSkeletonModelTest, SheetReferencesPerPutOn) {
    UserSkeletonModel* first = figure(Lady, "1001,");
    first->setSkeletonModelByData(clothing(1001, Lady));
    EXPECT_EQ(refs(1001, Lady), 1);

    UserSkeletonModel* second = figure(Lady, "1001,");
    EXPECT_EQ(refs(1001, Lady), 2);
    second->cleanSkeletonByPartId(1);
    EXPECT_EQ(refs(1001, Lady), 1);
    EXPECT_EQ(shows(second, "hair_b1"), "tm.png");
    EXPECT_EQ(second->getCurClotingIdByPartId(1), -1);
    EXPECT_EQ(second->getDecorationStr(), "");

    // Emptying all bones releases nothing; a release after removeAllClothes does nothing.
    first->cleanAllSkeletonModel();
    EXPECT_EQ(refs(1001, Lady), 1);
    ClothesDataFileManager::getInstance()->removeAllClothes();
    first->setSkeletonModelByData(clothing(1001, Lady));
    ClothesDataFileManager::getInstance()->removeAllClothes();
    first->cleanSkeletonByPartId(1);
    EXPECT_EQ(refs(1001, Lady), 0);
    EXPECT_EQ(softAssertCount(), 0);
}

TEST_F(UserSkeletonModelTest, SuitTakesOffTopAndBottom) {
    UserSkeletonModel* lady = figure(Lady, "1001,2001,3001,");
    lady->setSkeletonModelByData(clothing(4001, Lady));
    EXPECT_EQ(lady->getCurClotingIdByPartId(5), -1);
    EXPECT_EQ(lady->getCurClotingIdByPartId(6), -1);
    EXPECT_EQ(lady->getDecorationStr(), "1001,4001,");
    EXPECT_EQ(shows(lady, "clothes_b1"), "tm.png");
    EXPECT_EQ(shows(lady, "pants_b1_u"), "tm.png");
    EXPECT_EQ(shows(lady, "suit_b1"), "g_suit_4001_a.png");
    EXPECT_EQ(refs(2001, Lady), 0);
    EXPECT_EQ(refs(3001, Lady), 0);
    EXPECT_EQ(refs(4001, Lady), 1);
}

// A top put on over a suit takes the suit off and dresses the bottom with an owned or free item.
TEST_F(UserSkeletonModelTest, TopOverSuitBringsARandomBottom) {
    UserSkeletonModel* lady = figure(Lady, "4001,");
    lady->setSkeletonModelByData(clothing(2001, Lady));
    EXPECT_EQ(lady->getCurClotingIdByPartId(15), -1);
    EXPECT_EQ(lady->getCurClotingIdByPartId(6), 3001); // the only free bottom
    EXPECT_EQ(lady->getDecorationStr(), "2001,3001,");
    EXPECT_EQ(shows(lady, "suit_b1"), "tm.png");
    EXPECT_EQ(refs(4001, Lady), 0);
}

class UserSkeletonModelOwnedBottomTest : public UserSkeletonModelTest {
    std::string changes() const override {
        return "insert into tb_lady_clothing values"
               "(3777, 3, 6, '4', 'g_pants_3001_u', 'i', 'g_pants_3001', '', 1, 0, 2, 500, 1, 0);";
    }
};

// Owned clothes come before the free ones among the candidates: the draw 0 picks the owned bottom.
TEST_F(UserSkeletonModelOwnedBottomTest, OwnedClothesAreCandidatesToo) {
    UserDB::getInstance()->getUserData()->setclothesOwned("3777,");
    UserSkeletonModel* lady = figure(Lady, "4001,");
    engine::Random::scriptRand({0});
    lady->setSkeletonModelByData(clothing(2001, Lady));
    EXPECT_EQ(lady->getCurClotingIdByPartId(6), 3777);

    lady->setSkeletonModelByData(clothing(4001, Lady));
    engine::Random::scriptRand({kRandMax});
    lady->setSkeletonModelByData(clothing(2001, Lady));
    EXPECT_EQ(lady->getCurClotingIdByPartId(6), 3001);
}

class UserSkeletonModelNoFreeBottomTest : public UserSkeletonModelTest {
    std::string changes() const override { return "delete from tb_lady_clothing where part = 6;"; }
};

TEST_F(UserSkeletonModelNoFreeBottomTest, TopOverSuitWithoutBottomsLeavesTheBottomEmpty) {
    UserSkeletonModel* lady = figure(Lady, "4001,");
    lady->setSkeletonModelByData(clothing(2001, Lady));
    EXPECT_EQ(lady->getCurClotingIdByPartId(6), -1);
    EXPECT_EQ(lady->getDecorationStr(), "2001,");
}

TEST_F(UserSkeletonModelTest, CopyModelWearsTheSameIds) {
    UserSkeletonModel* man = figure(Man, "101,401,");
    UserSkeletonModel* copy = UserSkeletonModel::copyModel(man);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getGender(), Man);
    EXPECT_EQ(copy->getDecorationStr(), "101,401,");
    EXPECT_EQ(refs(401, Man), 2);
}

// Switching gender on a living figure replaces the armature.
TEST_F(UserSkeletonModelTest, InitWithDataAgainSwitchesTheArmature) {
    UserSkeletonModel* model = figure(Lady, "1001,");
    EXPECT_TRUE(model->initWithData(Man, "101,"));
    drainQueue();
    EXPECT_EQ(model->getChildrenCount(), 1u);
    EXPECT_EQ(model->getArmature()->getName(), "b_vuxo_nanmo1");
    EXPECT_EQ(model->getDecorationStr(), "101,");
    EXPECT_EQ(shows(model, "b_hair_b1"), "b_hair_101.png");
}

class UserSkeletonModelBrokenContentTest : public UserSkeletonModelTest {
    std::string changes() const override {
        return "insert into tb_lady_clothing values"
               "(6001, 2, 5, '2|3', 'g_top_2001_a|no_such_skin', 'i', 'g_top_2001', '', 1, 0, 2, 10, 1, 0),"
               "(6003, 2, 5, '2|3', 'g_top_2001_a', 'i', 'g_top_2001', '', 1, 0, 2, 10, 1, 0);"
               "insert into tb_man_clothing values"
               "(6101, 2, 5, '2', 'no_such_skin', 'i', 'b_top_201', '', 1, 0, 2, 10, 1, 0);";
    }
};

// A missing skin frame keeps the bone as it was, marks the image missing and puts the underwear on.
TEST_F(UserSkeletonModelBrokenContentTest, MissingSkinGivesTheGendersUnderwear) {
    UserSkeletonModel* lady = figure(Lady, "6001,");
    EXPECT_TRUE(lady->isImageMissing());
    EXPECT_EQ(shows(lady, "clothes_b1"), "g_top_2001_a.png");
    EXPECT_EQ(shows(lady, "clothes_b2"), "tm.png");
    EXPECT_EQ(shows(lady, "suit_b1"), "g_defalut_undies.png");
    EXPECT_EQ(shows(lady, "suit_b2_u"), "g_default_briefs.png");
    EXPECT_TRUE(log().contains("img not find===============no_such_skin.png"));

    UserSkeletonModel* man = figure(Man, "6101,");
    EXPECT_EQ(shows(man, "b_suit_b2_u"), "b_defalut_briefs.png");
    EXPECT_EQ(shows(man, "b_suit_b1"), "tm.png");
    EXPECT_EQ(softAssertCount(), 0);

    // The next clothing dressed without a miss clears the mark.
    lady->setSkeletonModelByData(clothing(1001, Lady));
    EXPECT_FALSE(lady->isImageMissing());
}

// Bone and skin lists of different lengths: the non-fatal assertion, and the positions both hold are dressed.
TEST_F(UserSkeletonModelBrokenContentTest, BoneAndSkinCountsDiffer) {
    UserSkeletonModel* lady = figure(Lady, "6003,");
    EXPECT_EQ(softAssertCount(), 1);
    EXPECT_TRUE(log().contains("skeleton id size != skeleton img size cid=6003"));
    EXPECT_EQ(shows(lady, "clothes_b1"), "g_top_2001_a.png");
    EXPECT_EQ(shows(lady, "clothes_b2"), "tm.png");
    EXPECT_EQ(lady->getDecorationStr(), "6003,");
}

class UserSkeletonModelMissingBoneTest : public UserSkeletonModelTest {
    std::string changes() const override {
        return "insert into tb_lady_skeleton values(14, 'ghost_bone');"
               "insert into tb_lady_clothing values"
               "(6002, 1, 1, '1|14', 'g_hair_1001|g_hair_1001', 'i', 'g_hair_1001', '', 1, 0, 2, 10, 1, 0);";
    }
};

// A bone the armature lacks goes through the non-fatal assertion (each time a dressing reaches it) and the
// figure dresses the rest.
TEST_F(UserSkeletonModelMissingBoneTest, MissingBoneIsReportedAndSkipped) {
    UserSkeletonModel* lady = figure(Lady, "");
    const int before = softAssertCount();
    EXPECT_GE(before, 1); // emptying every bone of the table reaches it too
    lady->setSkeletonModelByData(clothing(6002, Lady));
    EXPECT_EQ(softAssertCount(), before + 1);
    EXPECT_TRUE(log().contains("bone name not found ====ghost_bone"));
    EXPECT_EQ(shows(lady, "hair_b1"), "g_hair_1001.png");
    EXPECT_EQ(lady->getDecorationStr(), "6002,");
}

// Ids that dress nothing: the empty record, an id only in another table, a string without ids.
TEST_F(UserSkeletonModelTest, UnknownClothingChangesNothing) {
    UserSkeletonModel* lady = figure(Lady, "1001,");
    lady->setSkeletonModelByData(clothing(424242, Lady));
    EXPECT_TRUE(log().contains("cloing cid ========-1"));
    lady->setSkeletonModelByCId(9001, Lady); // non-player clothing is not put on by id
    EXPECT_TRUE(log().contains("set skeleton model cid not found====9001"));
    EXPECT_EQ(lady->getDecorationStr(), "1001,");

    lady->initClothingByData(",,");
    EXPECT_EQ(softAssertCount(), 1);
    EXPECT_TRUE(log().contains("init cloting data is null ====,,"));
    EXPECT_EQ(lady->getDecorationStr(), "");
}

TEST_F(UserSkeletonModelTest, RandomPickOfAList) {
    UserSkeletonModel* lady = figure(Lady, "");
    EXPECT_EQ(lady->getRandomCIdByVector({}), -1);
    EXPECT_EQ(lady->getRandomCIdByVector({7}), 7);
    engine::Random::scriptRand({0, kRandMax, 1 << 30, (1 << 30) - 1});
    const std::vector<int> two = {3, 4};
    EXPECT_EQ(lady->getRandomCIdByVector(two), 3);
    EXPECT_EQ(lady->getRandomCIdByVector(two), 4);
    EXPECT_EQ(lady->getRandomCIdByVector(two), 4);
    EXPECT_EQ(lady->getRandomCIdByVector(two), 3);
}

// The first draw decides the suit (even tenth: worn); then one draw per part in ascending part order.
TEST_F(UserSkeletonModelTest, RandomOutfitFromATable) {
    UserSkeletonModel* lady = figure(Lady, "");
    const SkeletonDataPro::ClothingMap all = SkeletonDataPro::getInstance()->getClotingMap(Lady);
    engine::Random::scriptRand({0, 0, 0, 0, 0, 0});
    lady->setRandomClothingByTable(all);
    EXPECT_EQ(lady->getDecorationStr(), "1001,5001,6001,4001,");
    EXPECT_EQ(lady->getCurClotingIdByPartId(5), -1);

    const int oddTenth = kRandMax / 10 * 1 + kRandMax / 20; // r * 10 = 1.5
    engine::Random::scriptRand({oddTenth, 0, 0, 0, 0, 0, 0});
    lady->setRandomClothingByTable(all);
    EXPECT_EQ(lady->getCurClotingIdByPartId(15), -1);
    EXPECT_EQ(lady->getDecorationStr(), "1001,39,3001,5001,6001,") << "the first top of the catalogue, 39";
}

// The idle loop reseeds with the wall clock's seconds, plays a "roading" animation at once and then every
// 5.0 to 5.9 s; other animations are never picked. Figures whose loops start in the same second wait alike.
TEST_F(UserSkeletonModelTest, IdleLoopPlaysRoadingAnimations) {
    UserSkeletonModel* lady = figure(Lady, "");
    UserSkeletonModel* man = figure(Man, "");
    EXPECT_EQ(engine::Random::lastSrandSeed(), engine::WallClock::seconds());
    engine::Random::srand(static_cast<unsigned>(engine::WallClock::seconds()));
    const double wait = 5.0 + engine::Random::randMod(10) / 10.0;

    advance(0.05);
    EXPECT_EQ(playedMovements(lady->getArmature()).size(), 1u);
    EXPECT_EQ(playedMovements(man->getArmature()).size(), 1u);
    advance(wait - 0.2);
    EXPECT_EQ(playedMovements(lady->getArmature()).size(), 1u);
    EXPECT_EQ(playedMovements(man->getArmature()).size(), 1u);
    advance(0.3);
    EXPECT_EQ(playedMovements(lady->getArmature()).size(), 2u);
    EXPECT_EQ(playedMovements(man->getArmature()).size(), 2u);

    for (int i = 0; i < 20; ++i)
        lady->randomLoadAction();
    for (const std::string& name : playedMovements(lady->getArmature()))
        EXPECT_EQ(name.compare(0, 7, "roading"), 0) << name;
    const engine::MovementPlay& last = engine::testing::armaturePlays(lady->getArmature()).back();
    EXPECT_EQ(last.durationTo, 0);
    EXPECT_EQ(last.loop, 0);
}

TEST_F(UserSkeletonModelTest, ArmatureWithoutRoadingAnimationsKeepsItsPose) {
    engine::testing::ArmatureFixture still("vuxo_test_rect");
    still.bone("hair_b1", "tm.png").movement("stand", 30, true);
    ASSERT_TRUE(still.write(resPath() + "bones/vuxo_test_rect.ExportJson"));
    UserSkeletonModel* lady = figure(Lady, "");
    advance(0.1);
    EXPECT_TRUE(playedMovements(lady->getArmature()).empty());
    EXPECT_TRUE(log().contains("UserSkeletonModel::randomLoadAction---not find person antion"));
}

TEST_F(UserSkeletonModelTest, AngryFaceFadesInAndOut) {
    UserSkeletonModel* man = figure(Man, "");
    man->triggerAngry();
    engine::Sprite* face = nullptr;
    for (engine::Node* child : man->getChildren()) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
            face = sprite;
    }
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getPosition(), engine::Vec2(70, 500));
    advance(1.0);
    EXPECT_EQ(face->getOpacity(), 255);
    advance(3.0);
    EXPECT_EQ(face->getOpacity(), 0);
}

// The pants bone's z kept relative to "clothes_b2" survives the idle animations.
TEST_F(UserSkeletonModelTest, PantsBoneOrderIsKept) {
    UserSkeletonModel* lady = figure(Lady, "3001,");
    engine::Bone* pants = lady->getArmature()->getBone("pants_b1_t");
    const int clothesZ = lady->getArmature()->getBone("clothes_b2")->getLocalZOrder();
    lady->setPantBoneZorder(true);
    EXPECT_EQ(pants->getLocalZOrder(), clothesZ + 1);
    pants->setLocalZOrder(0);
    lady->randomLoadAction();
    EXPECT_EQ(pants->getLocalZOrder(), clothesZ + 1);

    const engine::Vec2 before = pants->getDisplayRenderNode()->getPosition();
    lady->movePantSkins(2, -3);
    EXPECT_EQ(pants->getDisplayRenderNode()->getPosition(), before + engine::Vec2(2, -3));
}

// Every skin the catalogue names is a frame of the sheet it names, drawn as a picture, not a dot.
TEST_F(UserSkeletonModelTest, EveryCatalogueSkinIsAPictureInItsSheet) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (UserSkeletonModel::Gender gender : {Man, Lady}) {
        SkeletonDataPro::ClothingMap all = SkeletonDataPro::getInstance()->getClotingMap(gender);
        const int npc = gender == Lady ? 9001 : 9101;
        all[npc] = clothing(npc, gender);
        for (const auto& [id, item] : all) {
            SCOPED_TRACE(std::to_string(id));
            ClothesDataFileManager::getInstance()->addClothesFileByID(id, gender);
            EXPECT_EQ(item.skinImages.size(),
                      SkeletonDataPro::getInstance()->getSkeletonNameVecByCloting(item, gender).size());
            for (const std::string& skin : item.skinImages) {
                engine::SpriteFrame* frame = frames->getSpriteFrameByName(skin + ".png");
                ASSERT_NE(frame, nullptr) << skin;
                EXPECT_GE(frame->getOriginalSize().width, 20) << skin;
                EXPECT_GE(frame->getOriginalSize().height, 20) << skin;
            }
        }
    }
    EXPECT_EQ(softAssertCount(), 0);
}

// The packaged sheets show the dressed figure, and a clothing change shows on it: the wardrobe's purchase
// (the striped knit over the pink blouse) changes the figure's top, and nothing else.
TEST_F(UserSkeletonModelTest, CaptureShowsTheFigureAndItsOutfitChange) {
    engine::LayerColor* back = engine::LayerColor::create(engine::Color4B(232, 218, 240, 255));
    layer->addChild(back, -1);
    UserSkeletonModel* lady = figure(Lady, "1001,2001,3001,5002");
    lady->setPosition(568, 320);
    const engine::Rect body = engine::testing::worldRect(lady->getArmature());
    const engine::Rect screen(0, 0, 1136, 640);
    const uint32_t lavender = 0xe8daf0ffu;

    const engine::testing::CaptureReader before;
    EXPECT_GT(before.countOtherThan(body, lavender), size_t(body.size.width * body.size.height / 5))
        << "the figure covers a good part of its box";
    EXPECT_EQ(before.countOtherThan(screen, lavender), before.countOtherThan(body, lavender)) << "and stays inside it";

    lady->setSkeletonModelByCId(2003, Lady);
    ASSERT_EQ(shows(lady, "clothes_b1"), "g_top_2003_a.png");
    const engine::testing::CaptureReader after;
    // The top spans the shoulders to the waist (armature y 205 to 305 of 420, at scale 0.9).
    const size_t changed = engine::testing::CaptureReader::countDiffering(before, after, body);
    EXPECT_GT(changed, 2000u);
    EXPECT_EQ(engine::testing::CaptureReader::countDiffering(before, after, screen), changed);
    const float y0 = body.getMinY() + 205 * 0.9f, y1 = body.getMinY() + 305 * 0.9f;
    EXPECT_EQ(engine::testing::CaptureReader::countDiffering(
                  before, after, engine::Rect(body.getMinX(), y0 - 20, body.size.width, y1 - y0 + 40)),
              changed)
        << "only the top changed";
}

// A figure dressed while its sheet is still preloading shows the skins when the sheet arrives, not the
// underwear; one gone meanwhile is left alone.
TEST_F(UserSkeletonModelTest, AFigureDressedBeforeItsSheetArrivesShowsItAfterwards) {
    engine::TextureCache::getInstance()->setHoldAsyncCompletions(true);
    ClothesDataFileManager::getInstance()->preloadLocation(4, "1001,2001,", Lady, [] {});
    UserSkeletonModel* lady = figure(Lady, "1001,2001,");
    UserSkeletonModel* gone = figure(Lady, "2001,");
    EXPECT_EQ(shows(lady, "hair_b1"), "tm.png");
    EXPECT_FALSE(lady->isImageMissing());
    gone->removeFromParent();
    engine::TextureCache::getInstance()->setHoldAsyncCompletions(false);
    drainQueue();
    EXPECT_EQ(shows(lady, "hair_b1"), "g_hair_1001.png");
    EXPECT_EQ(shows(lady, "clothes_b1"), "g_top_2001_a.png");
    EXPECT_EQ(lady->getDecorationStr(), "1001,2001,");
    EXPECT_FALSE(lady->isImageMissing());
    EXPECT_FALSE(log().contains("img not find"));
    EXPECT_EQ(softAssertCount(), 0);
}

} // namespace
