/*
 * Draws a sprite frame as a grid of three by three cells, so that a picture can be resized while
 * its corners keep their size. The create and init variants all end in showFrame, which stores the
 * frame and its insets and takes over the frame's size unless a size was set explicitly. The cells
 * are not cached: each draw works out the source slices from the insets, fits them to the current
 * content size and draws the cells that are not empty.
 */
#include "engine/gfx/Scale9Sprite.h"

#include <algorithm>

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

// Splits `target` into start, middle and end lengths for caps of `start` and `end`: the caps
// keep their size when they fit, else shrink in proportion and the middle vanishes.
void stretch(float start, float end, float target, float out[3]) {
    const float caps = start + end;
    // Caps of 10 and 20 in a target of 50 give 10, 20, 20.
    if (target >= caps) {
        out[0] = start;
        out[1] = target - caps;
        out[2] = end;
        return;
    }
    // Caps of 10 and 20 in a target of 15 give a factor of 0.5 and lengths 5, 0, 10. The zero test
    // avoids dividing by zero when there are no caps and the target is negative.
    const float k = caps > 0 ? target / caps : 0;
    out[0] = start * k;
    out[1] = 0;
    // Taking the remainder instead of end * k makes the lengths fill the target without a rounding
    // gap.
    out[2] = target - out[0];
}

} // namespace

Scale9Sprite::~Scale9Sprite() = default;

// ---- creation --------------------------------------------------------------------------------

