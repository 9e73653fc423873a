#pragma once
// The chat service: the one owner of the voice/IM library (platform/voice/YvImSdk.h). It starts the library,
// logs the player in, keeps the world-room list, loads room history, sends room text and voice, records,
// recognises and plays clips, and hands every result to the chat views through ChatInfoListener. Private chat is
// kept by ManagerFriendChat, which sends through the same library and hears its results through this service.
//
//   Instance    getInstance (made on first use; the library is released when it goes), getExisting
//   Login       chatSdkInit, setMacInfo, setDeviceInfo, loginChat, setSpeechLanguage, getLoginSuccess
//   Room        sendMsgInfo, requestHistoryInfo, addChatMsgInfoVec, getChatMsgInfoVec
//   Messages    createMsg, setChatInfoListener, setChatMsgInfoVec, setChatInfoVecListener
//   Voice       startRecordVoice, stopRecordVoice, startIdentifyVoice, sendMsgVoiceInfo, playVoice, stopVoice,
//               setPlayVoiceEndListener, getCurIsPlayVoice
//   Listeners   registerChatListener, relaseChatListener
//   Settings    getAppId ("chatAppId"), getRoomChannel ("chatRoomChannel", "0x001")
//
// Threads: library results arrive in one callback on the library's thread. It reads the result's fields at once
// into plain records and queues closures on the engine-thread queue; every state change and listener call
// happens in those closures, in the order the results arrived. The one command sent from the callback is the
// first history request after the room is entered. Everything else is engine thread only, without locks.
//
// Own messages wait in one queue per channel from an accepted send until the library's send result: a result of
// 0 files and shows the oldest, any other code drops it and tells the views (onSendMsgFailed).
//
// Music: recording and playback each hold the background music paused while they run; the music comes back when
// the last holder lets go.

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/chat/ChatMsgInfo.h"
#include "src/chat/SendVoiceInfo.h"
#include "src/util/ListenerList.h"

namespace engine {
struct SingletonAccess;
}

class ManagerChat {
public:
    // The observer of the chat views; every operation has an empty default.
    class ChatInfoListener {
    public:
        virtual ~ChatInfoListener() = default;
        // One new message of the current channel; `own` is 1 for the player's own message echoed after sending.
        virtual void onReceiveNewMsgInfo(ChatMsgInfo info, int own) {
            (void)info;
            (void)own;
        }
        // A whole list: room history, or a friend's conversation after an offline fetch.
        virtual void onReceiveHistoryMsgInfo(std::vector<ChatMsgInfo> list) { (void)list; }
        // The playing clip ended.
        virtual void onPlayVoiceEnd() {}
        // The library refused an own message of that channel: nothing was filed or shown.
        virtual void onSendMsgFailed(ChatMsgInfo info, ChatSourceType source) {
            (void)info;
            (void)source;
        }
    };

    // ---- library commands (module, command) ----
    static constexpr int kLoginModule = 1;
    static constexpr int kLoginCmd = 0x11002;
    static constexpr int kLoginResultCmd = 0x11003;
    static constexpr int kDeviceCmd = 0x11012;
    static constexpr int kNetStateCmd = 0x11016;
    static constexpr int kPrivateModule = 4;
    static constexpr int kPrivateTextCmd = 0x14000;
    static constexpr int kPrivateVoiceCmd = 0x14002;
    static constexpr int kPrivateMessageCmd = 0x14003;
    static constexpr int kPrivateSentCmd = 0x14004;
    static constexpr int kCloudModule = 5;
    static constexpr int kUnreadCmd = 0x15002;
    static constexpr int kOfflineRequestCmd = 0x15003;
    static constexpr int kOfflineMessageCmd = 0x15005;
    static constexpr int kReadConfirmCmd = 0x15007;
    static constexpr int kReadConfirmReplyCmd = 0x15009;
    static constexpr int kRoomModule = 6;
    static constexpr int kRoomTextCmd = 0x16002;
    static constexpr int kRoomVoiceCmd = 0x16003;
    static constexpr int kRoomMessageCmd = 0x16004;
    static constexpr int kHistoryRequestCmd = 0x16005;
    static constexpr int kHistoryCmd = 0x16006;
    static constexpr int kRoomEnteredCmd = 0x16008;
    static constexpr int kRoomSentCmd = 0x16010;
    static constexpr int kToolModule = 9;
    static constexpr int kRecordStartCmd = 0x19000;
    static constexpr int kRecordStopCmd = 0x19001;
    static constexpr int kRecordStoppedCmd = 0x19002;
    static constexpr int kPlayCmd = 0x19003;
    static constexpr int kPlayEndedCmd = 0x19004;
    static constexpr int kPlayStopCmd = 0x19005;
    static constexpr int kRecogniseCmd = 0x19006;
    static constexpr int kLanguageCmd = 0x19008;
    static constexpr int kRecognisedCmd = 0x19009;
    static constexpr int kUploadCmd = 0x19010;
    static constexpr int kDownloadCmd = 0x19012;
    static constexpr int kRecordDurationCmd = 0x19014;

