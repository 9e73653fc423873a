/*
 * Checks the registry that keeps one JSON document per content type and answers lookups by item
 * id, sub-item id and attribute name. The packaged files are there as soon as the instance is
 * fetched; loadJsonByType then swaps the document of one type, and initSource reads the content
 * files again. Most tests feed a small fixture through withFile to pin down the matching rules,
 * and misses are expected to give an empty text or a zero count. The last test covers the
 * JsonHelper functions and JsonControl, which work without the registry.
 */
#include "src/res/SourceCtrl.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"
#include "engine/data/JsonNode.h"
#include "engine/fs/FileUtils.h"
#include "src/res/JsonControl.h"
#include "src/res/JsonHelper.h"
#include "tests/support/TestFolder.h"

namespace {

// The packaged resources are the sample tree; the writable path is a fresh folder searched first.
class SourceCtrlTest : public ::testing::Test {
protected:
    // Has to run before the first getInstance, since the registry finds its files through these
    // search paths.
    void SetUp() override { folder.useAsWritablePath(GROVE_RES_DIR "/"); }
    // Drops the registry together with its replaced documents, so the next test starts from the
    // packaged files.
    void TearDown() override { engine::ResetRegistry::resetAll(); }

    // Registers a fixture file written to the writable path under `type`.
    SourceCtrl* withFile(int type, const std::string& json) {
        // Each call overwrites the same file, so a test that needs two fixtures at once has to
        // write the second under another name.
        folder.write("fixture.json", json);
        SourceCtrl* registry = SourceCtrl::getInstance();
        registry->loadJsonByType(type, folder.path + "fixture.json");
        return registry;
    }

    testing_support::TestFolder folder;
};

TEST_F(SourceCtrlTest, LoadsTheEightContentFiles) {
    SourceCtrl* registry = SourceCtrl::getInstance();
    EXPECT_EQ(registry, SourceCtrl::getInstance());
    EXPECT_EQ(registry->FindAttribute(XmlPhoneTalk, 9, 1, "content"), "Thanks, you're a star.");
    EXPECT_EQ(registry->FindAttribute(XmlMenuTaskInfo, 0, 1, "headContent"), "Missed call");
    // The leading space is part of the text and must not be trimmed, because this is the tail that
    // follows other content.
    EXPECT_EQ(registry->FindAttribute(XmlMenuTaskInfo, 1, 0, "tailContent"), " studio.");
    EXPECT_EQ(registry->GetChildCount(XmlDateTalk, 1), 2);
    EXPECT_EQ(registry->FindAttribute(XmlDateData, 1, 3, "intimacy_num"), "150");
    EXPECT_EQ(registry->FindAttribute(XmlCoupleData, 2, 8, "add_money"), "280");
    // Without an id the call counts the items of the type; with one, as for XmlDateTalk above, it
    // counts the sub-items of that item.
    EXPECT_EQ(registry->GetChildCount(XmlNewbieGuide), 4);
    EXPECT_EQ(registry->FindAttribute(XmlNewbieGuide, 3, "mainTaskId"), "2");
    EXPECT_EQ(registry->GetChildCount(XmlGuide), 43);
    EXPECT_EQ(registry->FindAttribute(XmlGuide, 2, "clickrect"), "0,0,260,80");
    EXPECT_EQ(registry->GetChildCount(XmlTaskStartContent, 3), 2);
    EXPECT_TRUE(registry->jsonIsExist(XmlGuide));
    EXPECT_FALSE(registry->jsonIsExist(8));
    EXPECT_FALSE(folder.logged("load json buffer error"));
}

TEST_F(SourceCtrlTest, FirstItemWithTheIdAnswers) {
    SourceCtrl* registry = withFile(XmlGuide, R"({"root": {"item": [
        {"id": "3", "modelType": "1"},
        {"id": "3", "promptstr": "later"},
        {"id": "010", "promptstr": "ten"},
        {"id": 4, "promptstr": "numeric id"}]}})");
    EXPECT_EQ(registry->FindAttribute(XmlGuide, 3, "modelType"), "1");
    EXPECT_EQ(registry->FindAttribute(XmlGuide, 3, "promptstr"), ""); // later items are not consulted
    // Ids are matched as text: the item says "010", which is not "10", although both read as the
    // number ten.
    EXPECT_EQ(registry->FindAttribute(XmlGuide, 10, "promptstr"), "");
    // The id in the file is a JSON number, and only a string id matches.
    EXPECT_EQ(registry->FindAttribute(XmlGuide, 4, "promptstr"), "");
}

