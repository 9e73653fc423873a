/*
 * Feeds JSON texts to JsonNode::parse and checks the tree it returns by names, kinds, values and
 * links. A good text gives an owning root, whose nodes are reached by member name, by index or
 * along firstChild and nextSibling. A refused text gives null and one error line, so a LogCapture
 * is set up before the parse it watches. The later tests cover the edges: number range, nesting
 * depth, broken UTF-8, large trees, reused parser buffers and several threads.
 */
#include "engine/data/JsonNode.h"

#include <cfloat>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/data/LogCapture.h"

namespace engine {
namespace {

// Walks the sibling links, not the indexes, so it also checks that the chain follows the written
// order. Names are copied into strings and do not depend on the tree afterwards.
std::vector<std::string> memberNames(const JsonNode* node) {
    std::vector<std::string> names;
    for (const JsonNode* c = node->firstChild(); c; c = c->nextSibling())
        names.emplace_back(c->name());
    return names;
}

// Dialogue scripts rely on members staying in written order and repeated names staying apart.
TEST(JsonNodeTest, KeepsMemberOrderAndDuplicateNames) {
    // Two names occur twice; a reader that kept members in a map would leave three children
    // instead of five.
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
    // "a" is repeated too: the lookup gives the first one, 2, and "second" is found only by its
    // index.
    EXPECT_EQ(root->member("a")->intValue(), 2);
    EXPECT_EQ(root->element(4)->text(), "second");
    EXPECT_EQ(root->element(4)->nextSibling(), nullptr);
    EXPECT_EQ(third->parent(), root.get());
}

TEST(JsonNodeTest, KindsTextsAndNumbers) {
    // The raw literal hands the backslashes to the parser. The first é is plain UTF-8 in the text
    // and the second an escape; both must read as the bytes C3 A9.
    auto root = JsonNode::parse(R"({"s":"héllo \u00e9\n","i":-7,"f":2.5,"t":true,"n":null,"o":{},"a":[1,"x"]})");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->hasName());
    EXPECT_EQ(root->kind(), JsonKind::Object);

    const JsonNode* s = root->member("s");
    EXPECT_EQ(s->kind(), JsonKind::String);
    EXPECT_EQ(s->text(), "h\xc3\xa9llo \xc3\xa9\n");
    // A string has no numeric value and reads as 0 without an error.
    EXPECT_EQ(s->intValue(), 0);

    EXPECT_EQ(root->member("i")->intValue(), -7);
    EXPECT_DOUBLE_EQ(root->member("i")->floatValue(), -7.0);
    EXPECT_EQ(root->member("i")->text(), ""); // numbers have no text
    EXPECT_DOUBLE_EQ(root->member("f")->floatValue(), 2.5);
    EXPECT_EQ(root->member("t")->kind(), JsonKind::True);
    EXPECT_TRUE(root->member("t")->boolValue());
    EXPECT_EQ(root->member("n")->kind(), JsonKind::Null);
    EXPECT_EQ(root->member("o")->childCount(), 0);
    // A null first child means that a loop over the children of an empty container ends at once.
    EXPECT_EQ(root->member("o")->firstChild(), nullptr);

    const JsonNode* a = root->member("a");
    EXPECT_EQ(a->kind(), JsonKind::Array);
    EXPECT_EQ(a->childCount(), 2);
    EXPECT_FALSE(a->element(0)->hasName());
    EXPECT_EQ(a->element(1)->text(), "x");
    EXPECT_EQ(a->member("x"), nullptr); // arrays have no members
}

// Converting a double outside int's range is undefined in C++, so the value has to be clamped
// first. 4294967296 is 2^32, which a wrapping conversion would turn into 0, and -2.9 gives -2
// where rounding down would give -3.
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
    // Valid indexes run from 0 to childCount() - 1; both sides of that range give null.
    EXPECT_EQ(root->element(-1), nullptr);
    EXPECT_EQ(root->element(2), nullptr);
    EXPECT_EQ(root->element(1)->intValue(), 20);
}

// Bad text gives no tree and exactly one error line.
TEST(JsonNodeTest, BadTextIsNullWithOneLogLine) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after an embedded NUL. Without it the text would end at "[1]",
    // which is valid. With it, the NUL is text after the root in one case and a raw control
    // character inside a string in the other.
    const std::string bad[] = {"",        "   ", "{",       "{\"a\":}",  "[1,]",       "{\"a\":1} trailing",
                               "{'a':1}", "nul", "[1e400]", "[1]\0[2]"s, "[\"a\0b\"]"s};
    for (const std::string& text : bad) {
        // A new capture for each text, so that the count of one is not added to the next.
        LogCapture log;
        EXPECT_EQ(JsonNode::parse(text), nullptr) << text;
        EXPECT_EQ(log.errors.size(), 1u) << text;
    }
}

