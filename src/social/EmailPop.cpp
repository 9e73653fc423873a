#include "src/social/EmailPop.h"

EmailPop* EmailPop::create() {
    return engine::createWithInit(new EmailPop);
}

bool EmailPop::init() {
    if (!BasePop::init())
        return false;
    setName("email pop");
    return true;
}