TEST_F(SourceCtrlTest, SubItemsFallThroughToALaterItem) {
    SourceCtrl* registry = withFile(XmlPhoneTalk, R"({"root": {"item": [
        {"id": "9", "item": [{"id": "1", "content": "first"}]},
        {"id": "9", "item": [{"id": "2", "content": "second"}, {"id": "3", "line": 5}]}]}})");
    EXPECT_EQ(registry->FindAttribute(XmlPhoneTalk, 9, 1, "content"), "first");
    // The first item 9 has no sub-item 2, so the search goes on to the second item 9. This differs
    // from plain item attributes, where the first match settles the answer.
    EXPECT_EQ(registry->FindAttribute(XmlPhoneTalk, 9, 2, "content"), "second");
    EXPECT_EQ(registry->FindAttribute(XmlPhoneTalk, 9, 3, "line"), ""); // not a string
    EXPECT_EQ(registry->FindAttribute(XmlPhoneTalk, 9, 4, "content"), "");
    // The count does not fall through: it is 1 for the first item 9, not 3 for both together.
    EXPECT_EQ(registry->GetChildCount(XmlPhoneTalk, 9), 1);
}

TEST_F(SourceCtrlTest, AnItemWithoutIdStopsTheSearch) {
    SourceCtrl* registry = withFile(XmlDateTalk, R"({"root": {"item": [
        {"id": "0", "talk_str": "x"},
        {"talk_str": "no id"},
        {"id": "1", "item": [{"id": "0", "talk_str": "y"}]}]}})");
    EXPECT_EQ(registry->FindAttribute(XmlDateTalk, 0, "talk_str"), "x");
    // The walk ends at the second item, which has no id, so the item with id 1 behind it is never
    // reached, and its one sub-item is not counted.
    EXPECT_EQ(registry->GetChildCount(XmlDateTalk, 1), 0);
    EXPECT_EQ(registry->FindAttribute(XmlDateTalk, 1, 0, "talk_str"), "");
    // The total is the length of the array, so it includes the item without an id and the
    // unreachable one.
    EXPECT_EQ(registry->GetChildCount(XmlDateTalk), 3);
}

// A reload reads the writable copy, and a text taken before it stays valid.
TEST_F(SourceCtrlTest, ReloadReadsAWritableCopy) {
    SourceCtrl* registry = SourceCtrl::getInstance();
    std::string before = registry->FindAttribute(XmlGuide, 1, "promptstr");
    EXPECT_EQ(before, "Tap #Ann&FF4570# to say hello.");
    folder.write("xml/guide.json", R"({"root": {"item": [{"id": "1", "promptstr": "Downloaded hello"}]}})");
    // The relative name xml/guide.json now resolves to the scratch folder, which is searched
    // before the packaged tree.
    registry->initSource();
    EXPECT_EQ(registry->FindAttribute(XmlGuide, 1, "promptstr"), "Downloaded hello");
    EXPECT_EQ(before, "Tap #Ann&FF4570# to say hello.");
}

