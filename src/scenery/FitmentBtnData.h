#pragma once
// One entry of a furniture buy list: the price, the currency it is paid in and a kind that picks its icon.
// Reference counted like the destination entries; nothing opens a buy list at present. Engine thread only.

#include "engine/core/Ref.h"
#include "src/util/Field.h"

class FitmentBtnData : public engine::Ref {
public:
    // A new entry, autoreleased.
    static FitmentBtnData* create();
    ~FitmentBtnData() override = default;

    GROVE_FIELD(int, fitmentId, 0)
    GROVE_FIELD(int, price, 0)
    // 1 premium currency, else money.
    GROVE_FIELD(int, currencyType, 0)
    // 1 shows the star icon, else the heart icon.
    GROVE_FIELD(int, fitmentType, 0)

protected:
    FitmentBtnData() = default;
};
