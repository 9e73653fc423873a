/*
 * Scripts the voice library's side of a conversation: each set-up method registers a responder for
 * a module and command, and the responder turns a request into a list of results. Other methods
 * only build records in the field layout of room, private, offline and history messages, ready to
 * be passed on, for example to history or offline. Responders own copies of their data, so the
 * arguments may go away after set-up.
 */
#include "platform/voice/VoiceScript.h"

#include <memory>
#include <mutex>

#include "platform/voice/VoiceSdk.h"

namespace platform {

using namespace yvcmd;

void VoiceScript::login(int result, int imUserId, bool enterRoom, const std::string& roomText) {
    VoiceSdk::respond(kLoginModule, kLogin, [=](const VoiceRecord&) {
        std::vector<VoiceResult> out;
        VoiceRecord answer;
        answer.setInteger(1, result).setInteger(3, imUserId);
        out.push_back({kLoginModule, kLoginResult, answer});
        // Entering the room follows the login result in the list, and only for result 0: with
        // result 1 and enterRoom true, the login result is the sole answer.
        if (result == 0 && enterRoom) {
            VoiceRecord entered;
            entered.setString(1, roomText);
            out.push_back({kRoomModule, kRoomEntered, entered});
        }
        return out;
    });
}

void VoiceScript::history(std::vector<std::vector<VoiceRecord>> pages) {
    // Shared by the copies of the responder; a request may come from the library's thread.
    struct Pages {
        std::mutex mutex;
        std::vector<std::vector<VoiceRecord>> pages;
        size_t next = 0;
    };
    // The read position lives behind a shared pointer; with a position of its own, each copy of
    // the responder would start again at the first page.
    auto state = std::make_shared<Pages>();
    state->pages = std::move(pages);
    VoiceSdk::respond(kRoomModule, kHistoryRequest, [state](const VoiceRecord&) {
        VoiceRecord page;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // One page is used up per request, whatever the request asks for. With pages of 10 and
            // 5 elements, three requests get 10, 5 and 0 elements; after the last page the record
            // has no field 1 at all.
            if (state->next < state->pages.size()) {
                for (const VoiceRecord& element : state->pages[state->next])
                    page.addObject(1, element);
                ++state->next;
            }
        }
        return std::vector<VoiceResult>{{kRoomModule, kHistory, page}};
    });
}

VoiceRecord VoiceScript::historyElement(int index, const std::string& time, int senderId, const std::string& text,
                                        const std::string& senderName, int type) {
    VoiceRecord element;
    element.setInteger(1, index)
        .setString(2, time)
        .setInteger(3, senderId)
        .setString(4, text)
        .setString(5, senderName)
        .setInteger(10, type);
    return element;
}

// Makes elements that can be told apart by their index: historyPage(5, 2) gives indexes 5 and 6,
// senders 1005 and 1006, texts "msg 5" and "msg 6". The time is the same throughout, so it can't
// be used to order them. A count of 0 or less gives an empty page.
std::vector<VoiceRecord> VoiceScript::historyPage(int firstIndex, int count) {
    std::vector<VoiceRecord> page;
    for (int i = 0; i < count; ++i) {
        int index = firstIndex + i;
        page.push_back(historyElement(index, "2026-12-25 10:00:00", 1000 + index, "msg " + std::to_string(index),
                                      "player" + std::to_string(index)));
    }
    return page;
}

// Fills fields 1 to 10 without a gap. The ones set to "" or 0 read like absent fields, but has
// returns true for them.
VoiceRecord VoiceScript::roomMessage(int senderId, const std::string& text, const std::string& senderName, int type) {
    VoiceRecord m;
    m.setInteger(1, senderId).setString(2, text).setString(3, senderName).setString(4, "").setString(5, "");
    m.setInteger(6, 0).setString(7, "").setInteger(8, type).setInteger(9, 0).setString(10, "");
    return m;
}

// Index and sender are stored as uint32, so ids above the int range keep their value. Fields 110
// and 111 stand beside the numbered run from 1 to 12.
VoiceRecord VoiceScript::privateMessage(uint32_t index, uint32_t senderId, const std::string& senderName,
                                        const std::string& text, int timeSeconds, int type) {
    VoiceRecord m;
    m.setUint32(110, index).setString(111, "P2P").setUint32(1, senderId).setString(2, senderName);
    m.setString(3, "").setString(4, "").setInteger(5, timeSeconds).setInteger(6, type).setString(7, text);
    m.setString(8, "").setInteger(9, 0).setString(10, "").setString(11, "").setInteger(12, 0);
    return m;
}

