#pragma once
// One child task, as far as the reward pop reads it: its multi-point record.

#include <memory>

#include "src/task/PointerDirectData.h"

class ItemData {
public:
    virtual ~ItemData() = default;

    // The multi-point record (owned by the child task), or null.
    virtual PointerDirectData* getpointerData() const { return pointerData.get(); }
    virtual void setpointerData(std::unique_ptr<PointerDirectData> data) { pointerData = std::move(data); }

private:
    std::unique_ptr<PointerDirectData> pointerData;
};
