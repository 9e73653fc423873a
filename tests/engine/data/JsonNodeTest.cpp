#include "engine/data/JsonNode.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/data/LogCapture.h"

namespace engine {
namespace {

std::vector<std::string> memberNames(const JsonNode* node) {
    std::vector<std::string> names;
    for (const JsonNode* c = node->firstChild(); c; c = c->nextSibling())
        names.push_back(c->name());
    return names;
}

// Dialogue scripts rely on members staying in written order and repeated names staying apart.
TEST(JsonNodeTest, KeepsMemberOrderAndDuplicateNames) {
    auto root = JsonNode::parse(R"({"z#yes":{"b":1},"a":2,"z#yes":{"c":3},"m":[],"a":"second"})");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->childCount(), 5);
    EXPECT_EQ(memberNames(root.get()), (std::vector<std::string>{"z#yes", "a", "z#yes", "m", "a"}));

    // Lookup by name finds the first; the second stays reachable by index and sibling links.
    const JsonNode* first = root->member("z#yes");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->firstChild()->name(), "b");
    const JsonNode* third = root->element(2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->name(), "z#yes");
    EXPECT_EQ(third->firstChild()->name(), "c");
    EXPECT_EQ(root->member("a")->intValue(), 2);
    EXPECT_EQ(root->element(4)->text(), "second");
    EXPECT_EQ(root->element(4)->nextSibling(), nullptr);
    EXPECT_EQ(third->parent(), root.get());
}

TEST(JsonNodeTest, KindsTextsAndNumbers) {
    auto root = JsonNode::parse(R"({"s":"héllo \u00e9\n","i":-7,"f":2.5,"t":true,"n":null,"o":{},"a":[1,"x"]})");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->hasName());
    EXPECT_EQ(root->kind(), JsonKind::Object);

    const JsonNode* s = root->member("s");
    EXPECT_EQ(s->kind(), JsonKind::String);
    EXPECT_EQ(s->text(), "h\xc3\xa9llo \xc3\xa9\n");
    EXPECT_EQ(s->intValue(), 0);

    EXPECT_EQ(root->member("i")->intValue(), -7);
    EXPECT_DOUBLE_EQ(root->member("i")->floatValue(), -7.0);
    EXPECT_EQ(root->member("i")->text(), ""); // numbers have no text
    EXPECT_DOUBLE_EQ(root->member("f")->floatValue(), 2.5);
    EXPECT_EQ(root->member("t")->kind(), JsonKind::True);
    EXPECT_TRUE(root->member("t")->boolValue());
    EXPECT_EQ(root->member("n")->kind(), JsonKind::Null);
    EXPECT_EQ(root->member("o")->childCount(), 0);
    EXPECT_EQ(root->member("o")->firstChild(), nullptr);

    const JsonNode* a = root->member("a");
    EXPECT_EQ(a->kind(), JsonKind::Array);
    EXPECT_EQ(a->childCount(), 2);
    EXPECT_FALSE(a->element(0)->hasName());
    EXPECT_EQ(a->element(1)->text(), "x");
    EXPECT_EQ(a->member("x"), nullptr); // arrays have no members
}

TEST(JsonNodeTest, IntegerValueTruncatesTowardZeroAndClamps) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"2.9", 2},        {"-2.9", -2},       {"0.5", 0},
        {"1e3", 1000},     {"-0.0", 0},        {"2147483647", INT_MAX},
        {"1e20", INT_MAX}, {"-1e20", INT_MIN}, {"4294967296", INT_MAX},
    };
    for (const auto& c : cases) {
        auto root = JsonNode::parse(std::string("[") + c.text + "]");
        ASSERT_TRUE(root) << c.text;
        EXPECT_EQ(root->element(0)->intValue(), c.expected) << c.text;
    }
}

TEST(JsonNodeTest, ElementIndexOutOfRangeIsNull) {
    auto root = JsonNode::parse("[10,20]");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->element(-1), nullptr);
    EXPECT_EQ(root->element(2), nullptr);
    EXPECT_EQ(root->element(1)->intValue(), 20);
}

// Bad text gives no tree and exactly one error line.
TEST(JsonNodeTest, BadTextIsNullWithOneLogLine) {
    using namespace std::string_literals;
    const std::string bad[] = {"",        "   ", "{",       "{\"a\":}",  "[1,]",       "{\"a\":1} trailing",
                               "{'a':1}", "nul", "[1e400]", "[1]\0[2]"s, "[\"a\0b\"]"s};
    for (const std::string& text : bad) {
        LogCapture log;
        EXPECT_EQ(JsonNode::parse(text), nullptr) << text;
        EXPECT_EQ(log.errors.size(), 1u) << text;
    }
}

TEST(JsonNodeTest, DeepNestingRefusedWithoutCrash) {
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    LogCapture log;
    EXPECT_EQ(JsonNode::parse(deep), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);

    std::string ok(100, '[');
    ok += std::string(100, ']');
    EXPECT_TRUE(JsonNode::parse(ok));
}

} // namespace
} // namespace engine
