#pragma once
// The game-server login: between the server choice (or role creation) and the first game screen. It logs in
// to the game server the gateway named, asks for the first full data load (with the name, outfit and gender of
// a role made in this run, empty texts otherwise), announces the role to the channel SDK, logs in to chat,
// offers the second resource packages from main task 16 or level 5 on, asks for the friends and the daily
// activities and opens the daily sign-in scene, or the game when today's reward is already taken.
//
//   Lifecycle   createGameScene, getScene (engine scene), create, init (sends the login)
//   Replies     onLoginClientResp (first data load), onFirstLoadDataResp (the entry), onUserDataResp
//
// Shows nothing of its own: the network-wait layer covers the waiting; errors are the scene base's. When the
// package prompt is up, the entry stops here and the in-game download takes over; when packages are due but no
// prompt could be shown (a download scene exists, or no scene to show it on), the entry goes on.
// Engine thread only.

#include "src/net/HandlerGame.h"
#include "src/ui/GameScene.h"

class LoginClientScene : public GameScene, public HandlerGame::Listener {
public:
    // From this main task or this level on, due second packages come first.
    static constexpr int kPackageTaskId = 16;
    static constexpr int kPackageLevel = 5;

    static LoginClientScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static LoginClientScene* createGameScene();
    ~LoginClientScene() override;
    // Scene base, then the login-client request.
    bool init() override;
    void initView() {}
    void threadDebug(float dt) { (void)dt; }
    bool isStartUpScene() const override { return true; }

    // Asks for the first data load.
    void onLoginClientResp(protodata::LoginClientResponse* response) override;
    // Role to the channel SDK, chat login, package check, friends and activities, then sign-in or game.
    void onFirstLoadDataResp(protodata::FirstLoadDataResponse* response) override;
    // An unasked user-data reply: sign-in or game, without the rest of the entry.
    void onUserDataResp(protodata::UserDataResponse* response) override;

protected:
    LoginClientScene();

private:
    // The sign-in scene, or the game when today's reward is taken.
    void enterGame(bool signedToday);
};
