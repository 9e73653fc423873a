#include "src/home/FurnitureBar.h"

FurnitureBar* FurnitureBar::create() {
    return engine::createWithInit(new FurnitureBar);
}
