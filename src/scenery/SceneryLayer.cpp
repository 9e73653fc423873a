/*
 * Builds a location from its scenery file and answers the taps in it. setScenery makes one node
 * per layer, and buildComponent fills them and files each component under the list, map or pointer
 * that later methods look it up in, so setScenery has to run first. A tap enters at nodeClick,
 * which by action type travels, drops rewards or opens a list menu; the menu reports back through
 * listClick. Dropped rewards wait in collectibles until collectRes books them. The rent talks, the
 * furniture slots and the car bar work on the nodes filed during the build.
 */
#include "src/scenery/SceneryLayer.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/FallData.h"
#include "src/app/GameManager.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/CarBar.h"
#include "src/home/FallCollect.h"
#include "src/home/FurnitureBar.h"
#include "src/home/HomeScene.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/People.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/scenery/SceneryDB.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/BranchData.h"
#include "src/store/DateAndWorkMaster.h"
#include "src/store/FeedDB.h"
#include "src/store/FriendDB.h"
#include "src/store/FurnitureDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/LocationDB.h"
#include "src/store/MainAchieveDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/MedalGetManage.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/MenuTask.h"
#include "src/task/TriggerTaskManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/BaseButton.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "SceneryLayer";

// Landlord and house owner.
constexpr int kLandlordId = 6;
constexpr int kHouseOwnerId = 27;
constexpr int kFirstLandlordTalk = 10013;
constexpr int kRentDueTalk = 10014;
constexpr int kHomeAchievement = 8;
// Locations of the landlord.
constexpr int kRentLocation = 10;
constexpr int kFirstHouseLocation = 12;
// A destination that stands for "any place" in the task records.
constexpr int kAnyPlace = 300;
constexpr int kEditFurnitureZOrder = 7;
constexpr int kBarZOrder = 7;

// UI texts.
constexpr int kLockedTitleText = 111;
constexpr int kLockedContentText = 112;
constexpr int kBranchSuffixText = 114;

// A decimal by the C atof rule (leading blanks, digits, one point, an exponent); 0 when none or not finite.
float decimalOf(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? static_cast<float>(value) : 0.f;
}

// a - b held at the int range.
int subtractHeld(int a, int b) {
    // The subtraction is done in long long because int would overflow: INT_MIN minus 1 gives
    // -2147483649 here, which is then held at INT_MIN.
    const long long difference = static_cast<long long>(a) - b;
    if (difference > INT_MAX)
        return INT_MAX;
    if (difference < INT_MIN)
        return INT_MIN;
    return static_cast<int>(difference);
}

engine::Size winSize() {
    return engine::Director::getInstance()->getWinSize();
}

// A null sender, or one that is no node, gives the empty name, so the talk handlers can compare
// names without a check.
std::string nameOf(const engine::Ref* sender) {
    const engine::Node* node = dynamic_cast<const engine::Node*>(sender);
    return node ? node->getName() : std::string();
}

// Null both for a sender that is no BaseButton and for a button without talk data, so callers need
// one test.
const TalkButtonData* choiceOf(engine::Ref* sender) {
    BaseButton* button = dynamic_cast<BaseButton*>(sender);
    return button ? button->getTalkBtnData() : nullptr;
}
} // namespace

SceneryLayer::SceneryLayer() = default;

SceneryLayer::~SceneryLayer() = default;

bool SceneryLayer::init() {
    return engine::Layer::init();
}

// ---- building -------------------------------------------------------------------------------------

std::function<void(engine::Ref*)> SceneryLayer::clickHandler() {
    // The call goes through the virtual nodeClick, so a derived layer's override gets the taps as
    // well. The handler holds a bare `this`: it must not run after the layer is gone.
    return [this](engine::Ref* sender) { nodeClick(sender); };
}

void SceneryLayer::setScenery(int id, std::vector<std::string> ownedFurniture, std::vector<int> garbage) {
    SceneryDB* db = SceneryDB::getInstance();
    // Forces a fresh read even when this id is already the cached one, so the build sees the file
    // as it is on disk now.
    db->clearJson();
    sceneryId = static_cast<float>(id);
    const int layerCount = db->getLayerSize(id);

    // Both helper layers have to exist before the component loop, because buildMarkers hangs its
    // markers on pointerLayer while the components are being built.
    pointerLayer = engine::Node::create();
    addChild(pointerLayer, kPointerLayerZOrder);
    collectLayer = engine::Node::create();
    addChild(collectLayer, kCollectLayerZOrder);
    // Stands in for the main layer until a layer as wide as the scenery comes; never shown.
    mainLayer = engine::Node::create();

    const int width = db->getSceneryWidth(id);
    sceneryWidth = static_cast<float>(width);
    furnitureSlots.clear();

    for (int i = 0; i < layerCount; ++i) {
        engine::Node* layerNode = engine::Node::create();
        // A layer exactly as wide as the scenery becomes the main layer. When several match, the
        // last one wins, since each match overwrites the one before.
        const int layerWidth = TaskText::number(db->getLayerValueByField(id, i, "width"));
        if (layerWidth == width)
            mainLayer = layerNode;
        addChild(layerNode, i);
        layerNodes.push_back(layerNode);
        layerWidths.push_back(layerWidth);
        layerNode->setContentSize(engine::Size(static_cast<float>(layerWidth), 0));
        // The tag is the layer's index. widthOfNodeLayer reads it back from a component's parent
        // to find the width of that layer, so it must stay in step with the order of layerWidths.
        layerNode->setTag(i);
        const int components = db->getComponentSize(id, i);
        for (int j = 0; j < components; ++j)
            buildComponent(i, j, layerNode, ownedFurniture, garbage);
    }

    // This waits for the end of the loop, when the main layer is settled. If no layer had the full
    // width, the ground goes to the node made above, which has no parent.
    buildGround(mainLayer.get());
    buildPrivateCar();
    // Where both lists exist the plane list wins. This has to follow buildPrivateCar, which may
    // just have made the car list visible.
    if (planeListNode && carListNode)
        carListNode->setVisible(false);

    GameManager* game = GameManager::getInstance();
    // The edit button is for the player's own view of a paid home, never while looking at someone
    // else's apartment, and main task 7 is the first that passes the test.
    const int sceneryType = LocationDB::getInstance()->getSceneryType(locationId);
    if (!game->getCurVisitOtherPeopleApartment() && (sceneryType == 6 || sceneryType == 22) &&
        GameStoryDB::getInstance()->homeHavePayCity(locationId) && UserDB::getInstance()->getMainTaskId() > 6)
        createEditFurnitureBtn();

    GuideManager* guide = GuideManager::getInstance();
    for (int step : {23, 26, 34})
        guide->openGuide(homeScene, game->getcurLocationId(), step);
    // Markers are initialised at (0, 0) with a target and an offset, so their positions are
    // refreshed once all layers and components stand.
    updatePointers();
    // Needs personNodes, which the component loop has filled by now.
    homePayLogic();
}

