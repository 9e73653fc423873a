/*
 * Follows a photo from the request to its delivery: the picker stores a callback and an index,
 * calls the Java method, and later the Java entry point hands a path back. The path is queued and
 * reaches the callback on a following frame, which is why the tests tick after reporting a photo.
 * The single picker object holds one callback at a time, shared by its callers.
 */
#include "src/bridge/ImagePicker.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/jni/JNIEnv.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/jni/Jni.h"
#include "engine/testing/EngineTest.h"
#include "platform/java/JavaClasses.h"
#include "platform/java/JavaSide.h"
#include "src/bridge/ClientInfoDB.h"

namespace {

using engine::JavaRegistry;
using engine::JavaValue;

class ImagePickerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::JavaSide::install();
    }

    // The Java part reporting a saved photo.
    static void photoSaved(const char* path) {
        // The environment is fetched on the calling thread, so this helper also works from a
        // foreign thread. The local reference is dropped before the frame that delivers the path,
        // so the entry point must have copied the text by then.
        engine::JNIEnv* env = engine::Jni::getEnv();
        engine::jstring str = env->newStringUTF(path);
        Java_org_grove_cpp_ImagePicker_onImageSaved(env, nullptr, str);
        env->deleteLocalRef(str);
    }

    std::vector<std::string> first, second;
};

TEST_F(ImagePickerTest, OpensTheJavaPickerWithUidAndIndex) {
    // The user id is not passed to the picker; it is read from the client info, so it has to be
    // set before the call.
    ClientInfoDB::getInstance()->setuId("u42");
    ImagePicker::getInstance()->callImagePickerWithPhotoAndCamera(3, [](std::string) {});
    auto calls = JavaRegistry::instance().callsTo("openPhoto");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args.at(0), JavaValue("u42"));
    EXPECT_EQ(calls[0].args.at(1), JavaValue(3));
    EXPECT_EQ(JavaRegistry::instance().liveLocalRefs(), 0u);
}

// The last caller's callback gets the photo, on the engine thread, and stays for later photos.
TEST_F(ImagePickerTest, SecondCallbackWinsAndPathArrivesOnTheNextFrame) {
    ImagePicker* picker = ImagePicker::getInstance();
    picker->callImagePickerWithPhotoAndCamera(0, [this](std::string p) { first.push_back(p); });
    picker->callImagePickerWithPhotoAndCamera(1, [this](std::string p) { second.push_back(p); });
    runOnForeignThread([] { photoSaved("/sd/photo1.jpg"); });
    EXPECT_TRUE(second.empty());
    tick();
    // This photo is reported from the test's own thread and no new callback is set, so its arrival
    // shows that the first delivery did not use the callback up.
    photoSaved("/sd/photo2.jpg");
    tick();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<std::string>{"/sd/photo1.jpg", "/sd/photo2.jpg"}));
}

TEST_F(ImagePickerTest, PathWithoutCallbackIsDropped) {
    photoSaved("/sd/lost.jpg"); // no picker yet
    tick();
    ImagePicker* picker = ImagePicker::getInstance();
    photoSaved("/sd/early.jpg"); // picker, but no callback
    tick();
    // A listener set after the frame has passed gets nothing: the early path was not kept for it.
    picker->setListener([this](std::string p) { first.push_back(p); });
    tick();
    EXPECT_TRUE(first.empty());
    Java_org_grove_cpp_ImagePicker_onImageSaved(engine::Jni::getEnv(), nullptr, nullptr);
    tick();
    EXPECT_TRUE(first.empty()); // a null path is no photo
}

// Without the Java method no photo comes back, but the callback is stored all the same.
TEST_F(ImagePickerTest, MissingJavaPickerStoresTheCallbackOnly) {
    platform::JavaSide::remove(platform::kImagePicker, "openPhoto");
    ImagePicker::getInstance()->callImagePickerWithPhotoAndCamera(2, [this](std::string p) { first.push_back(p); });
    EXPECT_TRUE(JavaRegistry::instance().callsTo("openPhoto").empty());
    EXPECT_EQ(ImagePicker::getInstance()->getIndex(), 2);
    photoSaved("/sd/x.jpg");
    tick();
    EXPECT_EQ(first, std::vector<std::string>{"/sd/x.jpg"});
}

} // namespace
