#pragma once
// The feed pop-up in the lower right of the home screen: when a post about the player is due, a small title
// bubble rises and fades in (0 to 0.5 s), the post bubble follows (0.7 to 1.2 s) with the author's avatar,
// name, account, text and fans change, and the reply buttons unfold below it (1.4 s). The reply marks the
// post read and adds its fans (FeedDB), lets the lead figure react when a home scene was given, queues the
// next due post, and the pop-up rises away and hands itself, named "move", to its owner to be removed.
//
//     FeedUpWidget* feed = FeedUpWidget::create();   // shows FeedDB's current notice
//     feed->initData(ownerCallback); feed->setBottomBar(bar);
//     home->addChild(feed, 6); feed->setPosition(winWidth, 10);
//
// Index: set-up (create, init, initView, initData, setBottomBar, setHomeScene) · entrance (move01End,
//        move02End) · replies (createBtnList, unfoldListBtnAction, createBtnDropDownAction, packUpListBtnAction,
//        createBtnUpwardPullAction, btnClickHandle) · exit (gotoWeiboPop, moveOut, removeEnd)
//
// While shown it swallows every touch but those of its reply buttons. The notice is borrowed from FeedDB,
// the bars and scene are not owned; the widgets are children. Engine thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/core/Size.h"
#include "engine/scene/Layer.h"
#include "src/ui/MyActionManager.h"

namespace engine {
class CallFuncN;
class Scale9Sprite;
} // namespace engine

class BaseButton;
class BottomBar;
class HomeScene;
class NoticeData;

class FeedUpWidget : public engine::Layer {
public:
    using Callback = std::function<void(engine::Ref*)>;
    static constexpr int kTitleText = 92;
    static constexpr size_t kNameBytes = 15;
    static constexpr const char* kMoveName = "move";
    static constexpr const char* kNoReplyText = "Feed data content is null";

    static FeedUpWidget* create();
    ~FeedUpWidget() override;
    // The layer, then `initView`.
    bool init() override;
    // Builds the pop-up for the current notice and starts its entrance.
    void initView();
    // The owner's callback, which removes the widget when it is handed it named "move".
    void initData(Callback callback);
    void setBottomBar(BottomBar* bar) { bottomBar = bar; }
    void setHomeScene(HomeScene* scene) { homeScene = scene; }

    virtual std::vector<std::string> getM_talkBtns() const { return M_talkBtns; }
    virtual void setM_talkBtns(std::vector<std::string> texts) { M_talkBtns = std::move(texts); }
    virtual Callback getM_Callback() const { return M_Callback; }
    virtual void setM_Callback(Callback callback) { M_Callback = std::move(callback); }

    // ---- entrance -------------------------------------------------------------------------------
    void move01End();
    void move02End();

    // ---- replies --------------------------------------------------------------------------------
    // One reply button per text under the post (the last text tagged 1), then their unfolding.
    void createBtnList(std::vector<std::string> texts);
    void unfoldListBtnAction(std::vector<BaseButton*> buttons);
    // Button `index` drops `distance` per place along a 0.2 s bezier (kept for the pull-back), then `done`.
    engine::FiniteTimeAction* createBtnDropDownAction(int index, float distance, _btnFront front,
                                                      engine::CallFuncN* done);
    // Pulls every unfolded button back; nothing calls it.
    void packUpListBtnAction();
    engine::FiniteTimeAction* createBtnUpwardPullAction(int index, engine::CallFuncN* done);
    void packUpListBtnEndCallback(engine::Ref* sender) { (void)sender; }
    // The reply: the post read, its fans added, the lead's reaction, the next post queued (tag 1) or the
    // rankings after 0.5 s (any other tag); then the exit.
    virtual void btnClickHandle(engine::Ref* sender);

    // ---- exit -----------------------------------------------------------------------------------
    // The bottom bar's rankings pop; nothing without a bottom bar.
    void gotoWeiboPop();
    void moveOut();
    void removeEnd();

    // An author or account name as shown: cut to its first whole characters within 15 bytes and "..." when
    // it has 16 bytes or more.
    static std::string shortName(const std::string& name);
    // The post's avatar frame: "ico_head.png" for "logo_0_0.png", "logo_2_1002.png" when the frame is missing.
    static std::string avatarFrame(const std::string& picture);
    // The fans line for a change of `fans`; empty for 0.
    static std::string fansText(int fans);

    // ---- readers --------------------------------------------------------------------------------
    engine::Node* getRootNode() const { return rootNode; }
    engine::Scale9Sprite* getPostBubble() const { return postBubble; }
    engine::Scale9Sprite* getTitleBubble() const { return titleBubble; }
    const std::vector<BaseButton*>& getListBtns() const { return listBtns; }
    const engine::Size& getPostSize() const { return postSize; }
    float getRiseDistance() const { return riseDistance; }
    const NoticeData* getNoticeData() const { return noticeData; }

protected:
    FeedUpWidget() = default;

private:
    std::vector<std::string> M_talkBtns;
    Callback M_Callback;
    engine::Node* rootNode = nullptr;
    engine::Scale9Sprite* postBubble = nullptr;
    engine::Size postSize;
    engine::Size listBtnSize;
    engine::Scale9Sprite* titleBubble = nullptr;
    std::vector<BaseButton*> listBtns; // children of the root until the exit removes them
    float riseDistance = 0;
    BottomBar* bottomBar = nullptr;   // not owned
    NoticeData* noticeData = nullptr; // borrowed from FeedDB
    std::vector<engine::BezierConfig> bezierConfigs;
    HomeScene* homeScene = nullptr; // not owned
};
