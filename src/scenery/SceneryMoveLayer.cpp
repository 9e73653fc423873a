/*
 * Slides a scenery sideways by one number, the offset, and adds the praise and mock buttons and
 * the rubbish cleaning. Touches, scrolls and locates leave an offset, a velocity or a target
 * behind; update advances these once a frame, and updatePos then clamps the offset and places the
 * layers by it. A cleaning is held by one flag from startCleaning on, and both the reply and the
 * timeout close it through endCleaning. The offset is stored under the location's key when the
 * layer is destroyed and read back by setScenery.
 */
#include "src/scenery/SceneryMoveLayer.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/actions/IntervalActions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/LabelTTF.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/RewardData.h"
#include "src/store/TextDB.h"
#include "src/store/VisitUserDB.h"
#include "src/task/GuideManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "SceneryMoveLayer";
const char* const kBroom = "saoba_1";
constexpr int kAttentionZOrder = 7;
// The drop anchor stays this far from the window's right edge, and this high.
constexpr float kDropInset = 200;

engine::Size winSize() {
    return engine::Director::getInstance()->getWinSize();
}

std::string broomFile() {
    return GameManager::getInstance()->getresPath() + "animation/saoba_1.ExportJson";
}

// A layer's share of the scenery's movement: its width over the scenery's, 1 when either is 0.
double ratioOf(double part, double whole) {
    return part == 0 || whole == 0 ? 1.0 : part / whole;
}

// The offset as a whole number for the settings store, truncated towards zero and held in the int range.
int wholeOffset(float offset) {
    // Casting a float that is not finite or lies outside the int range is undefined in C++, so
    // such values are caught first. INT_MAX rounds up to 2147483648 as a float, already one too
    // many, hence >= and not >.
    if (!std::isfinite(offset))
        return 0;
    if (offset <= static_cast<float>(INT_MIN))
        return INT_MIN;
    if (offset >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(offset);
}
} // namespace

SceneryMoveLayer::~SceneryMoveLayer() {
    recordCity();
}

bool SceneryMoveLayer::init() {
    if (!engine::Layer::init())
        return false;
    setSwallowsTouches(true);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

std::string SceneryMoveLayer::positionKey() const {
    return "cityPosX_" + std::to_string(getlocationId());
}

void SceneryMoveLayer::setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) {
    // The base call comes first, as the drop anchor needs collectLayer. The offsets below are only
    // stored: the next updatePos clamps them, so a saved -2500 opens at -2000 if the scenery
    // reaches no further.
    SceneryLayer::setScenery(sceneryId, std::move(ownedFurniture), std::move(garbage));
    dropAnchor = SceneryNode::create();
    collectLayer->addChild(dropAnchor);
    locationToPostionX(static_cast<float>(engine::KeyValueStore::getInstance()->getInt(positionKey(), 0)));
    if (getlocationId() == kFixedLocation)
        locationToPostionX(kFixedOffset);
}

// ---- touches --------------------------------------------------------------------------------------

bool SceneryMoveLayer::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    // A finger ends an eased scroll, which would otherwise pull against the drag; the touching
    // flag holds back the glide in update until the release.
    scrolling = false;
    touching = true;
    return true;
}

void SceneryMoveLayer::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    (void)event;
    if (locating || !touch)
        return;
    // The scenery follows the finger one to one: from x 300 to x 280, d is 20, the offset falls by
    // 20 and the velocity becomes -20 a frame. The ends are tested on the offset before updatePos
    // clamps it, since afterwards a pull past them could no longer be seen.
    const float d = touch->getPreviousLocation().x - touch->getLocation().x;
    offset -= d;
    velocity = -d;
    if (offset > 0)
        touchLeft();
    if (offset < -(sceneryWidth - winSize().width))
        touchRight();
}

void SceneryMoveLayer::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    touching = false;
}

void SceneryMoveLayer::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    onTouchEnded(touch, event);
}

void SceneryMoveLayer::touchLeft() {
    GameManager* game = GameManager::getInstance();
    // Multiples of ten are the ids that "back" leads to in SceneryNode::getLocationId; on those
    // the menus stay as they are.
    const int location = game->getcurLocationId();
    if (location % 10 != 0 && getHomeScene())
        getHomeScene()->closeAllMenu();
    for (int step : {9, 12, 24, 33, 35, 40})
        GuideManager::getInstance()->openGuide(getHomeScene(), location, step);
}

