#pragma once
// The left list of the chat window: the one world-room entry, or the player's friends with their unread marks.
// A touched cell becomes the selected one (and in friend mode the chosen friend, also of the private chat store);
// the window hears of it through the cell callback. While the friend list shows, a message of a friend who is not
// the chosen one puts the new-message icon on that friend's cell.
//
//   Build      create, init, initView, setBtnCallBack
//   Modes      setRoomListData, setFriendListData (reload, or build the table anew)
//   Table      numberOfCellsInTableView, tableCellSizeForIndex, tableCellAtIndex, createTableCellRoom,
//              createTableCell, tableCellTouched, scrollViewDidScroll
//   Chat       onReceiveNewMsgInfo
//
// Cell tags: the content node carries the index; its background 1, the new-message icon 5, the friend icon 6.
// A chat listener from construction to destruction. Engine thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"
#include "src/chat/ManagerChat.h"

namespace protodata {
class PlayerDataPro;
}

class FriendAndRoomLayer : public engine::Layer,
                           public engine::TableViewDataSource,
                           public engine::TableViewDelegate,
                           public ManagerChat::ChatInfoListener {
public:
    using CellCallback = std::function<void(engine::Ref*)>;
    using Friend = std::shared_ptr<protodata::PlayerDataPro>;

    static constexpr int kBackgroundTag = 1;
    static constexpr int kNewInfoTag = 5;
    static constexpr int kFriendInfoTag = 6;
    static constexpr int kRoomTitleText = 206;

    static FriendAndRoomLayer* create();
    ~FriendAndRoomLayer() override;
    bool init() override;
    void initView();
    void setBtnCallBack(CellCallback callback) { cellCallback = std::move(callback); }

    void setRoomListData(bool reload);
    void setFriendListData(bool reload);

    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* createTableCellRoom(int idx);
    engine::TableViewCell* createTableCell(int idx);
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override { (void)view; }

    void onReceiveNewMsgInfo(ChatMsgInfo info, int own) override;

    Friend getCurPlayerData() const { return chosen; }
    void setCurPlayerData(Friend record) { chosen = std::move(record); }
    bool isRoomMode() const { return roomMode; }
    int getSelectedIndex() const { return selectedIndex; }
    engine::TableView* getTable() const { return table; }
    const std::vector<Friend>& getFriendList() const { return friendList; }

protected:
    FriendAndRoomLayer();

private:
    // Gives a cell the selected or the plain background.
    static void setCellSelected(engine::TableViewCell* cell, bool selected);
    static void showNewInfo(engine::TableViewCell* cell, bool unread);
    engine::TableViewCell* makeCell(int idx);
    void refresh(bool reload);

    std::vector<Friend> friendList;
    bool roomMode = true;
    int selectedIndex = 0;
    engine::Node* tableHolder = nullptr; // a child
    engine::TableView* table = nullptr;  // a child of the holder
    CellCallback cellCallback;
    Friend chosen;
};
