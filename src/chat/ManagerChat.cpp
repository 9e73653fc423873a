/*
 * Connects a callback-based voice and chat library to the game's chat views. Commands go out as
 * records of numbered fields; results come back on the library's own thread, where one callback
 * copies the fields out and posts the rest to the engine thread. There incoming messages are
 * stored and passed to listeners, while the player's own messages wait in a queue per channel
 * until the library confirms or refuses them. A recorded clip runs through stop, recognition and
 * sending, each step started by the result of the one before. The library must be started with
 * chatSdkInit before login, and the room channel must be fixed by then, because the callback reads
 * it off the engine thread.
 */
#include "src/chat/ManagerChat.h"

#include <cstdlib>
#include <functional>
#include <utility>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/data/JsonWriter.h"
#include "engine/fs/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "platform/voice/YvImSdk.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/chat/ManagerFriendChat.h"
#include "src/store/UserDB.h"

namespace {
const char* const kTag = "ManagerChat";
// Set in the constructor and cleared in the destructor, so a posted step can find out whether the
// service still lives without creating it.
ManagerChat* g_live = nullptr;

// ---- result records into messages, as tables ------------------------------------------------------------

// How a library field is read.
enum class Read {
    Text,
    Integer,
    Uint32,
    IntegerText, // an integer field as decimal text
    Uint32Text,  // a uint32 field as decimal text
};

// Which record of a result a field lives in: the result itself, or its message sub-record.
enum class Part { Outer, Body };

// One row copies one library field into one text member of the message. The member is named by a
// pointer to member, so a new field needs only a new row and no change in readMsg.
struct TextField {
    std::string ChatMsgInfo::*member;
    Part part;
    int field;
    Read read;
};

struct IntField {
    int ChatMsgInfo::*member;
    Part part;
    int field;
    Read read;
};

// Where the date-time text comes from; integer seconds and "now" are formatted on the engine thread.
enum class TimeFrom { Seconds, Now, Field };

// Describes one kind of result completely: which fields fill which members, and where the time
// comes from. A mapping that uses Part::Body anywhere must name its bodyField, and its caller must
// pass that sub-record to readMsg; with bodyField 0 every row has to read from Part::Outer.
struct MsgMapping {
    std::vector<TextField> texts;
    std::vector<IntField> ints;
    TimeFrom timeFrom;
    Part timePart;
    int timeField; // TimeFrom::Seconds: an integer field; TimeFrom::Field: mapped as a text above
    int bodyField; // the sub-record holding the message (Part::Body); 0 for none
    bool isPrivate;
};

// A live private message (4, 0x14003).
const MsgMapping kPrivateMapping = {
    {
        {&ChatMsgInfo::source, Part::Outer, 111, Read::Text},
        {&ChatMsgInfo::sendId, Part::Outer, 1, Read::Uint32Text},
        {&ChatMsgInfo::text, Part::Outer, 7, Read::Text},
        {&ChatMsgInfo::sendName, Part::Outer, 2, Read::Text},
        {&ChatMsgInfo::ext1, Part::Outer, 11, Read::Text},
        {&ChatMsgInfo::voiceText, Part::Outer, 10, Read::Text},
        {&ChatMsgInfo::extra4, Part::Outer, 3, Read::Text},
        {&ChatMsgInfo::extra5, Part::Outer, 4, Read::Text},
        {&ChatMsgInfo::extra6, Part::Outer, 8, Read::Text},
    },
    {
        {&ChatMsgInfo::index, Part::Outer, 110, Read::Uint32},
        {&ChatMsgInfo::type, Part::Outer, 6, Read::Integer},
        {&ChatMsgInfo::voiceDuration, Part::Outer, 9, Read::Integer},
        {&ChatMsgInfo::extra7, Part::Outer, 12, Read::Integer},
        {&ChatMsgInfo::peerYYUid, Part::Outer, 1, Read::Uint32}, // the sender
    },
    TimeFrom::Seconds,
    Part::Outer,
    5,
    0,
    true,
};

// One stored private message of a fetch (5, 0x15005): the envelope outside, the message in field 6.
const MsgMapping kOfflineMapping = {
    {
        {&ChatMsgInfo::offlineSource, Part::Outer, 1, Read::Text},
        {&ChatMsgInfo::source, Part::Outer, 111, Read::Text},
        {&ChatMsgInfo::sendId, Part::Body, 1, Read::IntegerText},
        {&ChatMsgInfo::text, Part::Body, 7, Read::Text},
        {&ChatMsgInfo::sendName, Part::Body, 2, Read::Text},
        {&ChatMsgInfo::ext1, Part::Body, 11, Read::Text},
        {&ChatMsgInfo::voiceText, Part::Body, 10, Read::Text},
    },
    {
        {&ChatMsgInfo::index, Part::Outer, 110, Read::Uint32},
        {&ChatMsgInfo::peerYYUid, Part::Outer, 2, Read::Integer}, // the friend fetched
        {&ChatMsgInfo::type, Part::Body, 6, Read::Integer},
        {&ChatMsgInfo::voiceDuration, Part::Body, 9, Read::Integer},
    },
    TimeFrom::Seconds,
    Part::Body,
    5,
    6,
    true,
};

// A live room message (6, 0x16004); its time is the arrival.
const MsgMapping kRoomMapping = {
    {
        {&ChatMsgInfo::sendId, Part::Outer, 1, Read::IntegerText},
        {&ChatMsgInfo::text, Part::Outer, 2, Read::Text},
        {&ChatMsgInfo::sendName, Part::Outer, 3, Read::Text},
        {&ChatMsgInfo::ext1, Part::Outer, 4, Read::Text},
        {&ChatMsgInfo::extra1, Part::Outer, 5, Read::Text},
        {&ChatMsgInfo::extra3, Part::Outer, 7, Read::Text},
        {&ChatMsgInfo::voiceText, Part::Outer, 10, Read::Text},
    },
    {
        {&ChatMsgInfo::extra2, Part::Outer, 6, Read::Integer},
        {&ChatMsgInfo::type, Part::Outer, 8, Read::Integer},
        {&ChatMsgInfo::voiceDuration, Part::Outer, 9, Read::Integer},
    },
    TimeFrom::Now,
    Part::Outer,
    0,
    0,
    false,
};

// One element of a room-history page (6, 0x16006, repeated field 1); its time text is taken as it stands.
const MsgMapping kHistoryMapping = {
    {
        {&ChatMsgInfo::time, Part::Outer, 2, Read::Text},
        {&ChatMsgInfo::sendId, Part::Outer, 3, Read::IntegerText},
        {&ChatMsgInfo::text, Part::Outer, 4, Read::Text},
        {&ChatMsgInfo::sendName, Part::Outer, 5, Read::Text},
        {&ChatMsgInfo::ext1, Part::Outer, 6, Read::Text},
        {&ChatMsgInfo::extra1, Part::Outer, 7, Read::Text},
        {&ChatMsgInfo::extra3, Part::Outer, 9, Read::Text},
        {&ChatMsgInfo::voiceText, Part::Outer, 12, Read::Text},
    },
    {
        {&ChatMsgInfo::index, Part::Outer, 1, Read::Integer},
        {&ChatMsgInfo::extra2, Part::Outer, 8, Read::Integer},
        {&ChatMsgInfo::type, Part::Outer, 10, Read::Integer},
        {&ChatMsgInfo::voiceDuration, Part::Outer, 11, Read::Integer},
    },
    TimeFrom::Field,
    Part::Outer,
    0,
    0,
    false,
};

// A message read on the library's thread, its time still to be formatted on the engine thread.
struct ReadMsg {
    ChatMsgInfo msg;
    TimeFrom timeFrom = TimeFrom::Field;
    int seconds = 0;

