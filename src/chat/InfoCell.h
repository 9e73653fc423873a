#pragma once
// One message of the message view: the sender's head, name and time, a bubble sized to the text by the fixed text
// metric, and for a voice message its icon and playing animation. A tap on a voice bubble plays the clip (or stops
// the one playing and plays this one when the library reports its end); a tap on the head asks for the sender's
// record and opens the player card when its reply comes; a head held 3 s or more shows the sender's role id.
//
//   Build     create, setHomeScene, setData (fixes the head image and builds), getCellHeight
//   Touch     getMsgBgRect, getHeadRect, updateCaluteTimes
//   Voice     createPlayVoiceAction, playVoice, onPlayVoiceEnd
//   Card      onPlayerInfo (only the reply for the uid this cell asked)
//
// Listens to the chat service and the command client from construction to destruction. Another player's voice
// plays only from an address (another client's local path means nothing here). Engine thread only.

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"
#include "src/chat/ChatMsgInfo.h"
#include "src/chat/ManagerChat.h"
#include "src/net/HandlerGame.h"

namespace engine {
class Armature;
class Event;
class Label;
class Scale9Sprite;
class Sprite;
class Touch;
} // namespace engine

class HomeScene;

enum InfoType {
    InfoType_Other = 0, // another player's message
    InfoType_Own = 1,   // the player's own
};

class InfoCell : public engine::Node, public ManagerChat::ChatInfoListener, public HandlerGame::Listener {
public:
    static constexpr int kHeadCount = 12;
    static constexpr int kLongPressSeconds = 3;
    static constexpr int kIdLabelZ = 100;

    static InfoCell* create();
    ~InfoCell() override;
    bool init() override;

    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    // Stores the message and its type and builds the cell; an own cell shows the player's role id as its head.
    void setData(const ChatMsgInfo& info, InfoType type);
    // "chat_head_%03d.png" of a role id text: its leading number mod 12 (never negative) + 1; no number: 001.
    static std::string headImageOf(const std::string& ext1);
    // The player id a head tap asks for: the leading number of the part before the first "-"; 0 for none.
    static int playerIdOf(const std::string& ext1);

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onPlayVoiceEnd() override;
    void onPlayerInfo(protodata::PlayerInfoResponse* response) override;
    virtual float getCellHeight() const { return cellHeight; }
    virtual void setCellHeight(float height) { cellHeight = height; }

    // The bubble's rectangle in its space around its anchor; the head's around its anchor.
    engine::Rect getMsgBgRect() const;
    engine::Rect getHeadRect() const;
    void updateCaluteTimes(float dt);
    void createPlayVoiceAction();
    void playVoice(float dt);

    // ---- reading ----
    const ChatMsgInfo& getInfo() const { return m_Info; }
    InfoType getInfoType() const { return infoType; }
    const std::string& getHeadImage() const { return headImage; }
    engine::Node* getContentNode() const { return contentNode; }
    engine::Sprite* getHead() const { return head; }
    engine::Label* getNameLabel() const { return nameLabel; }
    engine::Label* getTimeLabel() const { return timeLabel; }
    engine::Label* getIdLabel() const { return idLabel; }
    engine::Scale9Sprite* getBubble() const { return bubble; }
    engine::Label* getTextLabel() const { return textLabel; }
    engine::Sprite* getVoiceIcon() const { return voiceIcon; }
    engine::Armature* getPlayingAnimation() const { return playing; }
    engine::Size getBubbleSize() const { return engine::Size(bubbleWidth, bubbleHeight); }
    int getAwaitingCardUid() const { return awaitingUid; }
    bool getReplay() const { return replay; }

protected:
    InfoCell();

private:
    void iniData(const char* headImageName);
    bool isVoice() const { return m_Info.type == InfoContent_Voice; }
    // The clip this cell may play: its reference, when it is one this device can play.
    bool canPlay() const;

    ChatMsgInfo m_Info;
    InfoType infoType = InfoType_Other;
    std::string headImage;
    float cellHeight = 0;
    bool bubblePressed = false;
    bool headPressed = false;
    int longPressCount = 0;
    bool replay = false;
    int awaitingUid = 0; // the player record asked for (awaiting the card), 0 for none
    engine::Vec2 voiceIconPosition;
    engine::Size voiceIconSize;
    float bubbleWidth = 0;
    float bubbleHeight = 0;
    engine::Armature* playing = nullptr; // a child of the content node while it plays
    HomeScene* homeScene = nullptr;      // not owned
    engine::Node* contentNode = nullptr; // children, owned by the tree
    engine::Sprite* head = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Label* timeLabel = nullptr;
    engine::Label* idLabel = nullptr;
    engine::Scale9Sprite* bubble = nullptr;
    engine::Label* textLabel = nullptr;
    engine::Sprite* voiceIcon = nullptr;
};
