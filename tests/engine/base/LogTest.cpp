#include "engine/base/Log.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"

namespace engine {
namespace {

struct Line {
    LogLevel level;
    std::string tag, message;
};

TEST(LogTest, SinkReceivesFormattedLinesAndSoftAssertCounts) {
    std::vector<Line> lines;
    LogSink previous = setLogSink([&](LogLevel l, const std::string& t, const std::string& m) {
        lines.push_back({l, t, m});
    });
    resetSoftAssertCount();

    ENGINE_LOGW("net", "retry %d of %s", 2, "gateway");
    EXPECT_TRUE(softAssert(true, "ui", "not logged"));
    EXPECT_FALSE(softAssert(false, "ui", "missing bone %s", "pants"));

    setLogSink(previous);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::Warn);
    EXPECT_EQ(lines[0].tag, "net");
    EXPECT_EQ(lines[0].message, "retry 2 of gateway");
    EXPECT_EQ(lines[1].level, LogLevel::Error);
    EXPECT_NE(lines[1].message.find("missing bone pants"), std::string::npos);
    EXPECT_EQ(softAssertCount(), 1);
}

// Long messages are not cut at a fixed buffer size.
TEST(LogTest, LongMessageKeptWhole) {
    std::string got;
    LogSink previous = setLogSink([&](LogLevel, const std::string&, const std::string& m) { got = m; });
    std::string big(5000, 'x');
    ENGINE_LOGI("t", "%s", big.c_str());
    setLogSink(previous);
    EXPECT_EQ(got, big);
}

// Lines below the level are dropped before their arguments are evaluated; the level itself, errors and soft
// assertions still come through. The harness reset leaves the level as the job set it.
TEST(LogTest, HiddenLinesCostNoFormatting) {
    std::vector<Line> lines;
    LogSink previous = setLogSink([&](LogLevel l, const std::string& t, const std::string& m) {
        lines.push_back({l, t, m});
    });
    int evaluated = 0;
    auto arg = [&evaluated] { return ++evaluated; };
    const LogLevel before = getLogLevel();
    {
        ScopedLogLevel warn(LogLevel::Warn);
        ENGINE_LOGD("net", "reply %d", arg());
        ENGINE_LOGI("net", "reply %d", arg());
        log(LogLevel::Info, "net", "direct %d", 1);
        ENGINE_LOGW("net", "slow %d", arg());
        EXPECT_FALSE(softAssert(false, "ui", "broken"));
        ResetRegistry::resetAll();
        EXPECT_EQ(getLogLevel(), LogLevel::Warn);
        ENGINE_LOGI("net", "still hidden %d", arg());
    }
    EXPECT_EQ(getLogLevel(), before);
    {
        ScopedLogLevel debug(LogLevel::Debug);
        ResetRegistry::resetAll();
        ENGINE_LOGD("net", "shown %d", arg());
    }
    setLogSink(previous);

    EXPECT_EQ(evaluated, 2);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].message, "slow 1");
    EXPECT_EQ(lines[1].level, LogLevel::Error);
    EXPECT_EQ(lines[2].message, "shown 2");
}

// The engine logs from Info up, as the game runs, until a job chooses otherwise.
TEST(LogTest, DefaultLevelIsInfo) {
    EXPECT_EQ(getLogLevel(), LogLevel::Info);
    EXPECT_FALSE(isLogShown(LogLevel::Debug));
    EXPECT_TRUE(isLogShown(LogLevel::Info));
}

// The line form stderr and the test capture both show: level letter, tag, message.
TEST(LogTest, FormattedLineShowsLevelLetterTagAndMessage) {
    EXPECT_EQ(formatLogLine(LogLevel::Debug, "gfx", "a"), "D/gfx: a");
    EXPECT_EQ(formatLogLine(LogLevel::Info, "net", "b c"), "I/net: b c");
    EXPECT_EQ(formatLogLine(LogLevel::Warn, "", "d"), "W/: d");
    EXPECT_EQ(formatLogLine(LogLevel::Error, "ui", ""), "E/ui: ");
}

} // namespace
} // namespace engine
