/*
 * Drives edit boxes through a whole editing session and checks the text, the delegate calls and
 * the label on screen. Most tests use an EditBoxDriver to open the box, type and close it, while
 * the last two open it with a simulated tap. The fixture's recorder turns delegate calls into
 * strings, so their order and contents can be compared as one list. Typing needs an open box, so
 * beginEdit or a tap comes first.
 */
#include "engine/ui/EditBox.h"

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/testing/EditBoxDriver.h"
#include "engine/testing/EngineTest.h"
#include "engine/text/Label.h"

namespace engine {
namespace {

using Events = std::vector<std::string>;

class Recorder : public EditBoxDelegate {
public:
    Events events;
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
    // Reads the text from the box itself, which shows that it already holds the final text when
    // this call arrives.
    void editBoxEditingDidEnd(EditBox* box) override { events.push_back("end:" + box->getText()); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { events.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
};

class EditBoxTest : public engine::testing::EngineTest {
protected:
    // A maxLength of 0 means no limit.
    EditBox* makeBox(int maxLength = 0) {
        EditBox* box = EditBox::create(Size(200, 40), nullptr);
        box->setMaxLength(maxLength);
        box->setDelegate(&recorder);
        return box;
    }
    // Shared by the boxes a test makes, so a test that uses several clears the events in between.
    Recorder recorder;
};

TEST_F(EditBoxTest, DelegateHearsBeginChangesThenEndAndReturn) {
    engine::testing::EditBoxDriver box(makeBox());
    EXPECT_EQ(box.box()->getReturnType(), EditBox::KeyboardReturnType::DONE);
    EXPECT_TRUE(box.beginEdit());
    // The refused second call must not add another "begin" to the list below.
    EXPECT_FALSE(box.beginEdit()) << "already open";
    box.type("ab");
    box.type("c");
    EXPECT_TRUE(box.endEdit());
    EXPECT_FALSE(box.endEdit());
    // One change is told for each call to type, carrying the whole text so far, and "end" comes
    // before "return".
    EXPECT_EQ(recorder.events, (Events{"begin", "changed:ab", "changed:abc", "end:abc", "return"}));
}

// The maximum length counts characters, not bytes, and limits typing only.
TEST_F(EditBoxTest, MaxLengthCutsTypedInputByCharacter) {
    struct Case {
        int max;
        std::vector<std::string> typed;
        std::string text;
    } cases[] = {
        {4, {"ab中文字"}, "ab中文"},
        {4, {"ab", "中文", "字"}, "ab中文"},
        {14, {"玩家昵称七个字玩家昵称七个字超"}, "玩家昵称七个字玩家昵称七个字"},
        {0, {"没有限制的一段文字"}, "没有限制的一段文字"},
    };
    for (const Case& c : cases) {
        recorder.events.clear();
        engine::testing::EditBoxDriver box(makeBox(c.max));
        box.beginEdit();
        // The limit applies to the running total: with a limit of 4, "ab" and two CJK characters
        // fill the box, and the next one is dropped.
        for (const std::string& t : c.typed)
            box.type(t);
        EXPECT_EQ(box.text(), c.text);
    }
    // Typing into a full box changes nothing and tells nobody.
    engine::testing::EditBoxDriver full(makeBox(2));
    full.beginEdit();
    full.type("ab");
    recorder.events.clear();
    // The driver's type returns what the box accepted, not its full text, which is still "ab".
    EXPECT_EQ(full.type("c"), "");
    EXPECT_TRUE(recorder.events.empty());
    // Set by code, the text is not cut.
    full.box()->setText("much longer");
    EXPECT_EQ(full.text(), "much longer");
}

TEST_F(EditBoxTest, NumericModeTakesDigitsOnly) {
    engine::testing::EditBoxDriver box(makeBox(3));
    box.box()->setInputMode(EditBox::InputMode::NUMERIC);
    box.beginEdit();
    // Letters and signs are removed before the limit of 3 applies. Cutting first would leave "1a2"
    // and so just "12".
    EXPECT_EQ(box.type("1a2-34"), "123");
}

TEST_F(EditBoxTest, ClosedOrDisabledBoxesTakeNothing) {
    engine::testing::EditBoxDriver box(makeBox());
    // The box was never opened, so the input is refused and no change is told.
    EXPECT_EQ(box.type("x"), "");
    box.box()->setEnabled(false);
    EXPECT_FALSE(box.beginEdit());
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(EditBoxTest, TapOpensEditingAndPlaceholderShowsWhileEmpty) {
    EditBox* box = makeBox();
    box->setPlaceHolder("输入名字");
    box->setPlaceholderFontColor(Color3B(200, 200, 200));
    box->setFontColor(Color3B(10, 10, 10));
    box->setPosition(300, 300);
    Layer* layer = Layer::create();
    layer->addChild(box);
    runLayer(layer);
    EXPECT_EQ(box->getDisplayLabel()->getString(), "输入名字");
    EXPECT_EQ(box->getDisplayLabel()->getTextColor(), Color4B(200, 200, 200, 255));

    EXPECT_FALSE(tap(Vec2(300, 330)).claimedBy(box)) << "above the box";
    EXPECT_TRUE(tap(Vec2(300, 300)).claimedBy(box));
    EXPECT_TRUE(box->isEditing());
    // The tap has already opened the box, so this driver types without calling beginEdit.
    engine::testing::EditBoxDriver(box).type("名");
    EXPECT_EQ(box->getDisplayLabel()->getString(), "名");
    EXPECT_EQ(box->getDisplayLabel()->getTextColor(), Color4B(10, 10, 10, 255));
    // The placeholder is never part of the text: the change carries just the typed character.
    EXPECT_EQ(recorder.events, (Events{"begin", "changed:名"}));
}

TEST_F(EditBoxTest, TapStillOpensAfterTheBoxMovedToAnotherParent) {
    EditBox* box = makeBox();
    // Keeps the box alive between the two layers, as removing it from the first gives up that
    // parent's reference. The release below balances this once the second layer holds the box.
    box->retain();
    box->setPosition(300, 300);
    Layer* first = Layer::create();
    first->addChild(box);
    runLayer(first);
    box->removeFromParent(); // clean-up drops its touch listener
    Layer* second = Layer::create();
    second->addChild(box);
    runLayer(second);
    box->release();
    EXPECT_TRUE(tap(Vec2(300, 300)).claimedBy(box));
    EXPECT_TRUE(box->isEditing());
}

} // namespace
} // namespace engine