// Reads the component's members as texts, initialises a node from them and then files that node by
// `act` and by node type. The two are independent, so one node can land in several places, for
// example in travelListNodes and in sceneButtons.
void SceneryLayer::buildComponent(int layerIndex, int component, engine::Node* layerNode,
                                  const std::vector<std::string>& ownedFurniture, const std::vector<int>& garbage) {
    SceneryDB* db = SceneryDB::getInstance();
    const int id = getsceneryId();
    SceneryNode* node = SceneryNode::create();
    // Read before anything else asks the scenery reader, which may then load another file.
    const engine::JsonNode* fields = db->getComponent(id, layerIndex, component);
    auto field = [fields](const char* name) { return SceneryDB::fieldOf(fields, name); };
    const std::string typ = field("typ");
    const std::vector<std::string> pos = Tools::getDelimitedVec(field("pos"), ",");
    if (pos.size() < 2)
        ENGINE_LOGW(kTag, "scenery %d layer %d component %d: \"pos\" has %zu of two fields; the rest read 0", id,
                    layerIndex, component, pos.size());
    // A missing coordinate reads 0, so a component with a short "pos" is still built, at the edge
    // of its layer.
    const engine::Vec2 position(static_cast<float>(TaskText::numberAt(pos, 0)),
                                static_cast<float>(TaskText::numberAt(pos, 1)));
    // A pair with fewer than two fields keeps its default.
    auto pair = [&](const char* name, engine::Vec2 fallback) {
        const std::string text = field(name);
        if (text.empty())
            return fallback;
        const std::vector<std::string> parts = Tools::getDelimitedVec(text, ",");
        if (parts.size() < 2) {
            ENGINE_LOGW(kTag, "scenery %d layer %d component %d: \"%s\" has %zu of two fields; the default is kept", id,
                        layerIndex, component, name, parts.size());
            return fallback;
        }
        return engine::Vec2(decimalOf(parts[0]), decimalOf(parts[1]));
    };
    // "0.5,0.8" gives a scale of (0.5, 0.8). A lone "0.5" is one field, so the whole pair falls
    // back to (1, 1) and the half that was given is not used.
    const engine::Vec2 scale = pair("sca", engine::Vec2(1, 1));
    const engine::Vec2 anchor = pair("anc", engine::Vec2(-1, -1));
    const std::string pat = field("pat");
    const std::string act = field("act");
    const std::string cmd = field("cmd");
    const std::string ppp = field("ppp");
    const std::string spp = field("spp");
    const std::string ani = field("ani");

    // The owned furniture, the scenery id and the garbage are handed over before initNode, so that
    // they are in place while the node sets itself up.
    node->setFitmentData(ownedFurniture);
    node->setsceneyrID(id);
    node->setRubishData(garbage);
    node->initNode(typ, position, engine::Size(scale.x, scale.y), anchor, pat, act, cmd, ani);
    layerNode->addChild(node);
    node->setHomeScene(homeScene);
    node->setsceneryLayer(this);
    node->setCallback(clickHandler());

    // The slot is keyed by the command text. Two components with the same command share one key,
    // and the later one takes it.
    if (act == "furniture" || act == "car")
        furnitureSlots[cmd] = node;
    if (act == "list_plane")
        planeListNode = node;
    if (act == "list_car") {
        carListNode = node;
        // The car list starts hidden; buildPrivateCar shows it when the player has a private car
        // and the scenery has a car node.
        node->setVisible(false);
    }
    if (act == "list")
        travelListNodes.push_back(node);
    if (act == "list_bus")
        busListNode = node;
    if (act == "email")
        mailNode = node;

    switch (node->getnodeType()) {
    case NodeType_Person: {
        // A command such as "11,12" files this one node under both person ids. A command holding
        // '$' is not an id list and files nothing.
        if (cmd.find('$') == std::string::npos) {
            for (const std::string& person : Tools::getDelimitedVec(cmd, ","))
                personNodes.emplace(TaskText::number(person), node);
        }
        // An `act` such as "6$10013" puts a story figure on the node at once: the part before the
        // '$' is the person, the part after it the talk.
        if (act.find('$') != std::string::npos) {
            const std::vector<std::string> parts = Tools::getDelimitedVec(act, "$");
            if (People* figure = People::create()) {
                figure->initPeople(TaskText::numberAt(parts, 0), TaskText::numberAt(parts, 1), DialogueFront_Left,
                                   PersonBubble_Story);
                node->addChild(figure);
                figure->setTalkPopRemove(false);
                figure->setHomeScene(homeScene);
                node->setHomeScene(homeScene);
            }
        }
        break;
    }
    case NodeType_Call:
        callNode = node;
        break;
    case NodeType_Btn:
        // Buttons with other actions stay out of the list, so lockSceneBtn neither locks nor
        // unlocks them.
        if (node->getactionType() == ActType_Scene)
            sceneButtons.push_back(node);
        break;
    case NodeType_Car:
        carNode = node;
        break;
    // The command is the key of the rubbish node, read as a number.
    case NodeType_Rubbish:
        rubbishNodes.emplace(TaskText::number(cmd), node);
        break;
    default:
        break;
    }

    // Both marker kinds are built alike; they differ in the type word given to the node and in the
    // map that holds them.
    buildMarkers(ppp, "pointer", node, ani, ownedFurniture, garbage, pointerMarkers);
    buildMarkers(spp, "singlepointer", node, ani, ownedFurniture, garbage, singlePointerMarkers);
}

void SceneryLayer::buildMarkers(const std::string& entries, const char* typeWord, SceneryNode* target,
                                const std::string& ani, const std::vector<std::string>& ownedFurniture,
                                const std::vector<int>& garbage, std::map<int, SceneryNode*>& markers) {
    // Entries are split by ';' and their fields by ','. "5,10,20;6,0,40" makes marker 5 at offset
    // (10, 20) from the target and marker 6 at offset (0, 40). A short entry is skipped alone and
    // the rest are still built.
    for (const std::string& entry : Tools::getDelimitedVec(entries, ";")) {
        const std::vector<std::string> fields = Tools::getDelimitedVec(entry, ",");
        if (fields.size() < 3) {
            ENGINE_LOGW(kTag, "scenery %d: %s entry \"%s\" has %zu of three fields; skipped", getsceneryId(), typeWord,
                        entry.c_str(), fields.size());
            continue;
        }
        SceneryNode* marker = SceneryNode::create();
        pointerLayer->addChild(marker);
        marker->setFitmentData(ownedFurniture);
        marker->setRubishData(garbage);
        marker->initNode(typeWord, engine::Vec2(0, 0), engine::Size(1, 1), engine::Vec2(-1, -1), "", "", fields[0],
                         ani);
        marker->setCallback(clickHandler());
        // The marker lives in pointerLayer and not under its target, so it has to be told which
        // node to follow and how far from it to stand.
        marker->setPointerTarget(target, engine::Vec2(static_cast<float>(TaskText::number(fields[1])),
                                                      static_cast<float>(TaskText::number(fields[2]))));
        marker->setHomeScene(homeScene);
        target->setsceneryLayer(this);
        // emplace does not overwrite: for a repeated id the map keeps the first marker.
        markers.emplace(TaskText::number(fields[0]), marker);
    }
}

