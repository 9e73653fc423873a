/*
 * Picks the font kind from the name's ending and leaves the rest to the inherited initWithFont.
 */
#include "engine/text/LabelTTF.h"

#include "engine/core/Ref.h"

namespace engine {
namespace {
bool isFontFile(const std::string& name) {
    // The match is case-sensitive and needs a character before the ending, so "a.ttf" passes while
    // "a.TTF" and ".ttf" count as system fonts.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
}
} // namespace

LabelTTF* LabelTTF::create() {
    return create("", "", 0);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextHAlignment hAlignment, TextVAlignment vAlignment) {
    const FontKind kind = isFontFile(fontName) ? FontKind::TTF : FontKind::System;
    return makeObject(new LabelTTF(), [&](LabelTTF& l) {
        return l.initWithFont(kind, fontName, fontSize, text, dimensions, hAlignment, vAlignment);
    });
}

} // namespace engine
