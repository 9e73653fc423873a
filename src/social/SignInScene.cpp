/*
 * Shows the daily sign-in calendar, claims the day's reward and then moves on to the game. Control
 * runs through server replies: init sends the list request, the list reply stores its own copy and
 * has initView build the nodes from it, and the button sends a claim. A claim reply with state 1
 * or 0 sets enteringGame and leaves for the game. Until the list reply comes there is neither
 * calendar nor button, so no claim can be made from the screen before then.
 */
#include "src/social/SignInScene.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/daySign.pb.h"
#include "src/app/GameManager.h"
#include "src/figure/SkeletonDataPro.h"
#include "src/social/SocialUi.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "SignInScene";
const engine::Size kFrameSize(810, 548);
const engine::Color3B kRed(255, 0, 0);
const engine::Color3B kBlack(0, 0, 0);
} // namespace

SignInScene* SignInScene::create() {
    return engine::createWithInit(new SignInScene);
}

SignInScene* SignInScene::createGameScene() {
    return inNewScene(create());
}

SignInScene::SignInScene() {
    // Registered here, ahead of the request in init, so that the scene is already listening when a
    // reply is dispatched.
    HandlerGame::getInstance()->registerListener(this);
}

SignInScene::~SignInScene() {
    // The handler may no longer exist when the scene dies, hence the null check. Without the
    // release it would keep a pointer to a destroyed listener.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

bool SignInScene::init() {
    if (!GameScene::init())
        return false;
    setName("sign in scene");
    // Kept for initView, which runs later, when the list reply arrives, and lays the calendar out
    // by this size.
    windowSize = engine::Director::getInstance()->getWinSize();
    ENGINE_LOGI(kTag, "sign in scene init------------------");
    HandlerGame::getInstance()->requestDaySiginListData();
    return true;
}

void SignInScene::onReductionDaySiginListDataResp(protodata::DaySignListResponse* response) {
    if (!response)
        return;
    ENGINE_LOGI(kTag, "sign-in list: day %d, %d entries", response->signday(), response->daysignrewardlist_size());
    // A repeated list reply rebuilds the calendar instead of stacking a second one on top. The
    // frame, button and cells hang under this container and go with it; initView then overwrites
    // every pointer to them, so nothing may use them between the removal and the rebuild.
    if (dayContainer) {
        dayContainer->removeFromParentAndCleanup(true);
        dayContainer = nullptr;
    }
    // Must be set before initView, which dereferences signList without a check.
    signList = std::make_unique<protodata::DaySignListResponse>(*response);
    initView();
}

// The first non-zero amount wins and the rest is ignored: diamond 5 with coin 100 gives the
// "ico_kv_01.png" icon and "x5". Only with all three amounts at zero are the clothing ids read.
SignInScene::DayReward SignInScene::rewardOf(const protodata::DaySignRewardData& day, int gender) {
    if (day.diamond() != 0)
        return {"ico_kv_01.png", "x" + std::to_string(day.diamond())};
    if (day.coin() != 0)
        return {"ico_money_01.png", "x" + std::to_string(day.coin())};
    if (day.stamina() != 0)
        return {"ico_stamina_01.png", "x" + std::to_string(day.stamina())};
    DayReward reward{kDefaultIcon, "x1"};
    if (!day.itemids().empty()) {
        const std::vector<std::string> ids = Tools::getDelimitedVec(day.itemids(), ",");
        if (!ids.empty()) {
            // A lone id serves both genders. With "12,34", gender 1 takes 12 and any other value
            // takes 34; ids after the second are ignored. The size test comes first, so ids[1] is
            // read only when it exists.
            const std::string& id = ids.size() == 1 || gender == 1 ? ids[0] : ids[1];
            const SkeletonDataPro::Clothing clothing =
                SkeletonDataPro::getInstance()->getClotingDataById(std::atoi(id.c_str()), gender);
            // A clothing without an icon keeps the default one, so the cell still has a picture to
            // show.
            if (!clothing.icon.empty())
                reward.icon = clothing.icon;
        }
    }
    return reward;
}

// Builds everything under one container at the window's centre, so that removing that single node
// clears the whole calendar. Needs signList and windowSize to be set.
void SignInScene::initView() {
    const float width = windowSize.width;
    const float height = windowSize.height;
    const std::string font = gameFontFile();
    dayContainer = engine::Node::create();
    dayContainer->setPosition(width / 2, height / 2);
    addChild(dayContainer);
    dayContainer->addChild(SocialUi::sprite(GameManager::getInstance()->getresPath() + "bk_normal.png"));

    frame = SocialUi::scale9("signin_bg.png", kFrameSize);
    dayContainer->addChild(frame);
    engine::Sprite* title = SocialUi::sprite("signin_title.png");
    title->setPosition(kFrameSize.width / 2, kFrameSize.height - 35);
    frame->addChild(title, 10);
    receiveButton = BaseButton::createButton(ButtonType_Scale, "receive.png", "",
                                             [this](engine::Ref* sender) { receiveCall(sender); });
    receiveButton->setPosition(kFrameSize.width / 2, 45);
    frame->addChild(receiveButton, 10);

    // Used both as the count of days signed and as the zero-based index of today. With 3, cells 0
    // to 2 get the past mark and cell 3, numbered 4, is today's. With 28 or more every cell is
    // past and none is today's.
    const int signDay = signList->signday();
    const int gender = UserDB::getInstance()->getUserData()->getGender();
    for (int i = 0; i < kDays; ++i) {
        engine::Sprite* cell = SocialUi::sprite(i == signDay ? "signin_today.png" : "signin_item.png");
        cell->setName(i == signDay ? "signin_today.png" : "signin_item.png");
        // The window height places the rows, not the frame's.
        cell->setPosition(105 + 100 * static_cast<float>(i % kDaysPerRow),
                          height - 215 - 96 * static_cast<float>(i / kDaysPerRow));
        frame->addChild(cell, 10);
        dayCells[i] = cell;
        const engine::Size size = cell->getContentSize();

        engine::Label* number = engine::Label::createWithTTF(std::to_string(i + 1), font, 13);
        number->setTextColor(engine::Color4B(kRed, 255));
        number->setAnchorPoint({0, 0.5f});
        number->setPosition(10, size.height - 20);
        number->setName("day");
        cell->addChild(number, 10);

        if (i < signList->daysignrewardlist_size()) {
            const DayReward reward = rewardOf(signList->daysignrewardlist(i), gender);
            engine::Sprite* icon = SocialUi::sprite(reward.icon);
            icon->setName(reward.icon);
            icon->setPosition(size.width / 2, size.height / 2 + 10);
            icon->setScale(0.5f);
            cell->addChild(icon);
            engine::Label* count = engine::Label::createWithTTF(reward.count, font, 18);
            count->setTextColor(engine::Color4B(kBlack, 255));
            count->setPosition(size.width / 2, 18);
            count->setName("count");
            cell->addChild(count, 10);
        }
        if (i < signDay) {
            engine::Sprite* past = SocialUi::sprite("signin_past.png");
            past->setName("signin_past.png");
            past->setPosition(size.width / 2, size.height / 2);
            cell->addChild(past);
        }
    }
}

// A day outside 0 to 27 gives null instead of reading past the array.
engine::Node* SignInScene::getDayCell(int day) const {
    return day >= 0 && day < kDays ? dayCells[day] : nullptr;
}

// Only sends the claim; nothing on the screen changes until onReductionSignRewardData gets the
// answer.
void SignInScene::receiveCall(engine::Ref* sender) {
    (void)sender;
    HandlerGame::getInstance()->requestSignRewardData();
}

void SignInScene::onReductionSignRewardData(protodata::DaySignRewarResponse* response) {
    // The button stays live, so several claims can be under way at once. Once one answer has led
    // into the game, later ones are dropped here.
    if (!response || enteringGame)
        return;
    // 1: today's reward is granted now; 0: it was taken already (a repeated claim). Either way the day is done and
    // the game goes on; the button claims again on any other state.
    const int state = response->daysignrewardstate();
    if (state != 1 && state != 0) {
        ENGINE_LOGW(kTag, "sign-in claim answered with state %d; the calendar stays", state);
        return;
    }
    if (state == 0)
        ENGINE_LOGI(kTag, "today's sign-in reward was taken already; into the game");
    // Set before the call, so that an answer handled while the game is being entered cannot start
    // it a second time. It is not set back, so a scene enters the game at most once.
    enteringGame = true;
    gotoFirstGame();
}
