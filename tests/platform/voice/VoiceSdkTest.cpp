/*
 * Runs a scripted chat library on its own thread against a small client and checks commands,
 * results and threading. VoiceScript sets up the answers, YVIM_Init starts delivery, and
 * YVIM_SendCmd logs each command and may trigger its scripted results. ChatSide reads those
 * results in its callback on the library thread and posts closures to EngineQueue, which run only
 * when the test drains it. A closure may send another command, so a longer exchange needs several
 * rounds of waitIdle and drain.
 */
#include "platform/voice/VoiceSdk.h"

#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/ResetRegistry.h"
#include "platform/voice/VoiceScript.h"
#include "platform/voice/YvImSdk.h"

namespace platform {
namespace {

using namespace yvcmd;

// A stand-in for the chat service: reads results on the library's thread, copies them into closures
// for the engine queue, and asks for history from inside the callback once the room is entered.
struct ChatSide {
    // Guards callbackThreads alone. The two lists below need no lock because only closures drained
    // on the engine thread write to them.
    std::mutex mutex;
    std::vector<std::thread::id> callbackThreads;
    std::vector<std::string> engineEvents; // engine thread only
    std::vector<int> lastPageIndices;      // engine thread only

    static void callback(int module, int cmd, yv_record* result, void* context) {
        // The callback is a plain function, so the object comes in through the context pointer
        // given to YVIM_Init and must stay alive while results can arrive.
        auto* self = static_cast<ChatSide*>(context);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->callbackThreads.push_back(std::this_thread::get_id());
        }
        if (module == kLoginModule && cmd == kLoginResult) {
            int code = parser_get_integer(result, 1, 0);
            int imId = parser_get_integer(result, 3, 0);
            // The closure takes plain copies of the numbers and never the record pointer, so it
            // does not depend on the record once the callback has returned.
            engine::runOnEngineThread([self, code, imId] {
                self->engineEvents.push_back("login " + std::to_string(code) + " " + std::to_string(imId));
            });
        } else if (module == kRoomModule && cmd == kRoomEntered) {
            if (parser_get_string(result, 1, 0)[0] == '\0')
                requestHistory(0);
        } else if (module == kRoomModule && cmd == kHistory) {
            std::vector<int> indices;
            std::vector<std::string> texts;
            // One holder serves for the whole page: each parser_get_object call overwrites it with
            // element i. The loop ends at the first index that reads as empty, so a page without
            // messages gives empty lists.
            yv_record* sub = yvpacket_get_parser_object(result);
            for (int i = 0; !parser_is_empty(result, 1, i); ++i) {
                parser_get_object(result, 1, sub, i);
                indices.push_back(parser_get_integer(sub, 1, 0));
                texts.push_back(parser_get_string(sub, 4, 0));
            }
            engine::runOnEngineThread([self, indices, texts] {
                self->engineEvents.push_back("history " + std::to_string(indices.size()));
                self->lastPageIndices = indices;
                // A page of exactly 20 is taken as full, and the next one is asked for from its
                // last index. Any other size ends the paging. For a page starting at 100, the last
                // index and so the next start is 119.
                if (indices.size() == 20)
                    requestHistory(indices.back());
            });
        }
    }

    static int requestHistory(int start) {
        yv_record* req = yvpacket_get_parser();
        parser_set_integer(req, 1, start);
        parser_set_integer(req, 2, -20);
        parser_set_string(req, 3, "0x001");
        // The request is not used again after this, and the library's return code goes straight
        // back to the caller.
        return YVIM_SendCmd(kRoomModule, kHistoryRequest, req);
    }

    static int login() {
        yv_record* req = yvpacket_get_parser();
        parser_set_string(req, 1, "{\"uid\":\"10025\",\"nickname\":\"Ann\"}");
        parser_set_string(req, 2, "chat-1");
        parser_set_string(req, 3, "0x001");
        parser_set_uint8(req, 4, 1);
        return YVIM_SendCmd(kLoginModule, kLogin, req);
    }
};

class VoiceSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetRegistry::resetAll();
        engine::EngineQueue::clear();
    }
    void TearDown() override {
        // The library is stopped first so that it can post nothing more, and only then is the
        // queue cleared. Closures left there hold a pointer to chat, which dies with this fixture.
        engine::ResetRegistry::resetAll();
        engine::EngineQueue::clear();
        EXPECT_FALSE(VoiceSdk::running());
    }
    // Lets the library deliver everything, then runs one engine tick's queue.
    void settle() {
        // If this fails, only settle returns, without draining; the calling test carries on.
        ASSERT_TRUE(VoiceSdk::waitIdle());
        // Closures run here may send new commands, whose results need another call to settle.
        engine::EngineQueue::drain();
    }
    ChatSide chat;
};