void SceneryLayer::buildGround(engine::Node* parent) {
    engine::Sprite* ground = engine::Sprite::create();
    if (!ground)
        return;
    // The box is centred on the sprite, which is placed at half the scenery width. A scenery 2000
    // wide puts it at x 1000, so the box covers 0 to 2000.
    engine::PhysicsBody* body = engine::PhysicsBody::createEdgeBox(
        engine::Size(sceneryWidth, kGroundHeight), engine::PhysicsMaterial(0.1f, 0.5f, 0.5f), 3, engine::Vec2::ZERO);
    if (body) {
        if (engine::PhysicsShape* shape = body->getShape(0)) {
            // The material above set friction and restitution to 0.5 each. Friction stays at that,
            // while the bounce is raised to 1.0.
            shape->setFriction(0.5f);
            shape->setRestitution(1.0f);
        }
        body->attachToNode(ground);
    }
    ground->setPosition(sceneryWidth / 2, kGroundY);
    parent->addChild(ground, kGroundZOrder, kGroundTag);
}

// Car id 0 means that the player has none. Without a car or a car node, nothing changes and the
// bus list stays as it was built.
void SceneryLayer::buildPrivateCar() {
    const int car = GameStoryDB::getInstance()->getPrivateCar();
    if (!carNode || car == 0)
        return;
    std::string image;
    const std::map<int, FurnitureData> furniture = FurnitureDB::getInstance()->getFurnitureDataAll();
    const auto row = furniture.find(car);
    if (row != furniture.end()) {
        // A row with loc_id 1, pos_id 2 and index_id 3 gives "furniture/furniture_1_2_3.png". An
        // unknown car leaves the name empty and no button is made.
        image = "furniture/furniture_" + std::to_string(row->second.loc_id) + "_" + std::to_string(row->second.pos_id) +
                "_" + std::to_string(row->second.index_id) + ".png";
    }
    if (!image.empty()) {
        privateCarButton =
            BaseButton::createButton(ButtonType_Scale, image, "", [this](engine::Ref* sender) { onCarClick(sender); });
        if (privateCarButton) {
            privateCarButton->setActScale(1.0f);
            // Both anchors are at the bottom middle, so the picture stands on the car node's point
            // whatever its height.
            if (engine::Sprite* bg = privateCarButton->getButtonSpriteBg())
                bg->setAnchorPoint(engine::Vec2(0.5f, 0));
            privateCarButton->setAnc(engine::Vec2(0.5f, 0));
            carNode->addChild(privateCarButton, -1);
        }
    }
    // The lists are switched even when the car has no picture: owning a car is enough to travel by
    // the car list instead of the bus list.
    if (busListNode)
        busListNode->setVisible(false);
    if (carListNode)
        carListNode->setVisible(true);
}

void SceneryLayer::updatePointers() {
    for (const auto& marker : pointerMarkers)
        marker.second->updataPos();
    for (const auto& marker : singlePointerMarkers)
        marker.second->updataPos();
}

void SceneryLayer::addPerson(int peopleId, int talkId) {
    if (People* figure = People::create())
        figure->initPeople(peopleId, talkId, DialogueFront_Left, PersonBubble_Story);
}

void SceneryLayer::talkBtnClickCallBack(engine::Ref* sender) {
    if (!sender)
        ENGINE_LOGI(kTag, "------------------------end talk");
}

// Relies on the parent being one of the layer nodes, whose tag is its index. A node without a
// parent, or under a parent with a negative tag, gives 0.
int SceneryLayer::widthOfNodeLayer(const SceneryNode* node) const {
    const engine::Node* parent = node ? node->getParent() : nullptr;
    if (!parent || parent->getTag() < 0)
        return 0;
    return getLayerWidth(static_cast<size_t>(parent->getTag()));
}

// ---- clicks ---------------------------------------------------------------------------------------

void SceneryLayer::nodeClick(engine::Ref* sender) {
    SceneryNode* node = dynamic_cast<SceneryNode*>(sender);
    // Recorded before the checks: a tap on a hidden node is remembered too, and a sender that is
    // no scenery node resets it to null.
    clickedNode = node;
    if (!node || !node->isVisible())
        return;
    // Cleared so that the destination of an earlier tap cannot reach the entry builders, which
    // read this field.
    chosenDestination = 0;
    switch (node->getactionType()) {
    case ActType_Scene:
        sceneButtonClick(node);
        break;
    case ActType_Collection:
        collectionClick(node);
        break;
    case ActType_List:
        travelListClick(node);
        break;
    default:
        break;
    }
}

