/*
 * Checks how a marked-up string becomes the elements of a rich text. The string is first cut into
 * segments at a separator, and a segment may then carry a hex colour after an ampersand, which
 * also gives it the larger size and its own font. Segments without a colour stay black in the
 * normal size. The tests read the finished elements back from the label, and they also cover the
 * hex reader, the default box and the rebuild after a setter.
 */
#include "src/ui/AutoText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "engine/text/RichElementText.h"
#include "engine/text/RichText.h"

namespace {

// A copy of what one element shows, so the checks do not hold pointers into a rich text that a
// later setter replaces.
struct Element {
    std::string text;
    engine::Color3B color;
    float size;
    std::string font;
};

// Returns an empty list when the label has no rich text. The tag and the opacity are the same for
// each element, so they are checked here once for all tests.
std::vector<Element> elementsOf(const AutoText* label) {
    std::vector<Element> out;
    engine::RichText* rich = label->getRichText();
    for (size_t i = 0; rich && i < rich->getElementCount(); ++i) {
        const engine::RichElementText* e = rich->getElement(i);
        EXPECT_EQ(e->getTag(), 1);
        EXPECT_EQ(e->getOpacity(), 255);
        out.push_back({e->getText(), e->getColor(), e->getFontSize(), e->getFontName()});
    }
    return out;
}

class AutoTextTest : public engine::testing::EngineTest {};

const engine::Color3B kBlack(0, 0, 0);

// Cutting at # gives Hello, World&FF0000 and !. The middle one splits again at the ampersand into
// its text and the colour FF0000, which is (255, 0, 0), and takes size 22 instead of 20.
TEST_F(AutoTextTest, SegmentsAndColours) {
    AutoText* label = AutoText::create("Hello#World&FF0000#!", "#");
    ASSERT_NE(label, nullptr);
    const std::vector<Element> e = elementsOf(label);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].text, "Hello");
    EXPECT_EQ(e[0].color, kBlack);
    EXPECT_FLOAT_EQ(e[0].size, 20);
    EXPECT_EQ(e[1].text, "World");
    EXPECT_EQ(e[1].color, engine::Color3B(255, 0, 0));
    EXPECT_FLOAT_EQ(e[1].size, 22);
    EXPECT_EQ(e[1].font, "fonts/fangzhengzhjt.ttf");
    EXPECT_EQ(e[2].text, "!");
    EXPECT_EQ(e[2].color, kBlack);
    EXPECT_FLOAT_EQ(e[2].size, 20);
}

// Plain multi-line users pass "&" as the separator: the colour markup becomes a cut.
TEST_F(AutoTextTest, AmpersandSeparatorShowsPlainText) {
    const std::vector<Element> e = elementsOf(AutoText::create("Hello#World&FF0000#!", "&"));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].text, "Hello#World");
    EXPECT_EQ(e[1].text, "FF0000#!");
    EXPECT_EQ(e[0].color, kBlack);
    EXPECT_EQ(e[1].color, kBlack);
    EXPECT_FLOAT_EQ(e[1].size, 20);
}

// A colour counts only when a text piece stands before it. The value is read as one number, so
// ff00 is 0x00FF00: red 0, green 255, blue 0. That is why a short value fills from the blue end.
TEST_F(AutoTextTest, MarkupEdgeCases) {
    struct Case {
        const char* text;
        const char* shown;
        engine::Color3B color;
        float size;
    };
    const Case cases[] = {
        {"&00FF00", "00FF00", kBlack, 20},                         // the empty piece drops, the colour is the text
        {"Title&", "Title", kBlack, 20},                           // nothing after the ampersand
        {"Go&00ff00", "Go", engine::Color3B(0, 255, 0), 22},       // lower-case digits
        {"Go&ff00", "Go", engine::Color3B(0, 255, 0), 22},         // short value: FF00
        {"Go&x0000FF", "Go", engine::Color3B(0, 0, 255), 22},      // a non-digit counts as 0
        {"Go&0000FF&Extra", "Go", engine::Color3B(0, 0, 255), 22}, // later pieces ignored
        {"#lead##trail#", "lead", kBlack, 20},                     // no empty segments at the ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<Element> e = elementsOf(AutoText::create(c.text, "#"));
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e[0].text, c.shown);
        EXPECT_EQ(e[0].color, c.color);
        EXPECT_FLOAT_EQ(e[0].size, c.size);
    }
    // Four separators give just two segments, lead and trail, because the doubled one in the
    // middle adds no empty segment either.
    EXPECT_EQ(elementsOf(AutoText::create("#lead##trail#", "#")).size(), 2u);
}

