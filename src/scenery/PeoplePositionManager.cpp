/*
 * Chooses which figures stand on a location's person nodes and which talk they offer, then starts
 * or leaves point tasks according to the player's answers. initData takes over the layer, its
 * people, the location and the task type; a many-point task goes on through
 * managerManyPointPeoPlePosition and dispatchItem to the method for its kind. Those methods use
 * createPeople, which reuses a standing figure or builds a new one and directs its talk events to
 * talkBtnClick. The placer's list and the layer's list describe the same figures, so a figure that
 * goes must leave both. The home scene has to be known before placing, as new figures receive it
 * there.
 */
#include "src/scenery/PeoplePositionManager.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialoguePop.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/HomeScene.h"
#include "src/scenery/BranchTaskManager.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/People.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PointerDirectData.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/BaseButton.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "PeoplePositionManager";
// Lets callbacks and clean-up reach the manager without creating it: getInstance could build a new
// one just to handle a late event.
PeoplePositionManager* g_live = nullptr;

// The place of a fashion show: the task's location rounded down to tens, plus 9.
int showPlace(int location) {
    // Integer division drops the last digit: 21 / 10 = 2, times 10 is 20, plus 9 gives 29.
    return location / 10 * 10 + 9;
}

bool isPhotoScenery(int type) {
    return type == 2 || type == 9;
}

bool isBarScenery(int type) {
    return type == 3 || type == 7;
}

// The children of a task record; empty without one.
std::vector<ItemData*> childrenOf(const MainTaskData* task) {
    return task ? task->getTaskVec() : std::vector<ItemData*>();
}

void forgetIn(std::vector<People*>& list, const engine::Node* figure) {
    // Only addresses are compared and the figure itself is not read. All its entries go, and a
    // figure that is not listed changes nothing.
    list.erase(std::remove(list.begin(), list.end(), figure), list.end());
}

// Drops `figure` from every list and link that may keep it, before its node lets it go.
void dropEverywhere(const People* figure, SceneryTaskLayer* layer) {
    if (PeoplePositionManager* placer = PeoplePositionManager::getExisting())
        placer->forgetFigure(figure);
    if (BranchTaskManager* branch = BranchTaskManager::getExisting())
        branch->forgetFigure(figure);
    if (!layer)
        return;
    // The layer's list is edited as a copy, and the size comparison tells whether anything was
    // removed, so an unchanged list is not written back.
    std::vector<People*> figures = layer->getPeopleVec();
    const size_t before = figures.size();
    forgetIn(figures, figure);
    if (figures.size() != before)
        layer->setPeopleVec(figures);
    if (layer->getLeadPerson() == figure)
        layer->setLeadPerson(nullptr);
    if (HomeScene* home = layer->getHomeScene()) {
        if (home->getRolePeoPle() == figure)
            home->setRolePeoPle(nullptr);
    }
}

} // namespace

PeoplePositionManager* PeoplePositionManager::getInstance() {
    return engine::processSingleton<PeoplePositionManager>();
}

PeoplePositionManager* PeoplePositionManager::getExisting() {
    return g_live;
}

PeoplePositionManager::PeoplePositionManager() {
    g_live = this;
}

PeoplePositionManager::~PeoplePositionManager() {
    // The link is cleared only while it still points to this object, so the end of an older
    // instance cannot hide a newer one.
    if (g_live == this)
        g_live = nullptr;
}

void PeoplePositionManager::clearData() {
    homeScene = nullptr;
    layer = nullptr;
    curItem = nullptr;
    locationId = 0;
    figures.clear();
    // Placing handles only types 0 and 1, so with 4 managerManyPointPeoPlePosition does nothing
    // until initData reads the current type.
    pointerTaskType = 4;
    main8Photo = false;
    main8Figure = false;
}

void PeoplePositionManager::forgetFigure(const People* figure) {
    forgetIn(figures, figure);
}

// ---- set-up ------------------------------------------------------------------------------------