    // Must run on the engine thread, as it asks TimeManager for the date text. It works on a copy,
    // so the const message captured by a posted step stays unchanged. With TimeFrom::Now the time
    // is the moment this runs, slightly after the arrival on the library's thread.
    ChatMsgInfo finish() const {
        ChatMsgInfo out = msg;
        if (timeFrom == TimeFrom::Seconds)
            out.time = TimeManager::getInstance()->getCurDateTime(seconds);
        else if (timeFrom == TimeFrom::Now)
            out.time = TimeManager::getInstance()->getCurDateTime();
        return out;
    }
};

// An unsigned value above 2147483647 turns negative here: 4294967295 becomes -1. The text form in
// readText keeps the full value, so the sendId and peerYYUid of a private message can look
// different although both come from field 1.
int readNumber(yv_record* record, int field, Read read) {
    return read == Read::Uint32 || read == Read::Uint32Text ? static_cast<int>(parser_get_uint32(record, field, 0))
                                                            : parser_get_integer(record, field, 0);
}

// The switch lists each Read value and has no default, so a compiler can warn when a new one is
// added. The two signed kinds break out to the shared return at the end.
std::string readText(yv_record* record, int field, Read read) {
    switch (read) {
    case Read::Text:
        return parser_get_string(record, field, 0);
    case Read::Uint32:
    case Read::Uint32Text:
        return std::to_string(parser_get_uint32(record, field, 0));
    case Read::Integer:
    case Read::IntegerText:
        break;
    }
    return std::to_string(parser_get_integer(record, field, 0));
}

// Reads a message by its mapping; `body` is the message sub-record (null when the mapping has none).
ReadMsg readMsg(const MsgMapping& mapping, yv_record* outer, yv_record* body) {
    ReadMsg out;
    // Picks the record for each row. The lambda hands back `body` unchecked, so a null body is
    // allowed only for mappings without Body rows.
    auto recordOf = [&](Part part) { return part == Part::Body ? body : outer; };
    for (const TextField& f : mapping.texts)
        out.msg.*f.member = readText(recordOf(f.part), f.field, f.read);
    for (const IntField& f : mapping.ints)
        out.msg.*f.member = readNumber(recordOf(f.part), f.field, f.read);
    out.msg.isPrivate = mapping.isPrivate;
    out.timeFrom = mapping.timeFrom;
    // Only the raw seconds are kept here, since formatting belongs to the engine thread; finish()
    // turns them into text later.
    if (mapping.timeFrom == TimeFrom::Seconds)
        out.seconds = parser_get_integer(recordOf(mapping.timePart), mapping.timeField, 0);
    return out;
}

// The engine-thread side of a result: runs only while the service lives.
void post(std::function<void(ManagerChat*)> step) {
    // The service is looked up when the step runs, not when it is posted. A step still queued when
    // the service is destroyed is therefore dropped instead of using a dangling pointer.
    engine::runOnEngineThread([step]() {
        if (ManagerChat* chat = ManagerChat::getExisting())
            step(chat);
    });
}

// The library's one callback, on its own thread: reads the record now, acts later on the engine thread.
void onLibraryResult(int module, int cmd, yv_record* result, void* context) {
    // The context is the `this` given to YVIM_Init. It is used directly only for the room-entered
    // result; the other results reach the service through post or go to ManagerFriendChat.
    ManagerChat* self = static_cast<ManagerChat*>(context);
    // Module and command are packed into one number so that a single switch can match both. Module
    // 5 with command 0x15005 gives 0x500000 | 0x15005 = 0x515005. The packing stays unique as long
    // as commands are below 0x100000, the lowest bit of the module.
    switch ((module << 20) | cmd) {
    case (ManagerChat::kLoginModule << 20) | ManagerChat::kNetStateCmd:
        ENGINE_LOGI(kTag, "----netStatue=%d", parser_get_uint8(result, 1, 0));
        return;
    case (ManagerChat::kLoginModule << 20) | ManagerChat::kLoginResultCmd: {
        // Both values are read out before posting and captured by value, so the steps hold no
        // pointer into the record.
        const int code = parser_get_integer(result, 1, 0);
        const int yyuid = parser_get_integer(result, 3, 0);
        post([code](ManagerChat* chat) { chat->setLoginSuccess(code == 0); });
        post([yyuid](ManagerChat* chat) { chat->setYYUserId(yyuid); });
        return;
    }
    case (ManagerChat::kPrivateModule << 20) | ManagerChat::kPrivateMessageCmd: {
        const ReadMsg read = readMsg(kPrivateMapping, result, nullptr);
        ENGINE_LOGD(kTag, "-receive msg--m_msgInfo.ext1=%s---", read.msg.ext1.c_str());
        // The 0 marks the message as not the player's own; onSendResult passes 1 for own messages.
        post([read](ManagerChat* chat) { chat->setChatInfoListener(read.finish(), 0, ChatSource_Private); });
        return;
    }
    case (ManagerChat::kPrivateModule << 20) | ManagerChat::kPrivateSentCmd: {
        const int code = parser_get_integer(result, 1, 0);
        ENGINE_LOGD(kTag, "result=%d----msg=%s----sendUID=%d---flag=%s", code, parser_get_string(result, 2, 0),
                    static_cast<int>(parser_get_uint32(result, 4, 0)), parser_get_string(result, 5, 0));
        // Only the code is passed on. The result is matched to its message by order, not by the
        // text, user or flag logged above.
        post([code](ManagerChat* chat) { chat->onSendResult(ChatSource_Private, code); });
        return;
    }
    case (ManagerChat::kCloudModule << 20) | ManagerChat::kUnreadCmd: {
        UnReadChatMsgInfo record;
        record.source = parser_get_string(result, 1, 0);
        record.yyuid = parser_get_integer(result, 2, 0);
        record.endIndex = parser_get_integer(result, 4, 0);
        record.extra = parser_get_integer(result, 5, 0);
        record.unReadNum = parser_get_integer(result, 7, 0);
        // Goes straight to the engine queue and not through post, because the friend chat keeps
        // the unread counts and this step needs nothing from ManagerChat.
        engine::runOnEngineThread(
            [record]() { ManagerFriendChat::getInstance()->setP2PInfoStatue(record.yyuid, record); });
        return;
    }
    case (ManagerChat::kCloudModule << 20) | ManagerChat::kOfflineMessageCmd: {
        // Checked before the sub-record is opened: every message text and the time come from the
        // body, so without it there is nothing to show.
        if (parser_is_empty(result, kOfflineMapping.bodyField, 0)) {
            ENGINE_LOGW(kTag, "an offline message without its body, dropped");
            return;
        }
        yv_record* body = yvpacket_get_parser_object(result);
        parser_get_object(result, kOfflineMapping.bodyField, body, 0);
        const ReadMsg read = readMsg(kOfflineMapping, result, body);
        engine::runOnEngineThread([read]() { ManagerFriendChat::getInstance()->addChatMsgInfo(read.finish()); });
        return;
    }
    case (ManagerChat::kCloudModule << 20) | ManagerChat::kReadConfirmReplyCmd:
        ENGINE_LOGD(kTag, "IM_CLOUDMSG_READ_RESP--id%d-result%d---souce%s-----msg%s", parser_get_integer(result, 1, 0),
                    parser_get_integer(result, 3, 0), parser_get_string(result, 4, 0), parser_get_string(result, 2, 0));
        return;
    case (ManagerChat::kRoomModule << 20) | ManagerChat::kRoomMessageCmd: {
        const ReadMsg read = readMsg(kRoomMapping, result, nullptr);
        post([read](ManagerChat* chat) { chat->setChatInfoListener(read.finish(), 0, ChatSource_Room); });
        return;
    }
    case (ManagerChat::kRoomModule << 20) | ManagerChat::kHistoryCmd: {
        std::vector<ChatMsgInfo> batch;
        // One element record is reused for the whole page; each round fills it again, and readMsg
        // copies the texts out before the next round. The loop ends at the first empty index of
        // field 1, so an empty page gives an empty batch.
        yv_record* element = yvpacket_get_parser_object(result);
        for (int i = 0; !parser_is_empty(result, 1, i); ++i) {
            parser_get_object(result, 1, element, i);
            // Taking .msg without finish() is right only because history messages carry their time
            // as ready text (TimeFrom::Field). A mapping with Seconds or Now would leave the time
            // empty here.
            batch.push_back(readMsg(kHistoryMapping, element, nullptr).msg);
        }
        post([batch](ManagerChat* chat) { chat->addChatMsgInfoVec(batch); });
        return;
    }
    case (ManagerChat::kRoomModule << 20) | ManagerChat::kRoomEnteredCmd:
        // An empty text in field 1 starts the history download, from index 0. The request is sent
        // from the library's thread without post, so it may touch only values that do not change
        // while the library runs, such as the room channel.
        if (parser_get_string(result, 1, 0)[0] == '\0' && self)
            self->requestHistoryInfo(-ManagerChat::kHistoryPage, self->getRoomChannel(), 0);
        return;
    case (ManagerChat::kRoomModule << 20) | ManagerChat::kRoomSentCmd: {
        const int code = parser_get_integer(result, 1, 0);
        post([code](ManagerChat* chat) { chat->onSendResult(ChatSource_Room, code); });
        return;
    }
    case (ManagerChat::kToolModule << 20) | ManagerChat::kRecordStoppedCmd: {
        // Shared ownership lets the posted step be copied without copying the clip, and keeps the
        // clip alive until the service holds it.
        auto clip = std::make_shared<SendVoiceInfo>();
        clip->time = parser_get_integer(result, 1, 0);
        clip->filePath = parser_get_string(result, 2, 0);
        clip->extInfo = parser_get_string(result, 3, 0);
        ENGINE_LOGI(kTag, "----timeer=%d----------str=%s", clip->time, clip->filePath.c_str());
        post([clip](ManagerChat* chat) {
            // The clip must be held before recognition starts, because the recognition result
            // looks it up through getVoiceInfo and is ignored when there is none.
            chat->setVoiceInfo(clip);
            chat->startIdentifyVoice(clip->filePath);
        });
        return;
    }
    case (ManagerChat::kToolModule << 20) | ManagerChat::kRecognisedCmd: {
        const int error = parser_get_integer(result, 1, 0);
        const std::string text = parser_get_string(result, 3, 0);
        const std::string ext = parser_get_string(result, 4, 0);
        ENGINE_LOGD(kTag, "----err_id=%d----result=%s", error, text.c_str());
        // Sending hangs on a successful recognition: with any other code the clip is not sent.
        if (error != 0)
            return;
        post([text, ext](ManagerChat* chat) {
            SendVoiceInfo* clip = chat->getVoiceInfo();
            if (!clip) {
                ENGINE_LOGW(kTag, "a recognition without a held clip, ignored");
                return;
            }
            // The recognised text has to be in the clip before sendMsgVoiceInfo, which copies it
            // into the own message and into the command.
            clip->recognizeText = text;
            clip->localPath = clip->filePath;
            clip->extInfo = ext;
            ENGINE_LOGI(kTag, "--------url=%s", clip->filePath.c_str());
            chat->sendMsgVoiceInfo(clip);
        });
        return;
    }
    case (ManagerChat::kToolModule << 20) | ManagerChat::kPlayEndedCmd:
        ENGINE_LOGI(kTag, "-------result=%d----msg=%s", parser_get_integer(result, 1, 0),
                    parser_get_string(result, 2, 0));
        // Posted whatever the result code, so a clip that ended with an error also clears the
        // playing state and gives the music back.
        post([](ManagerChat* chat) { chat->setPlayVoiceEndListener(); });
        return;
    default:
        return;
    }
}

// Sends a command built by `fill`; the library's code.
int sendCommand(int module, int cmd, const std::function<void(yv_record*)>& fill) {
    // `fill` runs before this function returns, which is why callers may capture locals by
    // reference. A null `fill` sends the record without fields, as the stop commands do. The
    // returned code tells only whether the library took the command; the outcome comes later
    // through onLibraryResult.
    yv_record* request = yvpacket_get_parser();
    if (fill)
        fill(request);
    return YVIM_SendCmd(module, cmd, request);
}
} // namespace

