/*
 * Runs the activity store against a local HTTP server and checks its picture downloads, its
 * lookups and its effect on the task records. Most tests send an activity list through the command
 * client as a reply; the store then fetches missing pictures one at a time, and the test waits
 * until the chain has ended before it looks at the files, the log and the requests the server
 * recorded. Others put activities straight into the store and ask it questions. All of them share
 * a clock fixed at kNow, and picture addresses can be formed only with the server started in
 * SetUp.
 */
#include "src/store/ActivityDB.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/PngFixture.h"
#include "engine/store/KeyValueStore.h"
#include "proto/game.pb.h"
#include "src/app/TimeManager.h"
#include "src/net/FileDownDelegate.h"
#include "src/net/FileDownLoadHelper.h"
#include "src/net/HandlerGame.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/util/OutsidePicture.h"
#include "standin/LoopbackHttpServer.h"
#include "tests/src/store/StoreFixture.h"

namespace {

// Start and end times in the tests are given relative to this second, so the edges of an
// activity's time window can be hit exactly.
constexpr int kNow = 1800000000;

// By default the activity is running: its window reaches from 100 seconds before kNow to 100
// seconds after it. State 0 means that it does not count as workable, so a test that needs a
// workable one passes the state itself.
protodata::ActivitiesDataPro activity(int id, const std::string& imgUrl, int type = 2, int state = 0,
                                      int start = kNow - 100, int end = kNow + 100) {
    protodata::ActivitiesDataPro a;
    a.set_id(id);
    a.set_title("act " + std::to_string(id));
    a.set_imgurl(imgUrl);
    a.set_activitiestype(type);
    a.set_actstate(state);
    a.set_starttime(start);
    a.set_endtime(end);
    return a;
}

// The body need not be a real picture. Most tests send short text, which is stored as it came; the
// size cap test encodes real ones, because there the dimensions matter.
loopback::HttpRoute pngRoute(const std::string& body) {
    loopback::HttpRoute route;
    route.body = body;
    return route;
}

// The fixture keeps a plain pointer to the store singleton. It is valid until the stores are
// reset, so a test that resets them has to drop it first.
class ActivityDBTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        TimeManager::getInstance()->setCurTime(kNow);
        ASSERT_TRUE(server.start());
        activities = ActivityDB::getInstance();
    }

    // The list takes the same way as a server reply, through the command client. That sets off
    // more than storing: the picture pass begins and finished activities are taken out of the task
    // records. Tests that want the list alone call setActiviesDataVec.
    void listReply(const std::vector<protodata::ActivitiesDataPro>& list) {
        protodata::ActivitiesResponse body;
        for (const auto& a : list)
            *body.add_activitiesdatas() = a;
        HandlerGame::getInstance()->responeDailyActivitesDataPro(reply(HandlerGame::kDailyActivitiesCmdId, body));
    }

    // The picture transfers the server saw (the length queries left out).
    std::vector<loopback::HttpRecord> transfers() const {
        // Length queries come with another method than GET. A test that expects no traffic
        // whatever therefore asks requestCount() instead, which covers both kinds.
        std::vector<loopback::HttpRecord> gets;
        for (const loopback::HttpRecord& r : server.requests())
            if (r.method == "GET")
                gets.push_back(r);
        return gets;
    }

    // Looks in the store's picture folder. With ".part" added to the name it checks for the
    // partial file of a transfer.
    bool picture(const std::string& name) const {
        return engine::FileUtils::getInstance()->exists(ActivityDB::getPicturePath(name));
    }

    loopback::LoopbackHttpServer server;
    ActivityDB* activities = nullptr;
};

