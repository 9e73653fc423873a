#pragma once
// The older label form: one `create` taking a font that is a ".ttf" file (TTF label) or a system
// font name, centred by default. Everything else is Label's.

#include <string>

#include "engine/text/Label.h"

namespace engine {

class LabelTTF : public Label {
public:
    static LabelTTF* create();
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);

protected:
    LabelTTF() = default;
};

} // namespace engine
