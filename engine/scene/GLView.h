#pragma once
// The headless view: a frame size in pixels and the design resolution the game works in. Nothing is
// drawn; touches arrive already in design coordinates.
//
// Resolution policies (the value is the engine's policy number): with NoBorder (1) the scale is the
// larger of frame/design per axis and the visible area is frame/scale, centred in the design area.

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

enum class ResolutionPolicy { ExactFit = 0, NoBorder = 1, ShowAll = 2, FixedHeight = 3, FixedWidth = 4, Unknown = 5 };

class GLView : public Ref {
public:
    // A view with the default frame size (see setDefaultFrameSize).
    static GLView* create(const std::string& viewName);
    static GLView* createWithRect(const std::string& viewName, const Rect& rect);
    // The frame size new views get (the host or harness sets the device's screen); 1136 x 640 at start.
    static void setDefaultFrameSize(const Size& size);
    static Size getDefaultFrameSize();

    const std::string& getViewName() const { return name_; }
    const Size& getFrameSize() const { return frameSize_; }
    void setFrameSize(float width, float height);

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The frame size until a design resolution is set.
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Touches in design coordinates go straight to the dispatcher (see EventDispatcher::handleTouch).
    bool isOpenGLReady() const { return true; }
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

private:
    GLView() = default;
    void refit();

    std::string name_;
    Size frameSize_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::Unknown;
    float scaleX_ = 1, scaleY_ = 1;
    bool ended_ = false;
};

} // namespace engine
