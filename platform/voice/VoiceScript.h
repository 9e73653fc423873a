#pragma once
// Ready-made answers of the voice/IM substitute for the chat flows: each installs responders on
// VoiceSdk for the commands the chat service sends, delivering the results it waits for.

#include <string>
#include <vector>

#include "platform/voice/VoiceRecord.h"

namespace platform {

// Modules and commands of the voice/IM library.
namespace yvcmd {
constexpr int kLoginModule = 1;
constexpr int kLogin = 0x11002;
constexpr int kLoginResult = 0x11003;
constexpr int kDeviceInfo = 0x11012;
constexpr int kNetState = 0x11016;
constexpr int kPrivateModule = 4;
constexpr int kPrivateText = 0x14000;
constexpr int kPrivateVoice = 0x14002;
constexpr int kPrivateMessage = 0x14003;
constexpr int kPrivateSent = 0x14004;
constexpr int kCloudModule = 5;
constexpr int kUnread = 0x15002;
constexpr int kOfflineRequest = 0x15003;
constexpr int kOfflineMessage = 0x15005;
constexpr int kReadConfirm = 0x15007;
constexpr int kReadConfirmReply = 0x15009;
constexpr int kRoomModule = 6;
constexpr int kRoomText = 0x16002;
constexpr int kRoomVoice = 0x16003;
constexpr int kRoomMessage = 0x16004;
constexpr int kHistoryRequest = 0x16005;
constexpr int kHistory = 0x16006;
constexpr int kRoomEntered = 0x16008;
constexpr int kRoomSent = 0x16010;
constexpr int kToolModule = 9;
constexpr int kRecordStart = 0x19000;
constexpr int kRecordStop = 0x19001;
constexpr int kRecordStopped = 0x19002;
constexpr int kPlay = 0x19003;
constexpr int kPlayEnded = 0x19004;
constexpr int kPlayStop = 0x19005;
constexpr int kRecognise = 0x19006;
constexpr int kLanguage = 0x19008;
constexpr int kRecognised = 0x19009;
} // namespace yvcmd

class VoiceScript {
public:
    // Login (1/0x11002) answers the login result {1: result, 3: imUserId}; after a result of 0, and
    // when `enterRoom`, the room-entered result {1: roomText} follows.
    static void login(int result, int imUserId, bool enterRoom = true, const std::string& roomText = "");

    // Each history request (6/0x16005) answers the next page as 6/0x16006 with the page's
    // elements as repeated sub-records in field 1; past the last page an empty page.
    static void history(std::vector<std::vector<VoiceRecord>> pages);
    // A history element: 1 index, 2 time text, 3 sender id, 4 text, 5 sender name, 10 type.
    static VoiceRecord historyElement(int index, const std::string& time, int senderId, const std::string& text,
                                      const std::string& senderName, int type = 2);
    // `count` elements with indices first, first + 1, …, texts "msg <index>".
    static std::vector<VoiceRecord> historyPage(int firstIndex, int count);

    // A live room message (6/0x16004): 1 sender id, 2 text, 3 sender name, 8 type; the other
    // fields (4, 5, 7, 10 text; 6, 9 int) empty.
    static VoiceRecord roomMessage(int senderId, const std::string& text, const std::string& senderName, int type = 2);
    // A private message (4/0x14003): 110 u32 index, 111 source, 1 u32 sender id, 2 sender name,
    // 5 int time in seconds, 6 int type, 7 text; the other fields (3, 4, 8, 10, 11 text; 9, 12 int) empty.
    static VoiceRecord privateMessage(uint32_t index, uint32_t senderId, const std::string& senderName,
                                      const std::string& text, int timeSeconds, int type = 2);
    // An offline message (5/0x15005): 1 source "P2P", 2 int friend id, 110 u32 index, 111 source and
    // the message in sub-record 6 (1 int sender id, 2 name, 5 int time, 6 int type, 7 text), or
    // without field 6 when `withBody` is false.
    static VoiceRecord offlineMessage(int friendId, uint32_t index, const std::string& text, int timeSeconds,
                                      bool withBody = true);

    // Room text and voice sends (6/0x16002, 6/0x16003) answer 6/0x16010 {1: result}.
    static void roomSendEcho(int result);
    // Private text and voice sends (4/0x14000, 4/0x14002) answer 4/0x14004 {1: result, 4: friend}.
    static void privateSendEcho(int result);
    // An offline request (5/0x15003) answers one 5/0x15005 per message, in order.
    static void offline(std::vector<VoiceRecord> messages);
    // Stop recording (9/0x19001) answers 9/0x19002 {1: seconds, 2: clip, 3: ext}; recognition
    // (9/0x19006) answers 9/0x19009 {1: error, 2: clip, 3: text, 4: recognisedExt}.
    static void recording(int seconds, const std::string& clip, const std::string& ext, int recogniseError,
                          const std::string& text, const std::string& recognisedExt = "");
    // Play (9/0x19003) answers 9/0x19004 {1: result, 2: ""}.
    static void playEnd(int result = 0);
};

} // namespace platform
