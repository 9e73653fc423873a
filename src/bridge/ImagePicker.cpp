/*
 * Opens a Java photo screen and later passes the resulting file path to a stored callback. The
 * request goes out through a static JNI call carrying the player's uid and a slot index. The
 * answer comes in through the exported C function, which moves the path to the engine thread and
 * sends it as a custom event; the listener registered by the constructor then runs the callback.
 * The picker must therefore exist before a path arrives, or no listener receives the event. A
 * separate part slides in a panel over the running scene.
 */
#include "src/bridge/ImagePicker.h"

#include <climits>
#include <string>

#include "engine/actions/IntervalActions.h"
#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/input/EventDispatcher.h"
#include "engine/jni/Jni.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "platform/java/JavaClasses.h"
#include "src/bridge/ClientInfoDB.h"

namespace {

constexpr const char* kTag = "imagepicker";

} // namespace

ImagePicker* ImagePicker::getInstance() {
    return engine::processSingleton<ImagePicker>();
}

ImagePicker::ImagePicker() {
    // The listener is held by the dispatcher and removed with the picker.
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kEventName, [this](engine::EventCustom* event) { onImageEvent(event); });
}

ImagePicker::~ImagePicker() {
    // The listener captured this picker's address, so it must be gone before the object is.
    // Removal goes by event name, not by a single listener handle.
    engine::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(kEventName);
}

void ImagePicker::callImagePickerWithPhotoAndCamera(int index, const Callback& callback) {
    // The index is stored first because openPhoto sends it to Java. The callback is replaced even
    // when the Java method is not found, so an earlier caller loses its place either way.
    _index = index;
    openPhoto();
    setListener(callback);
}

void ImagePicker::openPhoto() {
    ENGINE_LOGD(kTag, "openPhoto 方法--------------------------OK");
    callJavaPicker("openPhoto");
}

void ImagePicker::openCamera() {
    // Sends the index stored by the last callImagePickerWithPhotoAndCamera, or 0 if there was
    // none.
    callJavaPicker("openCamera");
}

void ImagePicker::callJavaPicker(const char* method) {
    engine::JavaMethod info;
    if (!engine::Jni::findStaticMethod(info, platform::kImagePicker, method, platform::kSigPhoto)) {
        ENGINE_LOGW(kTag, "no Java picker method %s, no photo will come back", method);
        return;
    }
    ENGINE_LOGD(kTag, "opening the Java picker (%s) for slot %d", method, _index);
    std::string uid = ClientInfoDB::getInstance()->getuId();
    engine::jstring juid = info.env->newStringUTF(uid.c_str());
    info.env->callStaticVoidMethod(info.classID, info.methodID, {juid, _index});
    // JNI local references made on a thread that stays in native code are not freed until it
    // returns to Java or detaches, so the string is released by hand once the call is done.
    info.env->deleteLocalRef(juid);
    info.release();
}

void ImagePicker::onImageEvent(engine::EventCustom* event) {
    // The user data is a borrowed pointer to a text owned by the sender. The callback takes its
    // string by value and so gets a copy it may keep.
    auto* path = static_cast<const std::string*>(event->getUserData());
    if (path == nullptr) {
        return;
    }
    if (!_callback) {
        ENGINE_LOGI(kTag, "a photo came back with no one waiting for it, dropped");
        return;
    }
    Callback callback = _callback; // the callback may replace itself
    callback(*path);
}

void ImagePicker::showLayout(float /*unused*/) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (_panel == nullptr || _dimmer == nullptr || _secondPanel == nullptr || scene == nullptr) {
        return;
    }
    scene->addChild(_dimmer, INT_MAX);
    // Both panels move by the height of the first one. With height 300 and a panel at y 0, it
    // jumps to -300 and slides back to 0 in 0.3 seconds, ending where it was laid out.
    float height = _panel->getContentSize().height;
    for (engine::Node* panel : {_panel, _secondPanel}) {
        panel->setPositionY(panel->getPosition().y - height);
        panel->runAction(engine::MoveBy::create(0.3f, engine::Vec2(0, height)));
    }
    // The dimmer starts fully transparent, so adding it to the scene causes no flash, and it fades
    // in to 125 of 255, about half.
    _dimmer->setOpacity(0);
    _dimmer->runAction(engine::FadeTo::create(0.2f, 125));
}

extern "C" void Java_org_grove_cpp_ImagePicker_onImageSaved(engine::JNIEnv* env, engine::jclass /*cls*/,
                                                            engine::jstring path) {
    // The path is copied into a C++ string at once, because the Java reference is valid only
    // during this native call, while the posted work may run after it.
    std::string text = env != nullptr ? engine::Jni::toString(env, path) : std::string();
    if (text.empty()) {
        ENGINE_LOGW(kTag, "the Java picker reported no path, nothing to hand on");
        return;
    }
    // The event (and with it the callback) runs on the engine thread.
    engine::runOnEngineThread([text]() mutable {
        // The event carries the address of the lambda's own copy, which lives only as long as the
        // lambda. A listener that needs the path later must copy it.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ImagePicker::kEventName, &text);
    });
}
