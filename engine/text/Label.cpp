/*
 * Stores a text with its font size, box and alignment, and turns them into positioned lines for a
 * canvas. The factories that take a font go through initWithFont, which fills the fields before
 * init runs the first layout. Changes to text, size or dimensions lay out again, so lines_ and the
 * content size stay in step. Alignment and colour are read only when a line origin or draw colour
 * is asked for, so changing them needs no new layout.
 */
#include "engine/text/Label.h"

#include <cstdio>

#include "engine/core/Ref.h"
#include "engine/gfx/Canvas.h"

namespace engine {

Label* Label::create() {
    return makeObject(new Label(), [](Label& l) { return l.init(); });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return makeObject(new Label(), [&](Label& l) {
        return l.initWithFont(FontKind::TTF, fontFile, fontSize, text, dimensions, hAlignment, vAlignment);
    });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return makeObject(new Label(), [&](Label& l) {
        return l.initWithFont(FontKind::System, fontName, fontSize, text, dimensions, hAlignment, vAlignment);
    });
}

Label* Label::createWithBMFont(const std::string& fontFile, const std::string& text, TextHAlignment hAlignment,
                               float maxLineWidth, const Vec2& imageOffset) {
    return makeObject(new Label(), [&](Label& l) {
        l.imageOffset_ = imageOffset;
        // Size 0 selects the font's nominal size; the line width becomes the dimension width and
        // height 0 leaves the height free.
        return l.initWithFont(FontKind::BMFont, fontFile, 0, text, Size(maxLineWidth, 0), hAlignment,
                              TextVAlignment::TOP);
    });
}

bool Label::init() {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    relayout();
    return true;
}

bool Label::initWithFont(FontKind kind, const std::string& fontName, float fontSize, const std::string& text,
                         const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    kind_ = kind;
    fontName_ = fontName;
    // Bitmap fonts have no size of their own here; system fonts fall back on theirs.
    fontSize_ = (kind == FontKind::BMFont || fontSize <= 0) ? TextMetrics::nominalSize(fontName) : fontSize;
    text_ = text;
    dimensions_ = dimensions;
    hAlign_ = hAlignment;
    vAlign_ = vAlignment;
    // Must come last: init lays out from the fields stored above.
    return init();
}

void Label::setString(const std::string& text) {
    // Unchanged text keeps the current lines and skips the layout.
    if (text == text_)
        return;
    text_ = text;
    relayout();
}

void Label::setFontSize(float size) {
    fontSize_ = size > 0 ? size : TextMetrics::nominalSize(fontName_);
    relayout();
}

void Label::setDimensions(float width, float height) {
    // Negative values become 0, which means free on that axis.
    dimensions_ = Size(width > 0 ? width : 0, height > 0 ? height : 0);
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    hAlign_ = h;
}

void Label::setVerticalAlignment(TextVAlignment v) {
    vAlign_ = v;
}

void Label::enableOutline(const Color4B& color, int size) {
    outline_ = true;
    outlineColor_ = color;
    outlineSize_ = size;
}

void Label::disableEffect() {
    outline_ = false;
    outlineSize_ = 0;
}

// Lines and content size come from the same text, size and width. The height goes only to the
// measurement, so it never changes where lines break.
void Label::relayout() {
    lines_ = TextMetrics::layout(text_, fontSize_, dimensions_.width);
    setContentSize(TextMetrics::measure(text_, fontSize_, dimensions_.width, dimensions_.height));
}

// Works with y pointing up: finds the top of the text block, then steps down one font size per
// line. For a box 100 high with two lines of size 20, CENTER gives top (100 + 40) / 2 = 70, so the
// origins lie at y 50 and 30.
Vec2 Label::getLineOrigin(size_t i) const {
    const Size box = getContentSize();
    const float blockHeight = float(lines_.size()) * fontSize_;
    float top = box.height;
    if (vAlign_ == TextVAlignment::CENTER)
        top = (box.height + blockHeight) / 2;
    else if (vAlign_ == TextVAlignment::BOTTOM)
        top = blockHeight;
    // An index past the last line counts as a line of width 0 instead of reading outside the
    // vector.
    const float width = i < lines_.size() ? lines_[i].width : 0;
    float x = 0;
    if (hAlign_ == TextHAlignment::CENTER)
        x = (box.width - width) / 2;
    else if (hAlign_ == TextHAlignment::RIGHT)
        x = box.width - width;
    return Vec2(x, top - float(i + 1) * fontSize_);
}

Color3B Label::getDrawColor() const {
    const Color3B node = getDisplayedColor();
    // Bitmap fonts take the node colour alone; the text colour does not affect them.
    if (kind_ == FontKind::BMFont)
        return node;
    // Channels multiply as integers, rounding down: 200 with 128 gives 25600 / 255 = 100, and 255
    // leaves the other factor unchanged.
    return Color3B(uint8_t(textColor_.r * node.r / 255), uint8_t(textColor_.g * node.g / 255),
                   uint8_t(textColor_.b * node.b / 255));
}

float Label::getDrawOpacity() const {
    const float alpha = kind_ == FontKind::BMFont ? 1.f : textColor_.a / 255.f;
    return alpha * getDisplayedOpacity() / 255.f;
}

void Label::drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    const Color3B color = getDrawColor();
    const float opacity = getDrawOpacity();
    // A fully transparent label draws nothing, so the lines are not visited.
    if (opacity <= 0)
        return;
    for (size_t i = 0; i < lines_.size(); ++i)
        TextMetrics::drawLine(canvas, nodeToCanvas, getLineOrigin(i), lines_[i], fontSize_, color, opacity);
}

std::string Label::describe() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " size=%g", double(fontSize_));
    return Node::describe() + " text=\"" + text_ + "\" font=" + fontName_ + buf;
}

} // namespace engine