ManagerChat* ManagerChat::getInstance() {
    return engine::processSingleton<ManagerChat>();
}

// Returns null when no service exists and never creates one, unlike getInstance. Posted steps
// depend on this.
ManagerChat* ManagerChat::getExisting() {
    return g_live;
}

ManagerChat::ManagerChat() : roomChannel(kRoomChannel) {
    g_live = this;
    init();
}

ManagerChat::~ManagerChat() {
    // The library is released only if its start succeeded; isInit is set nowhere in this code but
    // after a zero result of YVIM_Init.
    if (isInit)
        YVIM_Release();
    // The comparison keeps the destruction of one instance from clearing the pointer of a newer
    // one.
    if (g_live == this)
        g_live = nullptr;
}

// ---- settings ----

unsigned ManagerChat::getAppId() {
    // A stored id counts only if the whole text is a number from 1 to 4294967295. "123" gives 123,
    // while "", "0" and "12ab" fall back to kDefaultAppId; for "12ab" strtoul stops at the "a", so
    // *end is not the terminator.
    const std::string text = engine::KeyValueStore::getInstance()->getString(kAppIdKey, "");
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value == 0 || value > 0xffffffffUL)
        return kDefaultAppId;
    return static_cast<unsigned>(value);
}

// ---- login ----

