/*
 * Drives the game from whichever scene is on screen: a fast tick updates UserDB, pumps the
 * connection and then judges what that pump left behind, while a slow tick moves the clock. Errors
 * come in through the listener registration made at construction and are acted on only while the
 * connection is on hold. They end in a silent resend, a new gateway login or an alert whose
 * callback decides between resending and leaving. The alert flag and the held alert are set and
 * cleared together, which keeps a second error alert from opening over the first.
 */
#include "src/ui/GameScene.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/command.interface.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/LoginScene.h"
#include "src/login/LoginSheet.h"
#include "src/net/Connection.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/NetLoadLayer.h"

using namespace engine;

namespace {
const char* const kTag = "GameScene";
constexpr int kBubbleBackTag = 1;
constexpr int kBubbleTextTag = 2;
} // namespace

GameScene::GameScene() {
    // The registration lasts until the destructor, so errors also reach a scene that is not on
    // screen; onErrorResp sorts out who answers by the hold, not by who is running.
    HandlerGame::getInstance()->registerSysListener(this);
}

GameScene::~GameScene() {
    // The singletons are fetched with getExisting and tested, so a scene destroyed when they are
    // not there skips these steps.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseSysListener(this);
    if (GameManager* manager = GameManager::getExisting()) {
        // Another scene may have become the current one by now; without this test its pointer
        // would be wiped out.
        if (manager->getCurScene() == this)
            manager->setCurScene(nullptr);
    }
}

bool GameScene::init() {
    if (!BaseScene::init())
        return false;
    schedule(&GameScene::updateGame, kGameInterval);
    schedule(&GameScene::updateTime, kTimeInterval);
    // The layer is a child of the scene, so the member is a plain pointer that does not own it. If
    // it cannot be created the scene still starts, and updateGame tests for null.
    netLoadLayer = NetLoadLayer::create();
    if (netLoadLayer)
        addChild(netLoadLayer, kNetLoadZOrder);
    return true;
}

void GameScene::onEnter() {
    BaseScene::onEnter();
    GameManager::getInstance()->setCurScene(this);
}

void GameScene::onExit() {
    // A scene that has left is no longer the one alerts and payments report to.
    if (GameManager* manager = GameManager::getExisting()) {
        if (manager->getCurScene() == this)
            manager->setCurScene(nullptr);
    }
    BaseScene::onExit();
}

bool GameScene::isLive() const {
    if (isRunning())
        return true;
    // The null test on the holder is needed: a layer in no engine scene has a null holder, which
    // would otherwise equal a null next scene and count as live.
    const Scene* holder = getScene();
    return holder && holder == Director::getInstance()->getNextScene();
}

// --- main loop ---

void GameScene::updateGame(float dt) {
    UserDB::getInstance()->updateUser(dt);
    if (loadingFlag > 0) {
        // Time adds up only while the flag is 1. The first tick that takes the total past 30
        // seconds puts the flag to 0, as closeLoading does.
        loadingTime += dt;
        loadingFlag = loadingTime > kLoadingTimeOut ? 0 : 1;
    }
    Connection* connection = Connection::getInstance();
    // The pump comes before the checks below, so they see the hold and the answered count as this
    // tick left them. It must also follow the loading step only loosely: the two share no state
    // until the wait layer is set at the end.
    connection->updateMe(dt);
    // A reply that got through after silent resends ends the run of failures.
    if (retryCount > 0 && connection->getAnsweredCount() != resendAnswered)
        retryCount = 0;
    // An error alert whose error was withdrawn (the server answered the request after all) or answered by another
    // scene has nothing left to decide: it goes, and the player stays where they are.
    if (isAlertShown && errorAlert && !connection->isOnHold()) {
        ENGINE_LOGI(kTag, "the error behind the open alert no longer holds the connection; the alert is closed");
        closeErrorAlert();
    }
    // On hold only an alert's answer goes on: the scene that showed it may have left (or none heard the
    // error), so the running scene offers the network alert while no alert of its own is open.
    if (connection->isOnHold() && !isAlertShown && isRunning() && getScene() &&
        getScene() == Director::getInstance()->getRunningScene()) {
        ENGINE_LOGI(kTag, "connection on hold with no alert open, offering the network alert");
        // Opening the alert sets isAlertShown, so the next tick, 0.02 s later, does not open
        // another one.
        showErrorAlert(31, 32, 2, false);
    }
    // The layer shows while requests are waiting or the manual flag is up: no requests and flag 1
    // give 1, so it shows; 0 and 0 hide it.
    if (netLoadLayer)
        netLoadLayer->setIsNetLoad(connection->getWaitWebNum() + loadingFlag != 0);
}

void GameScene::updateTime(float dt) {
    TimeManager::getInstance()->updateTime(dt);
}

void GameScene::showLoading() {
    // Each call starts the time again, so a call made while loading is already shown grants a full
    // new 30 seconds.
    loadingTime = 0;
    loadingFlag = 1;
}

// --- errors ---

