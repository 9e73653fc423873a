/*
 * Types into an input box or sets its value from code, then compares the stored value, the hidden
 * edit box and the rich text on display. Typed text is limited to 75 bytes and cut between UTF-8
 * characters, while a value set from code keeps its full length. In both cases the edit box must
 * read empty, since the display alone shows the text. The last test feeds broken markup and bytes
 * through the same path.
 */
#include "src/social/InputBox.h"

#include <string>

#include "engine/testing/EditBoxDriver.h"
#include "engine/testing/TextReaders.h"
#include "engine/text/RichText.h"
#include "src/ui/AutoText.h"
#include "tests/src/social/SocialFixture.h"

namespace {

using engine::testing::EditBoxDriver;
using engine::testing::richRunTexts;
using social_test::repeat;

class InputBoxTest : public social_test::SocialTest {
protected:
    // Makes a new box on each call, so no case inherits text from the one before.
    InputBox* box() {
        InputBox* made = InputBox::create();
        made->setPosition(568, 320);
        home->addChild(made, 2);
        return made;
    }
    // Typed into the box and ended with the return key.
    static std::string typed(InputBox* input, const std::string& text) {
        // The value is read after endEdit(), when the typed text has been taken over and cut. The
        // function returns a string, so it can't use ASSERT_TRUE, which needs a void function.
        EditBoxDriver driver(input->getEditBox());
        EXPECT_TRUE(driver.beginEdit());
        driver.type(text);
        driver.endEdit();
        return input->getValue();
    }
    // Markup can split the display into several runs; joined, they compare with a plain string.
    static std::string shown(InputBox* input) {
        std::string out;
        for (const std::string& run : richRunTexts(input->getDisplay()->getRichText()))
            out += run;
        return out;
    }
};

// Typed text longer than 75 bytes is cut to 75, back to the start of a character the cut would split.
TEST_F(InputBoxTest, TypedTextIsCutAtACharacter) {
    const std::string han = "\xE5\xAD\x97"; // a three-byte character
    struct Case {
        const char* why;
        std::string text;
        std::string kept;
    };
    // The three-byte cases in numbers: 25 characters are exactly 75 bytes. After one byte, the
    // 25th would end at 1 + 75 = 76, so 24 stay and 73 bytes are kept. After two bytes it would
    // end at 77, which leaves 74.
    const Case cases[] = {
        {"80 one-byte characters", std::string(80, 'a'), std::string(75, 'a')},
        {"75 bytes stay whole", std::string(75, 'b'), std::string(75, 'b')},
        {"26 three-byte characters: the cut falls between two", repeat(han, 26), repeat(han, 25)},
        {"one byte, then 26: the cut would split the 25th", "a" + repeat(han, 26), "a" + repeat(han, 24)},
        {"two bytes, then 26", "ab" + repeat(han, 26), "ab" + repeat(han, 24)},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        InputBox* input = box();
        EXPECT_EQ(typed(input, c.text), c.kept);
        EXPECT_EQ(input->getEditBox()->getText(), "") << "the edit box never shows the text";
        EXPECT_EQ(shown(input), c.kept);
    }
}

// A keyboard types UTF-8; a text that is none (continuation bytes only) is cut as bytes.
TEST_F(InputBoxTest, TextThatIsNoUtf8IsCutAsBytes) {
    // No byte here starts a character, so stepping back finds no boundary and the cut stays at 75.
    EXPECT_EQ(InputBox::cutAtCharacter(std::string(90, '\x80'), 75), std::string(75, '\x80'));
    // The character takes bytes 3 to 5, so a limit of 5 falls inside it and the cut moves back to
    // 3. Below, a four-byte character does not fit into 3 bytes and nothing is left.
    EXPECT_EQ(InputBox::cutAtCharacter("abc\xE5\xAD\x97", 5), "abc");
    EXPECT_EQ(InputBox::cutAtCharacter("\xF0\x9F\x98\x80z", 3), "");
}

TEST_F(InputBoxTest, ASetValueIsKeptWhole) {
    InputBox* input = box();
    const std::string longText(200, 'x');
    input->setValue(longText);
    EXPECT_EQ(input->getValue(), longText);
    EXPECT_EQ(shown(input), longText);
    EXPECT_EQ(input->getEditBox()->getText(), "");
}

// Enabling the box again must bring typing back in full.
TEST_F(InputBoxTest, ADisabledBoxTakesNoInput) {
    InputBox* input = box();
    input->setEnabled(false);
    EXPECT_FALSE(EditBoxDriver(input->getEditBox()).beginEdit());
    input->setEnabled(true);
    EXPECT_EQ(typed(input, "Riverside"), "Riverside");
}

// Signatures come from other players: whatever the markup, the display takes it.
TEST_F(InputBoxTest, ForeignTextsOfAnyShapeAreShown) {
    // The text with a zero byte gives its length of 10, because a plain C string would end after
    // "nul".
    const std::string cases[] = {
        "&&&&",
        "#FF0000&",
        "&zz&00ff00&",
        std::string("nul\0inside", 10),
        "\xff\xfe\x80 broken utf-8 \xe5\xad",
        std::string(2000, '&'),
        repeat("a&", 200),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        InputBox* input = box();
        input->setValue(text);
        EXPECT_EQ(input->getValue(), text);
        // One frame with the box on the scene, so the text also goes through a frame's work and
        // not just through setValue().
        runFrames(1);
    }
}

} // namespace