int ManagerChat::chatSdkInit() {
    // Returns 1 when the library already runs, which differs from the 0 of a fresh successful
    // start. A caller that tests for 0 must allow for this.
    if (isInit)
        return 1;
    // The channel is settled before YVIM_Init because callbacks can read it from then on. Changing
    // it after the start would race with the library's thread.
    const std::string channel = engine::KeyValueStore::getInstance()->getString(kRoomChannelKey, "");
    roomChannel = channel.empty() ? kRoomChannel : channel;
    const std::string workDir = engine::FileUtils::getInstance()->writablePath();
    const int result = YVIM_Init(&onLibraryResult, this, getAppId(), workDir.c_str(), 0);
    if (result == 0) {
        isInit = true;
        setSpeechLanguage(SpeechLanguage_Default);
    }
    ENGINE_LOGI(kTag, "---initSuccess=%d", result);
    return result;
}

void ManagerChat::setSpeechLanguage(SpeechLanguage language) {
    sendCommand(kToolModule, kLanguageCmd, [language](yv_record* r) { parser_set_integer(r, 1, language); });
}

// Sends the same command as setDeviceInfo but fills only field 3, the one that setDeviceInfo fills
// from its third argument.
void ManagerChat::setMacInfo(const std::string& macInfo) {
    const int result =
        sendCommand(kLoginModule, kDeviceCmd, [&](yv_record* r) { parser_set_string(r, 3, macInfo.c_str()); });
    ENGINE_LOGI(kTag, "---deviceSuccess=%d", result);
}

