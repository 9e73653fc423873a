#pragma once
// The rename pop: an edit box for a new role name, its price in premium currency, cancel and confirm. Confirm
// checks the name (`Tools::checkRoleName`) and the balance read at construction against the fixed price and
// sends ChangeName; the player's name changes only with the reply's role data (the command client writes it),
// so a refused or failed rename leaves the stored name alone. A refusal shows in the price label in red.
// Nothing opens the pop: `create`, `initView`, then `BasePop::show`.
//
//   Set-up    create, init, initView
//   Buttons   warnPopBtnCall (tag 1 cancel, tag 2 confirm)
//   Reply     onChangeNameResp
//
// Listens to the command client from construction to destruction. Engine thread only.

#include <string>

#include "engine/core/Size.h"
#include "engine/ui/EditBox.h"
#include "src/net/HandlerGame.h"
#include "src/ui/BasePop.h"

namespace engine {
class Label;
class Sprite;
} // namespace engine

class ChangeNamePop : public BasePop, public engine::EditBoxDelegate, public HandlerGame::Listener {
public:
    static constexpr int kPrice = 10;
    static constexpr int kCancelTag = 1;
    static constexpr int kConfirmTag = 2;
    static constexpr int kPriceText = 70;
    static constexpr int kPlaceholderText = 71;
    static constexpr int kShortText = 72;
    static constexpr int kBadNameText = 73;

    static ChangeNamePop* create();
    ~ChangeNamePop() override;
    bool init() override;
    void initView();

    void editBoxEditingDidBegin(engine::EditBox* box) override { (void)box; }
    void editBoxEditingDidEnd(engine::EditBox* box) override { (void)box; }
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override { (void)box, (void)text; }
    void editBoxReturn(engine::EditBox* box) override { (void)box; }

    void warnPopBtnCall(engine::Ref* sender);
    void onChangeNameResp(protodata::ChangeNameResponse* response) override;

    // ---- for tests -----------------------------------------------------------------------------------
    engine::EditBox* getEditBox() const { return editBox; }
    engine::Label* getPriceLabel() const { return priceLabel; }
    engine::Sprite* getPriceIcon() const { return priceIcon; }
    int getBalance() const { return balance; }

protected:
    ChangeNamePop();

private:
    // The refusal `textId` in the price label, in red, without the icon.
    void refuse(int textId);

    engine::EditBox* editBox = nullptr;
    engine::Label* priceLabel = nullptr;
    engine::Sprite* priceIcon = nullptr;
    engine::Size frameSize;
    int balance = 0;
    int price = kPrice;
};