void GameScene::onErrorResp(protodata::ErrorResponse* error) {
    if (!error || isAlertShown)
        return;
    // Every live scene hears every error; the first one answers it and lifts the hold, so the others, finding
    // it lifted, neither drop nor resend a request that never failed.
    if (!Connection::getInstance()->isOnHold())
        return;
    HandlerGame* handler = HandlerGame::getInstance();
    // A failure of the gateway login, or any failure while that login is under way, goes back to
    // the login step itself. It uses none of the silent resends and shows no alert.
    if (error->cmdid() == HandlerGame::kLoginGWCmdId || handler->getIsLoginGW()) {
        Connection::getInstance()->reTry(false);
        handler->retryLoginGW();
        return;
    }
    // The codes with their own cases up to 400 offer only OK and lead to reLogin. The socket
    // errors and unlisted codes end in the two-button alert handled by webAlert.
    switch (error->weberrortype()) {
    case 100:
    case 10004:
        showErrorAlert(33, 34, 1, true);
        break;
    case 200:
        showErrorAlert(35, 36, 1, true);
        break;
    case 400:
        showErrorAlert(37, 38, 1, true);
        break;
    case Connection::kErrorTimeOut:
    case Connection::kErrorClosed:
    case Connection::kErrorUnknown:
        // With a limit of 3, the first three failures in a row raise the count to 1, 2 and 3 and
        // are resent unseen. The fourth finds 3, sets the count to 0 and shows the alert.
        if (retryCount < kSilentRetries) {
            ++retryCount;
            Connection* connection = Connection::getInstance();
            connection->reTry(true);
            // Noted after the resend, so only an answer counted later differs from it; updateGame
            // then sees the difference and ends the run of failures.
            resendAnswered = connection->getAnsweredCount();
            return;
        }
        // Starting from 0 again gives the player's next attempt its own three silent resends.
        retryCount = 0;
        showErrorAlert(31, 32, 2, false);
        break;
    default:
        showErrorAlert(33, 34, 2, false);
        break;
    }
}

// The choice of callback is the real difference between the two kinds of alert. Both callbacks
// hold a plain pointer to this scene and both clear isAlertShown, which until then keeps further
// errors from being handled here.
void GameScene::showErrorAlert(int titleId, int contentId, int buttonLayout, bool relogin) {
    TextDB* texts = TextDB::getInstance();
    BasePop::PopCallback callback;
    if (relogin)
        callback = [this](BasePop* pop, _PopEventType event) { reLogin(pop, event); };
    else
        callback = [this](BasePop* pop, _PopEventType event) { webAlert(pop, event); };
    errorAlert = showAlert(texts->getStringById(titleId), texts->getStringById(contentId), std::move(callback),
                           buttonLayout, true);
    isAlertShown = true;
}

void GameScene::closeErrorAlert() {
    isAlertShown = false;
    // The local reference keeps the alert alive through hide, while the member is already empty,
    // so the scene's state is settled before the pop starts to close. An alert that has lost its
    // parent is not hidden again.
    const engine::RefPtr<AlertPop> alert = std::move(errorAlert);
    errorAlert = nullptr;
    if (alert && alert->getParent())
        alert->hide(true);
}

void GameScene::startOver() {
    // Pending messages go first and the game data next, so the login scene starts with neither
    // left over from this session.
    Connection::getInstance()->cleanMessage();
    GameManager::getInstance()->resetGameData();
    gotoLoginScene();
}

// The event is ignored because this alert has a single button, so every answer leads to the server
// choice.
void GameScene::reLogin(BasePop* pop, _PopEventType event) {
    (void)pop;
    (void)event;
    isAlertShown = false;
    errorAlert = nullptr;
    // The refused request belongs to the session being left; held, it would keep every later one unsent.
    Connection::getInstance()->cleanMessage();
    GameManager::getInstance()->resetGameData();
    gotoChooseServerScene(false, false);
}

void GameScene::webAlert(BasePop* pop, _PopEventType event) {
    (void)pop;
    isAlertShown = false;
    errorAlert = nullptr;
    // Cancel and OK both start over outside the start-up flow; Cancel alone also sets the login
    // URL flag first. Any other event only clears the alert state, and if the hold remains,
    // updateGame offers the alert again.
    if (event == PopEvent_Cancel) {
        HandlerGame::getInstance()->setisLoginUrl(true);
        startOver();
    } else if (event == PopEvent_OK) {
        if (isStartUpScene())
            Connection::getInstance()->reTry(true);
        else
            startOver();
    }
}

// --- services ---

AlertPop* GameScene::showAlert(const std::string& title, const std::string& content, BasePop::PopCallback callback,
                               int buttonLayout, bool autoHide) {
    return AlertPop::showOn(this, title, content, std::move(callback), buttonLayout, autoHide);
}