void PeoplePositionManager::initData(SceneryTaskLayer* target) {
    layer = target;
    // A null target detaches the placer. The figures stand on the layer's nodes, so plain pointers
    // to them must not be kept once the layer is given up.
    if (!target) {
        figures.clear();
        curItem = nullptr;
        return;
    }
    main8Photo = false;
    GameManager* manager = GameManager::getInstance();
    locationId = manager->getcurLocationId();
    // Starting from the layer's own list lets createPeople find figures that already stand there
    // instead of adding them a second time.
    figures = target->getPeopleVec();
    pointerTaskType = manager->getpointerTaskType();

    // When one of these holds, the placing below is skipped entirely. Type 2 matches neither
    // branch of the called method, so in that case no figure is placed from here.
    if (MainTaskManagement::getInstance()->getLocalHavePointTask(locationId) ||
        TriggerTaskVecManager::getInstance()->getLocalHavePointTask(locationId) || pointerTaskType == 2) {
        managerManyPointPeoPlePosition(nullptr);
        return;
    }
    player(0);
    const UserDB* user = UserDB::getInstance();
    const int main = user->getMainTaskId();
    if (!(((main == 7 && user->getChildTaskId() == 2) || main == 8) && locationId == 21))
        return;
    // The photographer of main task 8 waits at the studio from main task 7's third step on.
    const std::vector<ItemData*> children = childrenOf(MainTaskDB::getInstance()->getItem(8));
    // This makes sceneHaveThisPeopleId accept the photographer on whatever node he stands, so it
    // has to be set before createPeople does its lookup.
    main8Figure = true;
    if (!children.empty() && children.front() && children.front()->getpointerData())
        createPeople(children.front()->getpointerData()->getPeopleId(), 0, 1, 0, true, 0);
}

// ---- placing -----------------------------------------------------------------------------------

void PeoplePositionManager::managerManyPointPeoPlePosition(UserData* unused) {
    (void)unused;
    const UserDB* user = UserDB::getInstance();
    if (pointerTaskType == 0) {
        const int main = user->getMainTaskId();
        const int child = user->getChildTaskId();
        const std::vector<ItemData*> children = childrenOf(MainTaskDB::getInstance()->getItem(main));
        // The child number is an index. With three children, 2 dispatches the last one, 3 lies
        // past the end and places someone only in main task 8, and -1 leads to the player alone.
        if (child >= 0 && static_cast<size_t>(child) < children.size()) {
            curItem = children[static_cast<size_t>(child)];
            // A main task passes 0 because its item is found without an id. The trigger branch
            // passes its real id, which comes back with the talk choice and finds the right runner
            // in choiceStart.
            dispatchItem(curItem, 0);
        } else if (main == 8) {
            // Main task 8 past its last child: its photographer stands without a talk.
            main8Photo = true;
            // The flag above must be set before mainPointPhoto runs, since it replaces the start
            // talk with 0 there. An empty child list gives null data, and nobody is placed.
            curItem = children.empty() ? nullptr : children.front();
            mainPointPhoto(curItem ? curItem->getpointerData() : nullptr, 8);
        } else if (child < 0) {
            player(0);
        }
    } else if (pointerTaskType == 1) {
        const std::vector<int> found = TriggerTaskVecManager::getInstance()->getLocalTriggerTaskMainId(locationId);
        // The first number is the trigger task and the second its child index; fewer than two
        // means there is no such task at this location.
        if (found.size() < 2)
            return;
        const int task = found[0];
        const int child = found[1];
        const std::vector<ItemData*> children = childrenOf(MainTaskDB::getInstance()->getTriggerItem(task));
        if (child >= 0 && static_cast<size_t>(child) < children.size()) {
            curItem = children[static_cast<size_t>(child)];
            dispatchItem(curItem, task);
        } else if (child < 0) {
            player(0);
        }
    }
}

void PeoplePositionManager::dispatchItem(ItemData* item, int taskId) {
    // Items of other task types place nobody here, and the figures already standing are left as
    // they are.
    if (!item || item->gettaskType() != MainTaskType_ManyPoint)
        return;
    PointerDirectData* data = item->getpointerData();
    if (!data)
        return;
    switch (data->getMainPointType()) {
    case MainManyPoint_1:
        mainPointPhoto(data, taskId);
        break;
    case MainManyPoint_2:
        mainPointDate(data, taskId);
        break;
    case MainManyPoint_3:
        mainPointFashion(data, taskId);
        break;
    case MainManyPoint_4:
    case MainManyPoint_5:
        mainPointCeremony(data, taskId);
        break;
    case MainManyPoint_6:
        mainPointWork(data, taskId);
        break;
    default:
        break;
    }
}

bool PeoplePositionManager::hasRecord(int location) const {
    // Only a record of the current task type counts. Unlike MPointerTaskManager::isInTask,
    // location 0 is not replaced by the current one here.
    return LocationDB::getInstance()->getRecord(location, pointerTaskType) != nullptr;
}

