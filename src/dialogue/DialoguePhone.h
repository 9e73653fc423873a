#pragma once
// The talk bubble of a phone call, which the incoming-call bar creates below itself and opens once the call
// is answered. Unlike the bubble over a character it is opened by the bar, tells the cursor the caller, takes
// only a choice's money, stamina and K-value (a negative amount adds), and knows operation 100, which backs
// the talk up: 3 lines, or 4 for a player with 5000 fans from main task 18 on; in a branch-job call (talk
// 10000) the generator's levels minus one. Costs are checked before anything is taken or the cursor moves.
// A line without choices reads on when the open bubble is tapped. The bar hears every applied choice that
// does not close the bubble. Engine thread only.

#include "src/dialogue/DialoguePop.h"

namespace engine {
class Event;
class Sprite;
class Touch;
} // namespace engine

class DialoguePhone : public DialoguePop {
public:
    static constexpr int kBackOperation = 100;
    static constexpr int kBranchCallTalk = 10000;

    // Autoreleased; null when `init` fails.
    static DialoguePhone* create();
    ~DialoguePhone() override;
    bool init() override;
    // The base's resize, then the tail hangs inside the bubble's right end.
    void update(float dt) override;

    // Claims a tap inside the open bubble, on a line without choices, while no size change runs.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    // Reads on to the next line.
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // A choice: costs, operation 100, the cursor, then the bar.
    void btnClickHandle(engine::Ref* sender) override;

    // Hands the callback to the base, builds the bubble and starts the per-frame update.
    void initData(Callback callback);
    // The base's bubble on side 1, the tail and this dialogue's own touch listener.
    void initView();
    // Opens a closed dialogue on the cursor's talk; closes an open one.
    void showDialogPhone();
    // How many lines operation 100 goes back now.
    int backDepth() const;

    virtual bool getIsScale() const { return IsScale; }
    virtual void setIsScale(bool scale) { IsScale = scale; }

    engine::Sprite* getCornerMark() const { return cornerMark; }

protected:
    DialoguePhone() = default;

private:
    bool insideOpenLineWithoutChoices(engine::Touch* touch) const;

    engine::Sprite* cornerMark = nullptr;
    bool IsScale = false;
};
