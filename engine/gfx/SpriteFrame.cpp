/*
 * Makes frames and keeps their hold on a texture through manual retain and release.
 * initWithTexture, setTexture and the destructor work on one raw pointer, which stands for one
 * retain whenever it is not null.
 */
#include "engine/gfx/SpriteFrame.h"

#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"

namespace engine {

SpriteFrame::~SpriteFrame() {
    if (texture_)
        texture_->release();
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, const Vec2& offset,
                                            const Size& originalSize) {
    SpriteFrame* frame = new SpriteFrame();
    frame->initWithTexture(texture, rect, offset, originalSize);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& path, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    if (!texture)
        return nullptr;
    return createWithTexture(texture, rect);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, const Vec2& offset, const Size& originalSize) {
    setTexture(texture);
    rect_ = rect;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == texture_)
        return;
    // Retained before the old one is released, in case that release drops the last other hold on
    // it.
    if (texture)
        texture->retain();
    if (texture_)
        texture_->release();
    texture_ = texture;
}

Rect SpriteFrame::getTrimmedRectInOriginal() const {
    // The offset runs from centre to centre, so it is added to half the size difference: original
    // 100x80, rectangle 60x40 and offset (5, -10) give x = 20 + 5 = 25 and y = 20 - 10 = 10.
    const float x = (originalSize_.width - rect_.size.width) / 2 + offset_.x;
    const float y = (originalSize_.height - rect_.size.height) / 2 + offset_.y;
    return Rect(x, y, rect_.size.width, rect_.size.height);
}

} // namespace engine