TEST_F(ActivityDBTest, PictureNames) {
    // The name is the last part of the path, with the query and the fragment cut off, and it has
    // to be a png name; otherwise it is empty. In "/q?name=/etc/d.png" the cut comes before the
    // search for the last slash, so "q" is left and refused. The ".." cases give no name either,
    // which keeps the result from pointing out of the picture folder.
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://h/img/a.png", "a.png"}, {"http://h/img/b.png?v=3", "b.png"}, {"http://h/img/c.jpg", ""},
        {"http://h/img/..", ""},         {"http://h/img/png/..", ""},         {"", ""},
        {"http://h/x.png#top", "x.png"}, {"http://h/q?name=/etc/d.png", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActivityDB::getPictureName(c.url), c.name) << c.url;
}

// Three missing pictures come one after another; a later reply of the run starts none.
TEST_F(ActivityDBTest, MissingPicturesDownloadOneAfterAnother) {
    // Each body contains its own path, so a picture saved under the wrong name would show in its
    // content.
    for (const char* path : {"/a.png", "/b.png", "/c.png"})
        server.route(path, pngRoute(std::string("PNG") + path));
    listReply({activity(1, server.url("/a.png")), activity(2, server.url("/b.png")), activity(3, server.url("/c.png")),
               activity(4, server.url("/d.jpg"))});
    // Both conditions are needed: c.png can already be there while the chain still has the jpg
    // entry to go through, and the log line checked next comes from that entry.
    ASSERT_TRUE(waitUntil([&] { return picture("c.png") && !activities->isDownloading(); }));
    EXPECT_TRUE(log().contains("not find image")); // the jpg, reached once the pngs are in
    EXPECT_EQ(engine::FileUtils::getInstance()->readText(ActivityDB::getPicturePath("b.png")), "PNG/b.png");
    EXPECT_FALSE(picture("b.png.part"));
    const auto requests = transfers();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/a.png");
    EXPECT_EQ(requests[2].path, "/c.png");

    // With a.png gone again there is something to fetch, so the unchanged number of transfers
    // shows that the later reply started no pass. The five frames give an unwanted download time
    // to appear. The new list itself is still stored.
    engine::FileUtils::getInstance()->remove(ActivityDB::getPicturePath("a.png"));
    listReply({activity(1, server.url("/a.png"))});
    runFrames(5);
    EXPECT_FALSE(activities->isDownloading());
    EXPECT_EQ(transfers().size(), 3u);
    EXPECT_EQ(activities->getActiviesDataVec().size(), 1u);
}

TEST_F(ActivityDBTest, PresentPicturesAreNotFetchedAgain) {
    // The content differs from what a server would send, yet the file counts as present: the name
    // decides. No request at all is expected, not even a length query.
    writeWritable("act_img/a.png", "old");
    writeWritable("act_img/b.png", "old");
    listReply({activity(1, server.url("/a.png")), activity(2, server.url("/b.png"))});
    EXPECT_EQ(log().count("image already exists"), 2u);
    EXPECT_FALSE(activities->isDownloading());
    EXPECT_EQ(server.requestCount(), 0u);
}

// A failed transfer leaves neither the picture nor a partial file, and the chain stops.
TEST_F(ActivityDBTest, FailedTransferLeavesNoPicture) {
    // b.png is served, so its absence at the end shows that the chain stopped at the failed first
    // picture rather than that the second could not be had.
    server.route("/b.png", pngRoute("PNG"));
    listReply({activity(1, server.url("/missing.png")), activity(2, server.url("/b.png"))});
    ASSERT_TRUE(waitUntil([&] { return !activities->isDownloading(); }));
    EXPECT_FALSE(picture("missing.png"));
    EXPECT_FALSE(picture("missing.png.part"));
    EXPECT_FALSE(picture("b.png"));
    EXPECT_TRUE(log().contains("---FileDownLoadHelper::ErrorCod------=2"));
}

