/*
 * Hands a link, two texts and a photo name to the app's Java side for sharing on WeChat. Both
 * public calls go through send and differ only in the Java method they name.
 */
#include "src/social/WeChatShare.h"

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/jni/Jni.h"
#include "platform/java/JavaClasses.h"

WeChatShare* WeChatShare::getInstance() {
    return engine::processSingleton<WeChatShare>();
}

bool WeChatShare::send(const char* method, const std::string& link, const std::string& text1, const std::string& text2,
                       const std::string& photoName) {
    engine::jobject sharing =
        engine::Jni::callStaticObject(platform::kAppActivity, "getWeChatInstance", platform::kSigActivity);
    if (!sharing) {
        ENGINE_LOGW("WeChatShare", "no WeChat sharing object; %s skipped", method);
        return false;
    }
    // The Java method returns nothing, so the result cannot tell whether the user really posted
    // the message.
    const bool sent =
        engine::Jni::callVoid(sharing, method, platform::kSigFourStrings, {link, text1, text2, photoName});
    // Released by hand, because a local reference otherwise lasts until native code returns to
    // Java.
    engine::Jni::getEnv()->deleteLocalRef(sharing);
    return sent;
}

bool WeChatShare::sendToFriend(std::string link, std::string text1, std::string text2, std::string photoName) {
    return send("sendMsgToFriend", link, text1, text2, photoName);
}

bool WeChatShare::sendToTimeLine(std::string link, std::string text1, std::string text2, std::string photoName) {
    return send("sendMsgToTimeLine", link, text1, text2, photoName);
}
