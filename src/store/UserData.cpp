/*
 * Stores the premium currency unclamped, with a warning for negative values.
 */
#include "src/store/UserData.h"

#include "engine/base/Log.h"

void UserData::setkValue(int value) {
    if (value < 0)
        ENGINE_LOGW("UserData", "kvalue data error");
    _kValue = value;
}
