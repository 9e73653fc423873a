#pragma once
// The fashion week: a full-screen contest scene. The player joins, pages through the contestants three at a
// time (pages cached by number, never replaced), votes while votes remain and jumps to the page of the own
// rank. Page 1's reply also brings the theme, the join state, the own rank and the votes left. Nothing in
// the game opens it: `createGameScene`, then run its scene.
//
//   Set-up     create, createGameScene, init (builds the view; construction asks for page 1)
//   Replies    onFashionWeekListResp, onFashionWeekVoteResp
//   Buttons    onCloseBtnClick, onBtnClick_Event (1 own rank, 2 vote mode, 3 join), onBtnClick_Left_Right
//              (1 previous, 2 next), onBtnClick_Vote (the card's number)
//   Pages      updateView
//
// Listens to the command client from construction to destruction. Engine thread only.

#include <array>
#include <map>
#include <vector>

#include "proto/base.data.pb.h"
#include "src/net/HandlerGame.h"
#include "src/ui/GameScene.h"

namespace engine {
class Label;
}

class FashionWeekPeople;

class FashionWeekScene : public GameScene, public HandlerGame::Listener {
public:
    static constexpr int kCards = 3;
    static constexpr int kJoinPending = -1;
    static constexpr int kJoined = 2;
    static constexpr int kNotJoinedText = 228;
    static constexpr int kAlreadyJoinedText = 229;
    static constexpr int kNoVotesText = 230;
    static constexpr int kJoinDoneText = 231;
    static constexpr int kJoinFailedText = 232;
    static constexpr int kVoteDoneText = 233;
    static constexpr int kVoteFailedText = 234;

    static FashionWeekScene* create();
    // A new contest inside a new engine scene (getScene()).
    static FashionWeekScene* createGameScene();
    ~FashionWeekScene() override;
    bool init() override;

    void onFashionWeekListResp(protodata::FashionWeekListResponse* response) override;
    void onFashionWeekVoteResp(protodata::FashionWeekVoteResponse* response) override;

    void onCloseBtnClick(engine::Ref* sender);
    void onBtnClick_Event(engine::Ref* sender);
    void onBtnClick_Left_Right(engine::Ref* sender);
    void onBtnClick_Vote(engine::Ref* sender);
    // Shows a cached page (logged and ignored when it is not cached).
    void updateView(int page);

    // ---- state, for tests ----------------------------------------------------------------------------
    int getPageTotal() const { return pageTotal; }
    int getCurPage() const { return curPage; }
    int getJoinState() const { return joinState; }
    int getOwnRank() const { return ownRank; }
    int getVotesLeft() const { return votesLeft; }
    bool getVoteMode() const { return voteMode; }
    engine::Label* getThemeLabel() const { return themeLabel; }
    FashionWeekPeople* getCard(int index) const { return cards[static_cast<size_t>(index)]; }
    const std::map<int, std::vector<protodata::PlayerDataPro>>& getPages() const { return pages; }

protected:
    FashionWeekScene();

private:
    void initView();
    // Shows `page` when cached, else asks for it.
    void showOrRequest(int page);

    engine::Label* themeLabel = nullptr;
    int pageTotal = 1;
    int curPage = 1;
    int joinState = 0;
    int ownRank = 0;
    int votesLeft = 0;
    std::map<int, std::vector<protodata::PlayerDataPro>> pages;
    std::array<FashionWeekPeople*, kCards> cards{};
    bool voteMode = false;
};