void PeoplePositionManager::mainPointPhoto(PointerDirectData* data, int taskId) {
    // On a scenery of another type the method returns before placing anyone, the player included.
    if (!data || !isPhotoScenery(LocationDB::getInstance()->getSceneryType(locationId)))
        return;
    // Before the task starts, the person waits on node 1 with the start talk. Once a record
    // exists, node 2 is asked for with no talk, so a figure still on node 1 alone is removed by
    // sceneHaveThisPeopleId and built again on node 2.
    if (!hasRecord(locationId)) {
        player(0);
        createPeople(data->getPeopleId(), main8Photo ? 0 : kManyPointStartTalk, 1, 0, false, taskId);
    } else {
        player(3);
        createPeople(data->getPeopleId(), 0, 2, 0, true, taskId);
    }
}

void PeoplePositionManager::mainPointDate(PointerDirectData* data, int taskId) {
    if (!data || !isBarScenery(LocationDB::getInstance()->getSceneryType(locationId)))
        return;
    // Both phases use node 4, so the partner who already stands there is kept and just loses the
    // start talk when the date is running.
    if (!hasRecord(locationId)) {
        player(0);
        createPeople(data->getPeopleId(), kManyPointStartTalk, 4, 0, false, taskId);
    } else {
        player(13);
        createPeople(data->getPeopleId(), 0, 4, 0, true, 0);
    }
}

void PeoplePositionManager::mainPointFashion(PointerDirectData* data, int taskId) {
    if (!data)
        return;
    // The start talk needs both conditions: the player is not yet at the show and no record is
    // stored here. For a task at location 21 the show is at 29, so at 29 nobody offers the start
    // again.
    if (locationId != showPlace(data->getlocationId()) && !hasRecord(locationId)) {
        player(0);
        createPeople(data->getPeopleId(), kManyPointStartTalk, 1, 0, false, taskId);
    } else {
        player(3, 180);
    }
}

void PeoplePositionManager::mainPointCeremony(PointerDirectData* data, int taskId) {
    if (!data)
        return;
    player(0);
    // The record is looked up at the item's location and not at the current one, because
    // choiceStart stores it there.
    if (!hasRecord(data->getlocationId()))
        createPeople(data->getPeopleId(), kManyPointStartTalk, 1, 0, false, taskId);
}

void PeoplePositionManager::mainPointWork(PointerDirectData* data, int taskId) {
    (void)taskId;
    if (!data)
        return;
    player(0);
    if (hasRecord(locationId)) {
        createPeople(data->getPeopleId(), 0, 1, 0, true, 0);
        return;
    }
    // With no record yet, the work talk is offered only while a main task with at least two
    // children is running. The id handed on is that task's item id, not the caller's.
    MainTaskData* running = MainTaskManagement::getInstance()->getTaskData();
    if (running && running->getTaskVec().size() >= 2)
        createPeople(data->getPeopleId(), kMainWorkTalk, 1, 0, true, running->getitemId());
}

void PeoplePositionManager::createPeople(int peopleId, int talkId, int key, int facing, bool removable, int taskId) {
    // A negative id means nobody is to be placed; 0 is valid and stands for the player.
    if (peopleId < 0)
        return;
    // The callback captures nothing and looks the placer up when it fires, so a figure that
    // outlives the placer simply gets no reaction.
    const auto callback = [](engine::Ref* sender) {
        if (PeoplePositionManager* placer = PeoplePositionManager::getExisting())
            placer->talkBtnClick(sender);
    };
    // A figure already on the right node is kept and gets only the new talk and callback; `facing`
    // and `removable` are not applied to it.
    if (People* existing = sceneHaveThisPeopleId(peopleId, key)) {
        existing->setTalkID(talkId, taskId);
        existing->setBtnCallBack(callback);
        return;
    }
    // A holder is returned only when there is a layer, which is why `layer` is used below without
    // another check.
    SceneryNode* holder = personNode(layer, key, peopleId);
    if (!holder)
        return;
    People* figure = People::create();
    if (!figure)
        return;
    // The layer comes before initPeople because the player's figure registers itself as the
    // layer's lead there.
    figure->setSceneryTaskLayer(layer);
    figure->initPeople(peopleId, 0, DialogueFront_Left, PersonBubble_Story);
    figure->setTalkPopRemove(removable);
    figure->setRotationY(static_cast<float>(facing));
    figure->setTalkID(talkId, taskId);
    figure->setBtnCallBack(callback);
    // The node is emptied before the new figure is listed and added, otherwise the new one would
    // be unlinked and cleared together with the old occupants.
    clearPersonNode(holder, layer);
    figures.push_back(figure);
    holder->addChild(figure);
    // This follows addChild because the bubble is built at once and needs the parent for its
    // position and its holder.
    figure->setHomeScene(homeScene);
    if (peopleId == 0 && homeScene)
        homeScene->setRolePeoPle(figure);
    layer->setPeopleVec(figures);
}

