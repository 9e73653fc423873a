/*
 * Flows the text of several elements, each with its own font size and colour, through one line
 * layout and draws the result as runs. Changes to the element list, the size or the adapt mode all
 * end in formatText, which rebuilds runs_ and the line heights from scratch. Drawing only reads
 * those runs, so an element must be in the list before a format for its text to show.
 */
#include "engine/text/RichText.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Ref.h"

namespace engine {
RichText* RichText::create() {
    return makeObject(new RichText(), [](RichText& r) { return r.init(); });
}

RichText::~RichText() = default;

bool RichText::init() {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void RichText::pushBackElement(RichElementText* element) {
    if (!element)
        return;
    elements_.emplace_back(element);
    formatText();
}

void RichText::insertElement(RichElementText* element, int index) {
    if (!element)
        return;
    // A negative index inserts at the front, and one past the end appends.
    const size_t at = index < 0 ? 0 : std::min(size_t(index), elements_.size());
    elements_.insert(elements_.begin() + long(at), RefPtr<RichElementText>(element));
    formatText();
}

void RichText::removeElement(int index) {
    if (index < 0 || size_t(index) >= elements_.size())
        return;
    elements_.erase(elements_.begin() + long(index));
    formatText();
}

void RichText::removeElement(RichElementText* element) {
    // Removes only the first match, so an element added twice stays once; an unknown or null
    // pointer changes nothing.
    for (size_t i = 0; i < elements_.size(); ++i)
        if (elements_[i].get() == element) {
            removeElement(int(i));
            return;
        }
}

RichElementText* RichText::getElement(size_t index) const {
    return index < elements_.size() ? elements_[index].get() : nullptr;
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    // True turns wrapping off and fits the box to the text; false goes back to the size last
    // given.
    adapt_ = ignore;
    formatText();
}

void RichText::setContentSize(const Size& size) {
    // The given size is remembered even while adapting, but the node's real size is set by
    // formatText.
    given_ = size;
    formatText();
}

void RichText::formatText() {
    runs_.clear();
    lineHeights_.clear();
    const float wrap = adapt_ ? 0.f : given_.width;
    // The elements' code points flow as one text, so a line breaks where a label would break it.
    std::vector<WrapGlyph> glyphs;
    // These two vectors run parallel to glyphs: the same index gives a glyph's element and size.
    std::vector<size_t> owners; // the element of each glyph
    std::vector<float> sizes;   // its font size
    for (size_t k = 0; k < elements_.size(); ++k) {
        const RichElementText& e = *elements_[k];
        const float size = e.getFontSize() > 0 ? e.getFontSize() : TextMetrics::nominalSize(e.getFontName());
        for (char32_t cp : TextMetrics::decode(e.getText())) {
            // A line break takes no width but stays in the sequence, so the wrapping sees it.
            glyphs.push_back({cp, cp == U'\n' ? 0.f : TextMetrics::advance(cp, size)});
            owners.push_back(k);
            sizes.push_back(size);
        }
    }
    size_t lineCount = 0;
    const std::vector<WrapPlace> places = TextMetrics::wrap(glyphs, wrap, lineCount);

    lineHeights_.assign(lineCount, 0);
    std::vector<float> lineWidths(lineCount, 0);
    // A line is as high as its tallest glyph; a line without glyphs (made by "\n") as high as the
    // element that made it.
    std::vector<float> emptyHeights(lineCount, 0);
    if (lineCount > 0)
        emptyHeights[0] = sizes[0];
    RichTextRun run;
    // Stores the run when it holds glyphs, then starts an empty one. Starting a new run and
    // leaving the loop both call it; without the last call the final run would be lost.
    auto flushRun = [&] {
        if (!run.glyphs.advances.empty()) {
            run.size = Size(run.glyphs.width, run.fontSize);
            runs_.push_back(run);
        }
        run = RichTextRun();
    };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const size_t line = places[i].line;
        const float size = sizes[i];
        if (glyphs[i].codePoint == U'\n') {
            // The break lends its size to its own line and the next, so a blank line after a size
            // 30 break is at least 30 high.
            emptyHeights[line] = std::max(emptyHeights[line], size);
            if (line + 1 < lineCount)
                emptyHeights[line + 1] = std::max(emptyHeights[line + 1], size);
            continue;
        }
        // Glyphs the wrapping hides add neither width nor height.
        if (!places[i].shown)
            continue;
        // A run covers one element on one line. The empty check matters because a fresh run's
        // element and line do not yet describe a glyph.
        if (run.glyphs.advances.empty() || run.element != owners[i] || run.line != line) {
            flushRun();
            const RichElementText& e = *elements_[owners[i]];
            run.element = owners[i];
            run.tag = e.getTag();
            run.line = line;
            // The run starts where the line's earlier runs end. Its y must wait until all line
            // heights are known.
            run.origin.x = lineWidths[line];
            run.color = e.getColor();
            run.opacity = e.getOpacity();
            run.fontName = e.getFontName();
            run.fontSize = size;
        }
        run.glyphs.text += TextMetrics::encode(glyphs[i].codePoint);
        run.glyphs.advances.push_back(glyphs[i].advance);
        run.glyphs.width += glyphs[i].advance;
        lineWidths[line] += glyphs[i].advance;
        lineHeights_[line] = std::max(lineHeights_[line], size);
    }
    flushRun();

    float total = 0;
    for (size_t i = 0; i < lineHeights_.size(); ++i) {
        // Zero means no visible glyph raised the height, so the fallback from the breaks applies.
        if (lineHeights_[i] == 0)
            lineHeights_[i] = emptyHeights[i];
        total += lineHeights_[i];
    }
    Size box = given_;
    if (adapt_) {
        float widest = 0;
        for (float w : lineWidths)
            widest = std::max(widest, w);
        box = Size(widest, total);
    }
    // Line tops from the top of the box down.
    std::vector<float> lineBottoms(lineHeights_.size());
    // Lines stack down from the box top: heights 20 and 30 in a box 60 high give bottoms 40 and
    // 10. Text taller than the box runs below 0.
    float top = box.height;
    for (size_t i = 0; i < lineHeights_.size(); ++i) {
        top -= lineHeights_[i];
        lineBottoms[i] = top;
    }
    for (RichTextRun& r : runs_)
        r.origin.y = lineBottoms[r.line];
    // Calls the base version on purpose: the override would store this box as the given size and
    // format again without end.
    Node::setContentSize(box);
}

void RichText::drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    const Color3B node = getDisplayedColor();
    const float nodeOpacity = getDisplayedOpacity() / 255.f;
    for (const RichTextRun& r : runs_) {
        const Color3B c(uint8_t(r.color.r * node.r / 255), uint8_t(r.color.g * node.g / 255),
                        uint8_t(r.color.b * node.b / 255));
        // Element and node opacity multiply: 128 and 128 give about 0.25.
        TextMetrics::drawLine(canvas, nodeToCanvas, r.origin, r.glyphs, r.fontSize, c, nodeOpacity * r.opacity / 255.f);
    }
}

std::string RichText::describe() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " elements=%zu runs=%zu", elements_.size(), runs_.size());
    return Node::describe() + buf;
}

} // namespace engine