// A picture past the decoded-size cap is refused whole: removed, never under its name, and the chain goes on.
TEST_F(ActivityDBTest, PicturePastTheSizeCapIsRefused) {
    // The cap is 100 * 100 = 10000 pixels. The picture of 101x100 has 10100 and is refused, while
    // the one of 100x100 meets the cap exactly and is accepted.
    engine::KeyValueStore::getInstance()->setDouble(OutsidePicture::kMaxPixelsKey, 100 * 100);
    const auto big = engine::PngFixture::encode(engine::PngFixture::solidPixels(101, 100, 0xffffffff), 101, 100);
    const auto small = engine::PngFixture::encode(engine::PngFixture::solidPixels(100, 100, 0xffffffff), 100, 100);
    server.route("/big.png", pngRoute(std::string(big.begin(), big.end())));
    server.route("/small.png", pngRoute(std::string(small.begin(), small.end())));
    listReply({activity(1, server.url("/big.png"))});
    ASSERT_TRUE(waitUntil([&] { return !activities->isDownloading(); }));
    EXPECT_FALSE(picture("big.png"));
    EXPECT_FALSE(picture("big.png.part"));
    EXPECT_TRUE(log().contains("a picture of 101x100, past the cap: refused"));
    EXPECT_TRUE(log().contains("---FileDownLoadHelper::ErrorCod------=8"));
    // A second reply would start no new pass, so the list is put in directly and loadActRes is
    // called by hand.
    activities->setActiviesDataVec({activity(2, server.url("/small.png"))});
    activities->loadActRes();
    ASSERT_TRUE(waitUntil([&] { return picture("small.png") && !activities->isDownloading(); }));
}

// A transfer that keeps failing ends the chain with the download worker's transfer code; nothing is retried.
TEST_F(ActivityDBTest, FailingTransferLogsItsCode) {
    // The pauses between the download worker's own tries are cut to almost nothing, because this
    // test goes through all of them twice.
    engine::KeyValueStore::getInstance()->setDouble(FileDownLoadHelper::kRetryPauseKey, 0.001);
    engine::KeyValueStore::getInstance()->setDouble(FileDownLoadHelper::kRetryPauseMaxKey, 0.001);
    // Only the GET fails; the length query is answered normally. The error therefore arises in the
    // transfer itself and is logged as code 4, unlike the missing picture above with its 2.
    server.route("/a.png", loopback::LoopbackHttpServer::Responder([](const loopback::HttpRecord& request) {
                     loopback::HttpRoute route = pngRoute("PNG");
                     if (request.method == "GET")
                         route.status = 500;
                     return route;
                 }));
    server.route("/b.png", pngRoute("PNG"));
    listReply({activity(1, server.url("/a.png")), activity(2, server.url("/b.png"))});
    ASSERT_TRUE(waitUntil([&] { return !activities->isDownloading(); }));
    EXPECT_TRUE(log().contains("---FileDownLoadHelper::ErrorCod------=4"));
    EXPECT_FALSE(picture("a.png"));
    EXPECT_FALSE(picture("b.png"));
    activities->loadActRes(); // only a new pass starts the chain again
    ASSERT_TRUE(waitUntil([&] { return !activities->isDownloading(); }));
    // Two passes with 16 GETs come to eight for each pass. They are the worker's own tries on
    // a.png; the store adds none, and b.png is not asked for.
    EXPECT_EQ(transfers().size(), 16u);
}

// The part file of a broken transfer is resumed by the next download and renamed once complete.
TEST_F(ActivityDBTest, PartFileIsResumed) {
    server.route("/a.png", pngRoute("PNG/a.png"));
    // The four bytes already there make the worker ask from offset 4. The server's text has nine
    // bytes, so the remaining five, "a.png", complete it to "PNG/a.png".
    writeWritable("act_img/a.png.part", "PNG/");
    listReply({activity(1, server.url("/a.png"))});
    ASSERT_TRUE(waitUntil([&] { return picture("a.png") && !activities->isDownloading(); }));
    EXPECT_EQ(engine::FileUtils::getInstance()->readText(ActivityDB::getPicturePath("a.png")), "PNG/a.png");
    EXPECT_FALSE(picture("a.png.part"));
    ASSERT_EQ(transfers().size(), 1u);
    EXPECT_EQ(transfers()[0].header("Range"), "bytes=4-");
}

