#pragma once
// The top bar, as far as the wardrobe, the shops and the chat use it: made with `create`, its right-edge widgets
// shown or hidden with `hideRankingFans`, the offers button's action (`callSalesShop`), and the chat button with
// its unread mark, the chat window it opens (`createChatViewPop`) and the close callback it hands that window
// (`btnCallBack`). As the private chat store's unread listener it registers in its constructor, releases in its
// destructor, and redraws the mark from `onUnReadInfo`. The gauges, the player panel and the other buttons come
// with the home screen. Engine thread only.

#include "engine/scene/Node.h"
#include "src/chat/ManagerFriendChat.h"

namespace engine {
class Sprite;
}

class BaseButton;
class ChatViewPop;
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

    // Opens the chat window on the home scene when none is open.
    void createChatViewPop();
    // The chat window's close: removes the pop, forgets it and redraws the unread mark.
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
};
