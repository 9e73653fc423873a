/*
 * Builds a plain text menu whose taps send commands through HandlerGame and whose replies come
 * back to the same scene as log lines. The entry's index, stored as its tag in init, is what
 * menuCallback switches on, so the menu order and the cases belong together. No request waits for
 * the reply to an earlier one.
 */
#include "src/login/NetTestScene.h"

#include "engine/base/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/text/Menu.h"
#include "engine/text/MenuItemLabel.h"

using namespace engine;

namespace {
const char* const kTag = "NetTestScene";
const char* const kLabels[NetTestScene::kEntryCount] = {"LoginRequest", "UserDataRequest", "BuySomeRequest",
                                                        "BuyDiamondRequest"};
} // namespace

NetTestScene* NetTestScene::create() {
    return createWithInit(new NetTestScene);
}

NetTestScene::NetTestScene() {
    HandlerGame::getInstance()->registerListener(this);
}

NetTestScene::~NetTestScene() {
    // Uses the existing handler only, so that a scene destroyed after the handler has gone does
    // not create a new one just to leave its list.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

bool NetTestScene::init() {
    if (!GameScene::init())
        return false;
    setName("net test scene");
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    addChild(menu, 1);
    for (int i = 0; i < kEntryCount; ++i) {
        Label* label = Label::createWithTTF(kLabels[i], "res/fonts/arial.ttf", 24, Size::ZERO, TextHAlignment::LEFT);
        MenuItemLabel* item = MenuItemLabel::create(label, [this](Ref* sender) { menuCallback(sender); });
        if (!item)
            continue;
        item->setTag(i);
        // Entries run downwards 30 units apart: index 0 at y 600, index 3 at 510.
        item->setPosition(300, 600 - 30.0f * i);
        menu->addChild(item, 10000 + i);
    }
    return true;
}

void NetTestScene::menuCallback(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item)
        return;
    HandlerGame* handler = HandlerGame::getInstance();
    switch (item->getTag()) {
    case 0: {
        // The account is read at each tap, so a changed setting counts from the next tap on; a
        // missing key sends an empty string.
        KeyValueStore* settings = KeyValueStore::getInstance();
        handler->requestUserLogin(settings->getString(kUserNameKey, ""), settings->getString(kPasswordKey, ""), "", "",
                                  0);
        break;
    }
    case 1:
        handler->requestUserData(false, UserDataRequestType(0));
        break;
    case 2:
        handler->requestBuyDiamond(1);
        break;
    case 3:
        handler->requestBuyCoin(1);
        break;
    default:
        break;
    }
}

void NetTestScene::onUserLoginResp(protodata::LoginResponse* response) {
    (void)response;
    ENGINE_LOGI(kTag, "%s", "onUserLoginResp");
}

void NetTestScene::onUserDataResp(protodata::UserDataResponse* response) {
    (void)response;
    ENGINE_LOGI(kTag, "%s", "onUserDataResp");
}

void NetTestScene::onBuyDiamondResp(protodata::BuyDiamondResponse* response) {
    (void)response;
    ENGINE_LOGI(kTag, "%s", "onBuyDiamondResp");
}
