/*
 * Each init overload passes on to the three-argument initWithColor, which splits the RGBA value
 * between the node's own colour and opacity. No second copy is kept, so getColor4B, and describe
 * through it, reflect later setColor and setOpacity calls.
 */
#include "engine/scene/LayerColor.h"

#include <cstdio>

#include "engine/scene/Director.h"

namespace engine {

LayerColor* LayerColor::create() {
    return createWithInit(new LayerColor);
}

LayerColor* LayerColor::create(const Color4B& color) {
    return makeObject(new LayerColor, [&](LayerColor& l) { return l.initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return makeObject(new LayerColor, [&](LayerColor& l) { return l.initWithColor(color, width, height); });
}

bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The base goes first, so whatever it sets, the colour, opacity and size below have the last
    // word.
    if (!Layer::init())
        return false;
    setColor(Color3B(color));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float w) {
    setContentSize(Size(w, getContentSize().height));
}

void LayerColor::changeHeight(float h) {
    setContentSize(Size(getContentSize().width, h));
}

void LayerColor::changeWidthAndHeight(float w, float h) {
    setContentSize(Size(w, h));
}

Color4B LayerColor::getColor4B() const {
    return Color4B(getColor(), getOpacity());
}

std::string LayerColor::describe() const {
    char buf[64];
    Color4B c = getColor4B();
    // With byte channels the longest text, " rgba=(255,255,255,255)", is 23 characters plus the
    // terminator, well within the buffer.
    std::snprintf(buf, sizeof buf, " rgba=(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
    return Layer::describe() + buf;
}

} // namespace engine
