/*
 * Fills a bar with the persons and controls that fit the state of its date job, and handles taps
 * on its pointer markers. After the base has set up the scenery, initRelationPerson chooses: no
 * date job brings a visitor, an agreed one the waiting partner, a started one the running date
 * with player, markers and progress bar. A started date whose point task is over is removed first
 * and then treated as no date. Visitors and partners all pass through seatPerson, which keeps the
 * set-up order that RelationPerson needs. Taps arrive in nodeClick, which pays out experience and
 * hearts as falling collectibles.
 */
#include "src/scenery/SceneryBarLayer.h"

#include <map>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/scenery/CoupleWorkButton.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/People.h"
#include "src/scenery/PeoplePositionManager.h"
#include "src/scenery/PointerDB.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/MainAchieveDB.h"
#include "src/store/PointerRecordData.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/ManagerTaskMenu.h"
#include "src/task/MenuTask.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "SceneryBarLayer";
constexpr PointerTaskType kDate = 3;
constexpr int kBarZOrder = 6;

} // namespace

SceneryBarLayer* SceneryBarLayer::create() {
    return engine::createWithInit(new SceneryBarLayer);
}

SceneryBarLayer::~SceneryBarLayer() = default;

bool SceneryBarLayer::init() {
    return SceneryMoveLayer::init();
}

void SceneryBarLayer::setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) {
    SceneryTaskLayer::setScenery(sceneryId, std::move(ownedFurniture), std::move(garbage));
    initRelationPerson();
}

// ---- seats -------------------------------------------------------------------------------------------

RelationPerson* SceneryBarLayer::seatPerson(int seatId, const protodata::PlayerDataPro& record, M_PlayType playType,
                                            DatePersonType kind, int talkId, bool emptyFirst) {
    // The node is looked up before a figure is made, so a bar without this seat creates nothing
    // and the caller gets null.
    SceneryNode* seat = PeoplePositionManager::personNode(this, seatId, static_cast<int>(record.uid()));
    if (!seat)
        return nullptr;
    RelationPerson* person = RelationPerson::create();
    if (!person)
        return nullptr;
    person->setMsceneryLayer(this);
    person->newInitPeople(&record, playType, kind, talkId, DialogueFront_Left);
    // Emptying comes before addChild, or the new figure would be cleared along with the old ones.
    // It also comes after the figure was created, so a failed creation leaves the seat as it was.
    if (emptyFirst)
        PeoplePositionManager::clearPersonNode(seat, this);
    seat->addChild(person);
    // Needs the figure in the tree already: this call builds the talk bubble, which is placed from
    // the figure and remembers its parent.
    person->setHomeScene(getHomeScene());
    if (seat->isSeat())
        person->setisSit(true);
    return person;
}

void SceneryBarLayer::seatPartner(int uid, DatePersonType kind, int talkId) {
    const protodata::PlayerDataPro* record = TemporaryTaskManager::getInstance()->getPlayerDataByUid(uid);
    if (!record) {
        // The partner cannot be dressed without it.
        ENGINE_LOGW(kTag, "date partner %d has no record; not seated", uid);
        return;
    }
    // Uids below 1000 count as game characters: 999 is dressed as an NPC friend, 1000 as a player
    // friend.
    const M_PlayType playType = record->uid() < 1000 ? PlayType_FriendNpc : PlayType_FriendPlayer;
    seatPerson(kPartnerSeat, *record, playType, kind, talkId, false);
}

void SceneryBarLayer::initRelationPerson() {
    barLocationId = UserDB::getInstance()->getCurLocation();
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    if (!temporary->getSceneHaveTypeJob(barLocationId, JobType_Date)) {
        createMeetingPerson();
        return;
    }
    const std::unique_ptr<JobTaskData> job = temporary->getCurSceneJobTaskData(barLocationId);
    // When the place's current job is of another type, neither a partner nor a visitor is seated.
    if (!job || job->jobType != JobType_Date)
        return;
    if (job->jobStatue == JobStatue_Agreed) {
        seatPartner(job->uid, DatePerson_DatePartner, RelationPerson::kDatingTalk);
    } else if (job->jobStatue == JobStatue_Started) {
        // A started job alone does not prove that the date is still on; its point task at this
        // place decides.
        if (MPointerTaskManager::getInstance()->isInTask(barLocationId, kDate)) {
            showRunningDate(job->uid);
            return;
        }
        // The date's point task has ended: its job goes, so the heart comes back.
        temporary->removeCompleteJob(barLocationId, JobType_Date);
        engine::KeyValueStore::getInstance()->setInt("pointDate", 0);
        // Must follow the removal, because the couple work button is created only when no date job
        // is left.
        createMeetingPerson();
    }
}

