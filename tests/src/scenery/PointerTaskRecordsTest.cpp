// The point-task manager against the sample square's scenery (pointer markers 1 and 2, three pointer rows):
// drawing pointers, records replaced in place, the markers' entries stored after a tap, stars, ending.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "engine/base/Random.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/PointTask.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/BaseDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/LocationDB.h"
#include "src/store/PointerRecordData.h"
#include "tests/src/home/HomeFixture.h"

namespace {

constexpr int kStreet = 10; // scenery 13: one pointer row

class PointerTaskRecordsTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        GameManager::getInstance()->setcurLocationId(hometest::kSquare);
        GameManager::getInstance()->setcurSceneryId(hometest::kSampleScenery);
        home = HomeScene::createGameScene();
        home->setData(hometest::kSquare, 4);
        runScene(home->getScene());
        layer = dynamic_cast<SceneryTaskLayer*>(home->getCurCity());
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->getPointerMarkers().size(), 2u);
        for (const auto& entry : layer->getPointerMarkers())
            numbers.push_back(std::atoi(entry.second->getactionCommand().c_str()));
        ASSERT_EQ(numbers, (std::vector<int>{1, 2}));
        // Markers with a bubble left by the layer's own set-up would hide what these tests do.
        for (const auto& entry : layer->getPointerMarkers())
            entry.second->endPoint();
    }
    static std::string text(int location) { return GameStoryDB::getInstance()->getLocRecordById(location); }
    static void setText(int location, const std::string& value) {
        GameStoryDB::getInstance()->setLocRecordById(location, value);
    }
    static std::vector<int> ids(const PointerRecordData& record) {
        std::vector<int> out;
        for (const auto& point : record.points)
            out.push_back(point->pointerId);
        return out;
    }
    const std::map<int, SceneryNode*>& markers() const { return layer->getPointerMarkers(); }
    MPointerTaskManager* manager() const { return MPointerTaskManager::getInstance(); }

    HomeScene* home = nullptr;
    SceneryTaskLayer* layer = nullptr;
    std::vector<int> numbers;
};

// Four distinct pointers where the scenery has them, else every row once; none without rows.
TEST_F(PointerTaskRecordsTest, StartDrawsDistinctPointersUpToFour) {
    for (long seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::srand48(seed);
        manager()->startPointTask(hometest::kSquare, 600, 100, 2);
        std::unique_ptr<PointerRecordData> three = LocationDB::getInstance()->getRecord(hometest::kSquare, 2);
        ASSERT_NE(three, nullptr);
        std::vector<int> drawn = ids(*three);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3})) << "three rows: each once";
        EXPECT_EQ(three->duration, 600);
        EXPECT_EQ(three->progressNum, 100);
        EXPECT_EQ(three->stars, 0);

        manager()->startPointTask(kStreet, 60, 5, 1);
        std::unique_ptr<PointerRecordData> one = LocationDB::getInstance()->getRecord(kStreet, 1);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(ids(*one), std::vector<int>{1}) << "one row";
    }
    // A fourth row: all four are drawn.
    ASSERT_TRUE(BaseDB::getInstance()->executeSql(
        BaseDB::getInstance()->getPath(), "INSERT INTO pointer VALUES (17, 4, 2, 1300, 210, 'Sweep', 1, 0, 'Sweep');",
        nullptr));
    manager()->startPointTask(hometest::kSquare, 600, 100, 2);
    std::vector<int> four = ids(*LocationDB::getInstance()->getRecord(hometest::kSquare, 2));
    std::sort(four.begin(), four.end());
    EXPECT_EQ(four, (std::vector<int>{1, 2, 3, 4}));

    manager()->startPointTask(999, 600, 100, 2); // no such location: scenery 0 has no rows
    EXPECT_FALSE(manager()->isInTask(999, 2));
}

// A start replaces the record of its type in place; the others keep their text and order.
TEST_F(PointerTaskRecordsTest, StartReplacesItsTypeInPlace) {
    setText(hometest::kSquare, "1;2;3;0;2;1,0#@9;9;9;4;3;2,5#@");
    manager()->startPointTask(hometest::kSquare, 600, 100, 2);
    const std::string stored = text(hometest::kSquare);
    const size_t second = stored.find("@9;9;9;4;3;2,5#@");
    ASSERT_NE(second, std::string::npos) << stored;
    EXPECT_EQ(second + std::string("@9;9;9;4;3;2,5#@").size(), stored.size()) << "the type-3 record stays last";
    EXPECT_LT(stored.find(";600;100;0;2;"), second) << "type 2 replaced, still first: " << stored;
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '@'), 2);
}