void SceneryMoveLayer::touchRight() {
    const int location = GameManager::getInstance()->getcurLocationId();
    for (int step : {7, 19, 31})
        GuideManager::getInstance()->openGuide(getHomeScene(), location, step);
}

// ---- frame ----------------------------------------------------------------------------------------

void SceneryMoveLayer::update(float dt) {
    (void)dt;
    // Each frame covers an eighth of what is left: from 0 towards -800 the offset goes to -100,
    // then to -187.5. No test ends this, as the locate holds the scenery until exitLocation.
    if (locating)
        offset += (locateTarget - offset) / kEase;
    // A velocity of 10 moves the scenery by 10, 9, 8.1 and so on, nearly 100 points in all, and is
    // cut to 0 after 38 frames, when it falls below kGlideStop.
    if (!touching && !locating && velocity != 0) {
        offset += velocity;
        velocity = static_cast<float>(static_cast<double>(velocity) * 0.9);
        if (velocity > -kGlideStop && velocity < kGlideStop)
            velocity = 0;
    }
    if (scrolling) {
        // The scroll also stops at either end: updatePos clamps the offset every frame, so a
        // target beyond the end would never be reached and the flag would stay up.
        offset += (scrollTarget - offset) / kEase;
        if (std::fabs(offset - scrollTarget) <= 2 || offset <= -(sceneryWidth - winSize().width) || offset >= 0)
            scrolling = false;
    }
    updatePos();
    updateIsEmail();
}

float SceneryMoveLayer::lowerBound() const {
    // A zoom about the middle hides window * (s - 1) / (2 * s) on each side, so the scenery may go
    // that much further left to bring its right end into view. With a window of 1000 and a scenery
    // of 3000 the bound is -2000 at scale 1 and about -2143 at 1.4.
    const float window = winSize().width;
    const float s = getScale() > 0 ? getScale() : 1.f;
    const float bound = -(sceneryWidth + window * (s - 1) / (2 * s) - window);
    // A scenery narrower than the window stays at its left end.
    return bound < 0 ? bound : 0;
}

void SceneryMoveLayer::updatePos() {
    const float bound = lowerBound();
    if (offset >= 0)
        offset = 0;
    else if (offset <= bound)
        offset = bound;
    // A layer half as wide as the scenery moves half as far: at offset -1000 it stands at -500.
    for (size_t i = 0; i < layerNodes.size(); ++i) {
        const double ratio = ratioOf(getLayerWidth(i), sceneryWidth);
        layerNodes[i]->setPositionX(static_cast<float>(offset * ratio));
    }
    if (collectLayer) {
        collectLayer->setPositionX(offset);
        setFallCollectPos(collectLayer->getPosition());
    }
    updatePointers();
}

// The anchor is a child of the moving layer, so the layer's x is taken off again: with a window of
// 1000 and the layer at -600 it goes to 1400, which shows at 800 at scale 1.
void SceneryMoveLayer::setFallCollectPos(const engine::Vec2& collectLayerPosition) {
    if (dropAnchor)
        dropAnchor->setPosition(winSize().width - kDropInset - collectLayerPosition.x, kDropInset);
}

void SceneryMoveLayer::recordCity() {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setInt(positionKey(), wholeOffset(offset));
    store->flush();
}

// ---- locate and clicks ----------------------------------------------------------------------------

void SceneryMoveLayer::locationSceneryNode(SceneryNode* node, float offsetX) {
    if (!node)
        return;
    for (size_t i = 0; i < layerNodes.size(); ++i) {
        if (layerNodes[i] != node->getParent())
            continue;
        // The inverse of the ratio in updatePos. With a window of 1000, a node at 900 and offsetX
        // 0, the node's layer must stand at -400; for a layer of 2000 in a scenery of 4000 the
        // offset is then -800, which updatePos halves again. The target is not clamped here, so a
        // node near an end is followed only as far as the bound allows.
        const double ratio = ratioOf(sceneryWidth, getLayerWidth(i));
        locateTarget = static_cast<float>((winSize().width / 2 - node->getPositionX() - offsetX) * ratio);
        runAction(engine::ScaleTo::create(kZoomTime, kZoom));
        setAnchorPoint(engine::Vec2(0.5f, 0.8f));
        locating = true;
        return;
    }
}

