/*
 * Loads XML tables into a BaseXMLReader and checks what its lookups give back, then checks the
 * split helper and the LocalizedString lookup. A reader is used in a fixed order: initXmlParse
 * reads the file, one of the initMap calls indexes items and sub-items by integer keys, and then
 * the Find and Get calls answer from that index. The fixture puts a scratch folder in front of the
 * sample resources, so a test can read packaged tables or write its own file.
 */
#include "src/res/BaseXMLReader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "src/res/LocalizedString.h"
#include "tests/support/TestFolder.h"

namespace {

class BaseXMLReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.useAsWritablePath(GROVE_RES_DIR "/");
        // The count outlives a single test, and the tests below compare it with exact totals, so
        // it has to start from zero.
        engine::resetSoftAssertCount();
    }
    void TearDown() override { engine::ResetRegistry::resetAll(); }
    testing_support::TestFolder folder;
};

TEST_F(BaseXMLReaderTest, ItemsAndSubItemsByIdAttribute) {
    BaseXMLReader reader;
    reader.initXmlParse("xml/gift_table.xml", false);
    ASSERT_EQ(reader.GetChildCount(), 3);
    reader.initMapWithLevl("id", "lv");
    EXPECT_EQ(reader.FindAttribute(7, "name"), "Chocolate Box");
    EXPECT_EQ(reader.FindAttribute(7, 3, "bonus"), "20");
    EXPECT_EQ(reader.GetChildCount(7), 2);
    // Item 9 exists without sub-items and item 42 does not exist, yet both count 0, so the count
    // alone cannot tell the two apart.
    EXPECT_EQ(reader.GetChildCount(9), 0);
    EXPECT_EQ(reader.GetChildCount(42), 0);
    EXPECT_EQ(reader.FindAttributeBySecond(2, "hearts"), "2");
    // Searches by sub-item key across the items and answers with the item's own attribute: key 3
    // leads to item 7, while key 1 gives the item with the lowest id that has it.
    EXPECT_EQ(reader.FindFirstAttributeBySecond(3, "name"), "Chocolate Box");
    EXPECT_EQ(reader.FindFirstAttributeBySecond(1, "name"), "Rose"); // ids ascending
    EXPECT_EQ(reader.GetAllFirstProperty().size(), 3u);
    EXPECT_EQ(reader.GetAllSecondProperty(3).size(), 2u);
    EXPECT_TRUE(reader.GetAllSecondProperty(99).empty());
    EXPECT_FALSE(BaseXMLReader::HasProps(reader.FindPropertyMap(9), "note")); // present but empty
    EXPECT_EQ(BaseXMLReader::GetProps(reader.FindPropertyMap(9), "note", "none"), "none");
    // Even the questions about the absent ids 42 and 99 raise no soft assert, unlike the failed
    // lookups in the next test.
    EXPECT_EQ(engine::softAssertCount(), 0);
}

TEST_F(BaseXMLReaderTest, MissingItemsLogNotFound) {
    BaseXMLReader reader;
    reader.initXmlParse("xml/gift_table.xml", false);
    reader.initMap("id");
    EXPECT_EQ(reader.FindAttribute(5, "name"), "");
    EXPECT_TRUE(folder.logged("Not Found"));
    EXPECT_EQ(reader.FindAttribute(3, "nothing"), "");
    EXPECT_TRUE(reader.FindPropertyMap(3, 1).empty()); // no second level was built
    EXPECT_TRUE(reader.FindPropertyMapBySecond(1).empty());
    // Four lookups above come back empty but the total is three, so one kind of miss is silent.
    EXPECT_EQ(engine::softAssertCount(), 3);
}

TEST_F(BaseXMLReaderTest, TagNamesPositionsAndPackedKeys) {
    BaseXMLReader byTag;
    byTag.initXmlParse("xml/gift_table.xml", true);
    // The 5 is the length of "level", so the tag "level3" gives key 3. Positions start at 0: item
    // 1 with key 3 holds the same bonus, 20, that id 7 with lv 3 gives in the first test.
    byTag.initMapWithLevl("", 5); // items by position, sub-items by the number after "level"
    EXPECT_EQ(byTag.FindAttribute(1, 3, "bonus"), "20");
    EXPECT_EQ(byTag.FindPropertyMap(0, 2).at("ID"), "2");

    BaseXMLReader one;
    one.initXmlParse("xml/gift_table.xml", false);
    // Indexes item 7 alone, and the empty sub-item name means keys by position, so key 1 is the
    // second sub-item, whose lv is 3.
    one.initMapLevel("id", 7, "");
    EXPECT_EQ(one.GetAllSecondProperty().size(), 1u);
    EXPECT_EQ(one.FindAttribute(7, 1, "lv"), "3");

    folder.write("packed.xml", R"(<t><i id="1"><s a="2" b="3" v="x"/><s a="-1" b="-1" v="y"/></i></t>)");
    BaseXMLReader packed;
    packed.initXmlParse((folder.path + "packed.xml").c_str(), false);
    packed.initMapLevel("id", 1, "a", "b");
    // Two attributes share one key as a * 65536 + b: 2 and 3 make 131075. It is a sum, not joined
    // bits, so -1 and -1 make -65537.
    EXPECT_EQ(packed.FindAttribute(1, 2 * 65536 + 3, "v"), "x");
    EXPECT_EQ(packed.FindAttribute(1, -65536 - 1, "v"), "y");
}

TEST_F(BaseXMLReaderTest, BadFileLeavesNoItems) {
    folder.write("bad.xml", "<t><unclosed></t>");
    BaseXMLReader reader;
    reader.initXmlParse((folder.path + "bad.xml").c_str(), false);
    EXPECT_EQ(reader.GetChildCount(), 0);
    // The same reader is loaded again after a failed parse, and a file that cannot be found also
    // ends with zero items.
    reader.initXmlParse("missing.xml", false);
    EXPECT_EQ(reader.GetChildCount(), 0);
}

TEST(SplitTest, Table) {
    struct Case {
        std::string text;
        const char* separator;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}}, {"a,", ",", {"a", ""}}, {"", ",", {}},
        {"1::2", "::", {"1", "2"}},    {"abc", "", {"abc"}},   {"abc", nullptr, {"abc"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces = {"kept"};
        // The pieces are appended, so "kept" must survive in front. Empty text adds nothing, while
        // "a," adds a trailing empty piece, and an empty or null separator adds the whole text as
        // one piece.
        split(c.text, c.separator, pieces);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(pieces, expected) << c.text;
    }
}

TEST_F(BaseXMLReaderTest, LocalizedStrings) {
    EXPECT_EQ(LocalizedString("title", "?"), "Hello\nworld");
    EXPECT_EQ(LocalizedString("ok", "?"), "OK");
    EXPECT_EQ(LocalizedString("missing", "fallback"), "fallback");
    EXPECT_EQ(LocalizedString("this line has no equals sign", "-"), "-");
    // A writable copy is read on reload; a line starting with "=" is harmless.
    folder.write("Localized_en", "=\"x\";\n\"ok\" = \"Okay\";\n// \"cancel\" = \"No\";\n");
    EXPECT_EQ(LocalizedString("ok", "?", true), "Okay");
    // The line that starts with // gives no entry, so the fallback comes back.
    EXPECT_EQ(LocalizedString("cancel", "none"), "none");
}

} // namespace