void ManagerChat::setDeviceInfo(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                                const std::string& e) {
    const int result = sendCommand(kLoginModule, kDeviceCmd, [&](yv_record* r) {
        parser_set_string(r, 1, a.c_str());
        parser_set_string(r, 2, b.c_str());
        parser_set_string(r, 3, c.c_str());
        parser_set_string(r, 4, d.c_str());
        parser_set_string(r, 5, e.c_str());
    });
    ENGINE_LOGI(kTag, "---deviceSuccess=%d", result);
}

// Keeps the role id and name for later messages: roomExtension uses the id and createMsg the name.
// A zero code means only that the request was taken; success and the library's user id arrive
// later through setLoginSuccess and setYYUserId.
void ManagerChat::loginChat(const std::string& roleUid, const std::string& name, const std::string& chatId) {
    uid = roleUid;
    nickname = name;
    // Written by the JSON writer: a quote or a backslash in the name stays inside its string.
    engine::JsonWriter json;
    json.beginObject().key("uid").value(uid).key("nickname").value(nickname).endObject();
    const std::string login = json.text();
    ENGINE_LOGI(kTag, "%s", login.c_str());
    const int result = sendCommand(kLoginModule, kLoginCmd, [&](yv_record* r) {
        parser_set_string(r, 1, login.c_str());
        parser_set_string(r, 2, chatId.c_str());
        parser_set_string(r, 3, roomChannel.c_str());
        parser_set_uint8(r, 4, 1);
    });
    // An accepted login moves the history download one step on. The cap at 2 matters because
    // addChatMsgInfoVec tests for exactly 2 before showing the list.
    if (result == 0 && historyStep < 2)
        ++historyStep;
    ENGINE_LOGI(kTag, "---loginSuccess=%d", result);
}