// The offset is left alone, but lowerBound reads the scale each frame, so updatePos draws the
// scenery back in as the zoom shrinks.
void SceneryMoveLayer::exitLocation() {
    locating = false;
    runAction(engine::ScaleTo::create(kZoomTime, 1.0f));
}

void SceneryMoveLayer::nodeClick(engine::Ref* sender) {
    SceneryLayer::nodeClick(sender);
    SceneryNode* node = dynamic_cast<SceneryNode*>(sender);
    clickedNode = node;
    if (!node || !node->isVisible() || node->getactionType() != ActType_List)
        return;
    float target = winSize().width / 2 - node->getPositionX();
    const engine::Node* parent = node->getParent();
    const int width = parent && parent->getTag() >= 0 ? getLayerWidth(static_cast<size_t>(parent->getTag())) : 0;
    // The target lies 200 further left than the centring one, except within 300 points of the
    // layer's right end, where it lies 200 further right. Window 1000, node at 1700 in a layer of
    // 3000: 500 - 1700 - 200 gives -1400.
    target += node->getPositionX() > width - 300 ? 200.f : -200.f;
    scollToPostionX(target);
}

// ---- praise and mock ------------------------------------------------------------------------------

std::string SceneryMoveLayer::getValueString(int n) {
    char text[32];
    if (n < 1000)
        std::snprintf(text, sizeof text, "%d", n);
    else if (n < 1000000)
        std::snprintf(text, sizeof text, "%0.2fK", static_cast<double>(static_cast<float>(n) / 1000.f));
    else
        std::snprintf(text, sizeof text, "%0.2fM", static_cast<double>(static_cast<float>(n) / 1000000.f));
    return text;
}