Scale9Sprite* Scale9Sprite::create() {
    return makeObject(new Scale9Sprite(), [](Scale9Sprite& s) { return s.init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    // A zero rect stands for the whole texture and zero insets for an even split into thirds.
    return create(file, Rect::ZERO, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return makeObject(new Scale9Sprite(), [&](Scale9Sprite& s) { return s.initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return makeObject(new Scale9Sprite(), [&](Scale9Sprite& s) { return s.initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return makeObject(new Scale9Sprite(), [&](Scale9Sprite& s) { return s.initWithSpriteFrameName(name, capInsets); });
}

bool Scale9Sprite::init() {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture)
        return false;
    const Rect whole(Vec2::ZERO, texture->getContentSize());
    return initWithSpriteFrame(SpriteFrame::createWithTexture(texture, rect.equals(Rect::ZERO) ? whole : rect),
                               capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) {
        ENGINE_LOGE(kTag, "nine-slice from a null sprite frame");
        return false;
    }
    // Runs before showFrame so that the node is initialised when its content size is set.
    if (!init())
        return false;
    showFrame(frame, capInsets);
    return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ENGINE_LOGE(kTag, "no sprite frame \"%s\" for a nine-slice", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

// ---- frame -----------------------------------------------------------------------------------

void Scale9Sprite::showFrame(SpriteFrame* frame, const Rect& capInsets) {
    frame_ = frame;
    capInsets_ = capInsets;
    // The call is qualified with Node because this class's own setContentSize would mark the size
    // as preferred, and later frames would then stop resizing the node.
    if (!preferredSet_)
        Node::setContentSize(getOriginalSize());
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // A null frame is ignored without a log line, and the current frame and insets stay.
    if (frame)
        showFrame(frame, capInsets);
}

bool Scale9Sprite::setSpriteFrame(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ENGINE_LOGE(kTag, "no sprite frame \"%s\", nine-slice keeps its frame", name.c_str());
        return false;
    }
    showFrame(frame, capInsets);
    return true;
}

// ---- geometry --------------------------------------------------------------------------------

void Scale9Sprite::setPreferredSize(const Size& size) {
    // From here on a new frame changes the picture but not the node's size.
    preferredSet_ = true;
    Node::setContentSize(size);
}

void Scale9Sprite::setContentSize(const Size& size) {
    setPreferredSize(size);
}

Size Scale9Sprite::getOriginalSize() const {
    return frame_ ? frame_->getRect().size : Size::ZERO;
}

Scale9Sprite::Slices Scale9Sprite::getSlices() const {
    const Size picture = getOriginalSize();
    // The insets are the stretchable middle rectangle in picture pixels with y from the top, not
    // four border widths. On a 30 x 30 picture, the rectangle (10, 10, 10, 10) leaves 10 pixels on
    // every side, the same as the default thirds.
    Rect centre = capInsets_;
    if (centre.equals(Rect::ZERO))
        centre = Rect(picture.width / 3, picture.height / 3, picture.width / 3, picture.height / 3);
    Slices s;
    s.left = std::clamp(centre.getMinX(), 0.f, picture.width);
    // The upper limit is what the left slice leaves over, so the three widths are never negative
    // and add up to the picture. A rectangle starting at x = 40 on a picture 30 wide gives left
    // 30, right 0 and centre 0.
    s.right = std::clamp(picture.width - centre.getMaxX(), 0.f, picture.width - s.left);
    s.centre = picture.width - s.left - s.right;
    s.top = std::clamp(centre.getMinY(), 0.f, picture.height);
    s.bottom = std::clamp(picture.height - centre.getMaxY(), 0.f, picture.height - s.top);
    s.middle = picture.height - s.top - s.bottom;
    return s;
}

// ---- drawing ---------------------------------------------------------------------------------

void Scale9Sprite::drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    const Texture2D* texture = CanvasRenderer::frameTextureOrPlaceholder(canvas, nodeToCanvas, *this, frame_.get());
    // Below this test frame_ is used unchecked, so the helper has to return null when there is no
    // frame.
    if (!texture)
        return;
    const Size& size = getContentSize();
    const Slices s = getSlices();
    const Rect& rect = frame_->getRect();
    // Source columns left to right and rows top to bottom; targets with rows bottom to top.
    const float srcW[3] = {s.left, s.centre, s.right};
    const float srcX[3] = {0, s.left, s.left + s.centre};
    const float srcH[3] = {s.top, s.middle, s.bottom};
    const float srcY[3] = {0, s.top, s.top + s.middle};
    float dstW[3], dstH[3];
    stretch(s.left, s.right, size.width, dstW);
    // The bottom cap goes first because node y runs upwards while picture rows run downwards.
    stretch(s.bottom, s.top, size.height, dstH); // [0] bottom, [1] middle, [2] top
    const float dstX[3] = {0, dstW[0], dstW[0] + dstW[1]};
    const float opacity = getDisplayedOpacity() / 255.f;
    const Color3B tint = getDisplayedColor();
    for (int row = 0; row < 3; ++row) {
        const int dstRow = 2 - row; // the picture's top row lands at the node's top
        // Picture row 0 maps to dstRow 2 and starts above the bottom and middle heights; picture
        // row 2 maps to dstRow 0 and starts at 0.
        const float dstY = dstRow == 0 ? 0 : dstRow == 1 ? dstH[0] : dstH[0] + dstH[1];
        for (int col = 0; col < 3; ++col) {
            // Skipping empty cells also keeps zero source sizes out of the scaling divisions
            // below.
            if (srcW[col] <= 0 || srcH[row] <= 0 || dstW[col] <= 0 || dstH[dstRow] <= 0)
                continue;
            // The slice offsets are relative to the frame, so the frame's origin is added to reach
            // its place in the texture.
            const Rect region(rect.origin.x + srcX[col], rect.origin.y + srcY[row], srcW[col], srcH[row]);
            // The offsets are in node units, so the translation has to stay outside the scaling. A
            // middle slice 10 wide in a cell 30 wide is scaled by 3, while caps that fit keep a
            // factor of 1.
            const AffineTransform t =
                nodeToCanvas.concat(AffineTransform::translation(dstX[col], dstY))
                    .concat(AffineTransform::scaling(dstW[col] / srcW[col], dstH[dstRow] / srcH[row]));
            canvas.drawTexture(*texture, region, t, opacity, tint);
        }
    }
}

std::string Scale9Sprite::describe() const {
    // Reports source slices, not drawn sizes, cut to whole numbers: a picture 32 wide split into
    // thirds prints 10,10,10, which need not add up to the width.
    const Slices s = getSlices();
    return Node::describe() + " slices=" + std::to_string(int(s.left)) + "," + std::to_string(int(s.centre)) + "," +
           std::to_string(int(s.right)) + "/" + std::to_string(int(s.top)) + "," + std::to_string(int(s.middle)) + "," +
           std::to_string(int(s.bottom));
}

} // namespace engine
