#pragma once
// A multi-line text with coloured runs, wrapped inside a box of fixed width. The text is cut into segments
// at any character of the separator; a segment "text&RRGGBB" is coloured (hex RRGGBB) and drawn in the
// colour font, any other segment in black in the normal font. With "&" as the separator the colour markup
// is consumed as a separator, so the text shows as plain lines.
//
// Every setter rebuilds the whole rich text at once. Engine thread only.

#include <string>
#include <vector>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class RichText;
}

class AutoText : public engine::Node {
public:
    static constexpr const char* kDefaultFont = "fonts/fangzhengzhjt.ttf";
    static constexpr int kElementTag = 1;

    // Autoreleased, or null when the node cannot be initialised.
    static AutoText* create(const std::string& text, const std::string& cut);
    using engine::Node::init;
    bool init(const std::string& text, const std::string& cut);
    ~AutoText() override;

    void setText(const std::string& text);
    void setCut(const std::string& cut);
    void setNormalTextFontName(const std::string& fontName);
    void setNormalTextFontSize(int size);
    void setColorTextFontName(const std::string& fontName);
    void setColorTextFontSize(int size);
    // The box: the node's own content size and the rich text's; its width is the wrapping width.
    void setRichSize(const engine::Size& size);

    // The rich text's content size (not the node's own).
    const engine::Size& getContentSize() const;
    // The widget itself, owned by this node, for callers that lay it out further.
    engine::RichText* getRichText() const { return richText; }

    // The element at `index`, or the empty text when there is none.
    static std::string getVecIndex(const std::vector<std::string>& items, int index);
    // The hexadecimal value of `text`; characters that are no hex digit count as 0 ("#FF0000" is 0xFF0000).
    static int xstrtoshortint(const char* text);

protected:
    AutoText() = default;

private:
    void initView();

    engine::RichText* richText = nullptr;
    std::string text;
    std::string cut = "#";
    engine::Size richSize{200, 200};
    engine::Vec2 anchor{0.5f, 0.5f};
    std::string normalFontName = kDefaultFont;
    int normalFontSize = 20;
    std::string colorFontName = kDefaultFont;
    int colorFontSize = 22;
};
