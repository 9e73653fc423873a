/*
 * Gives each thread its own JNIEnv through a thread-local holder and keeps two process-wide
 * records beside it: an atomic count of attached threads and a mutex-guarded log of attaches. The
 * first attach creates the environment; detaching or thread exit destroys it and lowers the count.
 */
#include "engine/jni/JavaVM.h"

#include <atomic>
#include <memory>

#include "engine/base/Log.h"
#include "engine/jni/JNIEnv.h"

namespace engine {
namespace {

const char* kTag = "jni";

std::atomic<int> g_attached{0};

// The calling thread's environment; a thread that ends attached is detached by this holder.
struct ThreadEnv {
    std::unique_ptr<JNIEnv> env;
    ~ThreadEnv() {
        if (env)
            --g_attached;
    }
};

thread_local ThreadEnv t_env;

} // namespace

JavaVM* JavaVM::get() {
    static JavaVM vm;
    return &vm;
}

jint JavaVM::attachCurrentThread(JNIEnv** env, const JavaVMAttachArgs* args) {
    jint version = args ? args->version : JNI_VERSION_1_4;
    if (version < JNI_VERSION_1_4) {
        ENGINE_LOGE(kTag, "attach with JNI version 0x%x refused", static_cast<unsigned>(version));
        if (env)
            *env = nullptr;
        return JNI_EVERSION;
    }
    // A repeated attach skips this block, so a thread is counted once, yet the log below gains an
    // entry each time.
    if (!t_env.env) {
        t_env.env.reset(new JNIEnv()); // private constructor: only the VM makes environments
        ++g_attached;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        attaches_.push_back({std::this_thread::get_id(), version, args && args->name ? args->name : ""});
    }
    if (env)
        *env = t_env.env.get();
    return JNI_OK;
}

jint JavaVM::detachCurrentThread() {
    if (!t_env.env)
        return JNI_EDETACHED;
    // Emptying the holder keeps its destructor from lowering the count a second time when the
    // thread ends.
    t_env.env.reset();
    --g_attached;
    return JNI_OK;
}

jint JavaVM::getEnv(JNIEnv** env, jint version) {
    if (env)
        *env = nullptr;
    if (version < JNI_VERSION_1_4)
        return JNI_EVERSION;
    if (!t_env.env)
        return JNI_EDETACHED;
    if (env)
        *env = t_env.env.get();
    return JNI_OK;
}

std::vector<JavaVM::Attach> JavaVM::attaches() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return attaches_;
}

int JavaVM::attachedThreads() const {
    return g_attached.load();
}

void JavaVM::clearAttaches() {
    std::lock_guard<std::mutex> lock(mutex_);
    attaches_.clear();
}

} // namespace engine