TEST(JsonNodeTest, DeepNestingRefusedWithoutCrash) {
    // 100000 levels would take as many nested calls in a recursive reader and could exhaust the
    // stack. The 100 levels further down show that ordinary nesting still passes.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    LogCapture log;
    EXPECT_EQ(JsonNode::parse(deep), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);

    std::string ok(100, '[');
    ok += std::string(100, ']');
    EXPECT_TRUE(JsonNode::parse(ok));
}

// Number literals that crashed the reader or read garbage: each is read exactly or refused with one line,
// the same on every run.
TEST(JsonNodeTest, NumberLiteralsReadExactlyOrRefused) {
    // value counts only where parses is true. The bounds follow from the largest double, about
    // 1.797e308: 1 with 308 zeros is 1e308 and fits, while one more zero makes 1e309, which is
    // refused instead of becoming infinity.
    struct Case {
        std::string literal;
        bool parses;
        double value;
        const char* reason;
    } cases[] = {
        {"0.0000000000000000000004005e-324", true, 0.0, "far below the smallest double: rounds to zero"},
        {"0." + std::string(600, '0'), true, 0.0, "hundreds of fraction digits"},
        {"0e38", true, 0.0, "zero with an exponent"},
        {"0.1", true, 0.1, "rounded to the nearest double"},
        {"2.2250738585072011e-308", true, 2.2250738585072011e-308, "just below the smallest normal double"},
        {"4.9e-324", true, 4.9406564584124654e-324, "the smallest subnormal"},
        {"1.7976931348623157e308", true, DBL_MAX, "the largest double"},
        {"-1.7976931348623157e308", true, -DBL_MAX, "the lowest double"},
        {"18446744073709551615", true, 18446744073709551615.0, "the largest 64-bit integer"},
        {"3e308", false, 0.0, "just above the largest double"},
        {"-5e308", false, 0.0, "below the lowest double"},
        {"23888888e308", false, 0.0, "far above the largest double"},
        {"1" + std::string(40, '0') + "e308", false, 0.0, "a long mantissa above the largest double"},
        {"1e400", false, 0.0, "an exponent beyond any double"},
        {"18446744073709551616", true, 18446744073709551616.0, "an integer beyond 64 bits"},
        {"-100000000000000000000", true, -1e20, "a negative integer beyond 64 bits, as JavaScript writes -1e20"},
        {"1" + std::string(308, '0'), true, 1e308, "an integer of 309 digits"},
        {"1" + std::string(309, '0'), false, 0.0, "an integer of 310 digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The second run meets a parser that has already read this literal, so a result that
        // depends on leftover state would show.
        for (int run = 0; run < 2; ++run) {
            LogCapture log;
            auto root = JsonNode::parse("[" + c.literal + "]");
            if (!c.parses) {
                EXPECT_EQ(root, nullptr) << c.literal;
                EXPECT_EQ(log.errors.size(), 1u) << c.literal;
                // A refused literal has no root to read, so the value checks below are skipped.
                continue;
            }
            ASSERT_TRUE(root) << c.literal;
            // An exact comparison on purpose: a result one rounding step away from the nearest
            // double fails.
            EXPECT_EQ(root->element(0)->floatValue(), c.value) << c.literal;
            EXPECT_TRUE(log.errors.empty());
        }
    }
}

// A text holding an integer beyond 64 bits is read as a whole: the strings, fractions and exponents
// around that integer keep their values.
TEST(JsonNodeTest, LongIntegerAmongOtherValues) {
    // Only "big" is an integer beyond 64 bits. "id" and "s" hold long digit runs inside strings,
    // and in "s" an escaped quote stands before the digits: a scan that took it for the end of the
    // string would treat them as a number.
    auto root = JsonNode::parse(R"({"id":"12345678901234567890123","big":123456789012345678901,)"
                                R"("f":1.2345678901234567890123,"e":12345678901234567890e-5,)"
                                R"("s":"a\"1234567890123456789012","n":-7})");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->member("id")->text(), "12345678901234567890123");
    EXPECT_EQ(root->member("big")->floatValue(), 123456789012345678901.0);
    // The value is kept as a double, so the int reading clamps as for other large numbers.
    EXPECT_EQ(root->member("big")->intValue(), INT_MAX);
    EXPECT_EQ(root->member("f")->floatValue(), 1.2345678901234567890123);
    EXPECT_EQ(root->member("e")->floatValue(), 12345678901234567890e-5);
    EXPECT_EQ(root->member("s")->text(), "a\"1234567890123456789012");
    EXPECT_EQ(root->member("n")->intValue(), -7);
}

