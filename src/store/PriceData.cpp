/*
 * Copies the product lists out of a login reply, so the reply may be freed once setPriceData
 * returns.
 */
#include "src/store/PriceData.h"

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"

PriceData* PriceData::getInstance() {
    return engine::processSingleton<PriceData>();
}

// Defined here because the lists' record types are only forward-declared in the header.
PriceData::PriceData() = default;
PriceData::~PriceData() = default;

void PriceData::setPriceData(const protodata::LoginClientResponse* reply) {
    if (!reply)
        return;
    // An empty list in the reply empties the held one too.
    _diamondProducts.assign(reply->diamondproducts());
    _coinProducts.assign(reply->coinproducts());
    _staminaProducts.assign(reply->staminaproducts());
    ENGINE_LOGI(
        "PriceData",
        "----------------------------------------------init userdata------------------------------------------------");
}
