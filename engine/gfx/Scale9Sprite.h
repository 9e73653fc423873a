#pragma once
// A nine-slice sprite: a frame cut by its cap insets into corners that keep their size, edges
// that stretch along one axis and a centre that stretches along both.
//
// Cap insets are the centre rectangle in the frame's picture (pixels from its top-left
// corner); a zero rectangle means the middle third each way. Until a preferred size is set the
// content size is the frame's natural size; afterwards the preferred size (setContentSize sets
// it too). Swapping the frame of a live one keeps the preferred size. Opacity and colour
// cascade to children. When the target is smaller than the two caps, the caps shrink in
// proportion. Anchor (0.5, 0.5). Engine thread only.

#include <string>

#include "engine/core/Rect.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine {

class Scale9Sprite : public Node, public CanvasDrawable {
public:
    ~Scale9Sprite() override;

    // ---- creation (autoreleased; null + log on a missing file or frame) ------------------
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    bool init() override;
    // `rect` zero = the whole image.
    bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);

    // ---- frame --------------------------------------------------------------------------
    // Shows another frame; the preferred size stays, the insets become `capInsets`.
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    // Shows the named frame; when absent, logs and keeps the current one.
    bool setSpriteFrame(const std::string& name, const Rect& capInsets = Rect::ZERO);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    // ---- geometry -----------------------------------------------------------------------
    void setCapInsets(const Rect& capInsets) { capInsets_ = capInsets; }
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size);
    // The preferred size once set, else the natural size.
    Size getPreferredSize() const { return getContentSize(); }
    bool hasPreferredSize() const { return preferredSet_; }
    // The frame's natural size (zero without a frame).
    Size getOriginalSize() const;
    void setContentSize(const Size& size) override;

    // Source widths and heights of the nine patches: left, centre, right / top, middle, bottom.
    struct Slices {
        float left = 0, centre = 0, right = 0;
        float top = 0, middle = 0, bottom = 0;
    };
    Slices getSlices() const;

    // ---- drawing ------------------------------------------------------------------------
    void drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    std::string describe() const override;

protected:
    Scale9Sprite() = default;

private:
    void showFrame(SpriteFrame* frame, const Rect& capInsets);

    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    bool preferredSet_ = false;
};

} // namespace engine