    // ---- settings ----
    static constexpr const char* kRoomChannel = "0x001";
    static constexpr const char* kRoomChannelKey = "chatRoomChannel";
    static constexpr const char* kAppIdKey = "chatAppId";
    static constexpr unsigned kDefaultAppId = 1001;
    // A history page; the library takes it negative (newest first).
    static constexpr int kHistoryPage = 20;
    // Text after the server id in the room extension text.
    static constexpr int kServerTagText = 205;

    static ManagerChat* getInstance();
    // The live instance or null (for destructors that run after a reset).
    static ManagerChat* getExisting();
    ~ManagerChat();
    ManagerChat(const ManagerChat&) = delete;
    ManagerChat& operator=(const ManagerChat&) = delete;
    bool init() { return true; }

    // ---- login ----
    // Starts the library once per run: 0 on success; 1 without touching it when it already runs (so a second
    // login of the run does not log in to chat again); else the library's code.
    int chatSdkInit();
    void setSpeechLanguage(SpeechLanguage language);
    // Hands the device text to the library (device information, field 3).
    void setMacInfo(const std::string& macInfo);
    void setDeviceInfo(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                       const std::string& e);
    // Logs the player in: the role id text, the role name and the chat id of the gateway.
    void loginChat(const std::string& roleUid, const std::string& name, const std::string& chatId);
    void setLoginSuccess(bool success);
    bool getLoginSuccess() const { return loginSuccess; }
    void setYYUserId(int id);
    int getYYUserId() const { return yyUserId; }
    bool getIsInit() const { return isInit; }
    const std::string& getUid() const { return uid; }
    const std::string& getNickname() const { return nickname; }
    // 0 before login, 1 after an accepted login command, 2 after the first history batch.
    int getHistoryStep() const { return historyStep; }

    // ---- room ----
    // Sends a room text; true when the library accepted it (its echo follows).
    bool sendMsgInfo(const std::string& text);
    void requestHistoryInfo(int count, const std::string& channel, int startIndex);
    // Takes one room-history batch; elements whose index the room list already holds are skipped.
    void addChatMsgInfoVec(const std::vector<ChatMsgInfo>& batch);
    // A copy of the room list, newest first.
    std::vector<ChatMsgInfo> getChatMsgInfoVec() const { return roomList; }

    // ---- messages ----
    // A new own message of that content; it becomes the held own message.
    ChatMsgInfo createMsg(const std::string& content, InfoContentType type);
    // Files a new message of a channel and shows it to the listeners when that channel is current.
    void setChatInfoListener(ChatMsgInfo info, int own, ChatSourceType source);
    void setChatMsgInfoVec(const std::vector<ChatMsgInfo>& list) { setChatInfoVecListener(list); }
    // onReceiveHistoryMsgInfo on every listener.
    void setChatInfoVecListener(const std::vector<ChatMsgInfo>& list);
    // Queues the held own message for the send result of that channel (after an accepted send).
    void addPendingOwnMsg(ChatSourceType source);
    // The library's send result of a channel: 0 files and shows the oldest waiting own message, else drops it.
    void onSendResult(ChatSourceType source, int result);
    size_t getPendingOwnCount(ChatSourceType source) const;
    void setOwnMsgInfo(const ChatMsgInfo& info) { ownMsg = info; }
    ChatMsgInfo getOwnMsgInfo() const { return ownMsg; }