TEST_F(SourceCtrlTest, BadFilesAndTypesFindNothing) {
    // The log names the file and shows its first bytes, never the whole of it.
    SourceCtrl* registry = withFile(XmlGuide, "{ not json\n" + std::string(100, ' ') + "the rest of the file");
    // The size is 11 bytes for the first line with its line break, 100 spaces and 20 letters and
    // spaces of the last text, 131 in all. The line break is shown as "?".
    EXPECT_TRUE(folder.logged("fixture.json (131 bytes) is no JSON: starts \"{ not json?"));
    EXPECT_FALSE(folder.logged("the rest of the file"));
    EXPECT_EQ(registry->FindAttribute(XmlGuide, 1, "promptstr"), "");
    EXPECT_EQ(registry->GetChildCount(XmlGuide), 0);
    EXPECT_TRUE(registry->jsonIsExist(XmlGuide)); // the file is there, though it did not parse
    registry->loadJsonByType(XmlDateData, folder.path + "missing.json");
    EXPECT_TRUE(folder.logged("load json buffer error"));
    // The packaged file has sub-items under item 1, as the first test shows, so 0 means that a
    // failed load does not keep the earlier document.
    EXPECT_EQ(registry->GetChildCount(XmlDateData, 1), 0);
    EXPECT_EQ(registry->FindAttribute(19, 1, "x"), "");
    // This value does not fit a signed 32-bit int, where it would wrap to -294967296, so a check
    // of the upper bound alone on a signed type would let it through.
    EXPECT_EQ(registry->FindAttribute(4000000000u, 1, 1, "x"), "");
    EXPECT_EQ(registry->GetChildCount(25, 1), 0);
    registry->loadJsonByType(40, folder.path + "fixture.json"); // outside the registry: refused
    EXPECT_EQ(registry->GetChildCount(40), 0);
}

TEST_F(SourceCtrlTest, ReleaseMakesAFreshRegistry) {
    SourceCtrl* registry = withFile(XmlGuide, R"({"root": {"item": [{"id": "1", "promptstr": "fixture"}]}})");
    EXPECT_EQ(registry->FindAttribute(XmlGuide, 1, "promptstr"), "fixture");
    // The old pointer must not be used after this. The fixture file is still on disk, but under a
    // name the fresh registry does not load, so the packaged text is back.
    SourceCtrl::releaseInstance();
    EXPECT_EQ(SourceCtrl::getInstance()->FindAttribute(XmlGuide, 1, "promptstr"), "Tap #Ann&FF4570# to say hello.");
}

TEST_F(SourceCtrlTest, HelpersAndOlderRegistry) {
    std::unique_ptr<engine::JsonNode> root = engine::JsonNode::parse(R"({"a": 1, "id": "7", "a": 2})");
    ASSERT_TRUE(root);
    // With a repeated name the first member answers, 1; the second "a" can be reached by index
    // alone, as index 2 below.
    EXPECT_EQ(JsonHelper::getJsonByName(root.get(), "a")->intValue(), 1);
    // The result is the member that holds the id, not the object around it, hence the name "id".
    EXPECT_EQ(JsonHelper::getJsonById(root.get(), "7")->name(), "id");
    EXPECT_EQ(JsonHelper::getJsonById(root.get(), "8"), nullptr);
    // Three members make 0 to 2 the valid indexes; one step outside on either side gives null.
    EXPECT_EQ(JsonHelper::getJsonByIndex(root.get(), -1), nullptr);
    EXPECT_EQ(JsonHelper::getJsonByIndex(root.get(), 3), nullptr);
    EXPECT_EQ(JsonHelper::getJsonByIndex(root.get(), 2)->intValue(), 2);
    EXPECT_EQ(JsonHelper::getJsonByName(nullptr, "a"), nullptr);

    folder.write("list.json", R"([{"name": "Ada", "age": 31, "score": 2.5}, {"name": "Kai"}])");
    JsonControl control;
    control.loadJson(1, (folder.path + "list.json").c_str());
    // A null path is accepted and leaves slot 2 without data, which the last two checks read as -1
    // and size 0.
    control.loadJson(2, nullptr);
    EXPECT_EQ(control.getJDataSize(1), 2);
    EXPECT_EQ(control.getJDataString(1, 0, "name"), "Ada");
    EXPECT_EQ(control.getJDataInt(1, 0, "age"), 31);
    EXPECT_FLOAT_EQ(control.getJDataFloat(1, 0, "score"), 2.5f);
    EXPECT_EQ(control.getJDataString(1, 1, "age"), "you didn't set this!");
    // Index 5 lies past the two entries and gives the same default as a missing name.
    EXPECT_EQ(control.getJDataInt(1, 5, "age"), -1);
    EXPECT_FLOAT_EQ(control.getJDataFloat(2, 0, "score"), -1.0f);
    EXPECT_EQ(control.getJDataSize(2), 0);
}

} // namespace
