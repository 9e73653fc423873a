#pragma once
// A sprite frame: a rectangle of a texture plus the untrimmed picture it came from.
//
// `rect` is in texture pixels from the texture's top-left corner (y down). `offset` is the
// trimmed rectangle's centre relative to the original picture's centre (y up), and
// `originalSize` the untrimmed size: the content size of a sprite showing the frame.
// A frame may have no texture (frames registered by name and size for tests, or a texture
// that failed to load): such frames still give sizes and draw as placeholders.
// Engine thread only.

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    SpriteFrame() = default;
    ~SpriteFrame() override;

    // Autoreleased frames. Without offset and original size: no trim.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, const Vec2& offset,
                                          const Size& originalSize);
    // The image file `path` (texture cache, search paths) cut to `rect`; null + log when missing.
    static SpriteFrame* create(const std::string& path, const Rect& rect);

    bool initWithTexture(Texture2D* texture, const Rect& rect, const Vec2& offset, const Size& originalSize);

    // Retained; may be null.
    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect) { rect_ = rect; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& offset) { offset_ = offset; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& size) { originalSize_ = size; }

    // Where the trimmed rectangle sits inside the original picture, lower-left origin, y up.
    Rect getTrimmedRectInOriginal() const;

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    Vec2 offset_;
    Size originalSize_;
};

} // namespace engine
