/*
 * Runs the contest view as a loop between buttons, requests and replies. List replies fill the
 * page cache, and updateView copies one cached page into the fixed row of cards. The arrows and
 * the own-rank button go through showOrRequest, which either shows a page at once or leaves the
 * view as it is until the reply arrives. Joining and voting share one request and one reply type,
 * so joinState marks a pending join and decides how the next vote reply is read.
 */
#include "src/social/FashionWeekScene.h"

#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/social/FashionWeekPeople.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"

using engine::Ref;

namespace {
const char* const kTag = "FashionWeekScene";

// Gives 0 for a null sender or one that is no node; the buttons here are tagged from 1, so 0
// matches none of them.
int tagOf(Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : 0;
}

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}
} // namespace

FashionWeekScene* FashionWeekScene::create() {
    return engine::createWithInit(new FashionWeekScene);
}

FashionWeekScene* FashionWeekScene::createGameScene() {
    return inNewScene(create());
}

// Page 1 is asked for before init() has built the view. The reply handler writes to themeLabel and
// the cards, so init() must have run by the time the reply is delivered.
FashionWeekScene::FashionWeekScene() {
    HandlerGame* handler = HandlerGame::getInstance();
    handler->registerListener(this);
    handler->requestFashionWeekList(1);
}

FashionWeekScene::~FashionWeekScene() {
    // The command client holds a plain pointer to this listener, so it has to be taken back before
    // the scene is gone.
    HandlerGame::getInstance()->releaseListener(this);
}

bool FashionWeekScene::init() {
    if (!GameScene::init())
        return false;
    initView();
    return true;
}

void FashionWeekScene::initView() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* root = engine::Node::create();
    // The root sits at the window's centre and carries the window scale; everything below it is
    // placed in the background's own coordinates.
    root->setPosition(win.width / 2, win.height / 2);
    root->setScale(GameManager::getInstance()->getWinScale());
    addChild(root);
    engine::Sprite* background = SocialUi::sprite("bk_fashionweek.png");
    root->addChild(background);
    engine::Sprite* front = SocialUi::sprite("bk_fashionweek2.png");
    front->setAnchorPoint(engine::Vec2(0, 0));
    background->addChild(front, 10);
    const float w = background->getContentSize().width;
    const float h = background->getContentSize().height;

    BaseButton* close = BaseButton::createButton(ButtonType_Scale, "btn_close.png", "",
                                                 [this](Ref* sender) { onCloseBtnClick(sender); });
    close->setPosition(w - 50, h - 50);
    background->addChild(close, 10);

    themeLabel = engine::Label::createWithTTF("服装主题", gameFontFile(), 32);
    const engine::Color4B gold(241, 231, 107, 255);
    themeLabel->setTextColor(gold);
    themeLabel->enableOutline(gold, 1);
    themeLabel->setPosition(95, h - 40);
    background->addChild(themeLabel, 10);

    const char* const events[] = {"fashion_btn1.png", "fashion_btn2.png", "fashion_btn3.png"};
    for (int i = 0; i < 3; ++i) {
        BaseButton* button = BaseButton::createButton(ButtonType_Scale, events[i], "",
                                                      [this](Ref* sender) { onBtnClick_Event(sender); });
        button->setTag(i + 1);
        // The buttons stack downwards at y 230, 150 and 70, for tags 1, 2 and 3.
        button->setPosition(w - 110, 230.0f - 80.0f * static_cast<float>(i));
        background->addChild(button, 10);
    }
    for (int i = 0; i < 2; ++i) {
        BaseButton* arrow = BaseButton::createButton(ButtonType_Scale, "fashion_btn0.png", "",
                                                     [this](Ref* sender) { onBtnClick_Left_Right(sender); });
        arrow->setTag(i + 1);
        // Both arrows use the same picture; the right one is mirrored.
        if (i == 1)
            arrow->setScaleX(-1);
        arrow->setPosition(i == 0 ? 73 : w - 73, h / 2 + 95);
        background->addChild(arrow, 10);
    }
    for (int i = 0; i < kCards; ++i) {
        FashionWeekPeople* card = FashionWeekPeople::create();
        // The number belongs to the slot, not to a contestant: onBtnClick_Vote later uses it as
        // the position within the page on show.
        card->setBtnVote(i + 1, [this](Ref* sender) { onBtnClick_Vote(sender); });
        card->setPosition(200.0f + 300.0f * static_cast<float>(i), 65);
        background->addChild(card, 5);
        cards[static_cast<size_t>(i)] = card;
    }
}

// ---- replies -------------------------------------------------------------------------------------------