// ---- figures -----------------------------------------------------------------------------------

SceneryNode* PeoplePositionManager::personNode(SceneryTaskLayer* layer, int key, int peopleId) {
    if (!layer)
        return nullptr;
    const std::map<int, SceneryNode*> nodes = layer->getPersonVec();
    const auto found = nodes.find(key);
    if (found == nodes.end() || !found->second) {
        ENGINE_LOGW(kTag, "no person node %d on location %d; figure %d not placed", key,
                    GameManager::getInstance()->getcurLocationId(), peopleId);
        return nullptr;
    }
    return found->second;
}

People* PeoplePositionManager::sceneHaveThisPeopleId(int peopleId, int key) {
    // More than a lookup: the first figure with the id decides. On a node that carries `key` it is
    // returned, elsewhere it is removed and null tells createPeople to build a new one.
    for (People* figure : figures) {
        if (!figure || figure->getPeopleID() != peopleId)
            continue;
        if (main8Figure) {
            figure->setBtnCallBack([](engine::Ref* sender) {
                if (PeoplePositionManager* placer = PeoplePositionManager::getExisting())
                    placer->talkBtnClick(sender);
            });
            // The exemption from the node test is used up by the first match, so later lookups
            // check the node again.
            main8Figure = false;
            return figure;
        }
        if (const auto* holder = dynamic_cast<const SceneryNode*>(figure->getParent())) {
            // A node's command may list several numbers: with "1,4" a figure there counts as
            // placed for key 1 and for key 4.
            for (const std::string& field : Tools::getDelimitedVec(holder->getactionCommand(), ",", false)) {
                if (TaskText::number(field) == key)
                    return figure;
            }
        }
        removePeopleVec(peopleId);
        // The return has to follow at once, since the removal erased an entry from the list this
        // loop is walking.
        return nullptr;
    }
    return nullptr;
}

void PeoplePositionManager::removePeopleVec(int peopleId) {
    const auto found = std::find_if(figures.begin(), figures.end(),
                                    [peopleId](const People* f) { return f && f->getPeopleID() == peopleId; });
    if (found == figures.end())
        return;
    People* figure = *found;
    figures.erase(found);
    // The remaining links are dropped while the figure is still on its node and alive, so none of
    // them is left pointing to it after its release.
    dropEverywhere(figure, layer);
    // Freed at the end of the tick: a caller up the stack may still walk its node.
    figure->retain();
    figure->autorelease();
    figure->removeFromParent();
}

void PeoplePositionManager::clearPersonNode(SceneryNode* node, SceneryTaskLayer* layer) {
    if (!node)
        return;
    // This walk only clears links and leaves the child list untouched. The figures go in
    // clearPerson afterwards, when no list names them any more.
    for (engine::Node* child : node->getChildren()) {
        if (const auto* figure = dynamic_cast<const People*>(child))
            dropEverywhere(figure, layer);
        if (layer && layer->getLeadPerson() == child)
            layer->setLeadPerson(nullptr);
    }
    node->clearPerson();
}

// ---- talk ends ---------------------------------------------------------------------------------

void PeoplePositionManager::startIfIdle(PointerDirectData* data, int location, PointerTaskType type) {
    MPointerTaskManager* points = MPointerTaskManager::getInstance();
    if (!points->isInTask(data->getlocationId(), 0))
        points->startPointTask(location, data->gettime(), data->getstarTotalNum(), type);
}

void PeoplePositionManager::initPoint(ItemData* item) {
    PointerDirectData* data = item ? item->getpointerData() : nullptr;
    // With type 0 and the item's own location, the record tested and the record started are the
    // same, so a running task keeps its progress.
    if (data)
        startIfIdle(data, data->getlocationId(), 0);
}

