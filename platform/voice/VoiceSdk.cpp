/*
 * Stands in for the voice/IM library inside the process: the C entry points take commands and
 * records from the game, and the VoiceSdk functions let a test steer and observe them. A command
 * is logged, given a return code and, when accepted, handed to its responder, whose results join
 * one queue that a single library thread feeds to the callback. Both sides share one State guarded
 * by its mutex, while callbacks and responders run with the mutex released, so they may call back
 * in. Queued results wait until YVIM_Init has started the thread.
 */
#include "platform/voice/VoiceSdk.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "platform/voice/YvImSdk.h"

// The C handle of a record: its fields and the sub-record holders made from it.
struct yv_record {
    platform::VoiceRecord data;
    // Held by pointer, so a holder already handed out keeps its address when the vector grows.
    std::vector<std::unique_ptr<yv_record>> children;
};

namespace platform {
namespace {

const char* kTag = "voicesdk";

struct State {
    std::mutex mutex;
    std::condition_variable wake; // the library thread: work or stop
    std::condition_variable idle; // waiters: the queue went through
    bool resetRegistered = false;

    int initResult = 0;
    int initCount = 0;
    unsigned appId = 0;
    std::string workDir;
    yv_callback callback = nullptr;
    void* context = nullptr;

    bool running = false;
    int generation = 0; // bumped at every start and stop; a loop of an older generation ends
    // True from taking a result off the queue until its callback has returned; an empty queue
    // alone does not mean idle.
    bool inCallback = false;
    std::thread thread;
    // Kept apart from `thread`, which stop() moves away while a callback may still need to
    // recognise its own thread.
    std::thread::id threadId;

    int sendResult = 0;
    // An entry here wins over sendResult, even when its code is 0.
    std::map<std::pair<int, int>, int> sendResults;
    std::map<std::pair<int, int>, VoiceResponder> responders;
    std::vector<VoiceSend> sends;
    std::deque<VoiceResult> queue;
    int delivered = 0;

    // Keyed by the raw pointer the game holds, so a pointer can be checked by lookup without being
    // dereferenced.
    std::map<yv_record*, std::unique_ptr<yv_record>> requests; // made, not yet sent

    // Destroying a std::thread that is still joinable would terminate the process.
    ~State() { stop(); }

    // Stops and joins the library thread; results not yet delivered stay queued.
    void stop() {
        std::thread worker;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!thread.joinable())
                return;
            ++generation;
            // Moved out under the lock and joined without it, because the loop needs the mutex to
            // finish. A second stop() finds nothing joinable and returns.
            worker = std::move(thread);
        }
        wake.notify_all();
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach(); // released from inside the callback: the loop ends when it returns
        } else {
            worker.join();
        }
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        threadId = std::thread::id();
        idle.notify_all();
    }
};

State& state() {
    static State s;
    return s;
}

// Registers the reset with the harness once per test; called from the test's (engine) thread.
void ensureReset(State& s, std::unique_lock<std::mutex>& lock) {
    if (s.resetRegistered)
        return;
    // Set before unlocking, so another caller arriving in the gap does not register again. Since
    // the lock is dropped here, callers run this before they touch other fields.
    s.resetRegistered = true;
    lock.unlock();
    engine::ResetRegistry::add(&VoiceSdk::reset);
    lock.lock();
}

// A copy of one state field, read under the state's lock.
template <class T> T readLocked(T State::*field) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.*field;
}

void libraryLoop(int generation) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        // A changed generation is checked before the queue, so stopping leaves the remaining
        // results in place. Starting makes the generation 1, stopping 2 and restarting 3; a loop
        // still holding 1 ends even though a newer one runs.
        s.wake.wait(lock, [&] { return s.generation != generation || !s.queue.empty(); });
        if (s.generation != generation)
            break;
        VoiceResult result = std::move(s.queue.front());
        s.queue.pop_front();
        // Read afresh for each result, so a repeated YVIM_Init takes effect from the next one.
        yv_callback callback = s.callback;
        void* context = s.context;
        // Set under the same lock as the pop, so waitIdle cannot see an empty queue while this
        // result is still on its way.
        s.inCallback = true;
        // The callback may send commands or release the library, and both take this mutex.
        lock.unlock();
        {
            // The record and its holders live for the call only.
            auto record = std::make_unique<yv_record>();
            record->data = std::move(result.record);
            if (callback)
                callback(result.module, result.cmd, record.get(), context);
        }
        lock.lock();
        s.inCallback = false;
        ++s.delivered;
        s.idle.notify_all();
    }
    s.idle.notify_all();
}