void ManagerChat::setLoginSuccess(bool success) {
    loginSuccess = success;
    if (success)
        ENGINE_LOGI(kTag, "Login Chat success----");
}

void ManagerChat::setYYUserId(int id) {
    yyUserId = id;
    UserDB::getInstance()->setYYUID(id);
}

// ---- room ----

std::string ManagerChat::roomExtension() const {
    // Role id 1001 on service "s5" gives "1001-s5". The role id must stay in front of the first
    // "-", since a chat cell reads the player id from that part.
    return uid + "-" + ManagerFriendChat::getInstance()->getCurService();
}

bool ManagerChat::sendMsgInfo(const std::string& text) {
    // Fills ownMsg, which addPendingOwnMsg queues below once the library has taken the text. A
    // refused text is never queued, so the queue stays in step with the results. The message
    // reaches the listeners only when its send result comes.
    createMsg(text, InfoContent_Text);
    const std::string ext = roomExtension();
    const int result = sendCommand(kRoomModule, kRoomTextCmd, [&](yv_record* r) {
        parser_set_string(r, 1, text.c_str());
        parser_set_string(r, 2, roomChannel.c_str());
        parser_set_string(r, 3, ext.c_str());
    });
    if (result != 0) {
        ENGINE_LOGW(kTag, "room text not accepted (%d)", result);
        return false;
    }
    addPendingOwnMsg(ChatSource_Room);
    return true;
}

void ManagerChat::requestHistoryInfo(int count, const std::string& channel, int startIndex) {
    // Also called from the library's thread: reads only what is fixed before the library starts.
    const int result = sendCommand(kRoomModule, kHistoryRequestCmd, [&](yv_record* r) {
        parser_set_integer(r, 1, startIndex);
        // The count always goes out negative or zero: both 20 and -20 are sent as -20.
        parser_set_integer(r, 2, count < 0 ? count : -count);
        parser_set_string(r, 3, channel.c_str());
    });
    ENGINE_LOGI(kTag, "---historySuccess=%d", result);
}

void ManagerChat::addChatMsgInfoVec(const std::vector<ChatMsgInfo>& batch) {
    // A repeated room-entered result asks for the same pages again: keep each element once.
    for (const ChatMsgInfo& info : batch) {
        // insert().second is true only for an index not seen before, so an element repeated in a
        // later page is skipped and the order of first arrival is kept.
        if (historyIndices.insert(info.index).second)
            roomList.push_back(info);
    }
    // With historyStep at 1, a first full page raises it to 2 and asks for the next page from the
    // index of its last element; the second page then finds 2 and hands the whole collected list
    // to the listeners.
    if (historyStep == 2) {
        setChatInfoVecListener(roomList);
        return;
    }
    ++historyStep;
    // batch.back() is read only for a full page, so an empty batch never reaches it.
    if (static_cast<int>(batch.size()) == kHistoryPage)
        requestHistoryInfo(-kHistoryPage, roomChannel, batch.back().index);
}

// ---- messages ----

