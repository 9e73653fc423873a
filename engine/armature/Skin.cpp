/*
 * Each factory hands makeObject a new Skin and differs only in the Sprite initialiser it runs,
 * whose result decides whether the caller gets a skin.
 */
#include "engine/armature/Skin.h"

#include "engine/core/Ref.h"
#include "engine/gfx/SpriteFrame.h"

namespace engine {

Skin::~Skin() = default;

Skin* Skin::createWithSpriteFrameName(const std::string& name) {
    return makeObject(new Skin(), [&](Skin& s) { return s.initWithSpriteFrameName(name); });
}

Skin* Skin::createWithSpriteFrame(SpriteFrame* frame) {
    return makeObject(new Skin(), [&](Skin& s) { return s.initWithSpriteFrame(frame); });
}

Skin* Skin::create() {
    return makeObject(new Skin(), [](Skin& s) { return s.init(); });
}

} // namespace engine
