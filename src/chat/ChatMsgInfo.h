#pragma once
// One chat message as a plain value record, and the chat's small enums. Copied into closures, lists and cells.

#include <string>

// The chat channel.
enum ChatSourceType {
    ChatSource_Private = 0, // private chat with a friend
    ChatSource_Room = 1,    // the world room
};

// What a message carries.
enum InfoContentType {
    InfoContent_Voice = 1,
    InfoContent_Text = 2,
};

// The speech-recognition language handed to the library; only 1 is used.
enum SpeechLanguage {
    SpeechLanguage_Default = 1,
};

struct ChatMsgInfo {
    std::string offlineSource; // source tag of a fetched offline private message ("P2P"); empty otherwise
    int index = 0;             // index in its channel; 0 for live room messages
    std::string source;        // source tag, handed back with `index` in read confirmations
    std::string time;          // "%Y-%m-%d %X"
    std::string sendId;        // sender's IM user id as decimal text
    std::string text;          // a text message's text; a voice message's reference (address or local path)
    std::string sendName;      // sender's display name
    std::string ext1;          // sender's role id text; in the room followed by "-" and the server tag
    std::string extra1;        // carried library fields, not shown
    int extra2 = 0;
    std::string extra3;
    int type = 0; // InfoContentType
    int voiceDuration = 0;
    std::string voiceText; // a voice message's recognised text
    std::string extra4;    // carried private fields, not shown
    std::string extra5;
    std::string extra6;
    int extra7 = 0;
    int peerYYUid = 0;      // the private partner's IM user id; 0 in the room
    bool isPrivate = false; // a received private message (live or offline)
};