ChatMsgInfo ManagerChat::createMsg(const std::string& content, InfoContentType type) {
    // Builds the player's own message and keeps a copy in ownMsg, replacing the previous one.
    // Whatever is to be queued must therefore be queued before the next createMsg. The peer is set
    // only while the private channel is current.
    ChatMsgInfo info;
    info.sendName = nickname;
    info.sendId = std::to_string(yyUserId);
    info.time = TimeManager::getInstance()->getCurDateTime();
    info.text = content;
    info.type = type;
    if (curSource == ChatSource_Private)
        info.peerYYUid = ManagerFriendChat::getInstance()->getCurChatYYUid();
    ownMsg = info;
    return info;
}

void ManagerChat::setChatInfoListener(ChatMsgInfo info, int own, ChatSourceType source) {
    ENGINE_LOGD(kTag, "_chatMsgInfo10000 uid%s---msg=%s", info.sendId.c_str(), info.text.c_str());
    // The message is stored before the channel test, so one that arrives for the channel not on
    // view is kept although no listener hears of it. Live room messages go to the front of the
    // list, while history is appended at the back.
    if (source == ChatSource_Private)
        ManagerFriendChat::getInstance()->newChatMsgInfo(info);
    else if (source == ChatSource_Room)
        roomList.insert(roomList.begin(), info);
    if (curSource != source)
        return;
    listeners.forEach([&](ChatInfoListener* listener) { listener->onReceiveNewMsgInfo(info, own); });
}

void ManagerChat::setChatInfoVecListener(const std::vector<ChatMsgInfo>& list) {
    listeners.forEach([&](ChatInfoListener* listener) { listener->onReceiveHistoryMsgInfo(list); });
}

void ManagerChat::addPendingOwnMsg(ChatSourceType source) {
    (source == ChatSource_Private ? pendingPrivate : pendingRoom).push_back(ownMsg);
}

size_t ManagerChat::getPendingOwnCount(ChatSourceType source) const {
    return (source == ChatSource_Private ? pendingPrivate : pendingRoom).size();
}

// Results carry no message id that is used here, so they are matched first in, first out, per
// channel. With A and B waiting, codes 0 and then 5 show A as an own message and report B as
// failed. This holds only if each accepted send queues exactly one message.
void ManagerChat::onSendResult(ChatSourceType source, int result) {
    std::deque<ChatMsgInfo>& pending = source == ChatSource_Private ? pendingPrivate : pendingRoom;
    if (pending.empty()) {
        ENGINE_LOGW(kTag, "a send result (%d) of channel %d without a message waiting, ignored", result, source);
        return;
    }
    // Copied and removed before anyone is told, so a listener that sends again from its callback
    // finds the queue already up to date.
    ChatMsgInfo info = pending.front();
    pending.pop_front();
    if (result == 0) {
        setChatInfoListener(info, 1, source);
        return;
    }
    ENGINE_LOGW(kTag, "the library refused an own message of channel %d (%d)", source, result);
    listeners.forEach([&](ChatInfoListener* listener) { listener->onSendMsgFailed(info, source); });
}

// ---- voice ----

bool ManagerChat::isVoiceAddress(const std::string& reference) {
    return reference.compare(0, 7, "http://") == 0 || reference.compare(0, 8, "https://") == 0;
}

// Recording and playing each own a flag and share one counter. If a recording starts (0 to 1,
// music pauses) and then a clip plays (1 to 2), ending one leaves 1 and silence; only the drop to
// 0 resumes the music. The flag keeps one holder from counting twice.
void ManagerChat::holdMusic(bool& holder) {
    if (holder)
        return;
    holder = true;
    if (musicPauses++ == 0)
        GameManager::getInstance()->pauseAllMusic();
}

void ManagerChat::releaseMusic(bool& holder) {
    if (!holder)
        return;
    holder = false;
    if (--musicPauses == 0)
        GameManager::getInstance()->playAllMusice();
}

void ManagerChat::startRecordVoice(ChatSourceType source) {
    (void)source;
    // For user 42 at time 1000 the file name is "42_1000.amr" in the writable folder. The music is
    // paused only after the library has accepted the start.
    recordPath = engine::FileUtils::getInstance()->writablePath() + std::to_string(yyUserId) + "_" +
                 std::to_string(TimeManager::getInstance()->getCurTime()) + ".amr";
    const int result = sendCommand(kToolModule, kRecordStartCmd, [&](yv_record* r) {
        parser_set_string(r, 1, recordPath.c_str());
        parser_set_string(r, 2, "");
    });
    if (result == 0)
        holdMusic(recordHoldsMusic);
}

