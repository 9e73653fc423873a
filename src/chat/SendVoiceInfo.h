#pragma once
// The voice clip being sent: made when a recording stops, filled when its recognition ends, held by the chat
// service until the next recording replaces it.

#include <string>

struct SendVoiceInfo {
    int time = 0;              // recording length from the record-stopped result
    std::string filePath;      // the clip reference, sent as the voice message's address
    std::string recognizeText; // the recognised text
    std::string extInfo;       // record-stopped field 3, then recognition field 4 (kept, not sent)
    std::string localPath;     // a copy of filePath taken when recognition succeeds
    std::string spare;         // unused
};
