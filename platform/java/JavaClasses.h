#pragma once
// Class paths and JNI signatures of the app's Java part, as the native code calls them.

namespace platform {

constexpr const char* kAppActivity = "org/grove/cpp/AppActivity";
constexpr const char* kManagerParams = "org/grove/cpp/ManagerParams";
constexpr const char* kRequestParameterManager = "org/grove/cpp/RequestParameterManager";
constexpr const char* kImagePicker = "org/grove/cpp/ImagePicker";
constexpr const char* kWebViewGrove = "org/grove/cpp/WebViewGrove";
constexpr const char* kWeChatShareJava = "org/grove/cpp/WeChatShareJava";

constexpr const char* kSigVoid = "()V";
constexpr const char* kSigString = "()Ljava/lang/String;";
constexpr const char* kSigBool = "()Z";
// Contains the activity's class path, so it has to change together with kAppActivity.
constexpr const char* kSigActivity = "()Lorg/grove/cpp/AppActivity;";
constexpr const char* kSigStringArg = "(Ljava/lang/String;)V";
constexpr const char* kSigTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kSigFourStrings = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kSigLoginCallback = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
constexpr const char* kSigWebViewSetting = "(Ljava/lang/String;IIII)V";
constexpr const char* kSigPhoto = "(Ljava/lang/String;I)V";
constexpr const char* kSigFlag = "(Z)V";
constexpr const char* kSigStringToBool = "(Ljava/lang/String;)Z";

} // namespace platform