void FashionWeekScene::onFashionWeekListResp(protodata::FashionWeekListResponse* response) {
    if (!response)
        return;
    if (response->pagenum() == 1) {
        pageTotal = response->pagetotal();
        themeLabel->setString(response->fashiontheme());
        joinState = response->fashionweekvotesjoin();
        ownRank = response->fashionweekrank();
        votesLeft = response->lastfashionweekvotes();
    }
    // emplace leaves an existing entry alone, so a second reply for a page changes nothing in the
    // cache. Two quick taps on an arrow may ask for the same page twice without harm.
    pages.emplace(response->pagenum(), std::vector<protodata::PlayerDataPro>(response->temporarytaskplayer().begin(),
                                                                             response->temporarytaskplayer().end()));
    updateView(response->pagenum());
}

void FashionWeekScene::onFashionWeekVoteResp(protodata::FashionWeekVoteResponse* response) {
    // A missing response counts as a failure, for a join as for a vote.
    const bool done = response && response->issuccess() == 1;
    if (joinState == kJoinPending) {
        // A failed join goes back to 0, which lets the join button send again.
        joinState = done ? kJoined : 0;
        showAlert("", text(done ? kJoinDoneText : kJoinFailedText), nullptr, 1, true);
        return;
    }
    if (done) {
        showDialog(text(kVoteDoneText));
        // The count is kept locally between replies; the next page 1 reply overwrites it with the
        // server's number.
        --votesLeft;
    } else {
        showAlert("", text(kVoteFailedText), nullptr, 1, true);
    }
}

// ---- pages ---------------------------------------------------------------------------------------------

void FashionWeekScene::updateView(int page) {
    const auto entry = pages.find(page);
    if (entry == pages.end()) {
        ENGINE_LOGW(kTag, "error: FashionWeekScene::updateView  !!!!!!");
        return;
    }
    curPage = page;
    // All cards are hidden first so that a short page leaves no contestant of the previous page
    // behind: with two entries the third card stays hidden.
    for (FashionWeekPeople* card : cards)
        card->setVisible(false);
    const std::vector<protodata::PlayerDataPro>& entries = entry->second;
    for (size_t i = 0; i < entries.size() && i < cards.size(); ++i) {
        cards[i]->setVisible(true);
        cards[i]->setInfo(entries[i]);
        // Badges appear on page 1 alone, the page that holds ranks 1 to 3.
        cards[i]->setShow123(page == 1);
    }
}

// For a page not yet cached, curPage stays unchanged until onFashionWeekListResp stores and shows
// it.
void FashionWeekScene::showOrRequest(int page) {
    if (pages.count(page))
        updateView(page);
    else
        HandlerGame::getInstance()->requestFashionWeekList(page);
}

// ---- buttons -------------------------------------------------------------------------------------------

void FashionWeekScene::onBtnClick_Left_Right(Ref* sender) {
    const int tag = tagOf(sender);
    // Paging stops at both ends. pageTotal starts at 1, so the right arrow does nothing until the
    // first reply has brought the real total.
    if (tag == 1 && curPage >= 2)
        showOrRequest(curPage - 1);
    else if (tag == 2 && curPage < pageTotal)
        showOrRequest(curPage + 1);
}

void FashionWeekScene::onBtnClick_Event(Ref* sender) {
    switch (tagOf(sender)) {
    case 1:
        if (joinState == 0)
            showAlert("", text(kNotJoinedText), nullptr, 1, true);
        else if (ownRank >= 1)
            showOrRequest((ownRank + kCards - 1) / kCards);
        break;
    case 2:
        voteMode = !voteMode;
        // Hidden cards are switched too, and updateView never touches the vote buttons, so the
        // mode survives paging.
        for (FashionWeekPeople* card : cards)
            card->setVote(voteMode);
        break;
    case 3:
        // A pending join is -1 and also lands here, so a second tap before the reply sends
        // nothing.
        if (joinState != 0) {
            showDialog(text(kAlreadyJoinedText));
            break;
        }
        // Marked before the request goes out, so that the reply finds the join pending and is not
        // taken for a vote.
        joinState = kJoinPending;
        HandlerGame::getInstance()->requestFashionWeekVote(1, 0);
        break;
    default:
        break;
    }
}

void FashionWeekScene::onBtnClick_Vote(Ref* sender) {
    const int number = tagOf(sender);
    if (votesLeft < 1) {
        showAlert("", text(kNoVotesText), nullptr, 1, true);
        return;
    }
    const auto entry = pages.find(curPage);
    // The number is 1-based and must lie within the cached page: card 2 stands for entry 1, and a
    // number past a short page's end is ignored.
    if (entry == pages.end() || number < 1 || static_cast<size_t>(number) > entry->second.size())
        return;
    // The first argument tells the request kinds apart: 2 votes for the given uid, while 1 with
    // uid 0 joins.
    HandlerGame::getInstance()->requestFashionWeekVote(2, entry->second[static_cast<size_t>(number - 1)].uid());
}

void FashionWeekScene::onCloseBtnClick(Ref* sender) {
    (void)sender;
    GameManager* manager = GameManager::getInstance();
    manager->gotoLocation(manager->getCurVisitOtherPeopleApartment() ? 3 : 2, -1, manager->getpointerTaskType(), false,
                          0, 0);
}
