#include "src/social/PhonePop.h"

PhonePop* PhonePop::create(int friendType) {
    return engine::createWithInit(new PhonePop(), friendType);
}

bool PhonePop::init(int type) {
    if (!engine::Layer::init())
        return false;
    setName("phone pop");
    friendType = type;
    return true;
}
