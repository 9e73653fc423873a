#pragma once
// The top bar, as far as the wardrobe, the shops, the chat and the activities use it: made with `create`, its
// right-edge widgets shown or hidden with `hideRankingFans`, the offers button's action (`callSalesShop`), the
// chat button with its unread mark and the chat window it opens (`createChatViewPop`), the activities pop it
// opens and keeps (`createActivitiyPop`), and the close callback it hands both (`btnCallBack`). As the private
// chat store's unread listener it registers in its constructor, releases in its destructor, and redraws the
// mark from `onUnReadInfo`. The gauges, the player panel and the other buttons come with the home screen.
// Engine thread only.

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "src/chat/ManagerFriendChat.h"

namespace engine {
class Sprite;
}

class BaseButton;
class ChatViewPop;
class DailyActivitiesPop;
class HomeScene;

class TopBar : public engine::Node, public ManagerFriendChat::ChatUnReadInfoListener {
public:
    static constexpr int kChatButtonTag = 30;

    static TopBar* create();
    ~TopBar() override;
    bool init() override;

    virtual HomeScene* gethomeScene() const { return homeScene; }
    virtual void sethomeScene(HomeScene* scene) { homeScene = scene; }

    // Shows (true) or hides (false) the ranking and fans widgets and the offers button.
    void hideRankingFans(bool visible) { rankingFansVisible = visible; }
    bool getRankingFansVisible() const { return rankingFansVisible; }
    // Opens the offer packs on the bar's scene, with the bar's home scene.
    void callSalesShop(engine::Ref* sender);
    // Opens the daily activities pop on the home scene unless the bar holds one already.
    void createActivitiyPop();
    // The open activities pop, or null.
    DailyActivitiesPop* getActivityPop() const { return activityPop.get(); }

    // Opens the chat window on the home scene when none is open.
    void createChatViewPop();
    // The close callback of both pops: removes the sender's pop and forgets it; for the chat window (any sender
    // outside the activities pop) it also redraws the unread mark.
    void btnCallBack(engine::Ref* sender);
    // 1: some friend has unread messages.
    void onUnReadInfo(int unread) override;

    ChatViewPop* getChatViewPop() const { return chatPop; }
    BaseButton* getChatButton() const { return chatButton; }
    bool isUnreadMarkShown() const;

protected:
    TopBar();

private:
    HomeScene* homeScene = nullptr; // not owned
    bool rankingFansVisible = true;
    BaseButton* chatButton = nullptr;     // a child
    engine::Sprite* unreadMark = nullptr; // a child of the button
    ChatViewPop* chatPop = nullptr;       // on the home scene while open
    engine::RefPtr<DailyActivitiesPop> activityPop;
};
