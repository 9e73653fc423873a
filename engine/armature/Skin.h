#pragma once
// A skin: the sprite a bone shows as one of its displays.
//
// Made from a sprite frame (by name through the frame cache, or given). It sits at the bone's
// origin, centred (anchor 0.5, 0.5), moved by its skin offset. It keeps its frame alive, so it
// still draws after the frame's sheet leaves the cache.
// Engine thread only.

#include <string>

#include "engine/gfx/Sprite.h"

namespace engine {

class SpriteFrame;

class Skin : public Sprite {
public:
    // Autoreleased; null + one log line when the frame is absent.
    static Skin* createWithSpriteFrameName(const std::string& name);
    static Skin* createWithSpriteFrame(SpriteFrame* frame);
    // A skin without a frame (shows nothing).
    static Skin* create();
    ~Skin() override;

    // Where the skin sits in its bone, relative to the bone's origin.
    void setSkinOffset(const Vec2& offset) { setPosition(offset); }
    const Vec2& getSkinOffset() const { return getPosition(); }

protected:
    Skin() = default;
};

} // namespace engine
