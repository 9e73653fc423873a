#pragma once
// The window shared by the alert and the warning pop: a nine-slice frame with a prompt icon, a title, a
// wrapped content text and a row of buttons 120 points below the frame's centre.

#include <string>

#include "engine/core/Size.h"
#include "src/ui/BaseButton.h"

class BasePop;

namespace engine {
class Label;
class Node;
class Scale9Sprite;
} // namespace engine

struct PopFrame {
    engine::Node* rootNode = nullptr;         // at the window centre
    engine::Scale9Sprite* bgSprite = nullptr; // child of rootNode
    engine::Size bgSize;
    engine::Label* titleLabel = nullptr;   // "title" until set
    engine::Label* contentLabel = nullptr; // "content" until set

    // Builds the window of `frameSize` for `pop`: switches the pop's own multi-touch input on (its handlers do
    // nothing) and hands rootNode to its setNode.
    static PopFrame build(BasePop* pop, const engine::Size& frameSize);
    void setTexts(const std::string& title, const std::string& content) const;
    // A scale-look button of `image` with `tag`, on the button row at x = frame width / 2 + `offsetX`.
    BaseButton* addButton(const std::string& image, int tag, float offsetX, BaseButton::ClickCallback callback) const;
};
