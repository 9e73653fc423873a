/*
 * Sets up a visit to another player's apartment and routes the taps made there. Set-up reads the
 * visited player's record once, builds the scenery, then adds the name, both figures and the
 * counters. Taps on scene and list nodes become list entries, whose choice comes back through
 * listClick and ends in gotoLocation. Rubbish taps start a cleaning that the server's reply
 * finishes, and praise replies refresh both the labels and the stored counters.
 */
#include "src/scenery/VisitApartmentLayer.h"

#include <limits>
#include <utility>

#include "engine/base/Log.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/LocationDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/VisitUserDB.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "VisitApartmentLayer";
// Scene commands this long or longer are no room ids.
constexpr size_t kMaxRoomCommand = 5;

} // namespace

VisitApartmentLayer* VisitApartmentLayer::create() {
    return engine::createWithInit(new VisitApartmentLayer);
}

VisitApartmentLayer::VisitApartmentLayer() {
    HandlerGame::getInstance()->registerListener(this);
}

VisitApartmentLayer::~VisitApartmentLayer() {
    // The lookup can return null, in which case there is no registration left to take back.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

// ---- set-up ----------------------------------------------------------------------------------------

bool VisitApartmentLayer::init() {
    if (!SceneryMoveLayer::init())
        return false;
    // The pointer is read once and may be null, so each later use checks it. A record put in place
    // afterwards is not picked up by this layer.
    visitedPlayer = VisitUserDB::getInstance()->getPlayerData();
    return true;
}

void VisitApartmentLayer::setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) {
    // The scenery has to exist before initView, which looks up person nodes in it to stand the
    // figures on.
    SceneryMoveLayer::setScenery(sceneryId, std::move(ownedFurniture), std::move(garbage));
    GameManager::getInstance()->setCurVisitApartmentId(sceneryId);
    initView();
}

void VisitApartmentLayer::initView() {
    if (HomeScene* home = getHomeScene()) {
        home->removeMenu();
        // Without a visited player the place name is the suffix text alone.
        const std::string name = visitedPlayer ? visitedPlayer->playname() : std::string();
        home->setPlaceName(name + TextDB::getInstance()->getStringById(kPlaceSuffixText));
    }
    createPeople(0, 0, kOwnPlace, "");
    if (visitedPlayer)
        createPeople(visitedPlayer->uid(), kVisitedTalk, kVisitedPlace, visitedPlayer->clothes());
    else
        ENGINE_LOGW(kTag, "no visited player: only the player's own figure stands in the apartment");
    // The type comes from the game's current location, not from the scenery id given to
    // setScenery, so that location must already be set when the view is built.
    const int type = LocationDB::getInstance()->getSceneryType(GameManager::getInstance()->getcurLocationId());
    if (type == 6 || type == 22) {
        VisitUserDB* visit = VisitUserDB::getInstance();
        attentionView(visit->getCurPraiseValue(), visit->getCurMockValue(), 1);
    }
}

void VisitApartmentLayer::createPeople(int uid, int talkId, int place, const std::string& clothes) {
    const std::map<int, SceneryNode*> places = getPersonVec();
    const auto holder = places.find(place);
    // A scenery may lack the place; the figure is then skipped before it is created, and the rest
    // of the set-up goes on.
    if (holder == places.end()) {
        ENGINE_LOGI(kTag, "no person place %d on scenery %d: figure %d not placed", place, getsceneryId(), uid);
        return;
    }
    RelationPerson* person = RelationPerson::create();
    if (!person)
        return;
    person->setCurTalkID(talkId);
    person->initPeople(uid, DatePerson_Visitor, clothes, DialogueFront_Right);
    holder->second->addChild(person);
    person->setHomeScene(getHomeScene());
    if (holder->second->isSeat())
        person->setisSit(true);
}

// ---- taps ------------------------------------------------------------------------------------------

void VisitApartmentLayer::nodeClick(engine::Ref* sender) {
    SceneryNode* node = dynamic_cast<SceneryNode*>(sender);
    // The link is replaced before the checks, so a tap on a hidden node still moves it and a
    // sender that is no scenery node sets it to null.
    clickedNode = node;
    if (!node || !node->isVisible())
        return;
    switch (node->getactionType()) {
    case ActType_Scene:
        sceneClick(node);
        break;
    case ActType_Collection:
        // The base layer's collection point: drops unless it was collected within 180 s.
        SceneryLayer::nodeClick(node);
        break;
    case ActType_List:
        listNodeClick(node);
        break;
    case ActType_Rubbish:
        rubbishClick(node);
        break;
    default:
        break;
    }
}

// The 3 is the change type: listClick passes it on to the travel call, and listNodeClick uses it
// to recognise rooms already listed.
SceneryBtnData* VisitApartmentLayer::roomButton(int location) {
    LocationDB* locations = LocationDB::getInstance();
    return createListBtnData(location, locations->getName(location), locations->getPrice(location), 4, false, 0, 3,
                             false);
}

// The target is the player's own stored location, and change type 2 is what makes listClick end
// the visit.
SceneryBtnData* VisitApartmentLayer::homeButton() {
    return createListBtnData(UserDB::getInstance()->getCurLocation(),
                             TextDB::getInstance()->getStringById(kHomeButtonText), 0,
                             ManagerUserDataDes::getInstance()->getCurScenePointerType(), false, 0, 2, false);
}