// 512 levels below the root are read; anything deeper is refused with one line.
TEST(JsonNodeTest, NestingLimitIs512LevelsBelowTheRoot) {
    // `arrays` nested arrays around `inner`: the innermost array lies at depth arrays - 1.
    auto nested = [](int arrays, const std::string& inner) {
        return std::string(arrays, '[') + inner + std::string(arrays, ']');
    };
    // The root is at depth 0, so 513 empty arrays end at depth 512 and pass. A value inside the
    // innermost array is one level deeper: with 512 arrays a number is at 512, but in {"a":1} the
    // object takes 512 and its member 513.
    struct Case {
        std::string text;
        bool parses;
        const char* reason;
    } cases[] = {
        {nested(513, ""), true, "an empty array at depth 512"},
        {nested(512, "1"), true, "a number at depth 512"},
        {nested(513, "1"), false, "a number at depth 513"},
        {nested(512, "{\"a\":1}"), false, "a member at depth 513"},
        {nested(514, ""), false, "an array at depth 513"},
        {nested(2000, ""), false, "far deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        LogCapture log;
        auto root = JsonNode::parse(c.text);
        EXPECT_EQ(root != nullptr, c.parses);
        EXPECT_EQ(log.errors.size(), c.parses ? 0u : 1u);
    }
}

// Bytes that start no well-formed UTF-8 sequence read as U+FFFD, one each, wherever they are; escapes,
// NUL escapes included, and multi-byte text are kept byte for byte.
TEST(JsonNodeTest, BadUtf8ReadsAsReplacementCharacters) {
    using namespace std::string_literals;
    const std::string r = "\xef\xbf\xbd"; // U+FFFD
    struct Case {
        std::string text;
        std::string read;
        const char* reason;
    } cases[] = {
        {"[\"\xff\"]", r, "a byte that never starts a sequence"},
        {"[\"a\xc3\"]", "a" + r, "a sequence cut short"},
        {"[\"\xc0\xaf\"]", r + r, "an overlong form"},
        {"[\"\xed\xa0\x80z\"]", r + r + r + "z", "an encoded surrogate"},
        {"[\"\xf4\x90\x80\x80\"]", r + r + r + r, "beyond U+10FFFF"},
        {"[\"\xe6\x97\xa5\xff\xe6\x9c\xac\"]", "\xe6\x97\xa5" + r + "\xe6\x9c\xac", "between good sequences"},
        {"[\"a\\u0000b\"]", "a\0b"s, "a NUL escape"},
        {"[\"\\ud83d\\ude00\"]", "\xf0\x9f\x98\x80", "a surrogate pair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        LogCapture log;
        auto root = JsonNode::parse(c.text);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->element(0)->text(), c.read);
        // Replacing bad bytes is not an error and logs no error line.
        EXPECT_TRUE(log.errors.empty());
    }
    // Names are mended like texts, here alongside an integer beyond 64 bits.
    auto named = JsonNode::parse("{\"\xff\":[\"\xfe\",100000000000000000000]}");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->firstChild()->name(), r);
    EXPECT_EQ(named->firstChild()->element(0)->text(), r);
    EXPECT_EQ(named->firstChild()->element(1)->floatValue(), 1e20); // both mends in one text

    // Mending covers raw bytes only. An escape naming half a surrogate pair stays a fault, and a
    // bad byte that can be mended does not excuse the text after the root.
    for (const char* refused : {"[\"\\ud800\"]", "[\"\xff\"] x"}) {
        SCOPED_TRACE(refused);
        LogCapture log;
        EXPECT_EQ(JsonNode::parse(refused), nullptr); // a lone surrogate escape, trailing text
        EXPECT_EQ(log.errors.size(), 1u);
    }
}