// The clip itself is not available on return; it comes with the record-stopped result, which
// stores it and starts recognition.
void ManagerChat::stopRecordVoice() {
    if (sendCommand(kToolModule, kRecordStopCmd, nullptr) == 0)
        releaseMusic(recordHoldsMusic);
}

void ManagerChat::startIdentifyVoice(const std::string& filePath) {
    sendCommand(kToolModule, kRecogniseCmd, [&](yv_record* r) { parser_set_string(r, 1, filePath.c_str()); });
}

// Adds length and recognised text to ownMsg, so it must follow createMsg, which would otherwise
// overwrite both.
void ManagerChat::setMsgInfo(SendVoiceInfo* clip) {
    if (!clip)
        return;
    ownMsg.voiceDuration = clip->time;
    ownMsg.voiceText = clip->recognizeText;
    ENGINE_LOGI(kTag, "setMsgInfo-100--strFilePath=%s", clip->filePath.c_str());
}

// Creates the message, completes it and then sends it, in that order, because the room send queues
// ownMsg as it stands. The channel is the one current at this moment, when the recognition has
// finished.
void ManagerChat::sendMsgVoiceInfo(SendVoiceInfo* clip) {
    if (!clip)
        return;
    createMsg(clip->filePath, InfoContent_Voice);
    setMsgInfo(clip);
    ENGINE_LOGD(kTag, "sendMsgVoiceInfo------%s", clip->recognizeText.c_str());
    if (curSource == ChatSource_Room)
        sendMsgVoiceInfo(clip->filePath, clip->time, roomChannel, clip->recognizeText, roomExtension());
    else if (curSource == ChatSource_Private)
        ManagerFriendChat::getInstance()->sendMsgVoiceInfo(clip);
}

bool ManagerChat::sendMsgVoiceInfo(const std::string& filePath, int time, const std::string& channel,
                                   const std::string& recognizeText, const std::string& extInfo) {
    (void)channel;
    // The voice goes to roomChannel whatever the channel argument holds. The caller must have
    // prepared ownMsg, as the overload above does, since that is what gets queued.
    const int result = sendCommand(kRoomModule, kRoomVoiceCmd, [&](yv_record* r) {
        parser_set_string(r, 1, filePath.c_str());
        parser_set_integer(r, 2, time);
        parser_set_string(r, 3, roomChannel.c_str());
        parser_set_string(r, 4, recognizeText.c_str());
        parser_set_string(r, 5, extInfo.c_str());
    });
    if (result != 0) {
        ENGINE_LOGW(kTag, "room voice not accepted (%d)", result);
        return false;
    }
    addPendingOwnMsg(ChatSource_Room);
    return true;
}

void ManagerChat::playVoice(const std::string& reference) {
    const bool address = isVoiceAddress(reference);
    const int result = sendCommand(kToolModule, kPlayCmd,
                                   [&](yv_record* r) { parser_set_string(r, address ? 1 : 2, reference.c_str()); });
    if (result != 0)
        return;
    holdMusic(playHoldsMusic);
    isPlaying = true;
}

// Leaves isPlaying and the music as they are; both change in setPlayVoiceEndListener when the
// library reports the end.
void ManagerChat::stopVoice() {
    sendCommand(kToolModule, kPlayStopCmd, nullptr);
}

void ManagerChat::setPlayVoiceEndListener() {
    // State and music are settled before the listeners run, because a listener may start the next
    // clip from its callback. Done afterwards, these lines would clear the new clip's playing flag
    // and release its hold on the music.
    isPlaying = false;
    releaseMusic(playHoldsMusic);
    listeners.forEach([](ChatInfoListener* listener) { listener->onPlayVoiceEnd(); });
}

// ---- never called ----

void ManagerChat::uploadFile(const std::string& filePath, const std::string& fileId) {
    sendCommand(kToolModule, kUploadCmd, [&](yv_record* r) {
        parser_set_string(r, 1, filePath.c_str());
        parser_set_string(r, 2, fileId.c_str());
    });
}

// The fields are shifted against uploadFile: here the address is field 1, the path 2 and the id 3,
// while there the path is 1 and the id 2.
void ManagerChat::downloadFile(const std::string& url, const std::string& filePath, const std::string& fileId) {
    sendCommand(kToolModule, kDownloadCmd, [&](yv_record* r) {
        parser_set_string(r, 1, url.c_str());
        parser_set_string(r, 2, filePath.c_str());
        parser_set_string(r, 3, fileId.c_str());
    });
}

void ManagerChat::setRecordDuraction(int seconds) {
    sendCommand(kToolModule, kRecordDurationCmd, [seconds](yv_record* r) { parser_set_integer(r, 1, seconds); });
}
