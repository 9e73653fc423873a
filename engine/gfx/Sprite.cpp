/*
 * Turns a file, texture, frame or frame name into a sprite frame and paints it. The creation
 * functions pass a new object and an init step to makeObject; the steps that take a source check
 * it, run init() for the anchor and end in showFrame, which the setters use too. showFrame keeps
 * the frame, its lookup name and the content size in step, and drawing starts from the frame it
 * stored. A plain create() leaves the sprite without a frame, so the getters allow for none.
 */
#include "engine/gfx/Sprite.h"

#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/CanvasRenderer.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"

namespace engine {
namespace {
constexpr const char* kTag = "gfx";

// The texture must not be null; both callers check first.
Rect wholeTexture(const Texture2D* texture) {
    return Rect(Vec2::ZERO, texture->getContentSize());
}
} // namespace

Sprite::~Sprite() = default;

// ---- creation --------------------------------------------------------------------------------

Sprite* Sprite::create() {
    return makeObject(new Sprite(), [](Sprite& s) { return s.init(); });
}

Sprite* Sprite::create(const std::string& file) {
    return makeObject(new Sprite(), [&](Sprite& s) { return s.initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return makeObject(new Sprite(), [&](Sprite& s) { return s.initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeObject(new Sprite(), [&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return makeObject(new Sprite(), [&](Sprite& s) { return s.initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeObject(new Sprite(), [&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return makeObject(new Sprite(), [&](Sprite& s) { return s.initWithSpriteFrameName(name); });
}

bool Sprite::init() {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    // The cache is asked first, so a missing image ends here before the node is initialised.
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        ENGINE_LOGE(kTag, "sprite from a null texture");
        return false;
    }
    return initWithTexture(texture, wholeTexture(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        ENGINE_LOGE(kTag, "sprite from a null texture");
        return false;
    }
    if (!init())
        return false;
    // Without trim data the frame's original size is the rectangle's, so a 32x16 rectangle gives a
    // 32x16 content size. The empty name marks a frame that was not looked up.
    showFrame(SpriteFrame::createWithTexture(texture, rect), std::string());
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        ENGINE_LOGE(kTag, "sprite from a null sprite frame");
        return false;
    }
    if (!init())
        return false;
    showFrame(frame, std::string());
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ENGINE_LOGE(kTag, "no sprite frame \"%s\"", name.c_str());
        return false;
    }
    if (!init())
        return false;
    showFrame(frame, name);
    return true;
}

// ---- frame and texture -----------------------------------------------------------------------

void Sprite::showFrame(SpriteFrame* frame, const std::string& name) {
    // The frame must not be null. A content size set by hand earlier is replaced here.
    frame_ = frame;
    frameName_ = name;
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame)
        showFrame(frame, std::string());
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ENGINE_LOGE(kTag, "no sprite frame \"%s\", sprite keeps its frame", name.c_str());
        return false;
    }
    showFrame(frame, name);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture)
        showFrame(SpriteFrame::createWithTexture(texture, wholeTexture(texture)), std::string());
}

Texture2D* Sprite::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

void Sprite::setTextureRect(const Rect& rect) {
    // The new frame retains the texture before showFrame lets go of the old one, so the texture
    // survives the swap. Without a current texture this makes a textureless frame of the
    // rectangle's size.
    showFrame(SpriteFrame::createWithTexture(getTexture(), rect), std::string());
}

Rect Sprite::getTextureRect() const {
    return frame_ ? frame_->getRect() : Rect::ZERO;
}

// ---- drawing ---------------------------------------------------------------------------------

void Sprite::drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    const Texture2D* texture = CanvasRenderer::frameTextureOrPlaceholder(canvas, nodeToCanvas, *this, frame_.get());
    // The frame is used below without a check of its own, relying on a null texture here when
    // there is no frame.
    if (!texture)
        return;
    const Size& size = getContentSize();
    // Flips mirror the content box in place.
    AffineTransform t = nodeToCanvas;
    // x becomes width - x: in a box 100 wide, a picture spanning 10 to 40 lands on 60 to 90.
    if (flippedX_)
        t = t.concat(AffineTransform{-1, 0, 0, 1, size.width, 0});
    if (flippedY_)
        t = t.concat(AffineTransform{1, 0, 0, -1, 0, size.height});
    const Rect trimmed = frame_->getTrimmedRectInOriginal();
    // Applied to the picture first, before the flips and the node's transform, so that the trimmed
    // margins are mirrored together with the picture.
    t = t.concat(AffineTransform::translation(trimmed.origin.x, trimmed.origin.y));
    canvas.drawTexture(*texture, frame_->getRect(), t, getDisplayedOpacity() / 255.f, getDisplayedColor());
}

std::string Sprite::describe() const {
    std::string line = Node::describe();
    if (!frameName_.empty())
        line += " frame=" + frameName_;
    else if (const Texture2D* texture = getTexture())
        line += " texture=" + texture->getKey();
    return line;
}

} // namespace engine
