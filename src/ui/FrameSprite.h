#pragma once
// Small builders the screens share: a sprite of a sprite frame that never comes back null, and the game's
// TTF labels. Engine thread only.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/text/Label.h"

namespace engine {
class Scale9Sprite;
class Sprite;
struct Rect;
} // namespace engine

// The sprite of the named frame; an empty sprite (logged) when the frame is missing, so a layout that
// measures it stays defined. Autoreleased.
engine::Sprite* frameSprite(const std::string& frameName);
// The nine-slice sprite of the named frame with `insets`; an empty one (logged) when the frame is missing.
engine::Scale9Sprite* frameScale9(const std::string& frameName, const engine::Rect& insets);
// The game's font file: the resource path prefix + "fonts/fangzhengzhjt.ttf".
std::string gameFontFile();
// A label of the game's font at `size`, in `color`, with `anchor`. Autoreleased.
engine::Label* gameLabel(const std::string& text, float size, const engine::Color3B& color, const engine::Vec2& anchor);
// A label of the game's font at `size` whose lines are set from the top and aligned by `align` within
// `dimensions` (the text's own size when zero), its text in `ink`, with `anchor`. Autoreleased.
engine::Label* gameTextLabel(const std::string& text, float size, const engine::Color4B& ink,
                             const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f),
                             const engine::Size& dimensions = engine::Size::ZERO,
                             engine::TextHAlignment align = engine::TextHAlignment::CENTER);
