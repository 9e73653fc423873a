/*
 * Turns a marked-up string into one RichText child. The setters store a value and call initView,
 * which throws the old child away and builds a new one from the current fields; nothing is patched
 * in place. Within initView the text is cut into segments, each segment into shown text and an
 * optional colour, and each becomes one rich element. A pointer from getRichText is therefore
 * stale after any setter.
 */
#include "src/ui/AutoText.h"

#include <cstdint>

#include "engine/text/RichElementText.h"
#include "engine/text/RichText.h"
#include "src/util/Tools.h"

AutoText* AutoText::create(const std::string& text, const std::string& cut) {
    return engine::createWithInit(new AutoText(), text, cut);
}

bool AutoText::init(const std::string& aText, const std::string& aCut) {
    if (!Node::init())
        return false;
    text = aText;
    cut = aCut;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    initView();
    return true;
}

AutoText::~AutoText() = default;

void AutoText::setText(const std::string& value) {
    text = value;
    initView();
}

void AutoText::setCut(const std::string& value) {
    cut = value;
    initView();
}

void AutoText::setNormalTextFontName(const std::string& fontName) {
    normalFontName = fontName;
    initView();
}

void AutoText::setNormalTextFontSize(int size) {
    normalFontSize = size;
    initView();
}

void AutoText::setColorTextFontName(const std::string& fontName) {
    colorFontName = fontName;
    initView();
}

void AutoText::setColorTextFontSize(int size) {
    colorFontSize = size;
    initView();
}

void AutoText::setRichSize(const engine::Size& size) {
    Node::setContentSize(size);
    richSize = size;
    initView();
}

const engine::Size& AutoText::getContentSize() const {
    // Before the first initView there is no rich text yet, so the node's own size answers.
    return richText ? richText->getContentSize() : Node::getContentSize();
}

std::string AutoText::getVecIndex(const std::vector<std::string>& items, int index) {
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return std::string();
    return items[static_cast<size_t>(index)];
}

int AutoText::xstrtoshortint(const char* value) {
    // Unsigned, so that a long text wraps instead of overflowing; only the low 24 bits are used as a colour.
    uint32_t result = 0;
    if (!value)
        return 0;
    for (const char* c = value; *c; ++c) {
        uint32_t digit = 0;
        if (*c >= '0' && *c <= '9')
            digit = static_cast<uint32_t>(*c - '0');
        else if (*c >= 'a' && *c <= 'f')
            digit = static_cast<uint32_t>(*c - 'a' + 10);
        else if (*c >= 'A' && *c <= 'F')
            digit = static_cast<uint32_t>(*c - 'A' + 10);
        // Each digit moves the earlier ones up by four bits: "1A" gives 1 * 16 + 10 = 26. Beyond
        // eight digits the earliest drop out.
        result = result * 16u + digit;
    }
    return static_cast<int>(result);
}

void AutoText::initView() {
    if (richText) {
        richText->removeFromParentAndCleanup(true);
        richText = nullptr;
    }
    richText = engine::RichText::create();
    // Keeps the size fixed at richSize, so that lines wrap at its width instead of the widget
    // growing to fit the text.
    richText->ignoreContentAdaptWithSize(false);
    richText->setContentSize(richSize);
    richText->setAnchorPoint(anchor);

    for (const std::string& segment : Tools::getDelimitedVec(text, cut)) {
        const std::vector<std::string> pieces = Tools::getDelimitedVec(segment, "&");
        // With "#" as the cut, "Hi&FF8000#there" gives "Hi" with colour text "FF8000", then
        // "there" with none. A missing piece reads as empty text, which selects black and the
        // normal font.
        const std::string shown = getVecIndex(pieces, 0);
        const std::string colorText = getVecIndex(pieces, 1);
        int colorValue = 0;
        const std::string* fontName = &normalFontName;
        int fontSize = normalFontSize;
        if (!colorText.empty()) {
            colorValue = xstrtoshortint(colorText.c_str());
            fontName = &colorFontName;
            fontSize = colorFontSize;
        }
        // The three low bytes are red, green and blue: 0xFF8000 becomes 255, 128, 0.
        const engine::Color3B color(static_cast<uint8_t>((colorValue >> 16) & 0xFF),
                                    static_cast<uint8_t>((colorValue >> 8) & 0xFF),
                                    static_cast<uint8_t>(colorValue & 0xFF));
        richText->pushBackElement(
            engine::RichElementText::create(kElementTag, color, 255, shown, *fontName, static_cast<float>(fontSize)));
    }

    richText->setPosition(richSize.width / 2, richSize.height / 2);
    addChild(richText);
}
