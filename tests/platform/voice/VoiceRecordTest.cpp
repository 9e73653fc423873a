/*
 * Checks the records that carry voice commands and results, through the C accessors as well as the
 * VoiceRecord class. A record maps field numbers to lists of typed values, and a read names both
 * field and index. Missing or mismatched data gives zero or an empty string instead of an error.
 * Records from yvpacket_get_parser that are never sent stay with the library until YVIM_Release,
 * which is why the tests using them end with that call.
 */
#include "platform/voice/VoiceRecord.h"

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"
#include "platform/voice/YvImSdk.h"

namespace platform {
namespace {

class VoiceRecordTest : public ::testing::Test {
protected:
    void SetUp() override { engine::ResetRegistry::resetAll(); }
    void TearDown() override { engine::ResetRegistry::resetAll(); }
};

TEST_F(VoiceRecordTest, CAccessorsRoundTripEveryFieldType) {
    yv_record* rec = yvpacket_get_parser();
    parser_set_string(rec, 1, "{\"uid\":\"7\",\"nickname\":\"Ann\"}");
    parser_set_integer(rec, 2, -20);
    parser_set_uint8(rec, 4, 1);
    // This value is above 2147483647, the largest 32-bit signed integer, so it survives only if
    // the field is kept unsigned.
    parser_set_uint32(rec, 110, 4000000000u);
    // A null string is stored as an empty one, which makes the field present.
    parser_set_string(rec, 5, nullptr);

    EXPECT_STREQ(parser_get_string(rec, 1, 0), "{\"uid\":\"7\",\"nickname\":\"Ann\"}");
    EXPECT_EQ(parser_get_integer(rec, 2, 0), -20);
    EXPECT_EQ(parser_get_uint8(rec, 4, 0), 1);
    EXPECT_EQ(parser_get_uint32(rec, 110, 0), 4000000000u);
    EXPECT_STREQ(parser_get_string(rec, 5, 0), "");
    EXPECT_EQ(parser_is_empty(rec, 5, 0), 0); // set to "", so present

    // A setter replaces the field.
    parser_set_integer(rec, 2, 5);
    EXPECT_EQ(parser_get_integer(rec, 2, 0), 5);
    // Nothing at index 1 proves that the second set replaced the value and did not append to it.
    EXPECT_EQ(parser_is_empty(rec, 2, 1), 1);
    YVIM_Release(); // frees the unsent request
}

TEST_F(VoiceRecordTest, MissingFieldsReadEmptyAndZero) {
    yv_record* rec = yvpacket_get_parser();
    parser_set_string(rec, 1, "text");
    struct Case {
        int field;
        int index;
    };
    // In turn: a field that was never set, an index past the only value, a negative index, and
    // field number 0.
    for (Case c : {Case{2, 0}, Case{1, 1}, Case{1, -1}, Case{0, 0}}) {
        EXPECT_STREQ(parser_get_string(rec, c.field, c.index), "") << c.field << "/" << c.index;
        EXPECT_EQ(parser_get_integer(rec, c.field, c.index), 0);
        EXPECT_EQ(parser_get_uint8(rec, c.field, c.index), 0);
        EXPECT_EQ(parser_get_uint32(rec, c.field, c.index), 0u);
        EXPECT_EQ(parser_is_empty(rec, c.field, c.index), 1);
    }
    // A string read as a number and a number read as a string give the empty values.
    parser_set_integer(rec, 3, 9);
    EXPECT_EQ(parser_get_integer(rec, 1, 0), 0);
    EXPECT_STREQ(parser_get_string(rec, 3, 0), "");
    // Numbers read across number types.
    EXPECT_EQ(parser_get_uint32(rec, 3, 0), 9u);
    // Null records are harmless.
    EXPECT_STREQ(parser_get_string(nullptr, 1, 0), "");
    EXPECT_EQ(parser_is_empty(nullptr, 1, 0), 1);
    // Writing to a null record must be ignored as well.
    parser_set_integer(nullptr, 1, 1);
    YVIM_Release();
}

TEST_F(VoiceRecordTest, RepeatedSubRecordsAreReadByIndex) {
    VoiceRecord page;
    VoiceRecord a, b;
    a.setInteger(1, 40).setString(4, "hi");
    b.setInteger(1, 41).setString(4, "yo");
    // addObject appends under the same field number, so a and b become elements 0 and 1 of field
    // 1.
    page.addObject(1, a).addObject(1, b);
    page.setObject(6, VoiceRecord().setInteger(5, 1700000000));
    EXPECT_EQ(page.count(1), 2u);
    EXPECT_EQ(page.getObject(1, 1)->getString(4), "yo");
    // Index 2 is one past the last element and gives null, so callers have to check before using
    // the result.
    EXPECT_EQ(page.getObject(1, 2), nullptr);
    EXPECT_EQ(page.describe(), "{1: {1: 40, 4: \"hi\"}, 1: {1: 41, 4: \"yo\"}, 6: {5: 1700000000}}");
    VoiceRecord copy = page;
    EXPECT_EQ(copy, page);
    copy.setString(9, "x");
    EXPECT_NE(copy, page);
}

TEST_F(VoiceRecordTest, GetObjectFillsAHolderOrEmptiesIt) {
    yv_record* rec = yvpacket_get_parser();
    yv_record* sub = yvpacket_get_parser_object(rec);
    // Put in beforehand so that emptying the holder can be told apart from leaving it untouched.
    parser_set_string(sub, 7, "stale");
    parser_get_object(rec, 6, sub, 0);
    EXPECT_EQ(parser_is_empty(sub, 7, 0), 1); // absent element: the holder is emptied
    EXPECT_EQ(yvpacket_get_parser_object(nullptr), nullptr);
    YVIM_Release();
}

TEST_F(VoiceRecordTest, TypesAreKept) {
    VoiceRecord r;
    // The fields are set in the order 4, 1, 2, 3 to show that describe and fields list them by
    // ascending number.
    r.setUint8(4, 1).setUint32(1, 7).setInteger(2, 7).setString(3, "7");
    VoiceFieldType type;
    ASSERT_TRUE(r.typeOf(4, 0, type));
    EXPECT_EQ(type, VoiceFieldType::Uint8);
    ASSERT_TRUE(r.typeOf(1, 0, type));
    EXPECT_EQ(type, VoiceFieldType::Uint32);
    EXPECT_FALSE(r.typeOf(5, 0, type));
    // Only the unsigned types carry a prefix, so u32 7 and a signed 7 remain distinct in the text.
    EXPECT_EQ(r.describe(), "{1: u32 7, 2: 7, 3: \"7\", 4: u8 1}");
    EXPECT_EQ(r.fields(), (std::vector<int>{1, 2, 3, 4}));
}

} // namespace
} // namespace platform
