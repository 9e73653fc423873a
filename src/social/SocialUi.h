#pragma once
// Small builders the profile screens share: sprites, nine-slices and labels that never come back null. An image
// name is taken as an image file when such a file exists, else as a sprite-frame name (as BaseButton does); a
// missing image gives an empty node of the asked size instead (logged), so a screen with missing content still
// lays out and runs. Labels use the screens' font. Also the buttons, tabs and page control the paged lists
// share. Engine thread only.

#include <functional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Size.h"

namespace engine {
class Label;
class Node;
class Ref;
class Scale9Sprite;
class Sprite;
} // namespace engine

class BaseButton;

class SocialUi {
public:
    SocialUi() = delete;

    // Tags of the page control's buttons.
    static constexpr int kPageUpTag = 1;
    static constexpr int kPageDownTag = 2;
    using Action = std::function<void(engine::Ref*)>;

    // The image as a sprite; an empty sprite when it is missing.
    static engine::Sprite* sprite(const std::string& image);
    // The image as a nine-slice of `size` (its natural size when zero); an empty one of that size when missing.
    static engine::Scale9Sprite* scale9(const std::string& image, const engine::Size& size = engine::Size());
    // A label in the screens' font (with the resource path in front) at `fontSize`, in `color`.
    static engine::Label* label(const std::string& text, float fontSize,
                                const engine::Color3B& color = engine::Color3B(255, 255, 255));
    // A scale button of the image with `tag`.
    static BaseButton* button(const std::string& image, int tag, Action action);
    // A tab: the button of `image` with its caption picture in the middle.
    static BaseButton* tabButton(const std::string& image, const std::string& caption, int tag, Action action);

    // The page control of a paged list: the up and down arrows (tags kPageUpTag and kPageDownTag, both calling
    // `changePage`) 40 points above and below the node's origin, and between them a white box with the
    // page label ("page/pages", red), which starts with `text`. The nodes are children of `node`.
    struct Pager {
        engine::Node* node = nullptr;
        BaseButton* up = nullptr;
        BaseButton* down = nullptr;
        engine::Label* label = nullptr;
    };
    static Pager pager(const std::string& text, const Action& changePage);

    // Whether a clicked button can be seen: buttons check only their own visibility, so one on a hidden panel
    // still clicks. True for a sender that is no node (a call from code).
    static bool isShown(engine::Ref* sender);
};
