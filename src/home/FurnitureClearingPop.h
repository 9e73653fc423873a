#pragma once
// The checkout pop of a furniture purchase: the coin and premium-currency totals and three buttons (1 give
// up, 2 back to the bar, 3 buy). It decides nothing and never closes itself: the button's answer goes to the
// callback, and the owner removes the pop. Engine thread only.

#include <functional>

#include "src/ui/BasePop.h"

class FurnitureClearingPop : public BasePop {
public:
    using AnswerCallback = std::function<void(int)>;

    static FurnitureClearingPop* create();
    ~FurnitureClearingPop() override;
    bool init() override;

    // Lays the pop out for the two totals (both shown, also when 0).
    void initView(int money, int kValue);
    void setCallback(AnswerCallback answer) { callback = std::move(answer); }
    // The buttons' handler: the callback with the button's tag when it is 1, 2 or 3.
    void onBtnClick(engine::Ref* sender);

protected:
    FurnitureClearingPop() = default;

private:
    AnswerCallback callback;
};