// A locked button ends in an alert. An open one goes straight to its destination when at most one
// task entry can be built there, and shows a list to choose from when there are more.
void SceneryLayer::sceneButtonClick(SceneryNode* node) {
    const std::string cmd = node->getactionCommand();
    if (node->getisLock()) {
        // "back" means the city of the current location, its id with the last digit set to 0: from
        // 123 it is 120. Longer commands and those that give no positive number are not counted as
        // unlock taps.
        if (cmd.size() <= 4) {
            const int target = cmd == "back" ? locationId / 10 * 10 : TaskText::number(cmd);
            if (target > 0)
                unlockRK(target);
        }
        if (homeScene) {
            TextDB* texts = TextDB::getInstance();
            homeScene->showAlert(texts->getStringById(kLockedTitleText), texts->getStringById(kLockedContentText),
                                 nullptr, 1, true);
        }
        return;
    }
    GameManager* game = GameManager::getInstance();
    if (cmd == "back") {
        game->backToCity();
    } else {
        const int destination = TaskText::number(cmd);
        // Has to be set before the createBtnData calls below, because the main, trigger and date
        // or work entries read it.
        chosenDestination = destination;
        // While a list is open, a tap on a destination neither travels nor opens a second list.
        if (!openListButton) {
            std::vector<SceneryBtnData*> entries;
            // The builders return null when a task has no usable destination. Such entries are
            // dropped here, so the list can be shorter than the number of tasks found.
            auto add = [&entries](SceneryBtnData* entry) {
                if (entry)
                    entries.push_back(entry);
            };
            if (const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData()) {
                if (branch->locationId == destination)
                    add(createBtnData(destination, branch->name, 0, 2));
            }
            const bool mainHasItem = MainTaskManagement::getInstance()->getCurSceneHaveItem(destination);
            if (mainHasItem)
                add(createBtnData(destination, "", 0, 0));
            if (TriggerTaskVecManager::getInstance()->getCurSceneHaveItem(destination))
                add(createBtnData(destination, "", 0, 1));
            if (DateAndWorkMaster::getInstance()->getCurSceneHaveTask(destination))
                add(createBtnData(destination, "", 0, 4));
            // Two cases arrive here. With no task item the type follows the scenery type: 4 gives
            // 5, 3 or 7 gives 3, others give 4. If the main task has an item here but no entry
            // could be built for it, the type stays 0.
            if (entries.empty()) {
                PointerTaskType type = 0;
                if (!mainHasItem) {
                    const int sceneryType = LocationDB::getInstance()->getSceneryType(destination);
                    type = sceneryType == 4 ? 5 : (sceneryType == 7 || sceneryType == 3) ? 3 : 4;
                }
                game->gotoLocation(2, destination, type, false, 0, 0);
            } else if (entries.size() == 1) {
                // The entry's own scene id is used, since it can differ from the tapped
                // destination, for example kAnyPlace or the street of the city.
                game->gotoLocation(2, entries[0]->getsceneId(), entries[0]->getTaskType(), false, 0, 0);
            } else {
                addListButton(entries, node);
            }
        }
    }
    // Reached by every unlocked tap, even one that opens a list or finds one open. Locked taps
    // return earlier and leave the drops lying.
    collectAll();
}

void SceneryLayer::collectionClick(SceneryNode* node) {
    // Two digits are kept for the command: location 12 with command 5 gives 1205. Commands
    // therefore have to stay below 100, or they would run into the keys of the next location.
    const int key = GameManager::getInstance()->getcurLocationId() * 100 + TaskText::number(node->getactionCommand());
    // Without data for this key the tap does nothing, not even the animation.
    const engine::RefPtr<FallData> data = GameManager::getInstance()->getCollectData(key);
    if (!data)
        return;
    node->playCollecting();
    const std::pair<_FallType, int> drops[] = {
        {FallType_Money, data->getmoney()}, {FallType_Exp, data->getexp()}, {FallType_Stamina, data->getstamina()}};
    for (const auto& drop : drops) {
        if (drop.second != 0)
            createFallCollect(drop.first, drop.second, node, false);
    }
}

void SceneryLayer::travelListClick(SceneryNode* node) {
    // An optional first word sets the means of travel and the rest are destinations. "fly,20,30"
    // sets the flying flag with car 0; "drive,20,30" sets it with the private car's id; "20,30" is
    // a plain list with the flag off.
    const std::vector<std::string> fields = Tools::getDelimitedVec(node->getactionCommand(), ",");
    int car = GameStoryDB::getInstance()->getPrivateCar();
    bool fly = false;
    size_t first = 0;
    const std::string mode = fields.empty() ? std::string() : fields[0];
    if (mode == "fly") {
        fly = true;
        car = 0;
        first = 1;
    } else if (mode == "drive") {
        fly = true;
        first = 1;
    }
    std::vector<int> destinations;
    for (size_t i = first; i < fields.size(); ++i) {
        if (fields[i] == "back") {
            // The city of the player's current location: from 23 this gives 20.
            destinations.push_back(UserDB::getInstance()->getCurLocation() / 10 * 10);
        } else if (fields[i] == "back_pre") {
            // The place the last recorded change started from. Before any change there is no
            // record, and the list is simply one entry shorter.
            if (const ChangeLocationIds* record = GameManager::getInstance()->getrecordChangeLocation())
                destinations.push_back(record->fromLocationId);
            else
                ENGINE_LOGI(kTag, "no location change yet: the travel list leaves out the place before");
        } else {
            destinations.push_back(TaskText::number(fields[i]));
        }
    }
    const int highlighted = lightLoc(destinations);
    std::vector<SceneryBtnData*> entries;
    LocationDB* locations = LocationDB::getInstance();
    for (int destination : destinations) {
        int price = locations->getPrice(destination);
        // Driving costs half, rounded up: a price of 5 becomes (5 + 1) / 2 = 3. The sum is made in
        // long long so that adding 1 to the largest int cannot overflow.
        if (mode == "drive")
            price = static_cast<int>((static_cast<long long>(price) + 1) / 2);
        entries.push_back(createListBtnData(destination, locations->getName(destination), price, 4, fly, car, 2,
                                            highlighted == destination));
    }
    if (!openListButton)
        addListButton(entries, node);
    GuideManager::getInstance()->openGuide(homeScene, GameManager::getInstance()->getcurLocationId(), 25);
}

// Counts taps on locked destinations, from scene buttons and list entries alike. The count goes 1,
// 2, 3, and the fourth tap passes the test, unlocks the location tapped last and starts again at
// 0. Taps on different locations share the one counter.
void SceneryLayer::unlockRK(int location) {
    ++unlockTapCount;
    if (unlockTapCount > 3) {
        GameStoryDB::getInstance()->addUnlockCity(location);
        refreshSceneryBtn();
        unlockTapCount = 0;
    }
}

bool SceneryLayer::curSceneHaveTask(int location) {
    if (MainTaskManagement::getInstance()->getCurSceneHaveItem(location))
        return true;
    if (TriggerTaskVecManager::getInstance()->getCurSceneHaveItem(location))
        return true;
    // The branch is returned as an owned object and may be null, so it is held for the length of
    // the test.
    if (const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData()) {
        if (branch->locationId == location)
            return true;
    }
    return DateAndWorkMaster::getInstance()->getCurSceneHaveTask(location);
}

bool SceneryLayer::curItemTaskAtThisScene(int location) {
    return curSceneHaveTask(location);
}

