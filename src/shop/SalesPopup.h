#pragma once
// The offer packs pop: up to three packs of the running promotion side by side beside a preview figure, each
// a card with a carousel of its clothes, a strip of the currency it grants and a buy button (or a sold
// marker). A purchase is local: premium currency is spent in the player store and the pack's clothes, money,
// stamina and premium currency are added there; the next state-changing request carries them to the server.
//
//   Opening   create, setHomeScener, initView (parses the promotions text once)
//   Packs     analysizeData, getSales, getDescription; SaleData
//   Cards     createTipSpr, initASaleView, pointCallback (one carousel step), reSetDecorateStr
//   Buying    warnPopBtnCall (every button), reFreshBtnsVisable, isHaveClothes, resetOwnClothse,
//             setPerSonClothes
//   Unused    setShowInfor, setCallbackFunc, warnCofirm (nothing calls them)
//
// Every node is owned by the scene graph; the packs and texts by the pop; the home scene is not owned.
// Engine thread only.

#include <string>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "src/ui/BasePop.h"

namespace engine {
class Label;
class Scale9Sprite;
class Sprite;
} // namespace engine

class AutoPeople;
class BaseButton;
class HomeScene;

class SalesPopup : public BasePop, public engine::ScrollViewDelegate {
public:
    // One pack, every field a text of the promotions text.
    struct SaleData {
        std::string price;                // premium currency; shown verbatim, spent only when a decimal number >= 0
        std::string kValue;               // premium currency granted, "0" for none
        std::string money;                // money granted, "0" for none
        std::string stamina;              // stamina granted, "0" for none
        std::vector<std::string> clothes; // clothing ids granted, at least one
    };
    using ConfirmSelector = void (engine::Ref::*)(engine::Node*);

    static constexpr int kCards = 3;
    static constexpr int kCloseTag = 1;
    static constexpr int kFirstBuyTag = 2;
    static constexpr int kFirstCardTag = 101;
    static constexpr int kPackFields = 5;

    static SalesPopup* create();
    ~SalesPopup() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void scrollViewDidScroll(engine::ScrollView* view) override { (void)view; }
    void scrollViewDidZoom(engine::ScrollView* view) override { (void)view; }

    // ---- opening ------------------------------------------------------------------------------------
    // The home scene whose player figure wears the clothes bought (not owned; may stay null).
    void setHomeScener(HomeScene* scene) { homeScene = scene; }
    // Builds the pop from the promotions text (the argument is not used).
    void initView(int type);

    // ---- packs --------------------------------------------------------------------------------------
    // Splits the promotions text at ";": the last piece is the description, every earlier piece with at
    // least five ","-separated fields a pack.
    void analysizeData();
    const std::vector<SaleData>& getSales() const { return sales; }
    const std::string& getDescription() const { return description; }

    // ---- cards --------------------------------------------------------------------------------------
    // A pack card button with `tag` (101 to 103).
    BaseButton* createTipSpr(int tag);
    // Fills card k with pack k: the clothes window and its carousel, the reward strip, the box.
    void initASaleView(int k, engine::Node* card);
    // The end of one carousel step of a card's clothes layer: the next clothing of the pack comes in.
    void pointCallback(engine::Node* layer);
    // Puts the clothes of pack k on the preview figure.
    void reSetDecorateStr(int k);

    // ---- buying -------------------------------------------------------------------------------------
    // Every button's click; its tag says which (1 close, 2-4 buy, 101-103 a card).
    void warnPopBtnCall(engine::Ref* sender);
    // The buy button of a buyable card shows, else its sold marker.
    void reFreshBtnsVisable();
    // True when the player owns at least one of the ids.
    bool isHaveClothes(const std::vector<std::string>& clothes) const;
    // Adds the ids to the owned clothes and puts each on the home scene's player figure.
    void resetOwnClothse(const std::vector<std::string>& clothes);
    // Puts one clothing on the home scene's player figure and stores its outfit as the worn clothes.
    void setPerSonClothes(int id);

    // ---- unused by the screens ----------------------------------------------------------------------
    void setShowInfor(const char* title, const char* content);
    void setCallbackFunc(engine::Ref* target, ConfirmSelector selector);
    void warnCofirm(float dt);

    // ---- state, for tests ---------------------------------------------------------------------------
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Label* getContentLabel() const { return contentLabel; }
    AutoPeople* getFigure() const { return figure; }
    BaseButton* getCard(int k) const { return cards[k]; }
    BaseButton* getBuyButton(int k) const { return buyButtons[k]; }
    engine::Sprite* getSoldMarker(int k) const { return soldMarkers[k]; }
    int getCarouselCounter(int k) const { return counters[k]; }
    // The reward strip of card k, null when the card has no pack.
    engine::Sprite* getRewardStrip(int k) const { return strips[k]; }
    engine::Node* getClothesLayer(int k) const { return clothesLayers[k]; }
    // Whether a price text may be spent: a decimal number from 0 to the int range, nothing else.
    static bool readPrice(const std::string& text, int* price);

protected:
    SalesPopup() = default;

private:
    const SaleData* pack(int k) const;
    void addClothingIcon(engine::Node* layer, const std::string& clothingId) const;
    void addStripItems(engine::Sprite* strip, const SaleData& sale) const;
    void buyPack(int k);

    engine::Node* contentNode = nullptr;
    engine::Scale9Sprite* background = nullptr;
    engine::Size backgroundSize;
    engine::Label* titleLabel = nullptr;
    engine::Label* contentLabel = nullptr;
    std::string defaultOutfit = "524,403,404,405,406,615,706";
    BaseButton* cards[kCards] = {};
    AutoPeople* figure = nullptr;
    engine::Ref* confirmTarget = nullptr; // not owned
    ConfirmSelector confirmSelector = nullptr;
    std::vector<SaleData> sales;
    std::string description;
    int counters[kCards] = {};
    BaseButton* buyButtons[kCards] = {};
    engine::Sprite* soldMarkers[kCards] = {};
    engine::Sprite* strips[kCards] = {};
    engine::Node* clothesLayers[kCards] = {};
    HomeScene* homeScene = nullptr;
};