// A byte-order mark at the very start, as editors write one, is skipped; anywhere else it is text (in a
// string) or a fault (outside one), as before.
TEST(JsonNodeTest, LeadingByteOrderMarkSkipped) {
    const std::string bom = "\xef\xbb\xbf";
    // Just one mark of three whole bytes is skipped, and only at offset 0. A mark alone leaves an
    // empty text, which is refused, and the second of two marks stands outside a string.
    struct Case {
        std::string text;
        bool parses;
        const char* reason;
    } const cases[] = {
        {bom + "{\"a\":[1,\"b\"]}", true, "before an object"},
        {bom + "  \n[1]", true, "before blanks"},
        {bom + "\"" + bom + "\"", true, "before a string that holds one"},
        {bom + "[\"\xff\",100000000000000000000]", true, "before a text that needs both mends"},
        {bom, false, "alone"},
        {bom + bom + "[1]", false, "twice"},
        {" " + bom + "[1]", false, "after a blank"},
        {"[1]" + bom, false, "after the root"},
        {"\xef\xbb[1]", false, "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        LogCapture log;
        auto root = JsonNode::parse(c.text);
        EXPECT_EQ(root != nullptr, c.parses);
        EXPECT_EQ(log.errors.size(), c.parses ? 0u : 1u);
    }
    // The loop only checks acceptance, so three of its texts are read again here for their values.
    auto object = JsonNode::parse(bom + "{\"a\":[1,\"b\"]}");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->firstChild()->name(), "a");
    EXPECT_EQ(object->member("a")->element(1)->text(), "b");
    auto text = JsonNode::parse(bom + "\"" + bom + "\"");
    ASSERT_TRUE(text);
    // Only the leading mark goes; the one inside the string stays as its three bytes.
    EXPECT_EQ(text->text(), bom);
    auto mended = JsonNode::parse(bom + "[\"\xff\",100000000000000000000]");
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->element(0)->text(), "\xef\xbf\xbd");
    EXPECT_EQ(mended->element(1)->floatValue(), 1e20);
}

// A tree much larger than the content files: every child is reachable by index and by sibling, knows its
// parent and keeps its values; a small text read afterwards on the same thread is read as well.
TEST(JsonNodeTest, LargeTreeKeepsEveryLink) {
    constexpr int kItems = 100000;
    std::string text = "{\"items\":[";
    for (int i = 0; i < kItems; ++i) {
        // Item 7 reads {"id":7,"name":"a longer item name 7","tags":[]}, with a comma before each
        // item but the first.
        text += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + ",\"name\":\"a longer item name " +
                std::to_string(i) + "\",\"tags\":[]}";
    }
    text += "]}";
    // 4u << 20 is 4194304 bytes. Items with five-digit numbers take 57 bytes, so the text comes to
    // about 5.7 million; fewer or shorter items could drop it below the size this test needs.
    ASSERT_GT(text.size(), 4u << 20); // beyond what the thread's kept parser takes
    auto root = JsonNode::parse(text);
    ASSERT_TRUE(root);
    const JsonNode* items = root->member("items");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->childCount(), kItems);
    int i = 0;
    bool linked = true;
    for (const JsonNode* item = items->firstChild(); item; item = item->nextSibling(), ++i) {
        // One flag gathers the result, so a fault does not print a failure for each of 100000
        // items. Once false it stays false, and the remaining tests are short-circuited.
        linked = linked && item == items->element(i) && item->parent() == items && item->childCount() == 3 &&
                 item->member("id")->intValue() == i && item->member("tags")->parent() == item &&
                 item->member("name")->text() == "a longer item name " + std::to_string(i);
    }
    EXPECT_TRUE(linked);
    // Without this count, a sibling chain that broke off early would still pass.
    EXPECT_EQ(i, kItems);

    // Read on the same thread, to show that the large text leaves the parser usable for small
    // ones.
    auto small = JsonNode::parse(R"({"a":[1,2]})");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->member("a")->element(1)->intValue(), 2);
}

// Names and texts are views into the tree: they keep their bytes while the tree lives, whatever the same
// thread parses afterwards (its parser reuses its own buffers).
TEST(JsonNodeTest, TextsStayWithTheirTree) {
    auto first = JsonNode::parse(R"({"name":"first tree","list":["a","b\"c",""],"":"empty name"})");
    ASSERT_TRUE(first);
    // Both views point into first's storage and are valid only while first lives. The second one
    // had an escape in the source, so its bytes are not a plain slice of the parsed text.
    const std::string_view name = first->member("name")->text();
    const std::string_view quoted = first->member("list")->element(1)->text();
    {
        auto second = JsonNode::parse(R"({"name":"second tree, a longer text over the first","list":["x","y","z"]})");
        ASSERT_TRUE(second);
        EXPECT_EQ(second->member("name")->text(), "second tree, a longer text over the first");
        // This temporary tree is freed at the end of the statement, and second at the end of the
        // block, before the views are compared.
        EXPECT_EQ(JsonNode::parse("[1,2,3]")->childCount(), 3);
    }
    EXPECT_EQ(name, "first tree");
    EXPECT_EQ(quoted, "b\"c");
    EXPECT_EQ(first->member("list")->element(2)->text(), "");
    EXPECT_TRUE(first->member("list")->element(2)->isString());
    EXPECT_EQ(first->element(2)->name(), "");
    // An empty name is still a name; only the root and array elements have none.
    EXPECT_TRUE(first->element(2)->hasName());
    EXPECT_EQ(first->element(2)->text(), "empty name");
}

