#pragma once
// The daily sign-in: the full-screen scene between the game-server login and the first game screen on a day whose
// reward is not yet taken. It asks for the calendar (DaySignData), shows 28 days of rewards with the days
// already signed and today's day, and claims today's reward (SignRewardData) with its one button; once the
// server grants the claim it enters the game at the player's current location.
//
//     SignInScene* signIn = SignInScene::createGameScene();
//     engine::Director::getInstance()->replaceScene(signIn->getScene());
//
//   Creation   create, createGameScene, init (sends the list request)
//   Replies    onReductionDaySiginListDataResp (builds the calendar), onReductionSignRewardData (state 1, granted,
//              or 0, taken already: the game, once)
//   Button     receiveCall (claims; never disabled)
//   Calendar   rewardOf (a day's icon and count)
//
// The list reply is copied: the command client frees it after dispatch. Days past the end of a short list show
// their number and no reward. Engine thread only.

#include <memory>
#include <string>

#include "engine/core/Size.h"
#include "src/net/HandlerGame.h"
#include "src/ui/GameScene.h"

namespace protodata {
class DaySignListResponse;
class DaySignRewardData;
} // namespace protodata

class BaseButton;

class SignInScene : public GameScene, public HandlerGame::Listener {
public:
    static constexpr int kDays = 28;
    static constexpr int kDaysPerRow = 7;
    static constexpr const char* kDefaultIcon = "ico_suit_018.png";

    static SignInScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static SignInScene* createGameScene();
    ~SignInScene() override;
    bool init() override;

    void onReductionDaySiginListDataResp(protodata::DaySignListResponse* response) override;
    void onReductionSignRewardData(protodata::DaySignRewarResponse* response) override;
    void receiveCall(engine::Ref* sender);

    // A day's reward as shown: the first of premium currency, money, stamina and a clothing that is set, else the
    // default suit with "x1". Of two clothing ids the first is a lady's, the second a man's.
    struct DayReward {
        std::string icon;
        std::string count;
    };
    static DayReward rewardOf(const protodata::DaySignRewardData& day, int gender);

    // --- read by tests ---
    const protodata::DaySignListResponse* getSignList() const { return signList.get(); }
    engine::Node* getDayContainer() const { return dayContainer; }
    // The cell of a day (0 to 27), or null before the calendar is built.
    engine::Node* getDayCell(int day) const;
    BaseButton* getReceiveButton() const { return receiveButton; }

protected:
    SignInScene();

private:
    void initView();

    engine::Size windowSize;
    engine::Node* dayContainer = nullptr; // a child, owned by the scene graph
    engine::Node* frame = nullptr;
    BaseButton* receiveButton = nullptr;
    engine::Node* dayCells[kDays] = {};
    std::unique_ptr<protodata::DaySignListResponse> signList;
    bool enteringGame = false; // a claim's answer has sent the player into the game
};
