#pragma once
// The iOS placeholder of the platform facade: keeps every default. Nothing creates it.

#include "src/bridge/ThirdInterHelper.h"

class IosPlatformInterface : public ThirdInterHelper {
public:
    // Always null: no iOS platform object is ever made.
    static IosPlatformInterface* getInstance() { return nullptr; }

protected:
    IosPlatformInterface() = default;
};
