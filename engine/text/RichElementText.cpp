/*
 * Copies the arguments into a new autoreleased element, which has no setters, so changing a text
 * means replacing its element.
 */
#include "engine/text/RichElementText.h"

namespace engine {

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize) {
    auto* e = new RichElementText();
    e->tag_ = tag;
    e->color_ = color;
    e->opacity_ = opacity;
    e->text_ = text;
    e->fontName_ = fontName;
    e->fontSize_ = fontSize;
    e->autorelease();
    return e;
}

} // namespace engine
