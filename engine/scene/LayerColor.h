#pragma once
// A layer filled with one RGBA colour; its size defaults to the window size. Nothing is drawn: the
// colour, opacity and size are kept for tests and captures.

#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w);
    void changeHeight(float h);
    void changeWidthAndHeight(float w, float h);
    // The colour with the current opacity as alpha.
    Color4B getColor4B() const;

    std::string describe() const override;

protected:
    LayerColor() = default;
};

} // namespace engine
