#pragma once
// The private chat store: every private conversation of the run keyed by the friend's IM user id (newest
// first), the unread state per friend, the friend the chat window has chosen, private sends, offline fetches
// and read confirmations, and the one unread listener (the top bar's chat mark). Commands go through the
// voice/IM library; results come through the chat service's closures (ManagerChat).
//
//   Instance     getInstance, getExisting
//   Friend       setCurPlayerData, getCurPlayerData, getCurChatYYUid, setCurChatYYUid, getCurChatP2PMsgVec,
//                setShownChatYYUid (the conversation the window shows, 0 for none)
//   Send         sendMsgInfo, sendMsgVoiceInfo, cloudMsgResq, affirmReceiveInfo, affirmInfoByYYUID
//   Filing       newChatMsgInfo (live), addChatMsgInfo (offline)
//   Unread       setP2PChatIsRead, setP2PInfoStatue, getHaveUnReadNews, getPlayerInfoUnReadNum, getUnReadInfo
//   Listener     registerUnReadInfoListener, releaseUnReadInfoListener, distributeChatUnReadInfoListener
//   Room tag     getCurService
//
// A received private message counts as unread once, under its partner, unless the window shows that friend's
// conversation; the player's own echoes never count. Engine thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/chat/ChatMsgInfo.h"
#include "src/chat/UnReadChatMsgInfo.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class PlayerDataPro;
}

struct SendVoiceInfo;

class ManagerFriendChat {
public:
    // The top bar's mark on the chat button.
    class ChatUnReadInfoListener {
    public:
        virtual ~ChatUnReadInfoListener() = default;
        // 1 when some friend has unread messages, else 0.
        virtual void onUnReadInfo(int unread) = 0;
    };

    static constexpr const char* kP2PSource = "P2P";
    // Messages asked for in one offline fetch.
    static constexpr int kOfflineCount = 15;

    static ManagerFriendChat* getInstance();
    static ManagerFriendChat* getExisting();
    ~ManagerFriendChat();
    ManagerFriendChat(const ManagerFriendChat&) = delete;
    ManagerFriendChat& operator=(const ManagerFriendChat&) = delete;
    bool init() { return true; }

    // ---- listener ----
    // Sets the one listener (a second replaces the first).
    void registerUnReadInfoListener(ChatUnReadInfoListener* listener) { unreadListener = listener; }
    // Clears the slot only while it holds `listener`: a bar that goes after another took the slot leaves it.
    void releaseUnReadInfoListener(ChatUnReadInfoListener* listener);
    ChatUnReadInfoListener* getUnReadInfoListener() const { return unreadListener; }
    void distributeChatUnReadInfoListener();

    // ---- the chosen friend ----
    // Also sets the current friend id to the record's IM user id (0 for none).
    void setCurPlayerData(std::shared_ptr<protodata::PlayerDataPro> record);
    protodata::PlayerDataPro* getCurPlayerData() const { return curPlayer.get(); }
    int getCurChatYYUid() const { return curChatYYUid; }
    void setCurChatYYUid(int id) { curChatYYUid = id; }
    // A copy of the chosen friend's conversation, newest first; empty without a chosen friend.
    std::vector<ChatMsgInfo> getCurChatP2PMsgVec();
    // The friend whose conversation the chat window shows now (0: none). Messages of that friend are not unread.
    void setShownChatYYUid(int id) { shownChatYYUid = id; }
    int getShownChatYYUid() const { return shownChatYYUid; }

    // ---- sending ----
    // A private text to the chosen friend; true when the library accepted it.
    bool sendMsgInfo(const std::string& text);
    // A recognised clip to the chosen friend (the chat service has built the own message).
    bool sendMsgVoiceInfo(SendVoiceInfo* clip);
    // Fetches the friend's stored messages.
    void cloudMsgResq(int yyuid, const std::string& source);
    void affirmReceiveInfo(int index, const std::string& source);
    // Marks the friend read and confirms the message, only when the friend has unread messages.
    void affirmInfoByYYUID(int yyuid, int index, const std::string& source);

    // ---- filing ----
    // A live private message (received, or an own echo); the integer is not used.
    void newChatMsgInfo(const ChatMsgInfo& info, int unused = 0);
    // One offline message of a fetch.
    void addChatMsgInfo(const ChatMsgInfo& info);
    // A copy of a friend's conversation, newest first.
    std::vector<ChatMsgInfo> getChatMsgVec(int yyuid) const;

    // ---- unread ----
    // An amount below 1 replaces the friend's count, 1 or more adds to it; then tells the listener.
    void setP2PChatIsRead(int yyuid, int amount);
    // Stores the library's unread record under the id, replacing; the listener is not told.
    void setP2PInfoStatue(int yyuid, const UnReadChatMsgInfo& record);
    bool getHaveUnReadNews(int yyuid);
    // 1 when any friend has unread messages, else 0.
    int getPlayerInfoUnReadNum() const;
    // A copy of the friend's record (zero counts when absent).
    UnReadChatMsgInfo getUnReadInfo(int yyuid) const;

    // "[" + last server id + text 205 + "]".
    std::string getCurService() const;

private:
    friend struct engine::SingletonAccess;
    ManagerFriendChat();

    UnReadChatMsgInfo& recordOf(int yyuid);

    std::map<int, std::vector<ChatMsgInfo>> conversations;
    std::map<int, UnReadChatMsgInfo> unread;
    int curChatYYUid = 0;
    std::shared_ptr<protodata::PlayerDataPro> curPlayer;
    int shownChatYYUid = 0;
    ChatUnReadInfoListener* unreadListener = nullptr; // not owned
};
