#pragma once
// The shops' three product lists as the login-client reply delivers them: premium-currency packs sold for
// real money, and coin and stamina packs sold for premium currency, each in message order. Filled at every
// game-server login; nothing empties it at log-out. The store keeps copies; the pointers it hands out stay
// valid until the next login-client reply. Engine thread only.

#include <vector>

#include "src/store/RecordList.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class CoinProductData;
class DiamondProductData;
class LoginClientResponse;
class StaminaProductData;
} // namespace protodata

class PriceData {
public:
    static PriceData* getInstance();
    ~PriceData();

    // Replaces the three lists with the reply's products (null does nothing).
    void setPriceData(const protodata::LoginClientResponse* reply);
    std::vector<protodata::DiamondProductData*> getDiamondProducts() const { return _diamondProducts.get(); }
    std::vector<protodata::CoinProductData*> getCoinProducts() const { return _coinProducts.get(); }
    std::vector<protodata::StaminaProductData*> getStaminaProducts() const { return _staminaProducts.get(); }

private:
    friend struct engine::SingletonAccess;
    PriceData();

    RecordList<protodata::DiamondProductData> _diamondProducts;
    RecordList<protodata::CoinProductData> _coinProducts;
    RecordList<protodata::StaminaProductData> _staminaProducts;
};