TEST_F(VoiceSdkTest, LoginThenRoomEnteredThenTwoHistoryPagesFromTheLibraryThread) {
    // The script is written before init and login, so the answers are ready when the commands
    // arrive.
    VoiceScript::login(0, 777);
    VoiceScript::history({VoiceScript::historyPage(100, 20), VoiceScript::historyPage(80, 19)});
    ASSERT_EQ(YVIM_Init(&ChatSide::callback, &chat, 1234, "/writable/", 0), 0);
    ASSERT_EQ(ChatSide::login(), 0);

    ASSERT_TRUE(VoiceSdk::waitIdle());
    EXPECT_TRUE(chat.engineEvents.empty()); // nothing reaches the game before the engine drains
    // This drain runs the login and first page closures. The latter sends the second request,
    // whose result is not in the queue yet.
    engine::EngineQueue::drain();
    EXPECT_EQ(chat.engineEvents, (std::vector<std::string>{"login 0 777", "history 20"}));

    // The full first page asked for the next one from the engine thread.
    settle();
    EXPECT_EQ(chat.engineEvents, (std::vector<std::string>{"login 0 777", "history 20", "history 19"}));
    // The list holds only the latest page, so it starts at 80, the first index of the second one.
    EXPECT_EQ(chat.lastPageIndices.front(), 80);

    auto history = VoiceSdk::sendsOf(kRoomModule, kHistoryRequest);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].describe(), "6/0x16005 {1: 0, 2: -20, 3: \"0x001\"}");
    // The first page runs from 100 to 100 + 20 - 1 = 119, and that last index starts the next
    // request.
    EXPECT_EQ(history[1].request.getInteger(1), 119);
    EXPECT_EQ(VoiceSdk::sends()[0].describe(),
              R"(1/0x11002 {1: "{"uid":"10025","nickname":"Ann"}", 2: "chat-1", 3: "0x001", 4: u8 1})");

    // Every result came on the one library thread, never the test's.
    std::lock_guard<std::mutex> lock(chat.mutex);
    // The count ensures that the loop below really compares four ids and does not pass on an empty
    // list.
    ASSERT_EQ(chat.callbackThreads.size(), 4u); // login, room entered, two pages
    for (std::thread::id id : chat.callbackThreads) {
        EXPECT_EQ(id, VoiceSdk::libraryThread());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST_F(VoiceSdkTest, NonEmptyRoomEnteredOrFailedLoginAsksNoHistory) {
    struct Case {
        int loginResult;
        std::string roomText;
    };
    // The first case logs in but enters the room with a text, the second fails the login. A
    // history page is scripted in both, though neither may ask for it.
    for (const Case& c : {Case{0, "busy"}, Case{5, ""}}) {
        // SetUp runs once per test, so the second case has to clear the library and its log
        // itself.
        engine::ResetRegistry::resetAll();
        VoiceScript::login(c.loginResult, 9, true, c.roomText);
        VoiceScript::history({VoiceScript::historyPage(1, 3)});
        ASSERT_EQ(YVIM_Init(&ChatSide::callback, &chat, 1, "/w", 0), 0);
        ChatSide::login();
        ASSERT_TRUE(VoiceSdk::waitIdle());
        EXPECT_TRUE(VoiceSdk::sendsOf(kRoomModule, kHistoryRequest).empty()) << c.loginResult << c.roomText;
    }
}

TEST_F(VoiceSdkTest, InitAndSendCodesAreScripted) {
    VoiceSdk::setInitResult(-3);
    // The failed attempt comes back with the scripted code, leaves the library stopped, and still
    // counts towards initCount, which is why that reads 2 later.
    EXPECT_EQ(YVIM_Init(&ChatSide::callback, &chat, 42, "/w", 0), -3);
    EXPECT_FALSE(VoiceSdk::running());
    EXPECT_EQ(ChatSide::login(), -1); // not running: refused, still logged
    EXPECT_EQ(VoiceSdk::sends().back().code, -1);

    VoiceSdk::setInitResult(0);
    EXPECT_EQ(YVIM_Init(&ChatSide::callback, &chat, 42, "/w", 0), 0);
    EXPECT_EQ(VoiceSdk::initCount(), 2);
    EXPECT_EQ(VoiceSdk::appId(), 42u);
    EXPECT_EQ(VoiceSdk::workDir(), "/w");

    // Only this command is made to fail with 7; the login sent after it still returns 0.
    VoiceSdk::setSendResult(kRoomModule, kHistoryRequest, 7);
    // An answer is scripted on purpose, so zero deliveries means that the refused request did not
    // trigger it. Login has no script in this test and adds none either.
    VoiceScript::history({VoiceScript::historyPage(1, 2)});
    EXPECT_EQ(ChatSide::requestHistory(0), 7);
    EXPECT_EQ(ChatSide::login(), 0);
    ASSERT_TRUE(VoiceSdk::waitIdle());
    EXPECT_EQ(VoiceSdk::deliveredCount(), 0); // a refused command gets no answer

    // A record that did not come from the library is refused.
    yv_record* holder = yvpacket_get_parser_object(yvpacket_get_parser());
    // A holder for sub-records is not a request, so it gets the same -1 as a null pointer.
    EXPECT_EQ(YVIM_SendCmd(kToolModule, kRecordStop, holder), -1);
    EXPECT_EQ(YVIM_SendCmd(kToolModule, kRecordStop, nullptr), -1);
}

TEST_F(VoiceSdkTest, ResultsQueuedBeforeInitWaitAndReleaseStopsTheThread) {
    VoiceSdk::deliver(kLoginModule, kLoginResult, VoiceRecord().setInteger(1, 0).setInteger(3, 5));
    // False here means there is no running library to wait for; the result stays queued until
    // init.
    EXPECT_FALSE(VoiceSdk::waitIdle());
    ASSERT_EQ(YVIM_Init(&ChatSide::callback, &chat, 1, "/w", 0), 0);
    settle();
    EXPECT_EQ(chat.engineEvents, (std::vector<std::string>{"login 0 5"}));

    YVIM_Release();
    EXPECT_FALSE(VoiceSdk::running());
    VoiceSdk::deliver(kLoginModule, kLoginResult, VoiceRecord());
    // After the release a new result is not delivered, and the count stays at the one delivered
    // earlier.
    EXPECT_FALSE(VoiceSdk::waitIdle());
    EXPECT_EQ(VoiceSdk::deliveredCount(), 1);
}

TEST_F(VoiceSdkTest, RecordRecogniseAndPlayScripts) {
    struct Seen {
        std::mutex mutex;
        std::vector<std::string> results;
    } seen;
    // The lambda captures nothing, so that it converts to the C callback type, and reaches its
    // state through ctx. The low byte of the command is enough to tell the three results apart.
    auto cb = [](int module, int cmd, yv_record* r, void* ctx) {
        auto* s = static_cast<Seen*>(ctx);
        std::string line = std::to_string(module) + "/" + std::to_string(cmd & 0xff) + ":" +
                           std::to_string(parser_get_integer(r, 1, 0)) + ":" + parser_get_string(r, 2, 0) + ":" +
                           parser_get_string(r, 3, 0);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->results.push_back(line);
    };
    // The first three values come back in the answer to the stop command: 4, the clip address and
    // "ext". The last two, 0 and "hello", come back in the answer to the recognise command.
    VoiceScript::recording(4, "http://clips/1.amr", "ext", 0, "hello");
    VoiceScript::playEnd();
    ASSERT_EQ(YVIM_Init(cb, &seen, 1, "/w", 0), 0);
    YVIM_SendCmd(kToolModule, kRecordStop, yvpacket_get_parser());
    yv_record* recognise = yvpacket_get_parser();
    parser_set_string(recognise, 1, "http://clips/1.amr");
    YVIM_SendCmd(kToolModule, kRecognise, recognise);
    YVIM_SendCmd(kToolModule, kPlay, yvpacket_get_parser());
    // The callback writes to locals of this test, so the library must have gone quiet before they
    // go out of scope.
    ASSERT_TRUE(VoiceSdk::waitIdle());
    // Results arrive in the order of the commands. The play result has no strings, so its missing
    // fields print as nothing between the colons.
    EXPECT_EQ(seen.results,
              (std::vector<std::string>{"9/2:4:http://clips/1.amr:ext", "9/9:0:http://clips/1.amr:hello", "9/4:0::"}));
}

TEST_F(VoiceSdkTest, SendEchoesAndOfflineBatch) {
    std::vector<std::pair<int, int>> seen;
    std::mutex mutex;
    struct Ctx {
        std::vector<std::pair<int, int>>* seen;
        std::mutex* mutex;
    } ctx{&seen, &mutex};
    auto cb = [](int, int cmd, yv_record* r, void* c) {
        auto* x = static_cast<Ctx*>(c);
        std::lock_guard<std::mutex> lock(*x->mutex);
        // Offline messages: whether the body in field 6 is there.
        int value = cmd == kOfflineMessage ? !parser_is_empty(r, 6, 0) : parser_get_integer(r, 1, 0);
        // For offline messages the value is 1 if there is a body and 0 if not; for other results
        // it is the number in field 1.
        x->seen->emplace_back(cmd, value);
    };
    VoiceScript::roomSendEcho(3);
    VoiceScript::privateSendEcho(0);
    // Two messages answer one request. The second is built with false as its last argument and
    // arrives without a body, hence the expected 1 and then 0.
    VoiceScript::offline(
        {VoiceScript::offlineMessage(8, 1, "hi", 1700000000), VoiceScript::offlineMessage(8, 2, "", 0, false)});
    ASSERT_EQ(YVIM_Init(cb, &ctx, 1, "/w", 0), 0);
    YVIM_SendCmd(kRoomModule, kRoomText, yvpacket_get_parser());
    yv_record* priv = yvpacket_get_parser();
    parser_set_uint32(priv, 1, 88);
    YVIM_SendCmd(kPrivateModule, kPrivateText, priv);
    YVIM_SendCmd(kCloudModule, kOfflineRequest, yvpacket_get_parser());
    ASSERT_TRUE(VoiceSdk::waitIdle());
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                        {kRoomSent, 3}, {kPrivateSent, 0}, {kOfflineMessage, 1}, {kOfflineMessage, 0}}));
}

} // namespace
} // namespace platform
