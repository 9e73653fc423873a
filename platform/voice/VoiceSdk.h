#pragma once
// Test control of the voice/IM library substitute (YVIM_* in YvImSdk.h).
//
// The library runs one thread of its own from a successful YVIM_Init to YVIM_Release. Results
// queued by a test (`deliver`) or by a responder (answering a command the game sent) go through the
// game's callback on that thread, one at a time, in queue order. `waitIdle` returns once the queue
// has gone through; the test then drains the engine queue to see the game's reaction.
//
// Every command the game sends is logged with a copy of its request. Thread-safe. The state is
// dropped by the harness's ResetRegistry (which also stops the thread).

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/voice/VoiceRecord.h"

namespace platform {

// One command sent by the game.
struct VoiceSend {
    int module = 0;
    int cmd = 0;
    VoiceRecord request;
    int code = 0; // what YVIM_SendCmd returned

    // "6/0x16005 {1: 0, 2: -20, 3: \"0x001\"}"
    std::string describe() const;
};

// One result for the callback.
struct VoiceResult {
    int module = 0;
    int cmd = 0;
    VoiceRecord record;
};

// Answers an accepted command with the results to deliver (in order, from the library's thread).
// Runs on the sender's thread; may be the library's own thread when the game sends from its callback.
using VoiceResponder = std::function<std::vector<VoiceResult>(const VoiceRecord& request)>;

class VoiceSdk {
public:
    // ---- initialisation ----
    // What YVIM_Init returns (default 0); a non-zero code leaves the library stopped.
    static void setInitResult(int code);
    // YVIM_Init calls so far, and the arguments of the last one.
    static int initCount();
    static unsigned appId();
    static std::string workDir();
    // Between a successful YVIM_Init and YVIM_Release.
    static bool running();
    // The library's thread (a default id when not running).
    static std::thread::id libraryThread();

    // ---- commands ----
    // What YVIM_SendCmd returns while running (default 0), for all commands or one. Not running: -1.
    static void setSendResult(int code);
    static void setSendResult(int module, int cmd, int code);
    static std::vector<VoiceSend> sends();
    static std::vector<VoiceSend> sendsOf(int module, int cmd);
    static void clearSends();
    // Answers every accepted (module, cmd) from now on; an empty responder stops answering.
    static void respond(int module, int cmd, VoiceResponder responder);

    // ---- results ----
    // Queues one result. Results queued before YVIM_Init wait for it.
    static void deliver(int module, int cmd, VoiceRecord record);
    // Blocks until every queued result has been through the callback. False (at once) when the
    // library is not running or when called from the library's own thread.
    static bool waitIdle();
    // Results the callback has seen.
    static int deliveredCount();

    // Stops the thread and forgets everything.
    static void reset();
};

} // namespace platform
