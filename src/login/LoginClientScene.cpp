/*
 * Takes the player from the game-server login to the first screen as a chain of replies: init
 * sends the login, its reply asks for the first data load, and that reply does the rest of the
 * entry. The scene keeps no progress of its own; the sign-in state is read from the reply and
 * passed straight to enterGame. The chain ends in the sign-in scene, in the game, or at the
 * package prompt.
 */
#include "src/login/LoginClientScene.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/bridge/ThirdInterHelper.h"
#include "src/chat/ManagerChat.h"
#include "src/social/SignInScene.h"
#include "src/store/ActivityDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"

namespace {
const char* const kTag = "LoginClientScene";
// The device id the chat library is given (nothing in the game writes it).
const char* const kMacInfoKey = "usekey9";
} // namespace

LoginClientScene* LoginClientScene::create() {
    return engine::createWithInit(new LoginClientScene);
}

LoginClientScene* LoginClientScene::createGameScene() {
    return inNewScene(create());
}

LoginClientScene::LoginClientScene() {
    // Registered before init sends the request, so the reply finds its listener; the destructor
    // releases it.
    HandlerGame::getInstance()->registerListener(this);
}

LoginClientScene::~LoginClientScene() {
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

bool LoginClientScene::init() {
    if (!GameScene::init())
        return false;
    setName("login client scene");
    initView();
    // Sent last, once the base and the name are set up.
    HandlerGame::getInstance()->requestLoginClient();
    return true;
}

void LoginClientScene::onLoginClientResp(protodata::LoginClientResponse* response) {
    (void)response;
    // The reply's content is not used: name and outfit come from the client info, gender from the
    // user record.
    ClientInfoDB* info = ClientInfoDB::getInstance();
    HandlerGame::getInstance()->requestFirstLoadData(info->getnewName(), info->getnewClothes(),
                                                     UserDB::getInstance()->getUserData()->getGender());
}

void LoginClientScene::onFirstLoadDataResp(protodata::FirstLoadDataResponse* response) {
    if (!response)
        return;
    const bool signedToday = response->daysignrewardstate() == 1;
    ThirdInterHelper* platform = ThirdInterHelper::getInstance();
    platform->submitRoleData();
    platform->ShowTool();
    ClientInfoDB* info = ClientInfoDB::getInstance();
    const int serverId = info->getserverIdBefore();
    platform->setServerID(std::to_string(serverId));
    const std::string platId = std::to_string(info->getPlatId());
    const std::string channelId = info->getChannelId();
    UserDB* user = UserDB::getInstance();
    const std::string userName = user->getUserName();
    ENGINE_LOGI(kTag, "login client scene=======serverid==%d, platid===%s, chnid===%s useername===%s", serverId,
                platId.c_str(), channelId.c_str(), userName.c_str());
    // The text pointers belong to locals of this function and end with it.
    platform->loginCallback(platId.c_str(), channelId.c_str(), userName.c_str(), serverId);

    ManagerChat* chat = ManagerChat::getInstance();
    // Chat is optional: any result but 0 skips the chat login and the entry goes on. The device id
    // is set before the login.
    if (chat->chatSdkInit() == 0) {
        chat->setMacInfo(engine::KeyValueStore::getInstance()->getString(kMacInfoKey, ""));
        UserData* record = user->getUserData();
        chat->loginChat(std::to_string(record->getRoleId()), record->getname(), info->getchatId());
    }

    // Either limit is enough: task 16 at level 1 passes, and so does level 5 at task 3. The check
    // stands after the platform and chat steps, so these are done even when the prompt ends the
    // entry here. The friend and activity requests below are then left to the download scene,
    // which sends them at its end.
    if (user->getMainTaskId() >= kPackageTaskId || user->getUserLv() >= kPackageLevel) {
        GameManager* manager = GameManager::getInstance();
        // The prompt's OK leads to the in-game download, which takes the entry over; without a prompt nobody
        // would, so the entry goes on.
        if (manager->runFileDownload(true) && manager->getDownloadOffered())
            return;
    }
    HandlerGame::getInstance()->requestFriendList();
    ActivityDB::getInstance()->requestActtivityData();
    enterGame(signedToday);
}

void LoginClientScene::onUserDataResp(protodata::UserDataResponse* response) {
    if (!response)
        return;
    // Here the reward state sits inside the role data, while the first data load carries it on the
    // reply itself.
    const bool signedToday = response->roledata().daysignrewardstate() == 1;
    ThirdInterHelper* platform = ThirdInterHelper::getInstance();
    platform->ShowTool();
    platform->setServerID(std::to_string(ClientInfoDB::getInstance()->getserverIdBefore()));
    enterGame(signedToday);
}

void LoginClientScene::enterGame(bool signedToday) {
    if (signedToday) {
        gotoFirstGame();
        return;
    }
    // createGameScene returns the layer; the director needs the engine scene around it. Without a
    // layer the current scene stays.
    if (SignInScene* signIn = SignInScene::createGameScene())
        engine::Director::getInstance()->replaceScene(signIn->getScene());
}
