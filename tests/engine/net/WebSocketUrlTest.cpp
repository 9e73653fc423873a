/*
 * Runs the ws URL parser over a table of accepted and refused addresses and compares the host,
 * port and target it produces.
 */
#include <gtest/gtest.h>

#include "engine/net/WebSocket.h"

namespace {

TEST(WebSocketUrl, ParsesHostPortAndTargetOrRefuses) {
    // Without a port the result is 80, and without a path the target is "/"; a query alone gets a
    // slash in front, so "?x=1" becomes "/?x=1". Port 70000 is refused because it exceeds 65535.
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        const char* port;
        const char* target;
    } cases[] = {
        {"ws://10.0.0.7:9090", true, "10.0.0.7", "9090", "/"},
        {"ws://gate.test", true, "gate.test", "80", "/"},
        {"ws://gate.test:81/game?x=1", true, "gate.test", "81", "/game?x=1"},
        {"ws://gate.test?x=1", true, "gate.test", "80", "/?x=1"},
        {"ws://", false, "", "", ""},
        {"ws://:9090", false, "", "", ""}, // a gateway entry that was empty
        {"ws://gate.test:", false, "", "", ""},
        {"ws://gate.test:70000", false, "", "", ""},
        {"ws://gate.test:9o", false, "", "", ""},
        {"ws://us@gate.test", false, "", "", ""},
        {"ws://ga te.test", false, "", "", ""},
        {"wss://gate.test", false, "", "", ""},
        {"http://gate.test", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        engine::WebSocketUrl parts;
        ASSERT_EQ(engine::parseWebSocketUrl(c.url, parts), c.ok) << c.url;
        // The empty strings in refused rows are only fillers, so what the parser leaves in `parts`
        // after a failure is not checked.
        if (!c.ok)
            continue;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.target, c.target) << c.url;
    }
}

} // namespace
