#pragma once
// The Java VM shim: one process-wide VM; each thread attaches to get its own JNIEnv.
// Thread-safe. An environment belongs to its thread and ends at detach or when the thread exits.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/jni/JniTypes.h"

namespace engine {

class JavaVM {
public:
    // One attach, as tests read it back.
    struct Attach {
        std::thread::id thread;
        jint version = 0;
        std::string name; // empty when attached without a name
    };

    static JavaVM* get();

    // Attaches the calling thread (again: same environment) and hands out its environment.
    // `args` may be null. JNI_OK, or JNI_EVERSION for a version below 1.4.
    jint attachCurrentThread(JNIEnv** env, const JavaVMAttachArgs* args);
    // Detaches the calling thread; its environment is gone. JNI_OK, or JNI_EDETACHED if not attached.
    jint detachCurrentThread();
    // The calling thread's environment: JNI_OK, or JNI_EDETACHED (and null) when not attached.
    jint getEnv(JNIEnv** env, jint version);

    // Every attach so far, in order; how many threads are attached now.
    std::vector<Attach> attaches() const;
    int attachedThreads() const;
    // Forgets the attach log (attached threads stay attached).
    void clearAttaches();

private:
    JavaVM() = default;

    mutable std::mutex mutex_;
    std::vector<Attach> attaches_;
};

} // namespace engine