std::string hex(int value) {
    // Room for "0x", eight digits and the terminator, 11 characters in all.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(value));
    return buf;
}

} // namespace

std::string VoiceSend::describe() const {
    return std::to_string(module) + "/" + hex(cmd) + " " + request.describe();
}

void VoiceSdk::setInitResult(int code) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    ensureReset(s, lock);
    s.initResult = code;
}

int VoiceSdk::initCount() {
    return readLocked(&State::initCount);
}

unsigned VoiceSdk::appId() {
    return readLocked(&State::appId);
}

std::string VoiceSdk::workDir() {
    return readLocked(&State::workDir);
}

bool VoiceSdk::running() {
    return readLocked(&State::running);
}

std::thread::id VoiceSdk::libraryThread() {
    return readLocked(&State::threadId);
}

void VoiceSdk::setSendResult(int code) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    ensureReset(s, lock);
    s.sendResult = code;
}

void VoiceSdk::setSendResult(int module, int cmd, int code) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    ensureReset(s, lock);
    s.sendResults[{module, cmd}] = code;
}

std::vector<VoiceSend> VoiceSdk::sends() {
    return readLocked(&State::sends);
}

std::vector<VoiceSend> VoiceSdk::sendsOf(int module, int cmd) {
    std::vector<VoiceSend> out;
    // sends() returns a copy, so moving elements out of it leaves the log intact.
    for (VoiceSend& send : sends()) {
        if (send.module == module && send.cmd == cmd)
            out.push_back(std::move(send));
    }
    return out;
}

void VoiceSdk::clearSends() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sends.clear();
}

void VoiceSdk::respond(int module, int cmd, VoiceResponder responder) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    ensureReset(s, lock);
    if (responder)
        s.responders[{module, cmd}] = std::move(responder);
    else
        s.responders.erase({module, cmd});
}

void VoiceSdk::deliver(int module, int cmd, VoiceRecord record) {
    State& s = state();
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        // A result delivered from inside the callback skips the registration, which belongs to the
        // test's thread.
        if (std::this_thread::get_id() != s.threadId)
            ensureReset(s, lock);
        s.queue.push_back({module, cmd, std::move(record)});
    }
    s.wake.notify_all();
}

bool VoiceSdk::waitIdle() {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    // On the library's own thread the wait would never end, as inCallback clears only after the
    // callback returns.
    if (!s.running || std::this_thread::get_id() == s.threadId)
        return false;
    // Results queued during a callback prolong the wait, since the queue is then not empty when
    // the callback ends. A stop also wakes the waiter, and the call then returns false.
    s.idle.wait(lock, [&] { return !s.running || (s.queue.empty() && !s.inCallback); });
    return s.running;
}

int VoiceSdk::deliveredCount() {
    return readLocked(&State::delivered);
}

void VoiceSdk::reset() {
    State& s = state();
    // Takes the mutex itself, so it has to run before the lock below.
    s.stop();
    // Responders may hold state of their own: destroy it unlocked.
    std::map<std::pair<int, int>, VoiceResponder> responders;
    // Declared before the lock, so both maps are destroyed after it is released.
    std::map<yv_record*, std::unique_ptr<yv_record>> requests;
    std::lock_guard<std::mutex> lock(s.mutex);
    responders.swap(s.responders);
    requests.swap(s.requests);
    // The first setter of the next test registers the reset again.
    s.resetRegistered = false;
    s.initResult = 0;
    s.initCount = 0;
    s.appId = 0;
    s.workDir.clear();
    s.callback = nullptr;
    s.context = nullptr;
    s.sendResult = 0;
    s.sendResults.clear();
    s.sends.clear();
    s.queue.clear();
    s.delivered = 0;
}

} // namespace platform

// ---- the library's C entry points --------------------------------------------------------------

using platform::State;
using platform::state;

extern "C" {

int YVIM_Init(yv_callback callback, void* context, unsigned appId, const char* workDir, int) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    platform::ensureReset(s, lock);
    // Refused calls count too, and their arguments are recorded.
    ++s.initCount;
    s.appId = appId;
    s.workDir = workDir ? workDir : "";
    // A refusal leaves the callback and any running thread as they were.
    if (s.initResult != 0) {
        ENGINE_LOGW(platform::kTag, "init refused with %d", s.initResult);
        return s.initResult;
    }
    s.callback = callback;
    s.context = context;
    // While the thread runs, a further call only swaps the callback and context.
    if (!s.thread.joinable()) {
        s.running = true;
        // The new loop blocks on the mutex until this function returns, so threadId is set before
        // the first callback.
        s.thread = std::thread(platform::libraryLoop, ++s.generation);
        s.threadId = s.thread.get_id();
    }
    return 0;
}

