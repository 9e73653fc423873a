#pragma once
// A sprite: a node showing a sprite frame (a texture rectangle).
//
// Made from an image file (texture cache, search paths), a frame name (frame cache), a frame, a
// texture with an optional rectangle, or empty. Creation from a missing file or frame name gives
// null and one log line. Content size = the frame's original size; anchor (0.5, 0.5). Colour
// tints, opacity fades; both cascade from parents that cascade. A frame without a texture draws
// as a placeholder rectangle of its size.
// Engine thread only.

#include <string>

#include "engine/core/Rect.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class Sprite : public Node, public CanvasDrawable {
public:
    ~Sprite() override;

    // ---- creation (autoreleased; null + log on failure) ---------------------------------
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    // `rect` in texture pixels from the top-left corner.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // ---- frame and texture --------------------------------------------------------------
    // Shows `frame` (retained); the content size becomes its original size. Null is ignored.
    void setSpriteFrame(SpriteFrame* frame);
    // Shows the named frame; when absent, logs and keeps the current one. Returns whether found.
    bool setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // The name the current frame was looked up by (empty when made otherwise).
    const std::string& getSpriteFrameName() const { return frameName_; }
    // Shows the whole texture.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const;
    // Shows another rectangle of the current texture; the content size becomes its size.
    void setTextureRect(const Rect& rect);
    Rect getTextureRect() const;

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedY() const { return flippedY_; }

    // ---- drawing ------------------------------------------------------------------------
    void drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    std::string describe() const override;

protected:
    Sprite() = default;

private:
    void showFrame(SpriteFrame* frame, const std::string& name);

    RefPtr<SpriteFrame> frame_;
    std::string frameName_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

} // namespace engine