// A leading # does not change the value, and null reads as 0 like the empty string. Of the ten
// digits in 1234FF8000, 32 bits keep 34FF8000, and the mask leaves FF8000.
TEST_F(AutoTextTest, HexReading) {
    EXPECT_EQ(AutoText::xstrtoshortint("FF0000"), 0xFF0000);
    EXPECT_EQ(AutoText::xstrtoshortint("#FF0000"), 0xFF0000);
    EXPECT_EQ(AutoText::xstrtoshortint("ff00"), 0xFF00);
    EXPECT_EQ(AutoText::xstrtoshortint(""), 0);
    EXPECT_EQ(AutoText::xstrtoshortint(nullptr), 0);
    // Longer than 8 digits wraps in 32 bits instead of overflowing; the colour bits stay the last six.
    EXPECT_EQ(AutoText::xstrtoshortint("1234FF8000") & 0xFFFFFF, 0xFF8000);
}

// An empty string still builds a rich text, with no elements, so callers can size and place the
// label before it has text. The default box is 200 by 200 with the rich text at its centre, x 100.
TEST_F(AutoTextTest, EmptyTextKeepsTheBox) {
    AutoText* label = AutoText::create("", "#");
    ASSERT_NE(label->getRichText(), nullptr);
    EXPECT_EQ(label->getRichText()->getElementCount(), 0u);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 200);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 200);
    EXPECT_FLOAT_EQ(label->getRichText()->getPositionX(), 100);
}

// Each setter works on the text already held, so the order of calls does not matter for the
// result. The single child shows that a rebuild replaces the old rich text instead of stacking a
// new one over it.
TEST_F(AutoTextTest, EverySetterRebuilds) {
    AutoText* label = AutoText::create("a#b&0000FF", "#");
    engine::RichText* first = label->getRichText();
    label->setNormalTextFontSize(30);
    label->setColorTextFontSize(34);
    label->setColorTextFontName("fonts/other.ttf");
    std::vector<Element> e = elementsOf(label);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FLOAT_EQ(e[0].size, 30);
    EXPECT_FLOAT_EQ(e[1].size, 34);
    EXPECT_EQ(e[1].font, "fonts/other.ttf");
    EXPECT_EQ(label->getChildrenCount(), 1u);
    EXPECT_NE(label->getRichText(), first);

    label->setRichSize(engine::Size(300, 80));
    EXPECT_FLOAT_EQ(label->getContentSize().width, 300);
    // Asks the base class directly, so the size must be stored in the node itself and not just
    // answered by the label. The centre moves with the box: 300 by 80 puts it at (150, 40).
    EXPECT_FLOAT_EQ(label->Node::getContentSize().height, 80);
    EXPECT_FLOAT_EQ(label->getRichText()->getPosition().x, 150);
    EXPECT_FLOAT_EQ(label->getRichText()->getPosition().y, 40);
    // The rich text must keep the given box; if it adapted to its content, the width of 300 would
    // have no effect on it.
    EXPECT_FALSE(label->getRichText()->isIgnoreContentAdaptWithSize());

    // The new separator applies to text set afterwards, so x&y is cut in two and y is not taken
    // for a colour.
    label->setCut("&");
    label->setText("x&y");
    e = elementsOf(label);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].text, "y");
}

// Index 2 is one past the end and -1 lies before the start; both give an empty string instead of
// reading outside the vector.
TEST_F(AutoTextTest, VecIndexOutOfRangeIsEmpty) {
    const std::vector<std::string> items{"a", "b"};
    EXPECT_EQ(AutoText::getVecIndex(items, 1), "b");
    EXPECT_EQ(AutoText::getVecIndex(items, 2), "");
    EXPECT_EQ(AutoText::getVecIndex(items, -1), "");
}

} // namespace
