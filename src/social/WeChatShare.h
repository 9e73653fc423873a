#pragma once
// Hands a share (link, two texts and the photo file name in the writable folder) to the app's WeChat
// sharing: to one friend or to the moments feed. Without the Java methods nothing is sent. Engine thread.

#include <string>

#include "engine/core/Ref.h"

namespace engine {
struct SingletonAccess;
}

class WeChatShare : public engine::Ref {
public:
    static WeChatShare* getInstance();
    bool init() { return true; }

    // False when the sharing object or the method could not be reached.
    bool sendToFriend(std::string link, std::string text1, std::string text2, std::string photoName);
    bool sendToTimeLine(std::string link, std::string text1, std::string text2, std::string photoName);

private:
    friend struct engine::SingletonAccess;
    WeChatShare() = default;
    static bool send(const char* method, const std::string& link, const std::string& text1, const std::string& text2,
                     const std::string& photoName);
};