void SceneryLayer::lockSceneBtn(bool lock) {
    // One destination with a task is enough to flag a whole travel list, hence the break.
    for (SceneryNode* node : travelListNodes) {
        for (const std::string& field : Tools::getDelimitedVec(node->getactionCommand(), ",")) {
            if (curSceneHaveTask(TaskText::number(field))) {
                node->setIsHaveTask(true);
                break;
            }
        }
    }
    GameStoryDB* story = GameStoryDB::getInstance();
    for (SceneryNode* node : sceneButtons) {
        const int destination = node->getLocationId();
        // The tests run from strongest to weakest. A task opens its place even if it is not
        // unlocked, except for ids ending in 0: 23 with a task opens, while 20 with a task goes on
        // to the unlock test. Next, a place not unlocked is locked, with -1 let past. Then scenery
        // types 2 and 9 are locked unless they have a task. The caller's `lock` decides what is
        // left.
        if (curItemTaskAtThisScene(destination) && destination % 10 != 0) {
            node->lockButton(false);
            node->setIsHaveTask(true);
        } else if (!story->isUnlockCity(destination) && destination != -1) {
            node->lockButton(true);
        } else if (!curSceneHaveTask(destination) && (LocationDB::getInstance()->getSceneryType(destination) == 2 ||
                                                      LocationDB::getInstance()->getSceneryType(destination) == 9)) {
            node->lockButton(true);
        } else {
            node->lockButton(lock);
        }
    }
}

// Works in one direction: it hides the mail node once nothing is unread and does not bring it
// back.
void SceneryLayer::updateIsEmail() {
    if (mailNode && mailNode->isVisible() && !UserDB::getInstance()->getisUnreadMail())
        mailNode->setVisible(false);
}

// ---- travel lists ---------------------------------------------------------------------------------

SceneryBtnData* SceneryLayer::createBtnData(int location, const std::string& name, int price, PointerTaskType type) {
    // `name` and `price` count for type 2 alone; the other builders take the title from the task
    // and set the price to 0. An unknown type gives null.
    switch (type) {
    case 0:
    case 1:
        return createTaskBtnData(type);
    case 4:
        return createDateWorkBtnData(location);
    case 2: {
        std::unique_ptr<PointerRecordData> record = LocationDB::getInstance()->getRecord(location, 2);
        const int sceneryType = LocationDB::getInstance()->getSceneryType(location);
        SceneryBtnData* entry = SceneryBtnData::create();
        // Scenery types 3 and 7 need a type 2 record to be entered directly; without one the entry
        // leads to kAnyPlace. Other types lead to the location itself.
        entry->setsceneId((sceneryType == 3 || sceneryType == 7) && !record ? kAnyPlace : location);
        entry->setprice(price);
        entry->setTaskType(2);
        entry->setsceneName(name + TextDB::getInstance()->getStringById(kBranchSuffixText));
        // The unlock test asks about the real location, not about kAnyPlace.
        entry->setisLock(GameStoryDB::getInstance()->isUnlockCity(location));
        return entry;
    }
    default:
        return nullptr;
    }
}

SceneryBtnData* SceneryLayer::createTaskBtnData(PointerTaskType type) {
    // The destination comes from the last tap and not from a parameter, so nodeClick must have run
    // before.
    const int destination = chosenDestination;
    TaskManager* runner = nullptr;
    if (type == 0)
        runner = MainTaskManagement::getInstance();
    else if (type == 1)
        runner = TriggerTaskVecManager::getInstance()->getCurLocalTaskData(destination);
    if (!runner)
        return nullptr;
    MainTaskData* task = runner->getTaskData();
    if (!task)
        return nullptr;
    int sceneId = destination;
    // A task with a point part here can send the player somewhere other than the tapped place. The
    // code below decides where; without such a part the destination stands.
    if (runner->getLocalHavePointTask(destination)) {
        const ItemData* manyPoint = nullptr;
        // The first child of the many-point kind is used and later ones are not looked at.
        for (const ItemData* child : task->getTaskVec()) {
            if (child->gettaskType() == MainTaskType_ManyPoint) {
                manyPoint = child;
                break;
            }
        }
        const PointerDirectData* points = manyPoint ? manyPoint->getpointerData() : nullptr;
        // The points must belong to the tapped place. If they lie elsewhere no entry is made, and
        // the caller leaves this task out.
        if (!points || points->getlocationId() != destination)
            return nullptr;
        LocationDB* locations = LocationDB::getInstance();
        switch (points->getMainPointType()) {
        case MainManyPoint_3: {
            // The street is the id ending in 9 within the same city: for 23 it is 23 / 10 * 10 + 9
            // = 29. It is used when it has a record for this task type; otherwise the tapped place
            // is kept.
            const int street = destination / 10 * 10 + 9;
            sceneId = locations->getRecord(street, type) ? street : destination;
            break;
        }
        case MainManyPoint_4:
        case MainManyPoint_5:
            // Here the record is looked for at the place itself, and without one the entry falls
            // back to kAnyPlace.
            sceneId = locations->getRecord(destination, type) ? destination : kAnyPlace;
            break;
        case MainManyPoint_1:
        case MainManyPoint_2:
        case MainManyPoint_6:
            break;
        default:
            // No destination is known for other kinds.
            return nullptr;
        }
    }
    SceneryBtnData* entry = SceneryBtnData::create();
    entry->setsceneId(sceneId);
    entry->setprice(0);
    entry->setTaskType(type);
    entry->setsceneName(task->gettaskTitle());
    entry->setisLock(GameStoryDB::getInstance()->isUnlockCity(destination));
    return entry;
}

SceneryBtnData* SceneryLayer::createDateWorkBtnData(int location) {
    const std::shared_ptr<MenuTask> menu = DateAndWorkMaster::getInstance()->getCurSceneTask(location);
    if (!menu)
        return nullptr;
    SceneryBtnData* entry = SceneryBtnData::create();
    // The entry leads to the menu's taskId, which is not necessarily the location that was asked
    // for.
    entry->setsceneId(menu->taskId);
    entry->setprice(0);
    // Work gives 5 and a date gives 3. Any other kind keeps the entry's default of 4.
    if (menu->taskType == TaskType_Work)
        entry->setTaskType(5);
    else if (menu->taskType == TaskType_Date)
        entry->setTaskType(3);
    entry->setsceneName(menu->title);
    // The unlock test is made for the tapped destination, while the scene id above comes from the
    // menu.
    entry->setisLock(GameStoryDB::getInstance()->isUnlockCity(chosenDestination));
    return entry;
}

SceneryBtnData* SceneryLayer::createListBtnData(int location, const std::string& name, int price, PointerTaskType type,
                                                bool fly, int carId, SceneChangeType change, bool highlighted) {
    SceneryBtnData* entry = SceneryBtnData::create();
    entry->setsceneId(location);
    // Locations with the same number of tens share a city, so 23 and 27 both give 2 and moving
    // between them is free.
    if (location / 10 == GameManager::getInstance()->getcurLocationId() / 10)
        price = 0;
    entry->setMChangeType(change);
    // Change type 3 costs nothing and is always open, without an unlock test.
    if (change == 3) {
        entry->setprice(0);
        entry->setisLock(true);
    } else {
        entry->setprice(price);
        entry->setisLock(GameStoryDB::getInstance()->isUnlockCity(location));
    }
    entry->setTaskType(type);
    entry->setsceneName(name);
    entry->setisFlyBtn(fly);
    entry->setflyId(carId);
    entry->setislocBtn(highlighted);
    return entry;
}

