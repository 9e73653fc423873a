/*
 * Checks how threads join and leave the Java VM, which keeps one environment per thread. A worker
 * has no environment until it attaches, and loses it when it detaches or ends. The VM is shared by
 * the whole process, so tests compare thread counts with an earlier reading and clear the list of
 * attaches around each test.
 */
#include "engine/jni/JavaVM.h"

#include <thread>

#include <gtest/gtest.h>

#include "engine/jni/JNIEnv.h"
#include "engine/jni/Jni.h"

namespace engine {
namespace {

class JavaVMTest : public ::testing::Test {
protected:
    void SetUp() override { JavaVM::get()->clearAttaches(); }
    void TearDown() override { JavaVM::get()->clearAttaches(); }
};

// A download worker attaches with a name, gets its own environment, and detaches.
TEST_F(JavaVMTest, WorkerAttachesWithNameAndVersionThenDetaches) {
    JavaVM* vm = JavaVM::get();
    JNIEnv* mainEnv = Jni::getEnv(); // attaches this thread when it is not yet
    // Drops the entry that getEnv may just have made for this thread, so the list ends with the
    // worker's alone. The count read next already includes this thread.
    vm->clearAttaches();
    int before = vm->attachedThreads();
    std::thread worker([&] {
        JNIEnv* env = nullptr;
        EXPECT_EQ(vm->getEnv(&env, JNI_VERSION_1_4), JNI_EDETACHED);
        EXPECT_EQ(env, nullptr);

        JavaVMAttachArgs args;
        args.version = JNI_VERSION_1_4;
        args.name = "Resource Load";
        ASSERT_EQ(vm->attachCurrentThread(&env, &args), JNI_OK);
        ASSERT_NE(env, nullptr);
        EXPECT_NE(env, mainEnv);
        EXPECT_EQ(env->thread(), std::this_thread::get_id());
        JNIEnv* again = nullptr;
        EXPECT_EQ(vm->getEnv(&again, JNI_VERSION_1_4), JNI_OK);
        EXPECT_EQ(again, env);

        EXPECT_EQ(vm->detachCurrentThread(), JNI_OK);
        EXPECT_EQ(vm->getEnv(&again, JNI_VERSION_1_4), JNI_EDETACHED);
        EXPECT_EQ(vm->detachCurrentThread(), JNI_EDETACHED);
    });
    worker.join();

    auto attaches = vm->attaches();
    ASSERT_EQ(attaches.size(), 1u);
    EXPECT_EQ(attaches[0].name, "Resource Load");
    EXPECT_EQ(attaches[0].version, JNI_VERSION_1_4);
    EXPECT_NE(attaches[0].thread, std::this_thread::get_id());
    EXPECT_EQ(vm->attachedThreads(), before);
}

TEST_F(JavaVMTest, AThreadEndingAttachedIsCountedOff) {
    JavaVM* vm = JavaVM::get();
    int before = vm->attachedThreads();
    // The worker never detaches itself; its ending must lower the count.
    std::thread worker([] { EXPECT_NE(Jni::getEnv(), nullptr); });
    worker.join();
    EXPECT_EQ(vm->attachedThreads(), before);
}

TEST_F(JavaVMTest, RefusesVersionsBelowOneFour) {
    std::thread worker([] {
        JavaVMAttachArgs args;
        args.version = 0x00010002;
        // Starts as a non-null pointer, so the null check below proves that the refused attach
        // cleared it.
        JNIEnv* env = reinterpret_cast<JNIEnv*>(&args);
        EXPECT_EQ(JavaVM::get()->attachCurrentThread(&env, &args), JNI_EVERSION);
        EXPECT_EQ(env, nullptr);
        EXPECT_EQ(JavaVM::get()->getEnv(&env, JNI_VERSION_1_4), JNI_EDETACHED);
    });
    worker.join();
    // A refused attach leaves no entry.
    EXPECT_TRUE(JavaVM::get()->attaches().empty());
}

} // namespace
} // namespace engine
