#pragma once
// The message view of the chat window (a layer, despite its name): a scrolling stack of message cells, oldest at
// the top and newest at the bottom, over an input bar with a text/voice switch, a text field and its send button,
// and a hold-to-talk button in voice mode. It shows the conversation the window hands it and the new messages of
// the current channel the chat service tells it.
//
//   Build      create, init (initView), setHomeScene
//   Showing    setChatInfoVec, removeInfoList, refreshInfoLayer, getInfoContentAllHeight, managerInfoMap
//   Sending    btnClick ("sendMsg", "switchoverInput"), detectionOfIllegalCharacters
//   Talking    getBtnInputVoiceRect, onTouchBegan/Moved/Ended, updateTime
//   Chat       onReceiveNewMsgInfo, onReceiveHistoryMsgInfo, onSendMsgFailed
//
// Texts sent from the field wait in order for their echoes (an own echo shows the text as typed); a text the
// library refused goes back into the field. Registered with the chat service from construction to destruction;
// the two playing animations' files are loaded for the same span. Engine thread only.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/scene/Layer.h"
#include "src/chat/ChatMsgInfo.h"
#include "src/chat/ManagerChat.h"

namespace engine {
class EditBox;
class Scale9Sprite;
class ScrollView;
class Sprite;
} // namespace engine

class BaseButton;
class HomeScene;
class InfoCell;

class ChatRoomScene : public engine::Layer, public ManagerChat::ChatInfoListener {
public:
    static constexpr int kNoFriendText = 221;
    static constexpr int kIllegalText = 54;
    static constexpr int kEmptyText = 55;
    // 0.1 s ticks before a press starts recording.
    static constexpr int kRecordTicks = 5;
    static constexpr float kCellGap = 10;

    static ChatRoomScene* create();
    ~ChatRoomScene() override;
    bool init() override;

    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    // Replaces the shown conversation (newest first in `list`, shown at the bottom).
    void setChatInfoVec(const std::vector<ChatMsgInfo>& list);
    void removeInfoList();
    void refreshInfoLayer();
    float getInfoContentAllHeight() const;
    // A bounded append to the cell map (nothing calls it: in use the map is not bounded).
    void managerInfoMap(InfoCell* cell, int limit);

    void btnClick(engine::Ref* sender);
    // True when the text holds a mask word (a plain, case-sensitive substring; empty words are skipped).
    bool detectionOfIllegalCharacters(const std::string& text) const;
    engine::Rect getBtnInputVoiceRect() const;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void updateTime(float dt);

    void onReceiveNewMsgInfo(ChatMsgInfo info, int own) override;
    void onReceiveHistoryMsgInfo(std::vector<ChatMsgInfo> list) override;
    void onSendMsgFailed(ChatMsgInfo info, ChatSourceType source) override;

    // ---- reading ----
    const std::map<int, InfoCell*>& getCellMap() const { return cellMap; }
    const std::vector<ChatMsgInfo>& getHeldList() const { return heldList; }
    const std::deque<std::string>& getPendingTexts() const { return pendingTexts; }
    bool isVoiceMode() const { return voiceMode; }
    engine::ScrollView* getScrollView() const { return scrollView; }
    engine::Layer* getContentLayer() const { return contentLayer; }
    engine::EditBox* getEditBox() const { return editBox; }
    BaseButton* getSwitchButton() const { return switchButton; }
    BaseButton* getSendButton() const { return sendButton; }
    engine::Scale9Sprite* getFieldBackground() const { return fieldBackground; }
    engine::Scale9Sprite* getHoldButton() const { return holdButton; }
    engine::Sprite* getRecordIndicator() const { return recordIndicator; }
    // The content layer's size after a reset.
    engine::Size getResetContentSize() const;

protected:
    ChatRoomScene();

private:
    void initView();
    void addCell(const ChatMsgInfo& info, int own, int position);
    // Holds the list and shows it, its first message at the bottom.
    void fillList(const std::vector<ChatMsgInfo>& list);
    void warn(int textId);
    void sendText();
    void switchInput();
    static bool isPrivate() { return ManagerChat::getInstance()->getCurChatSourceType() == ChatSource_Private; }

    std::vector<ChatMsgInfo> heldList;
    std::map<int, InfoCell*> cellMap; // the cells are children of the content layer
    std::deque<std::string> pendingTexts;
    int inputMode = 0; // 0 text, 1 voice
    bool voiceMode = false;
    int holdTicks = 0;
    HomeScene* homeScene = nullptr; // not owned
    engine::Size windowSize;
    engine::Node* inputBar = nullptr; // nodes below are children, owned by the tree
    engine::ScrollView* scrollView = nullptr;
    engine::Layer* contentLayer = nullptr;
    engine::EditBox* editBox = nullptr;
    BaseButton* switchButton = nullptr;
    BaseButton* sendButton = nullptr;
    engine::Scale9Sprite* fieldBackground = nullptr;
    engine::Scale9Sprite* holdButton = nullptr;
    engine::Sprite* recordIndicator = nullptr;
};