ListButton* SceneryLayer::openListMenu(const std::vector<SceneryBtnData*>& entries, SceneryNode* node,
                                       const engine::Vec2& offset) {
    // One list at a time: openListButton stays set until listClick gets the menu's null sender.
    if (!node || openListButton || !pointerLayer)
        return nullptr;
    // Within 300 of its layer's right edge a node gets its list on the left, so that the list has
    // room. In a layer 1000 wide, x 750 lies beyond 700 and opens left, while x 650 opens right.
    const _btnFront side = node->getPositionX() > widthOfNodeLayer(node) - 300 ? BtnFront_Left : BtnFront_Right;
    ListButton* menu = ListButton::create(entries, [this](engine::Ref* sender) { listClick(sender); });
    if (!menu)
        return nullptr;
    openListButton = menu;
    menu->setmBtnFront(side);
    pointerLayer->addChild(menu);
    menu->setPointerTarget(node, offset);
    menu->showListBtn(0);
    return menu;
}

void SceneryLayer::addListButton(const std::vector<SceneryBtnData*>& entries, SceneryNode* node) {
    if (!node)
        return;
    // The bus list alone is moved 100 to the left of its node.
    const float offsetX = node->getactionTypeStr() == "list_bus" ? -100.f : 0.f;
    ListButton* menu = openListMenu(entries, node, engine::Vec2(offsetX, 0));
    if (!menu)
        return;
    // Done only when a menu really opened, so a refused list leaves guide 35 alone. The guide then
    // gets the menu as its reference node.
    GuideManager::getInstance()->closeGuide(35);
    GuideManager::getInstance()->setReferNode_ListBtn(menu);
}

void SceneryLayer::listClick(engine::Ref* sender) {
    // A null sender means that the menu has gone. The pointer must be cleared here, or it would
    // dangle and no further list could open.
    if (!sender) {
        openListButton = nullptr;
        return;
    }
    SceneryBtnData* entry = dynamic_cast<SceneryBtnData*>(sender);
    if (!entry)
        return;
    // The flag is true for a place that may be entered, so this branch handles the closed ones.
    if (!entry->getisLock()) {
        unlockRK(entry->getsceneId());
        if (homeScene)
            homeScene->showAlert("提示", "当前无法打开.", nullptr, 1, true);
        return;
    }
    // The price is taken first, and travel depends on the result: if delMoney refuses, the player
    // stays and nothing else happens.
    if (UserDB::getInstance()->delMoney(entry->getprice())) {
        GameManager::getInstance()->gotoLocation(2, entry->getsceneId(), entry->getTaskType(), entry->getisFlyBtn(),
                                                 entry->getflyId(), 0);
    }
}

// Finds the offered destination that brings the player nearer to the main task, or -1 when none
// does. When several lie on the route, the one listed first in `destinations` is returned, not the
// one nearest to the end.
int SceneryLayer::lightLoc(const std::vector<int>& destinations) {
    UserDB* user = UserDB::getInstance();
    const MainTaskData* task = MainTaskDB::getInstance()->getItem(user->getMainTaskId());
    if (!task)
        return -1;
    // Without a child task (-1) the route is the one for getting the task, otherwise the one for
    // doing it.
    const std::string text = user->getChildTaskId() == -1 ? task->getlocGettask() : task->getlocDotask();
    const std::vector<std::string> fields = Tools::getDelimitedVec(text, ",");
    if (fields.empty())
        return -1;
    // Turned round so that the end of the route is at index 0 and the steps lead back from there.
    std::vector<int> route;
    for (auto field = fields.rbegin(); field != fields.rend(); ++field)
        route.push_back(TaskText::number(*field));
    const int current = homeScene ? homeScene->getLocationId() : locationId;
    // Already in the city of the route's end.
    if (current / 10 == route[0] / 10)
        return -1;
    // Only the stretch from the route's end back to the current place counts. For "10,15,20,33"
    // the turned route is 33, 20, 15, 10; standing at 15 sets the limit to 3, so 10, already
    // passed, is not highlighted. Off the route, all steps count.
    size_t limit = route.size();
    for (size_t k = 0; k + 1 < route.size(); ++k) {
        if (route[k] == current) {
            limit = k + 1;
            break;
        }
    }
    for (int destination : destinations) {
        for (size_t k = 0; k < limit; ++k) {
            if (route[k] == destination)
                return destination;
        }
    }
    return -1;
}

// ---- collectibles ---------------------------------------------------------------------------------

void SceneryLayer::createFallCollect(_FallType type, int value, SceneryNode* node, bool inCollectLayer) {
    if (!node)
        return;
    engine::Node* parent = inCollectLayer ? collectLayer : node->getParent();
    if (!parent)
        return;
    // In the collect layer the layer's own shift is taken out: a node at x 400 with the layer at
    // -150 gives 550. Otherwise the drop starts at the top of the node: y 50 with height 200 gives
    // 250.
    const engine::Vec2 position = inCollectLayer ? node->getPosition() - collectLayer->getPosition()
                                                 : node->getPosition() + engine::Vec2(0, node->getNodeSize().height);
    FallCollect* collectible = FallCollect::create();
    if (!collectible)
        return;
    collectible->setData(type, value, position, parent, [this](engine::Ref* sender) { collectRes(sender); });
    // The list holds a reference until collectRes removes the drop.
    collectibles.emplace_back(collectible);
}

void SceneryLayer::createFallCollect(_FallType type, int value, const engine::Vec2& worldPoint, bool shell) {
    if (!collectLayer)
        return;
    FallCollect* collectible = FallCollect::create();
    if (!collectible)
        return;
    // The world point is turned into the collect layer's own coordinates, so the drop appears at
    // that point however far the layer has been moved.
    collectible->setData(type, value, collectLayer->convertToNodeSpaceAR(worldPoint), collectLayer,
                         [this](engine::Ref* sender) { collectRes(sender); });
    // The mark decides in collectRes whether the value goes to the player or is taken from the
    // reward shell.
    collectible->setIsShell(shell);
    collectibles.emplace_back(collectible);
}

