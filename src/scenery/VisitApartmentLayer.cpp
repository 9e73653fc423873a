#include "src/scenery/VisitApartmentLayer.h"

VisitApartmentLayer* VisitApartmentLayer::create() {
    return engine::createWithInit(new VisitApartmentLayer);
}

VisitApartmentLayer::VisitApartmentLayer() {
    HandlerGame::getInstance()->registerListener(this);
}

VisitApartmentLayer::~VisitApartmentLayer() {
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}
