#pragma once
// The private-car bar of a home scenery. For now it keeps the links it is given; its list of cars and the
// choice of one come with the apartments. Engine thread only.

#include "engine/scene/Layer.h"

class BaseButton;
class SceneryLayer;

class CarBar : public engine::Layer {
public:
    // A new bar, autoreleased.
    static CarBar* create();

    // The private-car button whose image follows the chosen car (not owned).
    void setCar(BaseButton* button) { car = button; }
    BaseButton* getCar() const { return car; }
    // The scenery layer (not owned).
    void setSceneryLayer(SceneryLayer* layer) { sceneryLayer = layer; }
    SceneryLayer* getSceneryLayer() const { return sceneryLayer; }

protected:
    CarBar() = default;

private:
    BaseButton* car = nullptr;
    SceneryLayer* sceneryLayer = nullptr;
};
