#pragma once
// The unread state of one friend, as the voice/IM library's unread record gives it.

#include <string>

struct UnReadChatMsgInfo {
    std::string source; // the library's source tag of the stored messages
    int endIndex = 0;   // index of the newest stored message; the offline message with it completes a fetch
    int yyuid = 0;      // the friend's IM user id (also the record's key)
    int extra = 0;      // carried, not used
    int unReadNum = 0;  // unread messages from this friend
};
