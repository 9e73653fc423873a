#include "src/home/CarBar.h"

CarBar* CarBar::create() {
    return engine::createWithInit(new CarBar);
}
