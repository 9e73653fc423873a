/*
 * Creates autoreleased buy-list entries, which ListButton then holds through RefPtr.
 */
#include "src/scenery/FitmentBtnData.h"

FitmentBtnData* FitmentBtnData::create() {
    return static_cast<FitmentBtnData*>((new FitmentBtnData)->autorelease());
}