VoiceRecord VoiceScript::offlineMessage(int friendId, uint32_t index, const std::string& text, int timeSeconds,
                                        bool withBody) {
    VoiceRecord m;
    m.setString(1, "P2P").setInteger(2, friendId).setUint32(110, index).setString(111, "P2P");
    // The body is a nested record in field 6, and its time, type and text use the same numbers 5,
    // 6 and 7 as in privateMessage. Without it, getObject(6) gives null.
    if (withBody) {
        VoiceRecord body;
        body.setInteger(1, friendId).setString(2, "").setInteger(5, timeSeconds).setInteger(6, 2).setString(7, text);
        m.setObject(6, body);
    }
    return m;
}

// Text and voice share one responder that ignores the request, so the answer carries nothing but
// the result.
void VoiceScript::roomSendEcho(int result) {
    auto echo = [result](const VoiceRecord&) {
        VoiceRecord answer;
        answer.setInteger(1, result);
        return std::vector<VoiceResult>{{kRoomModule, kRoomSent, answer}};
    };
    VoiceSdk::respond(kRoomModule, kRoomText, echo);
    VoiceSdk::respond(kRoomModule, kRoomVoice, echo);
}

// Field 1 of the request comes back in field 4 of the answer, so answers to different requests can
// be told apart.
void VoiceScript::privateSendEcho(int result) {
    VoiceSdk::respond(kPrivateModule, kPrivateText, [result](const VoiceRecord& request) {
        VoiceRecord answer;
        answer.setInteger(1, result).setString(2, "").setUint32(4, request.getUint32(1)).setString(5, "");
        return std::vector<VoiceResult>{{kPrivateModule, kPrivateSent, answer}};
    });
    VoiceSdk::respond(kPrivateModule, kPrivateVoice, [result](const VoiceRecord& request) {
        VoiceRecord answer;
        answer.setInteger(1, result)
            .setString(2, "")
            .setUint32(4, static_cast<uint32_t>(request.getInteger(1)))
            .setString(5, "");
        return std::vector<VoiceResult>{{kPrivateModule, kPrivateSent, answer}};
    });
}

// The list is not used up, unlike the pages of history: each request gets all messages again, one
// result per message in the given order. An empty list gives no results.
void VoiceScript::offline(std::vector<VoiceRecord> messages) {
    VoiceSdk::respond(kCloudModule, kOfflineRequest, [messages](const VoiceRecord&) {
        std::vector<VoiceResult> out;
        for (const VoiceRecord& message : messages)
            out.push_back({kCloudModule, kOfflineMessage, message});
        return out;
    });
}

void VoiceScript::recording(int seconds, const std::string& clip, const std::string& ext, int recogniseError,
                            const std::string& text, const std::string& recognisedExt) {
    VoiceSdk::respond(kToolModule, kRecordStop, [=](const VoiceRecord&) {
        VoiceRecord stopped;
        stopped.setInteger(1, seconds).setString(2, clip).setString(3, ext);
        return std::vector<VoiceResult>{{kToolModule, kRecordStopped, stopped}};
    });
    // Field 2 hands back field 1 of the request rather than the clip given above. The text is sent
    // even when the error is not 0.
    VoiceSdk::respond(kToolModule, kRecognise, [=](const VoiceRecord& request) {
        VoiceRecord recognised;
        recognised.setInteger(1, recogniseError)
            .setString(2, request.getString(1))
            .setString(3, text)
            .setString(4, recognisedExt)
            .setString(5, "");
        return std::vector<VoiceResult>{{kToolModule, kRecognised, recognised}};
    });
}

// The end of playing is the direct answer to the play request; no playing time is waited for here.
void VoiceScript::playEnd(int result) {
    VoiceSdk::respond(kToolModule, kPlay, [result](const VoiceRecord&) {
        VoiceRecord ended;
        ended.setInteger(1, result).setString(2, "");
        return std::vector<VoiceResult>{{kToolModule, kPlayEnded, ended}};
    });
}

} // namespace platform