void SceneryLayer::collectRes(engine::Ref* sender) {
    FallCollect* collectible = dynamic_cast<FallCollect*>(sender);
    if (!collectible)
        return;
    // Kept alive until the handler is done, whatever the list held.
    const engine::RefPtr<FallCollect> keep(collectible);
    const int value = collectible->getfallValue();
    UserDB* user = UserDB::getInstance();
    // An ordinary drop is booked to the player at once. A shell drop is not added here; its value
    // is taken off the shell's buffer instead.
    if (!collectible->getisShell()) {
        switch (collectible->getfallType()) {
        case FallType_Money:
            user->addMoney(value);
            break;
        case FallType_Exp:
            user->addExp(value);
            break;
        case FallType_Stamina:
            user->addStamina(value, true);
            break;
        case FallType_KValue:
            user->addKValue(value);
            break;
        // The drop's value plays no part: a star gives 1 intimacy, and only where a couple work
        // runs at the player's location and has a partner.
        case FallType_CoupleStar: {
            const int location = user->getCurLocation();
            DateAndWorkMaster* jobs = DateAndWorkMaster::getInstance();
            if (jobs->getCurSceneIsHaveCoupleWork(location) != -1) {
                const int partner = jobs->getCurCoupleWorkPersonID(location);
                if (partner != -1)
                    FriendDB::getInstance()->addIntimacyNum(partner, 1);
            }
            break;
        }
        case FallType_Star:
            user->addStar(value);
            break;
        case FallType_Heart:
            user->addHeart(value);
            break;
        default:
            break;
        }
    } else {
        // Three kinds are kept in the shell; others change nothing in it. subtractHeld stops a
        // large value from overflowing the buffer.
        RewardData* buffer = RewardShellManager::getInstance()->getRewardShell(true);
        switch (collectible->getfallType()) {
        case FallType_KValue:
            buffer->kValue = subtractHeld(buffer->kValue, value);
            break;
        case FallType_Stamina:
            buffer->stamina = subtractHeld(buffer->stamina, value);
            break;
        case FallType_Money:
            buffer->money = subtractHeld(buffer->money, value);
            break;
        default:
            break;
        }
    }
    // The loop goes on after a match, so no second entry for the same drop is left behind to be
    // collected again.
    for (auto it = collectibles.begin(); it != collectibles.end();) {
        if (it->get() == collectible)
            it = collectibles.erase(it);
        else
            ++it;
    }
}

void SceneryLayer::collectAll() {
    // Works on a copy because collecting can lead to collectRes, which erases from collectibles
    // and would upset a loop over it. The copied references also keep each drop alive during its
    // call.
    const std::vector<engine::RefPtr<FallCollect>> lying = collectibles;
    for (const engine::RefPtr<FallCollect>& collectible : lying)
        collectible->collect();
}

// The pointers are borrowed: one is good while its drop is still in the list, so they should not
// be kept past a collection.
std::vector<FallCollect*> SceneryLayer::getCollectibles() const {
    std::vector<FallCollect*> out;
    out.reserve(collectibles.size());
    for (const engine::RefPtr<FallCollect>& collectible : collectibles)
        out.push_back(collectible.get());
    return out;
}

// ---- home rent ------------------------------------------------------------------------------------

std::vector<std::string> SceneryLayer::homeData() const {
    // Three comma-separated fields are used: 0 is the achievement growth, 1 the owner's first talk
    // and 2 the talk for later visits.
    return Tools::getDelimitedVec(LocationDB::getInstance()->getSceneryData(locationId), ",");
}

std::string SceneryLayer::houseKey() const {
    // Location 13 gives "house13", the stored flag telling that the owner's first talk has been
    // closed once.
    return "house" + std::to_string(locationId);
}

// The figure becomes a child of the holder node and lives as long as that does. Null means that no
// figure could be made, and the handlers check for it.
People* SceneryLayer::makeRentFigure(int peopleId, int talkId, SceneryNode* holder,
                                     std::function<void(engine::Ref*)> callback) {
    People* figure = People::create();
    if (!figure)
        return nullptr;
    figure->initPeople(peopleId, talkId, DialogueFront_Left, PersonBubble_Story);
    holder->addChild(figure);
    figure->setBtnCallBack(std::move(callback));
    figure->setHomeScene(homeScene);
    holder->setHomeScene(homeScene);
    return figure;
}

void SceneryLayer::homePayLogic() {
    // Rent starts with main task 10.
    if (UserDB::getInstance()->getMainTaskId() <= 9)
        return;
    const auto holder = personNodes.find(kRentPersonNode);
    if (holder == personNodes.end())
        return;
    GameManager* game = GameManager::getInstance();
    if (game->getCurVisitOtherPeopleApartment()) {
        GuideManager::getInstance()->openGuide(homeScene, game->getcurLocationId(), 43);
        return;
    }
    GameStoryDB* story = GameStoryDB::getInstance();
    const int landlordState = story->getTalkToFirstLandlordType();
    // The landlord appears in two cases: at location 10 in state 2 with the talk for rent due, and
    // at location 12 in state 0 with the first talk. Everywhere else the talk stays 0 and no
    // figure is made.
    int landlordTalk = 0;
    if (locationId == kRentLocation && landlordState == 2)
        landlordTalk = kRentDueTalk;
    else if (locationId == kFirstHouseLocation && landlordState == 0)
        landlordTalk = kFirstLandlordTalk;
    if (landlordTalk != 0)
        landlord = makeRentFigure(kLandlordId, landlordTalk, holder->second,
                                  [this](engine::Ref* sender) { talkBtnClick(sender); });

    // The owner stands in homes of scenery type 6. Location 12 is left out because its talk is the
    // landlord's.
    if (LocationDB::getInstance()->getSceneryType(locationId) != 6 || locationId == kFirstHouseLocation)
        return;
    // A home the player already has needs no owner to offer it.
    for (int home : story->getHomes()) {
        if (home == locationId)
            return;
    }
    const std::vector<std::string> data = homeData();
    if (data.size() < 3) {
        ENGINE_LOGW(kTag, "home %d has %zu of three home data fields; no house owner", locationId, data.size());
        return;
    }
    const bool talked = engine::KeyValueStore::getInstance()->getBool(houseKey());
    // With the data "5,200,201" the owner opens with talk 200 until the flag is stored, and with
    // 201 from then on.
    houseOwner = makeRentFigure(kHouseOwnerId, TaskText::number(data[talked ? 2 : 1]), holder->second,
                                [this](engine::Ref* sender) { talkBtnClick3(sender); });
}

