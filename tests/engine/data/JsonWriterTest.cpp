/*
 * Checks the exact text JsonWriter builds from chained calls, how it escapes strings, and what it
 * does with numbers JSON cannot hold and with calls out of order. One test sends the written text
 * back through JsonNode to show that the two agree.
 */
#include "engine/data/JsonWriter.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/data/JsonNode.h"

namespace engine {
namespace {

// The chat login text: members in order, no spaces.
TEST(JsonWriterTest, CompactObjectInWrittenOrder) {
    JsonWriter w;
    w.beginObject().key("uid").value("1024").key("nickname").value("Ann").endObject();
    EXPECT_EQ(w.text(), R"({"uid":"1024","nickname":"Ann"})");
    EXPECT_TRUE(w.complete());
}

TEST(JsonWriterTest, NestedValuesOfEveryKind) {
    JsonWriter w;
    w.beginObject()
        .key("a")
        .beginArray()
        .value(1)
        .value(-2.5)
        .value(true)
        .null()
        .beginObject()
        .endObject()
        .endArray()
        .key("b")
        .value(std::int64_t{1} << 40)
        .endObject();
    // 1 << 40 is 1099511627776, too large for 32 bits, so the number must pass through value() at
    // its full width.
    EXPECT_EQ(w.text(), R"({"a":[1,-2.5,true,null,{}],"b":1099511627776})");
}

TEST(JsonWriterTest, EscapesQuotesBackslashAndControlsPassesUtf8) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"l1\nl2\r\t", R"("l1\nl2\r\t")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x01\x1f\b\f", R"("\u0001\u001f\b\f")"},
        {"\xe5\xb0\x8f\xe6\x98\x8e \xf0\x9f\x98\x80", "\"\xe5\xb0\x8f\xe6\x98\x8e \xf0\x9f\x98\x80\""},
        {"</script>", "\"</script>\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonWriter::quote(c.in), c.out);
}

// Whatever text goes in comes back unchanged through the reader, as key and as value.
TEST(JsonWriterTest, RoundTripThroughReader) {
    using namespace std::string_literals;
    const std::string texts[] = {
        "",
        "quote \" backslash \\ slash /",
        "controls \x01\x02\x1f\x7f and nul \0 end"s,
        "\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c",
        "\xf0\x9f\x8e\x89 emoji",
        "tab\tnewline\nreturn\r",
    };
    for (const auto& t : texts) {
        JsonWriter w;
        w.beginObject().key(t).value(t).key("n").value(0.1).endObject();
        auto root = JsonNode::parse(w.text());
        ASSERT_TRUE(root) << w.text();
        ASSERT_EQ(root->childCount(), 2);
        EXPECT_EQ(root->firstChild()->name(), t);
        EXPECT_EQ(root->firstChild()->text(), t);
        EXPECT_DOUBLE_EQ(root->member("n")->floatValue(), 0.1);
    }
}

TEST(JsonWriterTest, NonFiniteNumbersWrittenAsNull) {
    JsonWriter w;
    // In IEEE arithmetic these are infinity, minus infinity and NaN, which JSON cannot spell; null
    // keeps each place in the array.
    w.beginArray().value(1.0 / 0.0).value(-1.0 / 0.0).value(0.0 / 0.0).endArray();
    EXPECT_EQ(w.text(), "[null,null,null]");
}

TEST(JsonWriterTest, MisuseIsNonFatalAssertion) {
    LogSink previous = setLogSink([](LogLevel, const std::string&, const std::string&) {});
    // The count does not belong to the writer, so what earlier code left in it has to be cleared
    // first.
    resetSoftAssertCount();
    JsonWriter w;
    w.beginObject().value(1).endObject(); // a value without a key
    w.endArray();                         // nothing open
    setLogSink(previous);
    // One for the value without a key and one for the extra endArray(); the endObject() between
    // them adds none.
    EXPECT_EQ(softAssertCount(), 2);
}

} // namespace
} // namespace engine