// Location 0 asks about the location being shown; another location is asked about itself.
TEST_F(PointerTaskRecordsTest, IsInTaskByLocation) {
    setText(hometest::kSquare, "");
    setText(hometest::kOffice, "1;2;3;0;5;1,0#@");
    EXPECT_FALSE(manager()->isInTask(0, 5));
    EXPECT_TRUE(manager()->isInTask(hometest::kOffice, 5));
    EXPECT_FALSE(manager()->isInTask(hometest::kOffice, 4)) << "another type";
    setText(hometest::kSquare, "1;2;3;0;5;1,0#@");
    EXPECT_TRUE(manager()->isInTask(0, 5));
}

// The markers show the stored pointers they match (3 and 4 match none and drop out at the next write); a
// tap's progress is stored from the marker's own entry, and the caller gets a fresh reading.
TEST_F(PointerTaskRecordsTest, InitShowsAndWriteStoresTheMarkersEntries) {
    setText(hometest::kSquare, "1000;3600;100;0;5;3,0#1,0#4,0#2,0#@");
    std::unique_ptr<PointerRecordData> slot;
    manager()->initPointers(markers(), slot, 5, 77);
    EXPECT_EQ(manager()->getTaskId(), 77);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(ids(*slot), (std::vector<int>{3, 1, 4, 2}));
    EXPECT_EQ(slot->startTime, 1000);
    SceneryNode* second = markers().at(2);
    ASSERT_NE(markers().at(1)->getPData(), nullptr);
    ASSERT_NE(second->getPData(), nullptr);
    EXPECT_EQ(second->getPData()->pointerId, 2);
    for (const auto& point : slot->points)
        EXPECT_NE(point.get(), second->getPData()) << "the caller's reading is apart from the markers' entries";

    second->getPData()->progress = 7;
    PointerRecordData* before = slot.get();
    manager()->writePoint(markers(), slot);
    EXPECT_EQ(text(hometest::kSquare), "1000;3600;100;0;5;1,0#2,7#@");
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot.get(), before) << "a fresh record";
    ASSERT_EQ(ids(*slot), (std::vector<int>{1, 2}));
    EXPECT_EQ(slot->points[1]->progress, 7);

    manager()->writeStar(slot.get());
    manager()->writeStar(slot.get());
    EXPECT_EQ(LocationDB::getInstance()->getRecord(hometest::kSquare, 5)->stars, 2);
}

// No free marker: nothing new starts, the task is still stored; a record without pointers reads back.
TEST_F(PointerTaskRecordsTest, CreateWithoutAFreeMarkerStillStores) {
    setText(hometest::kSquare, "1000;3600;100;0;5;1,0#2,0#@");
    std::unique_ptr<PointerRecordData> slot;
    manager()->initPointers(markers(), slot, 5, 1);
    slot->stars = 3;
    manager()->createPoint(markers(), slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->stars, 3) << "stored";
    EXPECT_EQ(slot->points.size(), 2u);

    for (const auto& entry : markers())
        entry.second->endPoint();
    manager()->writePoint(markers(), slot);
    ASSERT_NE(slot, nullptr) << "a record without pointers reads back";
    EXPECT_TRUE(slot->points.empty());
    manager()->createPoint(markers(), slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->points.size(), 1u) << "a free marker takes one";
}

// Ending: every marker's bubble goes; only a held record is removed.
TEST_F(PointerTaskRecordsTest, RemoveAllEndsMarkersAndTheHeldRecord) {
    setText(hometest::kSquare, "1000;3600;100;0;5;1,0#2,0#@1;2;3;0;2;1,0#@");
    std::unique_ptr<PointerRecordData> slot;
    manager()->initPointers(markers(), slot, 5, 1);
    std::unique_ptr<PointerRecordData> none;
    manager()->removeAllPoint(markers(), none);
    for (const auto& entry : markers())
        EXPECT_EQ(entry.second->getPData(), nullptr);
    EXPECT_TRUE(manager()->isInTask(0, 5)) << "no record held, none removed";

    manager()->removeAllPoint(markers(), slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(manager()->isInTask(0, 5));
    EXPECT_EQ(text(hometest::kSquare), "1;2;3;0;2;1,0#@") << "the other type stays";
}

} // namespace