ItemData* PeoplePositionManager::currentItem(int taskId) {
    // The item found while placing wins; otherwise the running task is asked and the answer is
    // kept for later calls. With a type other than 0 or 1 the result is null, which callers have
    // to accept.
    if (curItem)
        return curItem;
    if (pointerTaskType == 0) {
        curItem = MainTaskManagement::getInstance()->getCurItemData();
    } else if (pointerTaskType == 1) {
        TriggerTaskManager* runner = TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(taskId);
        curItem = runner ? runner->getCurItemData() : nullptr;
    }
    return curItem;
}

void PeoplePositionManager::talkBtnClick(engine::Ref* sender) {
    const auto* node = dynamic_cast<engine::Node*>(sender);
    // People forwards every bubble event, so those that merely remove or open the bubble are
    // filtered out here before a choice is looked for.
    if (!node || node->getName() == DialoguePop::kRemoveName || node->getName() == DialoguePop::kOpenName)
        return;
    auto* button = dynamic_cast<BaseButton*>(sender);
    const TalkButtonData* choice = button ? button->getTalkBtnData() : nullptr;
    if (!choice)
        return;
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    switch (choice->getoperation()) {
    case 80001:
    case 80002: {
        // The index is kept as text and goes up by one for both codes: "4" becomes "5". Only 80001
        // also calls the layer.
        const int index = TaskText::number(des->getMainInfoStatue(MainInfo_StoryTalkIndex));
        des->setMainInfoData(MainInfo_StoryTalkIndex, std::to_string(index + 1));
        if (choice->getoperation() == 80001 && layer)
            layer->setStroyPeoPleTalk();
        break;
    }
    case 91004:
        MainTaskManagement::getInstance()->managerTemporaryTalkVec();
        break;
    case 102:
        choiceStart(choice->getCurTaskId());
        break;
    case 101:
        choiceLeaveCeremony(choice->getCurTaskId());
        break;
    default:
        break;
    }
}

void PeoplePositionManager::choiceStart(int taskId) {
    ItemData* item = currentItem(taskId);
    PointerDirectData* data = item ? item->getpointerData() : nullptr;
    MainTaskData* task = nullptr;
    if (pointerTaskType == 0) {
        task = MainTaskManagement::getInstance()->getTaskData();
    } else if (pointerTaskType == 1) {
        if (TriggerTaskManager* runner = TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(taskId))
            task = runner->getTaskData();
    }
    GameManager* manager = GameManager::getInstance();
    // Without a running task the current item's data is enough to start one, and the move to the
    // location happens even when there is no data.
    if (!task) {
        if (data)
            startIfIdle(data, data->getlocationId(), manager->getpointerTaskType());
        manager->gotoLocation(2, locationId, pointerTaskType, false, 0, 0);
        return;
    }
    // The item found above served only the case without a task. Here the task's first many-point
    // child decides, even if another child is the current one; without such a child nothing starts
    // and the player stays.
    data = nullptr;
    for (ItemData* child : task->getTaskVec()) {
        if (child && child->gettaskType() == MainTaskType_ManyPoint) {
            data = child->getpointerData();
            break;
        }
    }
    if (!data)
        return;
    const int place = data->getlocationId();
    switch (data->getMainPointType()) {
    case MainManyPoint_1:
        startIfIdle(data, place, pointerTaskType);
        manager->gotoLocation(2, locationId, pointerTaskType, false, 0, 0);
        break;
    case MainManyPoint_3:
        // Start and travel use the same computed place, and mainPointFashion recognises it by the
        // same formula: an item at 21 stores its record at 29 and sends the player to 29.
        startIfIdle(data, showPlace(place), pointerTaskType);
        manager->gotoLocation(2, showPlace(place), pointerTaskType, false, 0, 0);
        break;
    case MainManyPoint_4:
    case MainManyPoint_5:
    case MainManyPoint_6:
        startIfIdle(data, place, pointerTaskType);
        manager->gotoLocation(2, place, pointerTaskType, false, 0, 0);
        break;
    default: // a date starts from its partner's talk in the bar
        break;
    }
}

void PeoplePositionManager::choiceLeaveCeremony(int taskId) {
    ItemData* item = currentItem(taskId);
    PointerDirectData* data = item ? item->getpointerData() : nullptr;
    if (!data)
        return;
    // Leaving goes to the location rounded down to tens, so 23 leads to 20. The type passed is 4,
    // the value clearData also sets, and choices on other kinds of task are ignored.
    if (data->getMainPointType() == MainManyPoint_4 || data->getMainPointType() == MainManyPoint_5)
        GameManager::getInstance()->gotoLocation(2, data->getlocationId() / 10 * 10, 4, false, 0, 0);
}
