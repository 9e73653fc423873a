#pragma once
// The loading screen both start-up scenes show: the full-screen background, the fill bar, the turning star, the
// "Loading" label with its three dots and the version label. Each scene adds its own tip label to the background.
//
// Every node but the background is a child of the background, placed in its coordinates (the design layout); the
// background is scaled to the window width. Pictures are sprite frames of the interface sheet, else files of that
// name; a missing one shows as an empty sprite (logged), so the screen is whole without its pictures. Engine thread.

#include <array>
#include <string>

#include "engine/core/Size.h"

namespace engine {
class Label;
class Node;
class ProgressTimer;
class Sprite;
} // namespace engine

class LoadingScreen {
public:
    static constexpr float kLabelFontSize = 25;
    static constexpr float kVersionFontSize = 28;

    // Builds the screen on `layer` for a window of `winSize`, showing `clientVersion` as "version:M.mmmm".
    static LoadingScreen build(engine::Node* layer, const engine::Size& winSize, int clientVersion);
    // The picture `name` (after the resource prefix): its sprite frame, else its file, else an empty sprite.
    static engine::Sprite* picture(const std::string& name);
    // The labels' font, after the resource prefix.
    static std::string fontPath();
    // "version:%d.%04d" of a client version.
    static std::string versionText(int clientVersion);

    // Shows the first `count` dots (0 to 3) and hides the others.
    void showDots(int count);

    engine::Sprite* background = nullptr;
    engine::ProgressTimer* progressBar = nullptr;
    engine::Label* loadingLabel = nullptr;
    std::array<engine::Sprite*, 3> loadingDots{};
    engine::Label* versionLabel = nullptr;
};
