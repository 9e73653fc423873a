#pragma once
// The photo picker: asks the app's Java part to let the player choose a photo and hands the saved
// file's path to the caller's callback.
//
// The Java part reports the path through `Java_org_grove_cpp_ImagePicker_onImageSaved`, on any
// thread; the entry point posts the custom event "ImagePickerEvent" (the path as user data) to the
// engine thread, where the picker's listener calls the stored callback. The callback stays stored
// for later photos; the last `callImagePickerWithPhotoAndCamera` wins. A path that arrives while no
// callback is stored is dropped.
//
// Engine thread only, apart from the entry point. One picker for the process (`getInstance`).

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/jni/JniTypes.h"

namespace engine {
class EventCustom;
class Node;
} // namespace engine

class ImagePicker : public engine::Ref {
public:
    using Callback = std::function<void(std::string)>;

    static constexpr const char* kEventName = "ImagePickerEvent";

    // The one picker; made on first use, which registers the "ImagePickerEvent" listener.
    static ImagePicker* getInstance();
    ImagePicker();
    ~ImagePicker() override;

    bool init() { return true; }

    // Stores the slot index, opens the Java photo picker with the player's uid and the index, then
    // stores the callback.
    void callImagePickerWithPhotoAndCamera(int index, const Callback& callback);
    void openPhoto();
    void openCamera();
    void setListener(const Callback& callback) { _callback = callback; }
    void removeListener() { _callback = nullptr; }

    // The slide-in panel; a no-op while its nodes are not set (nothing in the game sets them).
    void showLayout(float unused);

    int getIndex() const { return _index; }

private:
    void onImageEvent(engine::EventCustom* event);
    void callJavaPicker(const char* method);

    Callback _callback;
    int _index = 0;
    engine::Node* _panel = nullptr;
    engine::Node* _dimmer = nullptr;
    engine::Node* _secondPanel = nullptr;
};

extern "C" {
// The Java part's report of a saved photo: its file path.
__attribute__((visibility("default"))) void
Java_org_grove_cpp_ImagePicker_onImageSaved(engine::JNIEnv* env, engine::jclass cls, engine::jstring path);
}