void GameScene::showDialog(const std::string& text) {
    // Back and text hang on one holder node, so dialogAction can scale, fade, move and remove them
    // as one.
    Node* holder = Node::create();
    holder->setPosition(centerPos);
    addChild(holder, kDialogZOrder);
    Label* label =
        Label::createWithTTF(text, gameFontFile(), 22, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::TOP);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setTag(kBubbleTextTag);
    // Without the picture the bubble is shown as bare text, since the label is added to the holder
    // either way.
    if (Scale9Sprite* back = Scale9Sprite::createWithSpriteFrameName("white.png", Rect(4, 4, 2, 2))) {
        back->setAnchorPoint(Vec2(0.5f, 0.5f));
        back->setColor(Color3B(100, 100, 100));
        back->setOpacity(170);
        back->setTag(kBubbleBackTag);
        holder->addChild(back);
        // The label exists before the back because its size decides the back's: a text of 100 x 24
        // gets a back of 110 x 32, which is 5 spare at each side and 4 above and below.
        const Size textSize = label->getContentSize();
        back->setPreferredSize(Size(textSize.width + 10, textSize.height + 8));
    }
    holder->addChild(label, 10);
    dialogAction(holder);
}

void GameScene::dialogAction(Node* holder) {
    if (!holder)
        return;
    holder->setOpacityModifyRGB(true);
    // Opacity must cascade, or the fades below would act on the holder alone and leave its
    // children fully visible.
    holder->setCascadeOpacityEnabled(true);
    holder->setOpacity(0);
    holder->setScale(0);
    // The holder grows and fades in for 0.2 s, rests for 0.5 s, then rises by 70 while fading out
    // for 0.4 s. The last step removes it, so nobody has to keep track of a bubble.
    holder->runAction(Sequence::create(
        Spawn::create(ScaleTo::create(0.2f, 1.0f), FadeIn::create(0.2f)), DelayTime::create(0.5f),
        Spawn::create(MoveBy::create(0.4f, Vec2(0, 70)), FadeOut::create(0.4f)), RemoveSelf::create(true)));
}

void GameScene::dialogActionEnd() {
    if (dialogQueue.empty())
        return;
    Node* front = dialogQueue.front();
    front->removeAllChildrenWithCleanup(true);
    front->removeFromParentAndCleanup(true);
    dialogQueue.pop();
    if (!dialogQueue.empty())
        dialogAction(dialogQueue.front());
}

void GameScene::gotoLoginScene(bool flag) {
    (void)flag;
    Director::getInstance()->replaceScene(LoginScene::createScene());
}

void GameScene::gotoChooseServerScene(bool showClose, bool autoIntoGame) {
    ENGINE_LOGI(kTag, "goto choose server scene");
    // Its background (a small file that decodes to megabytes) and its sheet are decoded on the loader thread first.
    const std::string res = GameManager::getInstance()->getresPath();
    // The callback captures the two flags and not this scene, so it can still run if the scene is
    // gone when the loads finish.
    preloadThen({res + ChooseServerScene::kBackground}, {res + LoginSheet::kPlist}, [showClose, autoIntoGame] {
        ChooseServerScene* scene = ChooseServerScene::createGameScene();
        if (!scene)
            return;
        scene->showPop(showClose);
        if (autoIntoGame)
            scene->autoIntoGame();
        // createGameScene returns the layer, while the director needs the engine scene that holds
        // it.
        Director::getInstance()->replaceScene(scene->getScene());
    });
}

void GameScene::preloadThen(const std::vector<std::string>& images, const std::vector<std::string>& sheets,
                            std::function<void()> then) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    auto pending = std::make_shared<int>(1); // one for this call, so a load answering inside it ends nothing
    // The count and the callback are shared by every load's callback, so they outlive this call
    // however late a load answers.
    auto done = std::make_shared<std::function<void()>>(std::move(then));
    auto countDown = [pending, done] {
        if (--*pending == 0 && *done)
            (*done)();
    };
    for (const std::string& image : images) {
        if (!files->exists(image))
            continue;
        ++*pending;
        // The texture handed over is not looked at, so a null one counts down as well and cannot
        // hold up the screen change.
        engine::TextureCache::getInstance()->addImageAsync(image, [countDown](engine::Texture2D*) { countDown(); });
    }
    for (const std::string& sheet : sheets) {
        if (!files->exists(sheet))
            continue;
        ++*pending;
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFileAsync(sheet,
                                                                              [countDown](bool) { countDown(); });
    }
    // Gives back the count this call held. With one image and one sheet to load the count rises to
    // 3, falls to 2 here and reaches 0 with the second answer; if both answered at once, or no
    // file exists, it reaches 0 here.
    countDown();
}

void GameScene::gotoFirstGame() {
    ENGINE_LOGI(kTag, "game scene goto first game");
    int pointerType = ManagerUserDataDes::getInstance()->getCurScenePointerType();
    // While the main task id is 1 the stored pointer type is overruled by 0.
    if (UserDB::getInstance()->getMainTaskId() == 1)
        pointerType = 0;
    GameManager::getInstance()->gotoLocation(0, -1, pointerType, false, 0, 0);
}
