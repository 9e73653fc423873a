// The settings file's writer thread, through a file layer that records, fails and holds calls: a frame never
// waits for the disk, snapshots reach the file in order (a waiting one replaced by a newer one), a flush's
// `saved` is told only once the file is on the device, and a failed write keeps the values for the next flush.

#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "tests/engine/fs/FaultFileSystem.h"

namespace engine {
namespace {

using fstest::FaultFileSystem;
using Op = FaultFileSystem::Op;
using testing::EngineTest;

// The value of `key` in a settings file's text, or "absent".
std::string valueIn(const std::optional<std::string>& text, const std::string& key) {
    if (!text)
        return "absent";
    const std::string line = "\n" + key + "=";
    const size_t at = text->find(line);
    if (at == std::string::npos)
        return "absent";
    const size_t start = at + line.size();
    return text->substr(start, text->find('\n', start) - start);
}

class KeyValueStoreWriterTest : public EngineTest {
protected:
    KeyValueStore* store() { return KeyValueStore::getInstance(); }
    std::string file() const { return writablePath() + KeyValueStore::kFileName; }
    // One director frame running `work`, without the harness's wait for the writer afterwards.
    void rawFrame(std::function<void()> work = nullptr) {
        if (work)
            Director::getInstance()->getScheduler()->schedule([work](float) { work(); }, this, 0, 0, 0, false, "work");
        Director::getInstance()->tick(1.0f / 60);
    }
    std::string onDevice(const std::string& key) { return valueIn(layer.afterPowerCut(file()), key); }

    FaultFileSystem layer;
};

// A held write: the frames go on, `saved` is not told and a power cut keeps the old value; once the write is
// done, `saved` is told (on the engine thread, at the next drain) and the new value is on the device.
TEST_F(KeyValueStoreWriterTest, AFrameNeverWaitsForTheDiskAndSavedComesAfterIt) {
    store()->setBool("payKey", false);
    ASSERT_TRUE(store()->flush());
    layer.holdAt(Op::Sync);
    std::vector<bool> told;
    rawFrame([&] {
        store()->setBool("payKey", true);
        EXPECT_TRUE(store()->flush([&](bool ok) { told.push_back(ok); }));
    });
    ASSERT_TRUE(layer.waitUntilHeld(Op::Sync));
    for (int i = 0; i < 3; ++i)
        rawFrame();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(onDevice("payKey"), "false");

    layer.release();
    store()->waitForWrites();
    EXPECT_TRUE(told.empty()) << "told on the engine thread, never by the writer";
    rawFrame();
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_EQ(onDevice("payKey"), "true");
}

// While one snapshot is being written, the frames' later ones wait; the newest replaces the older waiting one,
// so the file is written twice and ends with the last value, never an older one after a newer.
TEST_F(KeyValueStoreWriterTest, SnapshotsGoInOrderAndAWaitingOneIsReplaced) {
    layer.holdAt(Op::Open);
    const int before = store()->fileWrites();
    std::vector<int> told;
    for (int value = 1; value <= 3; ++value) {
        rawFrame([&, value] {
            store()->setInt("usekey8", value);
            store()->flush([&, value](bool ok) { told.push_back(ok ? value : -value); });
        });
        if (value == 1) {
            ASSERT_TRUE(layer.waitUntilHeld(Op::Open));
        }
    }
    layer.release();
    store()->waitForWrites();
    rawFrame();
    EXPECT_EQ(store()->fileWrites(), before + 2);
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(onDevice("usekey8"), "3");
}

// A write that fails at any call keeps the values to write: `saved` hears false, the file keeps the old value,
// and the next flush writes the new one.
TEST_F(KeyValueStoreWriterTest, AFailedWriteKeepsTheValuesForTheNextFlush) {
    const Op steps[] = {Op::Open, Op::Write, Op::Sync, Op::Rename};
    int round = 0;
    for (Op step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        ++round;
        layer.failNext(step);
        std::vector<bool> told;
        rawFrame([&] {
            store()->setInt("round", round);
            store()->flush([&](bool ok) { told.push_back(ok); });
        });
        store()->waitForWrites();
        tick();
        EXPECT_EQ(told, std::vector<bool>{false});
        EXPECT_EQ(onDevice("round"), round == 1 ? "absent" : std::to_string(round - 1));
        EXPECT_TRUE(store()->flush()) << "written again, though nothing changed since";
        EXPECT_EQ(onDevice("round"), std::to_string(round));
    }
}

} // namespace
} // namespace engine