void SceneryMoveLayer::attentionView(int praise, int mock, int clickable) {
    HomeScene* home = getHomeScene();
    if (!home)
        return;
    const engine::Size window = winSize();
    const std::string font = gameFontFile();
    auto makeLabel = [&font](int count, BaseButton* holder) {
        engine::LabelTTF* label = engine::LabelTTF::create(getValueString(count), font, 18, engine::Size::ZERO,
                                                           engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
        label->setAnchorPoint(engine::Vec2(0, 0.5f));
        label->setPosition(-10, 0);
        label->setTextColor(engine::Color4B(0, 0, 0, 255));
        holder->addChild(label);
        return label;
    };
    // Both are made before either is added, so a missing picture leaves the home scene without the
    // pair instead of with half of it.
    BaseButton* praiseButton =
        BaseButton::createButton(ButtonType_Actimg, "btn_praise_ico.png", "btn_praise_ico.png", nullptr);
    BaseButton* mockButton =
        BaseButton::createButton(ButtonType_Actimg, "btn_satire_ico.png", "btn_satire_ico.png", nullptr);
    if (!praiseButton || !mockButton)
        return;
    const engine::Size size = praiseButton->getBtnSize();
    praiseButton->setTag(kPraiseTag);
    praiseButton->setPosition(window.width - 3 * size.width / 4, window.height - 2 * size.height);
    home->addChild(praiseButton, kAttentionZOrder);
    praiseLabel = makeLabel(praise, praiseButton);
    mockButton->setTag(kMockTag);
    mockButton->setPosition(window.width - 3 * size.width / 4, window.height - 10 * size.height / 3);
    home->addChild(mockButton, kAttentionZOrder);
    mockLabel = makeLabel(mock, mockButton);
    if (clickable > 0) {
        praiseButton->setCallback([this](engine::Ref* sender) { btnClickCallback(sender); });
        mockButton->setCallback([this](engine::Ref* sender) { btnClickCallback(sender); });
    }
}

void SceneryMoveLayer::setLblPriaseAndMockValue(int praise, int mock) {
    if (!praiseLabel || !mockLabel)
        return;
    praiseLabel->setString(std::to_string(praise));
    mockLabel->setString(std::to_string(mock));
}

void SceneryMoveLayer::btnClickCallback(engine::Ref* sender) {
    const engine::Node* button = dynamic_cast<engine::Node*>(sender);
    if (!button || (button->getTag() != kPraiseTag && button->getTag() != kMockTag))
        return;
    VisitUserDB* visit = VisitUserDB::getInstance();
    const protodata::PlayerDataPro* visited = visit->getPlayerData();
    if (!visited) {
        ENGINE_LOGW(kTag, "no visited player: the %s is not sent", button->getTag() == kPraiseTag ? "praise" : "mock");
        return;
    }
    // The button's tag doubles as the kind in the request, 1 for praise and 2 for mock, so
    // changing the tag constants changes what is sent.
    HandlerGame::getInstance()->requestAddPraise(visited->uid(), button->getTag(), visit->getCurHouseId());
}

// ---- cleaning -------------------------------------------------------------------------------------

void SceneryMoveLayer::startCleaning(SceneryNode* node, int uid) {
    if (cleaning || !node)
        return;
    cleaningRubbish = node;
    engine::ArmatureDataManager* data = engine::ArmatureDataManager::getInstance();
    // Registered once and kept: every cleaning plays it again, and reading the file again would parse it then.
    if (data->getFileReferenceCount(broomFile()) == 0)
        data->addArmatureFileInfo(broomFile());
    // Without the broom the cleaning still runs (the flag, not the armature, holds it).
    cleanArmature = engine::Armature::create(kBroom);
    if (cleanArmature) {
        node->addChild(cleanArmature);
        cleanArmature->getAnimation()->playWithIndex(0);
    } else {
        ENGINE_LOGW(kTag, "no broom animation; cleaning garbage %s without it", node->getactionCommand().c_str());
    }
    // The flag goes up before the request leaves, because finishCleaning drops a reply that finds
    // it down.
    cleaning = true;
    HandlerGame::getInstance()->requestCleanGarbage(uid, GameManager::getInstance()->getcurLocationId(),
                                                    TaskText::number(node->getactionCommand()));
    // A refused request never answers: the cleaning ends without one, the rubbish kept.
    scheduleOnce([this](float) { endCleaning(false); }, kCleanTimeout, "clean timeout");
}

void SceneryMoveLayer::finishCleaning(const protodata::CleanGarbageResponse& reply, float minDropY, int failText) {
    if (!cleaning)
        return;
    if (reply.issuccess()) {
        const std::vector<std::string> fields = Tools::getDelimitedVec(reply.rewardstr(), ",", false);
        engine::Vec2 at;
        if (cleaningRubbish && cleaningRubbish->getParent())
            at = cleaningRubbish->getParent()->convertToWorldSpace(cleaningRubbish->getPosition());
        if (at.y < minDropY)
            at.y = minDropY;
        RewardData reward;
        // The place in the reward string picks the entry in both arrays, so their orders must
        // agree: "100,0,5" gives 100 money, no premium and 5 stamina. Fields past the third are
        // ignored.
        const _FallType kinds[] = {FallType_Money, FallType_KValue, FallType_Stamina};
        int* const amounts[] = {&reward.money, &reward.kValue, &reward.stamina};
        for (size_t i = 0; i < fields.size() && i < 3; ++i) {
            const int value = TaskText::number(fields[i]);
            if (value <= 0)
                continue;
            *amounts[i] = value;
            createFallCollect(kinds[i], value, at, true);
        }
        RewardShellManager::getInstance()->addReward(&reward);
    } else if (HomeScene* home = getHomeScene()) {
        home->showDialog(TextDB::getInstance()->getStringById(failText));
    }
    endCleaning(true);
}

void SceneryMoveLayer::endCleaning(bool emptied) {
    // A timeout left running would end the next cleaning early.
    unschedule("clean timeout");
    // The broom is a child of the rubbish node, so it is taken off and its pointer cleared before
    // removeRubish empties that node.
    if (cleanArmature) {
        cleanArmature->removeFromParentAndCleanup(true);
        cleanArmature = nullptr;
    }
    cleaning = false;
    if (emptied) {
        // A second pointer keeps the node for the delay, as cleaningRubbish is cleared at once for
        // the next cleaning.
        rubbishToEmpty = cleaningRubbish;
        scheduleOnce(&SceneryMoveLayer::removeRubish, kRubbishDelay);
    }
    cleaningRubbish = nullptr;
}

void SceneryMoveLayer::removeRubish(float dt) {
    (void)dt;
    if (rubbishToEmpty)
        rubbishToEmpty->removeAllChildrenWithCleanup(true);
    rubbishToEmpty = nullptr;
}