void SceneryLayer::talkBtnClick(engine::Ref* sender) {
    const std::string name = nameOf(sender);
    // These two names report the bubble itself being closed or opened, not an answer, and the
    // landlord has nothing to do for them.
    if (name == "remove" || name == "open")
        return;
    const TalkButtonData* choice = choiceOf(sender);
    if (!choice)
        return;
    GameStoryDB* story = GameStoryDB::getInstance();
    switch (choice->getoperation()) {
    case 11011:
        story->completeFirstHouse();
        break;
    case 11012:
        story->aWeekLaterPayRent();
        break;
    case 11013:
        story->tomorrowPayRent();
        break;
    case 11014:
        GameManager::getInstance()->gotoLocation(2, -1, 4, false, 0, 0);
        // Returns at once because the player is leaving; the landlord's bubble is not marked for
        // removal as it is for the other three answers.
        return;
    default:
        return;
    }
    if (landlord)
        landlord->setTalkPopRemove(true);
}

// Handles an answer and the closing of the bubble in one place. Answer 11011 takes the home: it is
// recorded, the medal and the feeds follow and the achievement grows by field 0. A "remove" stores
// that the first talk is over.
void SceneryLayer::talkBtnClick3(engine::Ref* sender) {
    const std::string name = nameOf(sender);
    if (name != "remove" && name != "open") {
        const TalkButtonData* choice = choiceOf(sender);
        if (choice && choice->getoperation() == 11011) {
            GameStoryDB::getInstance()->addHome(locationId);
            MedalGetManage::getInstance()->getMedal(MedalType_TalkButton, locationId);
            if (houseOwner)
                houseOwner->setTalkPopRemove(true);
            for (int feed : choice->getfeedIds())
                FeedDB::getInstance()->addAFeedAction(feed);
            const std::vector<std::string> data = homeData();
            MainAchieveDB::getInstance()->growAchieve(kHomeAchievement, TaskText::numberAt(data, 0));
        }
        return;
    }
    if (name != "remove")
        return;
    if (GameStoryDB::getInstance()->homeHavePayCity(locationId))
        GameManager::getInstance()->gotoLocation(2, -1, 4, false, 0, 0);
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    // Runs on the first closing only. The figure already standing there changes to the later talk,
    // and the stored flag makes homePayLogic choose the same one on the next visit.
    if (!store->getBool(houseKey())) {
        const std::vector<std::string> data = homeData();
        if (houseOwner && data.size() >= 3)
            houseOwner->setTalkID(TaskText::number(data[2]), 0);
        store->setBool(houseKey(), true);
        // Written out at once, so the flag is not left waiting for a later save.
        store->flush();
    }
}

// ---- furniture and car ----------------------------------------------------------------------------

void SceneryLayer::createEditFurnitureBtn() {
    if (!editFurnitureButton && homeScene) {
        editFurnitureButton =
            BaseButton::createButton(ButtonType_Scale, "furniture_choose.png", "",
                                     [this](engine::Ref* sender) { onEditFurnitureBtnClick(sender); });
        if (editFurnitureButton) {
            const engine::Size window = winSize();
            // Placed from the top right corner: in a window of 1136 by 640 the button is at (1066,
            // 385).
            editFurnitureButton->setPosition(window.width - 70, window.height - 255);
            homeScene->addChild(editFurnitureButton, kEditFurnitureZOrder);
        }
    }
    // Runs whether or not a button was made just now, so that a repeated call still brings the
    // visibility up to date.
    updateEditFurnitureBtn();
}

// With furniture owned here the edit button shows and the buy buttons hide until it is pressed.
// With none, the buy buttons show straight away and the edit button is not needed.
void SceneryLayer::updateEditFurnitureBtn() {
    const bool owned = !UserDB::getInstance()->getFurnitureHaveByLocation(locationId).empty();
    if (editFurnitureButton)
        editFurnitureButton->setVisible(owned);
    if (owned)
        hideBuyFurnitureBtn();
    else
        showBuyFurnitureBtn();
}

void SceneryLayer::onEditFurnitureBtnClick(engine::Ref* sender) {
    (void)sender;
    showBuyFurnitureBtn();
}

void SceneryLayer::showBuyFurnitureBtn() {
    for (const auto& slot : furnitureSlots)
        slot.second->showBuyButton();
}

void SceneryLayer::hideBuyFurnitureBtn() {
    for (const auto& slot : furnitureSlots)
        slot.second->hideBuyButton();
}

void SceneryLayer::openFurnitureBar(const std::string& key) {
    // One bar is kept and reused: a second slot tapped while it is open loads another view. A new
    // bar gets its layer and scene before loadView runs.
    if (!furnitureBar) {
        if (!homeScene)
            return;
        furnitureBar = FurnitureBar::create();
        if (!furnitureBar)
            return;
        homeScene->addChild(furnitureBar, kBarZOrder);
        furnitureBar->setSceneryLayer(this);
        furnitureBar->setHomeScene(homeScene);
    }
    furnitureBar->loadView(key);
}

void SceneryLayer::closeFurnitureBar() {
    if (!furnitureBar)
        return;
    furnitureBar->removeFromParent();
    // Cleared after the removal, so that the next opening makes a new bar and does not use a dead
    // pointer.
    furnitureBar = nullptr;
}

void SceneryLayer::changeFurnitureShow(int slotId, const std::string& imageKey) {
    // The slots are keyed by command text, so 7 finds "7" but would not find a command written
    // "07".
    const auto slot = furnitureSlots.find(std::to_string(slotId));
    if (slot != furnitureSlots.end())
        slot->second->changeFurnitureUI(imageKey);
}

void SceneryLayer::updataFurnitureShow() {
    for (const auto& slot : furnitureSlots)
        slot.second->updataFurnitureUI();
}

std::vector<int> SceneryLayer::getFurtureActionCommands() const {
    std::vector<int> keys;
    keys.reserve(furnitureSlots.size());
    for (const auto& slot : furnitureSlots)
        keys.push_back(TaskText::number(slot.first));
    return keys;
}

void SceneryLayer::onCarClick(engine::Ref* sender) {
    (void)sender;
    ENGINE_LOGI(kTag, "open CarBar");
    GameManager* game = GameManager::getInstance();
    // The bar opens only if none is open and the tap has not already been claimed by the task bar.
    // Other menus are closed first, so they do not overlap it.
    if (!carBar && !game->getCurClickTaskBar() && homeScene) {
        homeScene->closeAllMenu();
        carBar = CarBar::create();
        if (carBar) {
            homeScene->addChild(carBar, kBarZOrder);
            carBar->setSceneryLayer(this);
            carBar->setCar(privateCarButton);
        }
    }
    // Reset on every car tap, so a claimed tap blocks just this one and the next can open the bar.
    game->setCurClickTaskBar(false);
}

void SceneryLayer::closeCarBar() {
    if (!carBar)
        return;
    carBar->removeFromParent();
    // With the pointer cleared, onCarClick can open a new bar.
    carBar = nullptr;
}