void VisitApartmentLayer::addRooms(std::vector<SceneryBtnData*>& entries) {
    if (!visitedPlayer)
        return;
    const int current = GameManager::getInstance()->getcurLocationId();
    // The house the player stands in is left out: with houses 4, 7 and 9 and current location 7,
    // buttons for 4 and 9 are added.
    for (const int house : VisitUserDB::getHouseIdVec(visitedPlayer->houseids())) {
        if (house != current)
            entries.push_back(roomButton(house));
    }
}

void VisitApartmentLayer::sceneClick(SceneryNode* node) {
    const std::string cmd = node->getactionCommand();
    // Four characters is the longest command accepted, which just admits "back"; "1234" passes,
    // while "12345" is ignored.
    if (cmd.size() >= kMaxRoomCommand)
        return;
    if (cmd == "back") {
        std::vector<SceneryBtnData*> entries;
        addRooms(entries);
        entries.push_back(homeButton());
        addListButton(entries, node);
        return;
    }
    const int room = TaskText::number(cmd);
    // Zero and negative numbers lead nowhere.
    if (room > 0)
        GameManager::getInstance()->gotoLocation(3, room, 4, false, 0, 0);
}

void VisitApartmentLayer::listNodeClick(SceneryNode* node) {
    std::vector<SceneryBtnData*> entries;
    for (const std::string& field : Tools::getDelimitedVec(node->getactionCommand(), ",", false)) {
        if (field == "back") {
            addRooms(entries);
            continue;
        }
        if (field == "back_pre") {
            // The record is null until a first location change; the field then adds no room
            // button, but the rest of the command is still read.
            if (const ChangeLocationIds* record = GameManager::getInstance()->getrecordChangeLocation())
                entries.push_back(roomButton(record->fromLocationId));
            else
                ENGINE_LOGI(kTag, "no location change yet: the room list leaves out the place before");
        } else {
            const int room = TaskText::number(field);
            // A room is listed once even if an earlier field, "back" included, already added it:
            // "12,12" gives a single button for 12. The change type is compared too, so a home
            // button whose location happens to be 12 does not hide room 12.
            bool listed = false;
            for (const SceneryBtnData* entry : entries)
                listed = listed || (entry->getMChangeType() == 3 && entry->getsceneId() == room);
            if (!listed)
                entries.push_back(roomButton(room));
        }
        entries.push_back(homeButton());
    }
    addListButton(entries, node);
}

void VisitApartmentLayer::addListButton(const std::vector<SceneryBtnData*>& entries, SceneryNode* node) {
    openListMenu(entries, node, engine::Vec2(0, 0));
}

void VisitApartmentLayer::listClick(engine::Ref* sender) {
    SceneryBtnData* entry = dynamic_cast<SceneryBtnData*>(sender);
    // A sender that is no list entry, null included, goes to the base layer and causes no travel.
    if (!entry) {
        // The list closed itself.
        SceneryLayer::listClick(sender);
        return;
    }
    GameManager* game = GameManager::getInstance();
    int uid = visitedPlayer ? visitedPlayer->uid() : 0;
    // Going home clears the visiting flag before the travel starts and sends uid 0. A room keeps
    // the flag and sends the visited player's uid, so the next apartment is still theirs.
    if (entry->getMChangeType() == 2) {
        game->setCurVisitOtherPeopleApartment(false);
        uid = 0;
    }
    game->gotoLocation(entry->getMChangeType(), entry->getsceneId(), entry->getTaskType(), entry->getisFlyBtn(),
                       entry->getflyId(), uid);
}

// ---- cleaning --------------------------------------------------------------------------------------

void VisitApartmentLayer::rubbishClick(SceneryNode* node) {
    // The cleaning is started with the owner's uid, so without a visited player the tap is only
    // logged.
    if (!visitedPlayer) {
        ENGINE_LOGW(kTag, "no visited player: garbage %s is not cleaned", node->getactionCommand().c_str());
        return;
    }
    startCleaning(node, visitedPlayer->uid());
}

// The floor passed on is the lowest finite float, so no drop position is raised. The min() of the
// float limits would not do, as it is the smallest positive normal value.
void VisitApartmentLayer::onCleanGarbageResp(protodata::CleanGarbageResponse* reply) {
    // The reward drops where the rubbish lies, however low.
    if (reply)
        finishCleaning(*reply, -std::numeric_limits<float>::max(), kCleanFailText);
}

// ---- praise ----------------------------------------------------------------------------------------

void VisitApartmentLayer::onAddPraiseResp(protodata::LikePersonResponse* reply) {
    if (!reply)
        return;
    // The reply carries totals, not steps, so they replace the old values. The labels show them
    // now, and the store keeps them for the next initView, which reads its counters from there.
    if (reply->issuccess()) {
        setLblPriaseAndMockValue(reply->curpraisevalue(), reply->curmockvalue());
        VisitUserDB* visit = VisitUserDB::getInstance();
        visit->setCurPraiseValue(reply->curpraisevalue());
        visit->setCurMockValue(reply->curmockvalue());
        return;
    }
    HomeScene* home = getHomeScene();
    if (!home)
        return;
    // Only refusals 1 and 2 have a text; any other fail type leaves the screen and the counters as
    // they were.
    if (reply->failtype() == 1)
        home->showDialog(TextDB::getInstance()->getStringById(kPraiseFailText1));
    else if (reply->failtype() == 2)
        home->showDialog(TextDB::getInstance()->getStringById(kPraiseFailText2));
}