void SceneryBarLayer::showRunningDate(int uid) {
    const std::map<int, SceneryNode*> seats = getPersonVec();
    // A bar without this seat is not in the map; there is then nothing to empty.
    const auto emptied = seats.find(kEmptiedSeat);
    if (emptied != seats.end())
        PeoplePositionManager::clearPersonNode(emptied->second, this);
    // Uid 0 stands for the player's own figure. If the seat or the figure is missing, the partner,
    // markers and bar are still set up.
    if (SceneryNode* seat = PeoplePositionManager::personNode(this, kPlayerSeat, 0)) {
        if (People* player = People::create()) {
            setLeadPerson(player);
            player->initPeople(0, 0, DialogueFront_Left, PersonBubble_Story);
            seat->addChild(player);
            if (seat->isSeat())
                player->setisSit(true);
        }
    }
    // Talk 0 is enough, since only visitors and waiting partners use a talk id.
    seatPartner(uid, DatePerson_Dating, 0);
    // Stays 1 while the date runs; initRelationPerson sets it back to 0 once it finds the point
    // task ended.
    engine::KeyValueStore::getInstance()->setInt("pointDate", 1);

    MPointerTaskManager::getInstance()->initPointers(getPointerMarkers(), curPointerRecordSlot(), kDate, 0);
    // The callback holds a plain pointer to this layer while the bar hangs on the home scene, so
    // the bar must not call back once the layer is gone.
    ProgressBar* bar = ProgressBar::createProgressBar(ProgressType_Heart,
                                                      [this](engine::Ref* sender) { completePointerTask(sender); });
    HomeScene* home = getHomeScene();
    if (!bar || !home)
        return;
    setCurProgressBar(bar);
    home->setPlaseNameVisible(false);
    home->addChild(bar, kBarZOrder);
    // Exactly the needed number of hearts counts as enough.
    const bool enough =
        UserDB::getInstance()->getHeart() >= TemporaryTaskManager::getInstance()->getNeedHeratCount(uid);
    const std::shared_ptr<MenuTask> entry = ManagerTaskMenu::getInstance()->getDateTask();
    const std::string title = entry ? entry->title : TextDB::getInstance()->getStringById(kDateTitleText);
    // Without a record the bar is shown but gets no title, progress or times.
    const PointerRecordData* record = getCurPointerRecord();
    if (record)
        bar->setData(title, enough, record->progressNum, record->stars, record->startTime, record->duration);
}

void SceneryBarLayer::createMeetingPerson() {
    visitor = UserDB::getInstance()->getvisitorPeople();
    // Independent of the visitor: the button is created even when the check below finds nobody to
    // seat.
    if (!TemporaryTaskManager::getInstance()->getCurJobTypeHavingTask(JobType_Date))
        CoupleWorkButton::createButton(getCallNode(), getHomeScene(), RelationData_Friendship, engine::Vec2(0, 0));
    const int seat = engine::Random::randMod(2) == 0 ? kMeetingSeatA : kMeetingSeatB;
    // Uid 0 is the player, so a visitor needs a positive one.
    if (!visitor || visitor->player().uid() <= 0) {
        ENGINE_LOGW(kTag, "SceneryBarLayer::createMeetingPerson---not find visitPeople");
        return;
    }
    // The final true empties the seat first, so whoever was placed there gives way to the visitor.
    seatPerson(seat, visitor->player(), static_cast<M_PlayType>(visitor->playertype()), DatePerson_Visitor,
               RelationPerson::kVisitorTalk, true);
}

// ---- taps --------------------------------------------------------------------------------------------

void SceneryBarLayer::nodeClick(engine::Ref* sender) {
    // The handling may end the marker's bubble: keep the node for the call.
    const engine::RefPtr<engine::Ref> keep(sender);
    // Runs first, so the progress read below is the one the base leaves after this tap.
    SceneryMoveLayer::nodeClick(sender);
    auto* node = dynamic_cast<SceneryNode*>(sender);
    if (!node || node->getactionType() != ActType_Pointer)
        return;
    const PData* point = node->getPData();
    if (!point)
        return;
    MPointerTaskManager* points = MPointerTaskManager::getInstance();
    // A marker costs at least one tap: a missing cost would make the experience negative.
    const int cost = point->spending > 0 ? point->spending : 1;
    int exp = 0;
    int hearts = 0;
    // 100 means finished: the marker is ended and createPoint is called before the payout is
    // worked out.
    if (point->progress == 100) {
        ENGINE_LOGD(kTag, "com%d", point->progress);
        node->endPoint();
        points->createPoint(getPointerMarkers(), curPointerRecordSlot());
        const std::vector<std::string> fields = Tools::getDelimitedVec(node->getactionCommand(), ",", false);
        const int number = fields.empty() ? 0 : TaskText::number(fields.front());
        // The number leading the action command selects the pointer row; an achievement id of 0
        // there means that none grows.
        const int achieve = TaskText::number(
            PointerDB::getPointer(GameManager::getInstance()->getcurSceneryId(), number)["achieve_id"]);
        if (achieve != 0)
            MainAchieveDB::getInstance()->growAchieve(achieve, 1);
        // The random part is 0 to 2, so a cost of 4 pays 3 to 5 experience and 4 to 6 hearts. With
        // the minimum cost of 1, experience can be 0 but not negative.
        exp = cost - 1 + engine::Random::randMod(3);
        hearts = cost + engine::Random::randMod(3);
    } else {
        ENGINE_LOGD(kTag, "pro%d", point->progress);
        // A tap that does not finish the marker pays 0 to 2 experience and no hearts.
        exp = engine::Random::randMod(3);
    }
    // Saved after both branches, so the record covers a mere step in progress as well as an ended
    // marker and its successor.
    points->writePoint(getPointerMarkers(), curPointerRecordSlot());
    if (exp != 0)
        createFallCollect(FallType_Exp, exp, node, true);
    // Experience falls as one collectible carrying the whole amount, hearts one by one: 5 hearts
    // make five drops of 1.
    for (int i = 0; i < hearts; ++i)
        createFallCollect(FallType_Heart6, 1, node, true);
}
