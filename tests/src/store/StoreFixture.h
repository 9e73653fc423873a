#pragma once
// Store tests on the engine harness with a main content database made for the test: `useDatabase` writes the
// SQL into "data_1.db3" of the writable path and makes version 1 current. `reply` wraps a message as the
// server's reply envelope.

#include <string>

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "proto/command.interface.pb.h"
#include "src/res/ResPathManager.h"
#include "src/store/BaseDB.h"
#include "tests/src/net/NetTestSupport.h"

namespace store_test {

class StoreTest : public engine::testing::EngineTest {
protected:
    void useDatabase(const std::string& sql) {
        ResPathManager::getInstance()->setDBVersion("1");
        ASSERT_TRUE(BaseDB::executeSql(writablePath() + "data_1.db3", sql, nullptr));
    }

    template <class Message> static protodata::CommandResponse reply(int cmdId, const Message& body) {
        return nettest::replyOf(cmdId, body);
    }
};

} // namespace store_test
