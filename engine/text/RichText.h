#pragma once
// Rich text: text elements, each with its own colour, opacity, font and size, flowing one after
// another in lines, with the fixed metric (TextMetrics.h).
//
// Size: by default the content size adapts to the text (no wrapping; widest line x total
// height). With `ignoreContentAdaptWithSize(false)` the rich text keeps the content size it is
// given and wraps at its width by the metric's rules (TextMetrics.h). A line is as high as the largest size on it; runs
// sit on the bottom of their line; the first line's top is the top of the content box.
// "\n" breaks a line. Anchor (0.5, 0.5). The layout is redone at every change.
// Engine thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/scene/Node.h"
#include "engine/text/RichElementText.h"
#include "engine/text/TextMetrics.h"

namespace engine {

// A piece of one element on one line, in the rich text's own space.
struct RichTextRun {
    size_t element = 0; // index of the element
    int tag = 0;
    size_t line = 0;
    Vec2 origin; // lower-left corner
    Size size;   // (advance sum, font size)
    Color3B color;
    uint8_t opacity = 255;
    std::string fontName;
    float fontSize = 0;
    TextLine glyphs; // the run's text and advances
    const std::string& text() const { return glyphs.text; }
};

class RichText : public Node, public CanvasDrawable {
public:
    static RichText* create();
    bool init() override;
    ~RichText() override;

    // ---- elements (retained) ----------------------------------------------------------------
    void pushBackElement(RichElementText* element);
    void insertElement(RichElementText* element, int index);
    void removeElement(int index);
    void removeElement(RichElementText* element);
    size_t getElementCount() const { return elements_.size(); }
    RichElementText* getElement(size_t index) const;

    // ---- size ---------------------------------------------------------------------------------
    // True (the default): the content size follows the text. False: keep the given size, wrap.
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return adapt_; }
    void setContentSize(const Size& size) override;

    // ---- layout -------------------------------------------------------------------------------
    // Lays the elements out again (done by every change; kept for callers that ask for it).
    void formatText();
    const std::vector<RichTextRun>& getRuns() const { return runs_; }
    // Heights of the lines, top first.
    const std::vector<float>& getLineHeights() const { return lineHeights_; }

    void drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    std::string describe() const override;

protected:
    RichText() = default;

private:
    std::vector<RefPtr<RichElementText>> elements_;
    bool adapt_ = true;
    Size given_;
    std::vector<RichTextRun> runs_;
    std::vector<float> lineHeights_;
};

} // namespace engine
