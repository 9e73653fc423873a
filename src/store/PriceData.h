#pragma once
// The shops' three product lists as the login-client reply delivers them: premium-currency packs sold for
// real money, and coin and stamina packs sold for premium currency, each in message order. Filled at every
// game-server login; nothing empties it at log-out. The store keeps copies and hands them out shared: a screen
// holding a list keeps its records after the next login-client reply replaces the store's. Engine thread only.

#include <memory>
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
    // The lists as held now; their records stay valid for whoever holds them.
    template <class T> using Shared = std::vector<std::shared_ptr<T>>;
    Shared<protodata::DiamondProductData> getDiamondProducts() const { return _diamondProducts.shared(); }
    Shared<protodata::CoinProductData> getCoinProducts() const { return _coinProducts.shared(); }
    Shared<protodata::StaminaProductData> getStaminaProducts() const { return _staminaProducts.shared(); }

private:
    friend struct engine::SingletonAccess;
    PriceData();

    RecordList<protodata::DiamondProductData> _diamondProducts;
    RecordList<protodata::CoinProductData> _coinProducts;
    RecordList<protodata::StaminaProductData> _staminaProducts;
};
