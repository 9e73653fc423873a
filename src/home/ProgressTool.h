#pragma once
// The small gauge of the top bar: a background picture, a fill over it that grows from the left and a
// bitmap-font number to the right of the gauge's origin. The owner adds its icon at the origin itself.
//
//     ProgressTool* gauge = ProgressTool::create();
//     gauge->initWithImg("lider_bk.png", "lider1.png");   // once, before anything else
//     gauge->setPro(exp / maxExp); gauge->setText("L 5");
//
// The three parts are children (owned by the scene graph); they are null until `initWithImg`. The gauge's own
// content size stays 0 x 0. Engine thread only.

#include <string>

#include "engine/scene/Node.h"
#include "engine/text/Label.h"

namespace engine {
class ProgressTimer;
class Sprite;
} // namespace engine

class ProgressTool : public engine::Node {
public:
    static constexpr float kTextX = 70;
    static constexpr float kTextY = 5;
    static constexpr float kTextLineWidth = 96;

    // An empty gauge (engine pattern); null when the node's init fails.
    static ProgressTool* create();
    ~ProgressTool() override;

    // Builds the background from `backgroundFrame`, the fill over it from `barFrame` and the text "0".
    void initWithImg(std::string backgroundFrame, std::string barFrame);
    // The fill, 0 to 1 (a fraction that is not a number fills nothing).
    void setPro(float fraction);
    void setText(std::string text);
    // Accepted and ignored: the text keeps its place and alignment.
    void setAlignType(engine::TextHAlignment alignment);
    // The number label, so the owner can hide or show it; null before `initWithImg`.
    engine::Label* getTextLabel() const { return textLabel; }

    engine::Sprite* getBackground() const { return background; }
    engine::ProgressTimer* getBar() const { return bar; }

protected:
    ProgressTool() = default;

private:
    engine::Sprite* background = nullptr;
    engine::ProgressTimer* bar = nullptr;
    engine::Label* textLabel = nullptr;
};
