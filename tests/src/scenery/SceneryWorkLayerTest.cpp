// The work scenery: its figure on place 20 by location, the running work job resumed with its pointers
// and bar, a job whose point task record is gone dropped on entering, and no figure without its record.

#include "src/scenery/SceneryWorkLayer.h"

#include <string>
#include <vector>

#include "src/scenery/ProgressBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryNode.h"
#include "src/task/JobTaskData.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/scenery/TaskSceneryFixture.h"

namespace {

using namespace tasktest_scenery;

// Prepares the player records from which the work figure is made, then enters a location and looks
// at what the layer put there. Jobs, point records and player records have to be in place before
// enter, because the layer reads them while it is being set up. The cases differ in which of these
// exist: all of them, a job without its record, or no player records.
class SceneryWorkLayerTest : public TaskSceneryTest {
protected:
    void SetUp() override {
        TaskSceneryTest::SetUp();
        std::vector<protodata::PlayerDataPro> npcs(3);
        std::vector<protodata::PlayerDataPro*> list;
        const int uids[] = {1, 35, 36};
        // The vector has its full size from the start, so the addresses put into the list stay
        // valid. The clothes text carries the uid, "c35" for 35, which shows later whose record a
        // figure was made from.
        for (size_t i = 0; i < npcs.size(); ++i) {
            npcs[i].set_uid(uids[i]);
            npcs[i].set_clothes("c" + std::to_string(uids[i]));
            list.push_back(&npcs[i]);
        }
        LoginDB::getInstance()->setNPCDataProVec(list);
    }
    // The work figure on place 20, or null.
    RelationPerson* figure() const {
        // Looks at the scenery of the last enter. A scenery without place 20 would throw here, so
        // null means that the place is there and empty.
        for (engine::Node* child : layer->getPersonVec().at(SceneryWorkLayer::kWorkPlace)->getChildren()) {
            if (auto* person = dynamic_cast<RelationPerson*>(child))
                return person;
        }
        return nullptr;
    }
};

// The three locations have the same scenery type 4, so the location id itself picks the figure: 13
// and 103 have their own, and 35 stands for the rest.
TEST_F(SceneryWorkLayerTest, FigureByLocation) {
    struct Case {
        int location;
        int uid;
        const char* why;
    } cases[] = {{kOffice, 35, "any work place"}, {13, 1, "location 13"}, {103, 36, "location 103"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_NE(dynamic_cast<SceneryWorkLayer*>(enter(c.location)), nullptr);
        ASSERT_NE(figure(), nullptr);
        EXPECT_EQ(figure()->getM_PeopleID(), c.uid);
        EXPECT_EQ(figure()->getM_Clothesstr(), "c" + std::to_string(c.uid));
        EXPECT_EQ(figure()->getM_PersonType(), DatePerson_Work) << "no job: the figure offers work";
        EXPECT_EQ(layer->getCurProgressBar(), nullptr);
    }
}

TEST_F(SceneryWorkLayerTest, RunningJobResumesItsPointersAndBar) {
    TemporaryTaskManager::getInstance()->setGetJobSuccess(kOffice, 0, JobType_Work, JobStatue_None);
    // Type 5, 4 of 10 stars, two hours from now. The scene is entered with pointer type 4 all the
    // same; the resumed task comes from the stored record.
    storeRecord(kOffice, 5, 10, 4, 7200);
    enter(kOffice);
    ASSERT_NE(figure(), nullptr);
    EXPECT_EQ(figure()->getM_PersonType(), DatePerson_Working);
    ASSERT_NE(layer->getCurProgressBar(), nullptr);
    // The bar hangs on the home scene, not on the layer.
    EXPECT_EQ(layer->getCurProgressBar()->getParent(), home);
    EXPECT_EQ(layer->getCurProgressBar()->getCurStar(), 4);
    EXPECT_NE(layer->getPointerMarkers().at(1)->getPData(), nullptr);
    EXPECT_TRUE(TemporaryTaskManager::getInstance()->getSceneHaveTypeJob(kOffice, JobType_Work));
}

// The same job as in the test above, but without storeRecord. Entering must clear the job, and the
// figure then offers work as if there had never been one.
TEST_F(SceneryWorkLayerTest, JobWithoutItsRecordIsDropped) {
    TemporaryTaskManager::getInstance()->setGetJobSuccess(kOffice, 0, JobType_Work, JobStatue_None);
    enter(kOffice);
    EXPECT_FALSE(TemporaryTaskManager::getInstance()->getSceneHaveTypeJob(kOffice, JobType_Work));
    ASSERT_NE(figure(), nullptr);
    EXPECT_EQ(figure()->getM_PersonType(), DatePerson_Work);
    EXPECT_EQ(layer->getCurProgressBar(), nullptr);
}

TEST_F(SceneryWorkLayerTest, NoFigureWithoutItsRecord) {
    // Replaces the list that SetUp stored, and has to come before enter, which makes the figure.
    LoginDB::getInstance()->setNPCDataProVec({});
    enter(kOffice);
    EXPECT_EQ(figure(), nullptr);
}

} // namespace
