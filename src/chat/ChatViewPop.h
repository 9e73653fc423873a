#pragma once
// The chat window: a pop over the home screen with the friend and room list on the left and, on the right, the
// message view of the room or of the chosen friend, or instead the friend search. It always opens on the room.
//
//   Build      create, init (initView), setHomeScene (creates the message view with the room list),
//              setBtnCallBack (the close button's callback, which removes the pop)
//   Buttons    btnCallBack by tag: friend tab 1, room tab 2, close 10, search 11
//   Cells      friendAndRoomCellCallBack
//   Right      createChatRoomScene, removeChatRoomScene, createSearchFriendLayer, removeSearchFriendLayer
//
// While it exists the game state's chat-open flag is set, and the private chat store knows which friend's
// conversation it shows (so that friend's messages are not counted unread). Engine thread only.

#include <functional>

#include "src/ui/BasePop.h"

class BaseButton;
class ChatRoomScene;
class FriendAndRoomLayer;
class HomeScene;
class SearchFriendLayer;

namespace engine {
class Scale9Sprite;
}

class ChatViewPop : public BasePop {
public:
    using ButtonCallback = std::function<void(engine::Ref*)>;

    static constexpr int kFriendTabTag = 1;
    static constexpr int kRoomTabTag = 2;
    static constexpr int kCloseTag = 10;
    static constexpr int kSearchTag = 11;
    static constexpr int kSearchText = 207;
    static constexpr int kRightZ = 10;

    static ChatViewPop* create();
    ~ChatViewPop() override;
    bool init() override;
    void initView();

    void setBtnCallBack(ButtonCallback callback) { buttonCallback = std::move(callback); }
    void setHomeScene(HomeScene* scene);
    void btnCallBack(engine::Ref* sender);
    void friendAndRoomCellCallBack(engine::Ref* sender);

    void createChatRoomScene();
    void removeChatRoomScene();
    void createSearchFriendLayer();
    void removeSearchFriendLayer();

    ChatRoomScene* getChatRoomScene() const { return chatRoom; }
    SearchFriendLayer* getSearchFriendLayer() const { return search; }
    FriendAndRoomLayer* getListLayer() const { return listLayer; }
    BaseButton* getFriendTab() const { return friendTab; }
    BaseButton* getRoomTab() const { return roomTab; }
    int getShownCellIndex() const { return shownCellIndex; }

protected:
    ChatViewPop();

private:
    void initInfoList();
    // Tells the private chat store which friend's conversation shows now (0: none).
    void setShownFriend(int yyuid);

    engine::Node* content = nullptr; // the pop's content node; the nodes below are in its tree
    ButtonCallback buttonCallback;
    BaseButton* friendTab = nullptr;
    BaseButton* roomTab = nullptr;
    engine::Scale9Sprite* leftPanel = nullptr;
    engine::Scale9Sprite* rightPanel = nullptr;
    FriendAndRoomLayer* listLayer = nullptr;
    ChatRoomScene* chatRoom = nullptr;
    SearchFriendLayer* search = nullptr;
    HomeScene* homeScene = nullptr; // not owned
    int shownCellIndex = 0;
};