    // ---- voice ----
    // The argument is not used: the channel is chosen when the recognised clip is sent.
    void startRecordVoice(ChatSourceType source);
    // The stop is sent also when no recording was started.
    void stopRecordVoice();
    void startIdentifyVoice(const std::string& filePath);
    // Sends a recognised clip to the channel current now.
    void sendMsgVoiceInfo(SendVoiceInfo* clip);
    // The room voice command; the channel argument is ignored (the room channel is sent).
    bool sendMsgVoiceInfo(const std::string& filePath, int time, const std::string& channel,
                          const std::string& recognizeText, const std::string& extInfo);
    void setMsgInfo(SendVoiceInfo* clip);
    void setVoiceInfo(std::shared_ptr<SendVoiceInfo> clip) { voiceInfo = std::move(clip); }
    SendVoiceInfo* getVoiceInfo() const { return voiceInfo.get(); }
    // Plays a clip: an address ("http://", "https://") in field 1, anything else as a local path in field 2.
    void playVoice(const std::string& reference);
    void stopVoice();
    // The library reported the end of playback.
    void setPlayVoiceEndListener();
    void setCurIsPlayVoice(bool playing) { isPlaying = playing; }
    bool getCurIsPlayVoice() const { return isPlaying; }
    const std::string& getRecordPath() const { return recordPath; }
    // Whether a reference is a voice address another client can fetch.
    static bool isVoiceAddress(const std::string& reference);
    // Holders of the paused music now (recording, playback).
    int getMusicPauseCount() const { return musicPauses; }

    // ---- channel and listeners ----
    void setCurChatSourceType(ChatSourceType source) { curSource = source; }
    ChatSourceType getCurChatSourceType() const { return curSource; }
    void registerChatListener(ChatInfoListener* listener) { listeners.add(listener); }
    void relaseChatListener(ChatInfoListener* listener) { listeners.remove(listener); }
    size_t getListenerCount() const { return listeners.size(); }

    // ---- present, never called; their results are ignored ----
    void uploadFile(const std::string& filePath, const std::string& fileId);
    void downloadFile(const std::string& url, const std::string& filePath, const std::string& fileId);
    void setRecordDuraction(int seconds);

    // ---- settings ----
    // The library's application id: the setting "chatAppId" when it holds a number, else kDefaultAppId.
    static unsigned getAppId();
    // The room channel: the setting "chatRoomChannel" when not empty, else "0x001". Read once at start.
    const std::string& getRoomChannel() const { return roomChannel; }

private:
    friend struct engine::SingletonAccess;
    ManagerChat();

    // The background music is held paused by `holder` (at most once).
    void holdMusic(bool& holder);
    void releaseMusic(bool& holder);
    // The room extension text: uid + "-" + the server tag.
    std::string roomExtension() const;

    std::vector<ChatMsgInfo> roomList;
    std::set<int> historyIndices; // indices of history elements in the room list
    int yyUserId = 0;
    std::string uid;
    bool isInit = false;
    bool loginSuccess = false;
    std::string recordPath;
    std::string nickname;
    std::shared_ptr<SendVoiceInfo> voiceInfo;
    ChatMsgInfo ownMsg;
    std::deque<ChatMsgInfo> pendingRoom;    // accepted own room messages awaiting their send result
    std::deque<ChatMsgInfo> pendingPrivate; // the same for private messages
    bool isPlaying = false;
    int historyStep = 0;
    ChatSourceType curSource = ChatSource_Room;
    ListenerList<ChatInfoListener> listeners;
    std::string roomChannel; // fixed before the library starts; the callback reads it
    int musicPauses = 0;
    bool recordHoldsMusic = false;
    bool playHoldsMusic = false;
};