// A text that is a single value gives a root of that kind.
TEST(JsonNodeTest, ScalarRoots) {
    // read is empty for kinds other than String and value is 0 for kinds other than Number, so
    // each row also checks the accessor that does not fit its kind.
    struct Case {
        const char* text;
        JsonKind kind;
        const char* read;
        double value;
    } cases[] = {
        {R"("")", JsonKind::String, "", 0},        {R"("a\u00e9")", JsonKind::String, "a\xc3\xa9", 0},
        {"  -12.5 ", JsonKind::Number, "", -12.5}, {"7", JsonKind::Number, "", 7},
        {"true", JsonKind::True, "", 0},           {"false", JsonKind::False, "", 0},
        {"null", JsonKind::Null, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto root = JsonNode::parse(c.text);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->kind(), c.kind);
        EXPECT_EQ(root->text(), c.read);
        EXPECT_EQ(root->floatValue(), c.value);
        EXPECT_EQ(root->childCount(), 0);
        EXPECT_EQ(root->firstChild(), nullptr);
        EXPECT_EQ(root->parent(), nullptr);
        EXPECT_EQ(root->nextSibling(), nullptr);
        EXPECT_FALSE(root->hasName());
        EXPECT_EQ(root->name(), "");
    }
}

// Arrays of one-word values (strings, literals, empty containers) take more nodes than a first guess from the
// text gives: the tree grows into further storage and keeps every value and link.
TEST(JsonNodeTest, ManySmallValuesKeepEveryValue) {
    constexpr int kItems = 20000;
    std::string text = "[";
    // The items repeat in fours: ["s0",null,[],[true],"s4",null and so on. Each four need five
    // nodes, as [true] holds a child, so 20000 items make 25000 nodes besides the root.
    for (int i = 0; i < kItems; ++i)
        text += (i ? "," : "") + std::string(i % 4 == 0   ? "\"s" + std::to_string(i) + "\""
                                             : i % 4 == 1 ? "null"
                                             : i % 4 == 2 ? "[]"
                                                          : "[true]");
    text += "]";
    auto root = JsonNode::parse(text);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->childCount(), kItems);
    int i = 0;
    bool kept = true;
    for (const JsonNode* item = root->firstChild(); item; item = item->nextSibling(), ++i) {
        // Index lookup and sibling walk must meet at the same node, also where the tree passes
        // from one piece of storage to the next.
        kept = kept && item->parent() == root.get() && root->element(i) == item;
        switch (i % 4) {
        case 0:
            kept = kept && item->text() == "s" + std::to_string(i);
            break;
        case 1:
            kept = kept && item->kind() == JsonKind::Null;
            break;
        case 2:
            kept = kept && item->isArray() && item->childCount() == 0;
            break;
        // i % 4 == 3, the [true] items: the single child must link back to its array and have no
        // sibling.
        default:
            kept = kept && item->childCount() == 1 && item->firstChild()->boolValue() &&
                   item->firstChild()->parent() == item && item->firstChild()->nextSibling() == nullptr;
        }
    }
    EXPECT_TRUE(kept);
    EXPECT_EQ(i, kItems);
}

TEST(JsonNodeTest, ParsesConcurrentlyOnSeveralThreads) {
    std::string text = "[";
    for (int i = 0; i < 200; ++i)
        text += (i ? ",{\"id\":\"" : "{\"id\":\"") + std::to_string(i) + "\",\"x\":" + std::to_string(i * 2) + "}";
    text += "]";
    // One slot per thread, written once at its end, so no lock is needed. The expectations wait
    // until the joins, after which the slots can be read.
    bool ok[4] = {};
    std::thread workers[4];
    for (int t = 0; t < 4; ++t)
        workers[t] = std::thread([&, t] {
            bool good = true;
            // Stops at the first bad parse. The threads share only the text, which they do not
            // change; each tree belongs to the thread that parsed it.
            for (int n = 0; n < 50 && good; ++n) {
                auto root = JsonNode::parse(text);
                // The last of the 200 items has id "199" and x = 199 * 2 = 398.
                good = root && root->childCount() == 200 && root->element(199)->member("id")->text() == "199" &&
                       root->element(199)->member("x")->intValue() == 398;
            }
            ok[t] = good;
        });
    for (auto& w : workers)
        w.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
}

} // namespace
} // namespace engine