// Another download running holds the pictures back; they follow once it has ended.
TEST_F(ActivityDBTest, BusyDownloaderHoldsTheChainBack) {
    // A delegate of its own for the foreign download, so that its end is not reported to the
    // activity store's delegate.
    struct Other : FileDownDelegate {
        virtual ~Other() = default;
    };
    server.route("/big", loopback::LoopbackHttpServer::Responder([](const loopback::HttpRecord& request) {
                     loopback::HttpRoute route = pngRoute("big");
                     // Only the GET is held, until release() is called. The length query is
                     // answered at once, so the download gets as far as its transfer and stays
                     // there.
                     route.held = request.method == "GET";
                     return route;
                 }));
    server.route("/a.png", pngRoute("PNG"));
    ASSERT_TRUE(FileDownLoadHelper::getInstance()->runFileDownThread(std::make_shared<Other>(), server.url("/big"),
                                                                     writablePath() + "big"));
    // Waiting for the held GET makes sure that the foreign download is really under way when the
    // list arrives.
    ASSERT_TRUE(waitUntil([&] { return transfers().size() == 1; }));
    listReply({activity(1, server.url("/a.png"))});
    EXPECT_FALSE(activities->isDownloading());
    EXPECT_TRUE(log().contains("another download is running"));
    EXPECT_EQ(transfers().size(), 1u);
    // Once the foreign download can end, the picture follows without another reply or call from
    // the test: the store has remembered that it still has pictures to fetch.
    server.release("/big");
    ASSERT_TRUE(waitUntil([&] { return picture("a.png") && !activities->isDownloading(); }));
}

// A store reset while a picture downloads: the worker reports to its own delegate, never to the freed store, and
// the step it posted finds the store gone and does nothing (it makes no new store, nor the command client that
// one registers with).
TEST_F(ActivityDBTest, AResetWhileAPictureDownloadsTouchesNoStore) {
    server.route("/a.png", pngRoute("PNG"));
    listReply({activity(1, server.url("/a.png"))});
    ASSERT_TRUE(joinWorkers()); // the worker has ended; its report waits in the engine queue
    // The reset frees the store, so the fixture's pointer is cleared before it.
    activities = nullptr;
    engine::ResetRegistry::resetAll();
    // getExisting() is used on purpose, since it makes no client. getInstance() could create one,
    // and the check after the queue has run would prove nothing.
    ASSERT_EQ(HandlerGame::getExisting(), nullptr);
    drainQueue();
    EXPECT_EQ(HandlerGame::getExisting(), nullptr);
}

TEST_F(ActivityDBTest, WorkableAndLookups) {
    protodata::ActivitiesDataPro task = activity(7, "", ActivityDB::kTypeTask, 0);
    task.mutable_acttaskdata()->set_taskid(55);
    protodata::ActivitiesDataPro other = activity(8, "", 2, 0);
    other.mutable_acttaskdata()->set_taskid(66);
    // Three activities are stored: a task with task id 55, one of another type with task id 66,
    // and one of the type that is left out of the workable question whatever its state.
    activities->setActiviesDataVec({task, other, activity(9, "", ActivityDB::kTypeNeverWork, 1)});
    EXPECT_EQ(activities->getActivitiesIdByTaskId(55), 7);
    // 0 is the answer for a task id that no task activity has.
    EXPECT_EQ(activities->getActivitiesIdByTaskId(66), 0); // only a task activity answers
    EXPECT_FALSE(activities->getCurActWorkable());         // kind 1 never counts

    // The update replaces the stored activity with the same id, 8. Its window ends at kNow, and
    // the end does not belong to it: at kNow the activity is over, at kNow - 1 it is workable.
    protodata::ActivitiesDataPro changed = activity(8, "", 2, ActivityDB::kStateWorkable, kNow - 5, kNow);
    activities->updateActivityData(changed);
    activities->updateActivityData(activity(99, "", 2, 1)); // not stored: not added
    EXPECT_EQ(activities->getActiviesDataVec().size(), 3u);
    EXPECT_FALSE(activities->getCurActWorkable()); // the second of its end is no longer in it
    TimeManager::getInstance()->setCurTime(kNow - 1);
    EXPECT_TRUE(activities->getCurActWorkable());
}