void YVIM_Release(void) {
    State& s = state();
    // Outside the callback this waits for the one in progress to return, so requests are not freed
    // under it. Settings, responders and the send log survive a release; VoiceSdk::reset clears
    // them.
    s.stop();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.requests.clear();
    s.queue.clear();
    s.callback = nullptr;
    s.context = nullptr;
}

int YVIM_SendCmd(int module, int cmd, yv_record* request) {
    State& s = state();
    std::unique_ptr<yv_record> taken;
    platform::VoiceResponder responder;
    int code = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Null, an already sent request and a sub-record holder all fail this lookup; the command
        // is then neither logged nor answered.
        auto it = s.requests.find(request);
        if (it == s.requests.end()) {
            ENGINE_LOGE(platform::kTag, "command %d/0x%x sent without a request record from the library", module,
                        static_cast<unsigned>(cmd));
            return -1;
        }
        // From here the request belongs to this call and is freed on return, even when the command
        // is refused.
        taken = std::move(it->second);
        s.requests.erase(it);
        auto result = s.sendResults.find({module, cmd});
        // Not running comes first, then the command's own code, then the general one. With a
        // general code of 5 and 0 set for 6/0x16002, that command returns 0 and others return 5.
        code = !s.running ? -1 : result != s.sendResults.end() ? result->second : s.sendResult;
        s.sends.push_back({module, cmd, taken->data, code});
        auto answer = s.responders.find({module, cmd});
        if (code == 0 && answer != s.responders.end())
            responder = answer->second;
    }
    if (responder) {
        std::vector<platform::VoiceResult> results = responder(taken->data);
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // Queued under one lock, so the results of one answer stay together. The callback may
            // see them before this function returns, unless the sender is the library's thread.
            for (platform::VoiceResult& r : results)
                s.queue.push_back(std::move(r));
        }
        s.wake.notify_all();
    }
    return code;
}

yv_record* yvpacket_get_parser(void) {
    State& s = state();
    auto record = std::make_unique<yv_record>();
    // Taken before the record is moved into the map, which owns it until it is sent, released or
    // reset.
    yv_record* raw = record.get();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.requests.emplace(raw, std::move(record));
    return raw;
}

yv_record* yvpacket_get_parser_object(yv_record* parent) {
    if (!parent)
        return nullptr;
    // Each call adds a holder that is freed only with its parent.
    parent->children.push_back(std::make_unique<yv_record>());
    return parent->children.back().get();
}

void parser_set_string(yv_record* record, int field, const char* text) {
    if (record)
        record->data.setString(field, text ? text : "");
}

void parser_set_integer(yv_record* record, int field, int value) {
    if (record)
        record->data.setInteger(field, value);
}

void parser_set_uint8(yv_record* record, int field, uint8_t value) {
    if (record)
        record->data.setUint8(field, value);
}

void parser_set_uint32(yv_record* record, int field, uint32_t value) {
    if (record)
        record->data.setUint32(field, value);
}

const char* parser_get_string(yv_record* record, int field, int i) {
    return record ? record->data.getString(field, i).c_str() : "";
}

int parser_get_integer(yv_record* record, int field, int i) {
    return record ? record->data.getInteger(field, i) : 0;
}

uint8_t parser_get_uint8(yv_record* record, int field, int i) {
    return record ? record->data.getUint8(field, i) : 0;
}

uint32_t parser_get_uint32(yv_record* record, int field, int i) {
    return record ? record->data.getUint32(field, i) : 0;
}

void parser_get_object(yv_record* record, int field, yv_record* sub, int i) {
    if (!sub)
        return;
    const platform::VoiceRecord* element = record ? record->data.getObject(field, i) : nullptr;
    // A copy, so changing `sub` leaves the parent alone. An absent element empties it, so a holder
    // reused in a loop does not keep the previous element.
    sub->data = element ? *element : platform::VoiceRecord();
}

int parser_is_empty(yv_record* record, int field, int i) {
    // A null record counts as empty and gives 1.
    return record && record->data.has(field, i) ? 0 : 1;
}

} // extern "C"
