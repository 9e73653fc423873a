#pragma once
// A text label: TTF-style (a font file and a size), system-font (a font name and a size) or
// bitmap-font (a ".fnt" file at the font's nominal size). The named font is never opened: every
// kind lays its text out with the fixed metric (TextMetrics.h), and the content size follows the
// dimension rules there. Anchor (0.5, 0.5).
//
// Dimensions (0 = free): a width wraps lines by character and becomes the content width; a
// height fixes the content height too. For bitmap fonts the line width is the dimension width.
// Alignment places lines inside the content box. Colour: the text colour (TTF and system) times
// the node colour; alpha times the displayed opacity. An outline is recorded only.
//
// Captures draw each glyph from the system's fonts fitted into its box at the metric's positions
// (GlyphCache.h). Engine thread only.

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/scene/Node.h"
#include "engine/text/TextMetrics.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node, public CanvasDrawable {
public:
    enum class FontKind { TTF, System, BMFont };

    // ---- creation (autoreleased) --------------------------------------------------------------
    // An empty system-font label at the default nominal size.
    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // A size of 0 or less takes the font's nominal size.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& fontFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    bool init() override;
    bool initWithFont(FontKind kind, const std::string& fontName, float fontSize, const std::string& text,
                      const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    // ---- text and font ------------------------------------------------------------------------
    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    FontKind getFontKind() const { return kind_; }
    // The font file (TTF, bitmap) or the system font name.
    const std::string& getFontName() const { return fontName_; }
    // The size the metric uses.
    float getFontSize() const { return fontSize_; }
    void setFontSize(float size);
    void setSystemFontSize(float size) { setFontSize(size); }
    float getSystemFontSize() const { return fontSize_; }
    const Vec2& getImageOffset() const { return imageOffset_; }

    // ---- box and alignment --------------------------------------------------------------------
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    float getWidth() const { return dimensions_.width; }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }
    float getHeight() const { return dimensions_.height; }
    // The wrapping width (the dimension width).
    void setMaxLineWidth(float width) { setWidth(width); }
    float getMaxLineWidth() const { return dimensions_.width; }
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // ---- colour and effects -------------------------------------------------------------------
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    // Recorded only: a later capture does not draw it.
    void enableOutline(const Color4B& color, int size = -1);
    void disableEffect();
    bool hasOutline() const { return outline_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    int getOutlineSize() const { return outlineSize_; }

    // ---- layout -------------------------------------------------------------------------------
    // The laid-out lines, top first.
    const std::vector<TextLine>& getLines() const { return lines_; }
    size_t getStringNumLines() const { return lines_.size(); }
    float getLineHeight() const { return fontSize_; }
    // The lower-left corner of line `i` in the label's own space (alignment applied).
    Vec2 getLineOrigin(size_t i) const;
    // The colour glyphs are drawn with and their opacity 0..1.
    Color3B getDrawColor() const;
    float getDrawOpacity() const;

    // ---- drawing ------------------------------------------------------------------------------
    void drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    std::string describe() const override;

protected:
    Label() = default;

private:
    void relayout();

    FontKind kind_ = FontKind::System;
    std::string fontName_;
    float fontSize_ = TextMetrics::kDefaultNominalSize;
    std::string text_;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Vec2 imageOffset_;
    Color4B textColor_ = Color4B::WHITE;
    bool outline_ = false;
    Color4B outlineColor_;
    int outlineSize_ = 0;
    std::vector<TextLine> lines_;
};

} // namespace engine