// An accepted join reply updates the stored activity before the listeners hear of it; a refused one does not.
TEST_F(ActivityDBTest, JoinReplyUpdatesTheStoredActivity) {
    struct Spy : HandlerGame::Listener {
        // The start value -1 tells a listener that was not called from one that found state 0. The
        // state is read from the store, not from the reply, which shows what a listener finds at
        // that moment.
        int state = -1;
        void onJoinActivitiesDataPro(protodata::JoinActivitiesResponse*) override {
            state = ActivityDB::getInstance()->getActiviesDataVec()[0].actstate();
        }
    } spy;
    HandlerGame::getInstance()->registerListener(&spy);
    activities->setActiviesDataVec({activity(7, "", 2, 0)});
    protodata::JoinActivitiesResponse body;
    *body.mutable_activitiesdata() = activity(7, "", 2, ActivityDB::kStateWorkable);
    HandlerGame::getInstance()->responseJoinActivities(reply(HandlerGame::kJoinActivitiesCmdId, body));
    // The listener was called here as well, otherwise the state would still be -1; a refused join
    // reaches the listeners without touching the store.
    EXPECT_EQ(spy.state, 0) << "a refused join (no isSuccess) changes nothing";
    body.set_issuccess(1);
    HandlerGame::getInstance()->responseJoinActivities(reply(HandlerGame::kJoinActivitiesCmdId, body));
    EXPECT_EQ(spy.state, ActivityDB::kStateWorkable) << "an accepted one is stored before the listeners hear it";
    // The spy is a local object that the client knows by its address, so it is released before it
    // goes out of scope.
    HandlerGame::getInstance()->releaseListener(&spy);
}

// Finished activities, a workable task activity included, leave the task records.
TEST_F(ActivityDBTest, FinishedActivitiesLeaveTheTaskState) {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    // Records are "task id:number" pairs joined by "~". Of these, 55 belongs to a workable task
    // activity, 56 to one that has ended and 57 to one still running; 58 in the second record
    // belongs to no activity in the list.
    des->alterUserDataDes(DesData_AssignedTasks, "55:1~56:2~57:1");
    des->alterUserDataDes(DesData_TriggerTasks, "56:0~55:3~58:1");
    protodata::ActivitiesDataPro workable = activity(1, "", ActivityDB::kTypeTask, ActivityDB::kStateWorkable);
    workable.mutable_acttaskdata()->set_taskid(55);
    // It ended one second before kNow, and its type is not the task type: an ended activity takes
    // its task out of the records all the same.
    protodata::ActivitiesDataPro over = activity(2, "", 2, 0, kNow - 100, kNow - 1);
    over.mutable_acttaskdata()->set_taskid(56);
    // Its end is kNow itself, the last second at which it is not yet treated as finished here, so
    // 57 stays.
    protodata::ActivitiesDataPro running = activity(3, "", ActivityDB::kTypeTask, 0, kNow - 1, kNow);
    running.mutable_acttaskdata()->set_taskid(57);
    listReply({workable, over, running});
    // 55 and 56 are removed from both records wherever they stand, and the rest keeps its numbers
    // without a leftover "~". 58 stays because no listed activity names it.
    EXPECT_EQ(des->getCompleteAsignTaskNumData(), "57:1");
    EXPECT_EQ(des->getTriggerTaskId(), "58:1");
}

} // namespace
