#pragma once
// A developer scene for trying four commands by hand: a menu of four text entries, each sending one request, and
// reply operations that only log. Nothing in the game opens it.
//
//   Lifecycle   create, init (the menu)
//   Menu        menuCallback: the entry's tag picks the request (0 user login, 1 user data, 2 premium purchase,
//               3 coin purchase; any other nothing)
//   Replies     onUserLoginResp, onUserDataResp, onBuyDiamondResp log their names; the coin and stamina
//               purchase replies change nothing
//   Settings    the test account: "netTestUserName" and "netTestPassword", empty by default
//
// Registered as a reply listener from construction to destruction. Engine thread only.

#include "src/net/HandlerGame.h"
#include "src/ui/GameScene.h"

namespace engine {
class Ref;
}

class NetTestScene : public GameScene, public HandlerGame::Listener {
public:
    static constexpr const char* kUserNameKey = "netTestUserName";
    static constexpr const char* kPasswordKey = "netTestPassword";
    static constexpr int kEntryCount = 4;

    static NetTestScene* create();
    ~NetTestScene() override;
    bool init() override;
    void menuCallback(engine::Ref* sender);

    void onUserLoginResp(protodata::LoginResponse* response) override;
    void onUserDataResp(protodata::UserDataResponse* response) override;
    void onBuyCoinResp(protodata::BuyCoinResponse* response) override { (void)response; }
    void onBuyStaminaResp(protodata::BuyStaminaResponse* response) override { (void)response; }
    void onBuyDiamondResp(protodata::BuyDiamondResponse* response) override;

protected:
    NetTestScene();
};
